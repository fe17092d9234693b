// TFileActions: the window's actions on the listed files, in the menu "Actions" and the
// list's context menu: Verify selected, Verify all, Repair selected (after asking), the
// choices Check records (deep) and Check tile content, which those three then use, Copy
// path and Open containing folder, each with a shortcut key; and the runner of the
// window's long works, the scan and those actions. Each runs as a TCacheAction with its
// progress text, a progress bar and a Stop button (Esc) in the status bar; its rows and
// outcomes come into the list and the totals as they arrive. One runs at a time.
// Thread rule: GUI thread.
#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "t_CacheScan.h"
#include "u_ActionRows.h"
#include "u_CacheAction.h"
#include "u_CacheScan.h"
#include "u_RepairAction.h"
#include "u_ScanAction.h"
#include "u_TestControl.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;
class QTreeView;
class QWidget;
class TFileListModel;

// Shows a warning box with plain text and an OK button.
void ShowWarningBox(QWidget* AParent, const QString& AText);

// What the actions need from the window.
class IFileActionsHost {
 public:
  virtual ~IFileActionsHost() = default;
  virtual std::string ListRoot() = 0;  // the root of the listed rows; "" before a scan
  virtual TListShowOptions ShowOptions() = 0;
  virtual TStatRec& Stat() = 0;
  virtual void StatChanged() = 0;                      // the totals changed: show them
  virtual void ActionStateChanged(bool ARunning) = 0;  // a work started or ended
  // A scan ended: AProblems is what it could not do, AError the failure that ended it, ""
  // when none. Not told when the window closes after it.
  virtual void ScanEnded(const TScanProblems& AProblems, const std::string& AError) = 0;
};

struct TFileActionSettings {
  std::string DbFileName;
  std::string WorkerExecutable;  // serves verify and salvage jobs
  unsigned Threads = 1;
  TTestControl TestControl;  // the hooks of the verifications, repairs and scans
};

class TFileActions : public QObject {
  Q_OBJECT

 public:
  // Adds the progress label and the Stop button to AStatusBar.
  // REQUIRES: the widgets, AModel and AHost outlive the object.
  TFileActions(QWidget* AWindow, QTreeView* ATree, TFileListModel* AModel, QStatusBar* AStatusBar,
               IFileActionsHost& AHost, TFileActionSettings ASettings);
  // Stops a running action and waits for it.
  ~TFileActions() override;

  QMenu* Menu() const { return mnuActions; }
  bool IsRunning() const { return FAction != nullptr; }
  // Starts the walk of a scan that OpenCacheScan opened. REQUIRES: !IsRunning().
  void StartScan(TCacheScanSource ASource);
  // Asks a running work to end; ActionStateChanged follows when it has.
  void Stop();
  // Asks a running work to end and closes the window once it has, without bringing in
  // what it still hands over.
  void StopAndClose();
  // Enables each action by the selection and by whether a scan or an action runs.
  void UpdateEnabled();

 private:
  void ShowListMenu(const QPoint& APosition);
  // Returns the full paths of the selected rows, in list order.
  std::vector<std::string> SelectedFiles() const;
  std::vector<std::string> SelectedErrorFiles() const;
  void actVerifySelectedClick();
  void actVerifyAllClick();
  void actRepairSelectedClick();
  void actCopyPathClick();
  void actOpenFolderClick();
  bool CanStart();
  void VerifyFiles(std::vector<std::string> AFiles);
  // What a work tells when it has ended.
  using TTellEnd = void (TFileActions::*)(TCacheAction& AAction);
  void StartAction(std::unique_ptr<TCacheAction> AAction, const QString& AName, TTellEnd ATell);
  // Brings what the work handed over into the list and the totals, shows the progress,
  // and ends the work when it is done.
  void tmrActionPollTimer();
  void BringIn(TActionOutput&& AOutput);
  // Passes the window's show options to a running scan, which reads them for every file.
  void PassShowOptions();
  // Returns "N of M files", or "N files" for a work that does not know its total.
  QString CountText() const;
  // Shows the done part of the total on the bar, or a busy bar while the total is unknown.
  void ShowProgress();
  void EndAction();
  void TellProblems(TCacheAction& AAction);
  void TellScanEnd(TCacheAction& AAction);
  // Tells the problems, then what the repaired files kept and dropped, with a button that
  // saves the report of the dropped records.
  void TellRepairEnd(TCacheAction& AAction);
  void SaveRepairReport();

  QWidget* FWindow;
  QTreeView* FTree;
  TFileListModel* FModel;
  IFileActionsHost& FHost;
  const TFileActionSettings FSettings;
  QMenu* mnuActions = nullptr;
  QAction* actVerifySelected = nullptr;
  QAction* actVerifyAll = nullptr;
  QAction* actRepairSelected = nullptr;
  QAction* actCheckRecords = nullptr;
  QAction* actCheckContent = nullptr;
  QAction* actCopyPath = nullptr;
  QAction* actOpenFolder = nullptr;
  QLabel* lblActionProgress = nullptr;
  QProgressBar* prgAction = nullptr;
  QPushButton* btnStop = nullptr;
  QTimer* tmrActionPoll = nullptr;
  TScanShowSwitches FScanShow;                 // the show options as a running scan reads them
  std::unique_ptr<TRepairTally> FRepairTally;  // the last repair's
  std::unique_ptr<TCacheAction> FAction;
  QString FActionName;  // "Scan", "Verification", "Repair"
  TTellEnd FTellEnd = nullptr;
  std::string FRoot;      // the root of the running action
  bool FClosing = false;  // the window closes once the running work has ended
};
