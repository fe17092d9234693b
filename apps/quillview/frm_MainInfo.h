// TfrmMainInfo: quillview's main window. It holds the cache path box with its folder
// picker, the two show options, Scan and Exit, the file list with the map and the tiles
// of the selected file beside it (TViewPanes, TMapView, TTilesView) and a two-panel status
// bar; it opens the cache scan as the scan's host, and keeps its layout, sort state, show
// options, cache path and views in the settings file (section "MainInfo"; "quillmap.ini"
// of the current folder unless the start options name another). Its menu "Actions"
// (TFileActions) verifies and repairs the listed files; "View" picks the view.
// The scan's walk, the verifications and the repairs run on action threads (TCacheAction)
// and hand their rows and outcomes to the GUI thread in batches, so the window answers
// throughout; the scan's first design pumped events on the GUI thread instead.
#pragma once

#include <QWidget>

#include <memory>
#include <optional>
#include <string>

#include "i_ConfigDataWriteProvider.h"
#include "i_FormInfoConfig.h"
#include "t_CacheScan.h"
#include "t_ViewKinds.h"
#include "u_CacheScan.h"
#include "u_FileActions.h"
#include "u_FileListModel.h"
#include "u_TestControl.h"

class QCheckBox;
class QMenuBar;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTreeView;
class TMapView;
class TTilesView;
class TViewPanes;

// How the window starts besides its settings.
struct TMainInfoStartOptions {
  std::optional<std::string> CachePath;  // put into the path box in place of the stored one
  bool ScanAtStart = false;              // scan the path in the box once the window runs
  std::optional<TViewKind> View;         // in place of the stored view
  std::optional<int> MapZoom;            // in place of the stored zoom level of the map
  std::string DbFileName;                // the verification database; empty: the scan's name
  std::string SettingsFileName;          // the settings file; empty: quillmap.ini here
  bool XdgPlaces = false;                // --xdg: the two files go to UseXdgPlaces
  // Serves verify, salvage and tile records jobs; empty: this program.
  std::string WorkerExecutable;
  unsigned ActionThreads = 0;  // worker threads of a verification or repair; 0: one a core
  TTestControl TestControl;    // the hooks of the verifications, repairs and scans
};

class TfrmMainInfo : public QWidget, private ICacheScanStartHost, private IFileActionsHost {
  Q_OBJECT

 public:
  // Opens the settings and restores the window from them. Raises when the stored settings
  // cannot be read (a colour that is not a number).
  explicit TfrmMainInfo(const TMainInfoStartOptions& AOptions = {}, QWidget* AParent = nullptr);
  // Stores the column layout, the sort state and the bounds, and writes the settings file.
  ~TfrmMainInfo() override;

 protected:
  // While a scan, a verification or a repair runs the close is put off: it stops, and the
  // window closes after it.
  void closeEvent(QCloseEvent* AEvent) override;
  // The stored bounds, those of the window with its frame, are fitted into a screen at
  // the start and again once a window manager has put its frame around the window and Qt
  // knows the frame's size.
  void showEvent(QShowEvent* AEvent) override;
  void moveEvent(QMoveEvent* AEvent) override;

 private:
  void CreateControls();
  void CreateVirtualTree();
  void ConnectEvents();
  void FormCreate(const TMainInfoStartOptions& AOptions);
  void FormDestroy();
  void RestoreColumns(const TTreeColumnsState& AState);
  // The view and zoom level of the command line come before the stored ones.
  void RestoreViews(const TViewsRec& AViews, const TMainInfoStartOptions& AOptions);
  // Sorts the list and shows the sort indicator.
  void ApplySortState(TFileListSortState AState);
  void CenterOnScreen();
  // Sets ABounds as the bounds of the window with its frame, fitted into a screen.
  void SetFittedBounds(const TRect& ABounds);
  QMargins FrameMargins() const;
  // Qt hears of the frame's size without an event of its own: a window manager frames
  // the window some time after it is shown, moving it when the manager started later.
  // So the frame is looked for at every move, and every 50 ms during 2 s after the first
  // show.
  void LookForFrame(int ATriesLeft);
  // Fits the stored bounds again the first time the frame is known; returns whether it is.
  bool FitOnceFramed();

  void btnRunClick();
  void btnExitClick();
  void btnSelectCachePathClick();
  void OnShowOptClick();
  void edtPathChange(const QString& AText);
  // Writes the totals into the status bar.
  void ShowTotals();
  void OnHeaderClick(int AColumn);

  // Tells the user what the scan could not do.
  void ShowScanProblems(const TScanProblems& AProblems);

  // ICacheScanStartHost
  std::string GetRootText() override;
  void ShowError(const std::string& AText) override;
  // Asked only of an unavailable database: the box's details name it and the reason.
  bool AskAbortIgnore(const std::string& AText) override;
  IBerkeleyDBVerifyCachePtr CreateVerifyCache(const std::string& AFileName) override;

  // IFileActionsHost
  std::string ListRoot() override { return FScanRoot; }
  TListShowOptions ShowOptions() override;
  TStatRec& Stat() override { return FStat; }
  void StatChanged() override { ShowTotals(); }
  void ActionStateChanged(bool ARunning) override;
  // Enables the list, sorts the rows that came in as found, and tells what went wrong.
  void ScanEnded(const TScanProblems& AProblems, const std::string& AError) override;

  QWidget* pnlVT = nullptr;
  TViewPanes* pnlViews = nullptr;
  QLabel* lblRootCachePath = nullptr;
  QLineEdit* edtPath = nullptr;
  QPushButton* btnSelectCachePath = nullptr;
  QCheckBox* chkShowOk = nullptr;
  QCheckBox* chkShowUnk = nullptr;
  QPushButton* btnRun = nullptr;
  QPushButton* btnExit = nullptr;
  QStatusBar* statBottom = nullptr;
  QLabel* statPanels[2] = {nullptr, nullptr};
  QMenuBar* mnuMain = nullptr;

  QTreeView* FVirtualTree = nullptr;
  TFileListModel* FModel = nullptr;
  TMapView* FMapView = nullptr;
  TTilesView* FTilesView = nullptr;
  TStatRec FStat;
  TColorsRec FTreeColors;
  IFormInfoConfigPtr FFormConfig;
  IConfigDataWriteProviderPtr FConfigProvider;

  char FDecimalSeparator;  // the locale's, taken once at start
  std::string FDbFileName;
  std::string FDbProblem;  // the file and the reason of a database that cannot be opened
  std::string FScanRoot;   // the root of the listed rows
  std::unique_ptr<TFileActions> FActions;
  bool FPathWarned = false;  // the user was told that the path in the box is not stored
  bool FShown = false;
  bool FFramed = false;  // the bounds were fitted with the window manager's frame
};
