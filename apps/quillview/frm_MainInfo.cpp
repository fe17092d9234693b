/*
 * Builds the main window, restores it from the settings file and ties the scan and the file
 * actions to its controls. The constructor creates the controls, opens the settings and makes the
 * list model and tree that the actions, the map and the tiles share; the destructor ends the
 * actions before it stores the layout. A scan starts in btnRunClick, which fixes the root, empties
 * the list and the totals and hands the opened source to FActions; its end comes back through
 * ScanEnded. The stored bounds are fitted to a screen at the start and again once the frame's size
 * is known.
 */
#include "frm_MainInfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>
#include <utility>

#include "u_BerkeleyDBVerifyCache.h"
#include "u_ConfigDataWriteProviderByIniFile.h"
#include "u_Exceptions.h"
#include "u_FileListCells.h"
#include "u_FileListModel.h"
#include "u_FormInfoConfig.h"
#include "u_MapView.h"
#include "u_MemIniFile.h"
#include "u_StrUtils.h"
#include "u_TilesView.h"
#include "u_Tools.h"
#include "u_ViewPanes.h"
#include "u_ViewPlaces.h"
#include "u_WindowBounds.h"
#include "u_WorkerProcess.h"

namespace {

constexpr const char* kSettingsSection = "MainInfo";
constexpr int kClientWidth = 715;
constexpr int kClientHeight = 480;
constexpr int kFontPixelSize = 11;
constexpr int kSortAscending = 0;  // SortDirection of the settings
constexpr int kSortDescending = 1;
constexpr int kGap = 6;  // between neighbouring controls
constexpr int kButtonHeight = 25;
constexpr int kFrameTryInterval = 50;  // ms; looked for 2 s after the first show
constexpr int kFrameTries = 40;
constexpr int kPanelMinWidths[2] = {120, 50};  // the status bar's, before its texts widen them
constexpr const char* kPathNotStored =
    "The cache path holds a line break, so it is not stored in quillmap.ini; the stored "
    "path stays as it was.";

// Right and Bottom lie one past the last pixel, unlike QRect::right() and bottom(): x 100 and
// width 715 give Right 815, where QRect::right() says 814. The sums are made in 64 bits so that
// they cannot overflow as int.
TRect RectFromQRect(const QRect& ARect) {
  TRect rect;
  rect.Left = ARect.x();
  rect.Top = ARect.y();
  rect.Right = static_cast<int32_t>(int64_t{ARect.x()} + ARect.width());
  rect.Bottom = static_cast<int32_t>(int64_t{ARect.y()} + ARect.height());
  return rect;
}

// Returns the available areas of the screens, the primary first; empty areas are dropped.
QList<QRect> AvailableAreas() {
  QList<QScreen*> screens = QGuiApplication::screens();
  QScreen* primary = QGuiApplication::primaryScreen();
  // With no primary screen, or one missing from the list, removeOne finds nothing and nothing is
  // prepended, so no null pointer gets into the loop below.
  if (screens.removeOne(primary)) screens.prepend(primary);
  QList<QRect> areas;
  for (const QScreen* screen : screens) {
    const QRect area = screen->availableGeometry();
    if (!area.isEmpty()) areas.append(area);
  }
  return areas;
}

void ReportOnStandardError(const TCaughtError& AError, const char* AConsequence) {
  std::cerr << "quillview: [" << AError.Kind << "] " << AError.Message << " (" << AConsequence
            << ")" << std::endl;
}

// Opens the settings file AFileName (empty: quillmap.ini in the current folder); returns
// null, after saying why on standard error, when it cannot be read: the window then
// starts with the defaults and leaves the file alone.
IConfigDataWriteProviderPtr OpenSettingsFile(const std::string& AFileName) {
  try {
    return std::make_shared<TConfigDataWriteProviderByIniFile>(
        std::make_unique<TMemIniFile>(AFileName.empty() ? kSettingsFileName : AFileName),
        [](const TCaughtError& AError, bool AInPlace) {
          // An error can be reported although the settings did get in place, so AInPlace chooses
          // which consequence the user reads.
          ReportOnStandardError(AError,
                                AInPlace ? "the settings are saved" : "the settings are not saved");
        });
  } catch (...) {
    ReportOnStandardError(DescribeCurrentException(),
                          "starting with the default settings, which are not saved");
    return nullptr;
  }
}

// Returns the stored sort state: a column outside the list means no sorting.
TFileListSortState SortStateFromSettings(const TTreeShowOptRec& AShowOpt) {
  TFileListSortState state;
  if (AShowOpt.SortColumn >= 0 && AShowOpt.SortColumn < TFileListModel::ColumnCount) {
    state.Column = AShowOpt.SortColumn;
  }
  // Only the value 1 means descending; a damaged setting such as 7 sorts ascending.
  state.Order =
      AShowOpt.SortDirection == kSortDescending ? Qt::DescendingOrder : Qt::AscendingOrder;
  return state;
}

// Returns the locale's decimal separator when it is one ASCII character, else '.'.
char LocaleDecimalSeparator() {
  const QString point = QLocale().decimalPoint();
  // The separator is kept as a single char, so a comma passes, while an Arabic decimal separator
  // (U+066B, above 0x7F) does not fit and becomes '.'.
  if (point.size() == 1 && point[0].unicode() < 0x80) return static_cast<char>(point[0].unicode());
  return '.';
}

// Shows a critical message box with plain text, the details when there are any, and the
// buttons; returns the one pressed.
QMessageBox::StandardButton ShowCriticalBox(QWidget* AParent, const std::string& AText,
                                            QMessageBox::StandardButtons AButtons,
                                            QMessageBox::StandardButton ADefault,
                                            const std::string& ADetails = {}) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(AText),
                  AButtons, AParent);
  // Left to itself the box guesses the format, and a message holding something like markup, for
  // example from a file name, would be rendered as rich text.
  box.setTextFormat(Qt::PlainText);
  if (!ADetails.empty()) box.setDetailedText(QString::fromStdString(ADetails));
  box.setDefaultButton(ADefault);
  // Escape and the box's close button count as the default button, so dismissing a question with
  // Abort as its default gives Abort.
  box.setEscapeButton(ADefault);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

// Returns the menu "Help" with its "About quillview", which names the version.
QMenu* NewHelpMenu(QWidget* AWindow) {
  auto* menu = new QMenu(QStringLiteral("&Help"), AWindow);
  menu->setObjectName(QStringLiteral("mnuHelp"));
  QAction* about = menu->addAction(QStringLiteral("&About quillview"));
  about->setObjectName(QStringLiteral("actAbout"));
  about->setShortcut(Qt::Key_F1);
  // AWindow is the context object as well as the dialog's parent, so the connection ends when the
  // window is destroyed.
  QObject::connect(about, &QAction::triggered, AWindow, [AWindow] {
    QMessageBox::about(AWindow, QStringLiteral("About quillview"),
                       QStringLiteral("quillview %1\n\nThe inspector window of a tile cache: it "
                                      "lists the tile files with their verification records, "
                                      "verifies and repairs them.")
                           .arg(QString::fromStdString(GetVersionText())));
  });
  return menu;
}

// Used for both the file actions and the tiles view, so that both start the same program.
std::string WorkerExecutableOf(const TMainInfoStartOptions& AOptions) {
  return AOptions.WorkerExecutable.empty() ? SelfExecutable() : AOptions.WorkerExecutable;
}

TFileActionSettings ActionSettings(const TMainInfoStartOptions& AOptions) {
  TFileActionSettings settings;
  settings.DbFileName = AOptions.DbFileName.empty() ? kVerifyCacheFileName : AOptions.DbFileName;
  settings.WorkerExecutable = WorkerExecutableOf(AOptions);
  settings.TestControl = AOptions.TestControl;
  // hardware_concurrency may return 0 when the number of cores is unknown; max keeps at least one
  // thread.
  settings.Threads = AOptions.ActionThreads ? AOptions.ActionThreads
                                            : std::max(1u, std::thread::hardware_concurrency());
  return settings;
}

}  // namespace

// The order matters: FormCreate hands the size and place set here to the settings as the default
// bounds. When FormCreate raises, the destructor does not run, so FormDestroy stores nothing from
// a half-built window.
TfrmMainInfo::TfrmMainInfo(const TMainInfoStartOptions& AOptions, QWidget* AParent)
    : QWidget(AParent), FDecimalSeparator(LocaleDecimalSeparator()),
      FDbFileName(AOptions.DbFileName) {
  CreateControls();
  resize(kClientWidth, kClientHeight);
  CenterOnScreen();
  FormCreate(AOptions);
}

// The actions must end first: they call back into this window and use the model, the tree and the
// status bar, and FormDestroy lets go of the settings those callbacks may reach.
TfrmMainInfo::~TfrmMainInfo() {
  FActions.reset();  // stops a running action and waits for its workers
  FormDestroy();
}

// Makes the widgets and the layouts without connecting them. pnlVT stays empty until
// CreateVirtualTree puts the list into it, and the map and the tiles join pnlViews in FormCreate.
void TfrmMainInfo::CreateControls() {
  setWindowTitle(QStringLiteral("quillview"));
  QFont windowFont = font();
  windowFont.setPixelSize(kFontPixelSize);
  setFont(windowFont);

  pnlVT = new QWidget(this);
  pnlVT->setObjectName(QStringLiteral("pnlVT"));
  lblRootCachePath = new QLabel(QStringLiteral("Root Cache Path:"), this);
  lblRootCachePath->setObjectName(QStringLiteral("lblRootCachePath"));
  edtPath = new QLineEdit(this);
  edtPath->setObjectName(QStringLiteral("edtPath"));
  btnSelectCachePath = new QPushButton(QStringLiteral("..."), this);
  btnSelectCachePath->setObjectName(QStringLiteral("btnSelectCachePath"));
  btnSelectCachePath->setFixedWidth(28);
  chkShowOk = new QCheckBox(QStringLiteral("Show files with OK status"), this);
  chkShowOk->setObjectName(QStringLiteral("chkShowOk"));
  // The boxes are checked before ConnectEvents, so this does not reach OnShowOptClick, which would
  // use FFormConfig and FMapView while they are still null.
  chkShowOk->setChecked(true);
  chkShowUnk = new QCheckBox(QStringLiteral("Show files with Unknown status"), this);
  chkShowUnk->setObjectName(QStringLiteral("chkShowUnk"));
  chkShowUnk->setChecked(true);
  btnRun = new QPushButton(QStringLiteral("Scan"), this);
  btnRun->setObjectName(QStringLiteral("btnRun"));
  btnRun->setMinimumWidth(83);
  btnRun->setFixedHeight(kButtonHeight);
  btnRun->setShortcut(Qt::Key_F5);
  btnExit = new QPushButton(QStringLiteral("Exit"), this);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  btnExit->setMinimumWidth(75);
  btnExit->setFixedHeight(kButtonHeight);

  statBottom = new QStatusBar(this);
  statBottom->setObjectName(QStringLiteral("statBottom"));
  for (int i = 0; i < 2; ++i) {
    statPanels[i] = new QLabel(statBottom);
    statPanels[i]->setObjectName(QStringLiteral("statBottom%1").arg(i));
    statPanels[i]->setMinimumWidth(kPanelMinWidths[i]);
  }
  statBottom->addWidget(statPanels[0]);
  statBottom->addWidget(statPanels[1], 1);

  // A nested layout would take the outer layout's spacing of 0.
  auto* pathRow = new QHBoxLayout;
  pathRow->setSpacing(kGap);
  pathRow->addWidget(lblRootCachePath);
  pathRow->addWidget(edtPath, 1);
  pathRow->addWidget(btnSelectCachePath);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->setSpacing(kGap);
  buttonRow->addWidget(chkShowOk);
  buttonRow->addWidget(chkShowUnk);
  buttonRow->addStretch(1);
  buttonRow->addWidget(btnRun);
  buttonRow->addWidget(btnExit);
  auto* controls = new QVBoxLayout;
  controls->setContentsMargins(8, kGap, 8, kGap);
  controls->setSpacing(kGap);
  controls->addLayout(pathRow);
  controls->addLayout(buttonRow);
  // The window is a plain QWidget without the fixed places of a QMainWindow, so this layout
  // carries the menu bar and the status bar itself.
  auto* window = new QVBoxLayout(this);
  mnuMain = new QMenuBar(this);
  mnuMain->setObjectName(QStringLiteral("mnuMain"));
  window->setMenuBar(mnuMain);
  window->setContentsMargins(0, 0, 0, 0);
  window->setSpacing(0);
  pnlViews = new TViewPanes(pnlVT, this);
  pnlViews->setObjectName(QStringLiteral("pnlViews"));
  window->addWidget(pnlViews, 1);
  window->addLayout(controls);
  window->addWidget(statBottom);
}

void TfrmMainInfo::CreateVirtualTree() {
  FModel = new TFileListModel(FDecimalSeparator, this);
  FVirtualTree = new QTreeView(pnlVT);
  FVirtualTree->setObjectName(QStringLiteral("FVirtualTree"));
  FVirtualTree->setModel(FModel);
  FVirtualTree->setRootIsDecorated(false);
  FVirtualTree->setItemsExpandable(false);
  // Lets the view take one row's height for all of them instead of measuring each, which counts in
  // a list of many files.
  FVirtualTree->setUniformRowHeights(true);
  FVirtualTree->setAllColumnsShowFocus(true);
  FVirtualTree->setSelectionBehavior(QAbstractItemView::SelectRows);
  FVirtualTree->setSortingEnabled(false);  // the model sorts on header clicks
  QHeaderView* header = FVirtualTree->header();
  header->setStretchLastSection(true);
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setSectionsMovable(true);
  // This binds the user's dragging only; RestoreColumns can still move the first column by code.
  header->setFirstSectionMovable(false);
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  auto* layout = new QVBoxLayout(pnlVT);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FVirtualTree);
}

// Needs the tree, whose header is one of the senders, and FFormConfig, which the handlers of the
// path box and the check boxes write to. OnShowOptClick also uses FMapView, so the boxes must not
// be toggled before FormCreate has made it.
void TfrmMainInfo::ConnectEvents() {
  connect(btnRun, &QPushButton::clicked, this, &TfrmMainInfo::btnRunClick);
  connect(btnExit, &QPushButton::clicked, this, &TfrmMainInfo::btnExitClick);
  connect(btnSelectCachePath, &QPushButton::clicked, this, &TfrmMainInfo::btnSelectCachePathClick);
  connect(chkShowOk, &QCheckBox::toggled, this, &TfrmMainInfo::OnShowOptClick);
  connect(chkShowUnk, &QCheckBox::toggled, this, &TfrmMainInfo::OnShowOptClick);
  connect(edtPath, &QLineEdit::textChanged, this, &TfrmMainInfo::edtPathChange);
  connect(FVirtualTree->header(), &QHeaderView::sectionClicked, this, &TfrmMainInfo::OnHeaderClick);
}

// Centres the window in the primary screen's available area and leaves it where it is when there
// is no screen. In an area of 1920 x 1080 at (0, 0), a window of 715 x 480 goes to (602, 300).
void TfrmMainInfo::CenterOnScreen() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect bounds = geometry();
    bounds.moveCenter(screen->availableGeometry().center());
    move(bounds.topLeft());
  }
}

void TfrmMainInfo::FormCreate(const TMainInfoStartOptions& AOptions) {
  FConfigProvider = OpenSettingsFile(AOptions.SettingsFileName);
  // Without a provider the sub-item is null and the config works from the defaults passed here,
  // among them the centred bounds the window has now.
  FFormConfig = std::make_shared<TFormInfoConfig>(
      FConfigProvider ? FConfigProvider->WriteSubItem(kSettingsSection) : nullptr,
      RectFromQRect(geometry()), TColorsRec(), TTreeColumnsState(), TTreeShowOptRec(),
      std::string(), TViewsRec());

  CreateVirtualTree();
  ConnectEvents();
  // IFileActionsHost is a private base, so the conversion is allowed here but would not be inside
  // make_unique; hence the cast at this place.
  FActions = std::make_unique<TFileActions>(this, FVirtualTree, FModel, statBottom,
                                            static_cast<IFileActionsHost&>(*this),
                                            ActionSettings(AOptions));
  mnuMain->addMenu(FActions->Menu());
  FMapView = new TMapView(FModel, FVirtualTree, this);
  FMapView->setObjectName(QStringLiteral("FMapView"));
  pnlViews->AddView(vkMap, FMapView);
  // The lambda reads FScanRoot at each call, so the tiles follow the root of the last scan and not
  // a path typed into the box since then.
  FTilesView = new TTilesView(
      FModel, FVirtualTree, [this] { return FScanRoot; }, WorkerExecutableOf(AOptions), this);
  FTilesView->setObjectName(QStringLiteral("FTilesView"));
  pnlViews->AddView(vkTiles, FTilesView);
  mnuMain->addMenu(pnlViews->Menu());
  mnuMain->addMenu(NewHelpMenu(this));
  RestoreColumns(FFormConfig->GetTreeColumnsState());
  const TTreeShowOptRec showOpt = FFormConfig->GetTreeShowOpt();
  ApplySortState(SortStateFromSettings(showOpt));

  FTreeColors = FFormConfig->GetTreeColors();
  FModel->SetColors(FTreeColors);
  FMapView->SetColors(FTreeColors);
  RestoreViews(FFormConfig->GetViews(), AOptions);
  edtPath->setText(QString::fromStdString(FFormConfig->GetCachePath()));
  // edtPathChange is already connected, so a path from the start options also takes the stored
  // path's place in the settings, provided it can be stored.
  if (AOptions.CachePath) edtPath->setText(QString::fromStdString(*AOptions.CachePath));
  // Each toggle runs OnShowOptClick, which stores the state of both boxes. With false and false
  // stored, the first line writes false and true, and the second puts that right from showOpt,
  // which is a copy and so still holds the stored values.
  chkShowOk->setChecked(showOpt.ShowWithOkStatus);
  chkShowUnk->setChecked(showOpt.ShowWithUnkStatus);
  SetFittedBounds(FFormConfig->GetBoundsRect());
  FStat = TStatRec();
  setWindowTitle(windowTitle() + ' ' + QString::fromStdString(GetVersionText()));
  // The zero timer fires from the event loop, so the scan and the questions it may ask come after
  // the constructor has finished.
  if (AOptions.ScanAtStart) QTimer::singleShot(0, this, &TfrmMainInfo::btnRunClick);
}

// Reads the layout back from the widgets, so it must run while they exist, that is, before the
// base class deletes the child widgets.
void TfrmMainInfo::FormDestroy() {
  QHeaderView* header = FVirtualTree->header();
  // Must come before the widths are read, or the stretched width of the last column would be
  // stored as its own.
  header->setStretchLastSection(false);  // gives the last column back its own width
  if (header->count() == TFileListModel::ColumnCount) {
    TTreeColumnsState columns;
    for (int i = 0; i < TFileListModel::ColumnCount; ++i) {
      columns.State[static_cast<size_t>(i)].Width = header->sectionSize(i);
      columns.State[static_cast<size_t>(i)].Position = header->visualIndex(i);
    }
    FFormConfig->SetTreeColumnsState(columns);
  }
  // The record is read first and only its sort fields are replaced, so the show options written by
  // OnShowOptClick survive.
  TTreeShowOptRec showOpt = FFormConfig->GetTreeShowOpt();
  const TFileListSortState sort = FModel->SortState();
  showOpt.SortColumn = sort.Column;
  showOpt.SortDirection = sort.Order == Qt::DescendingOrder ? kSortDescending : kSortAscending;
  FFormConfig->SetTreeShowOpt(showOpt);
  // The frame is included because SetFittedBounds takes the stored bounds as those of the framed
  // window; storing the client area would shrink the window by its frame at each start.
  FFormConfig->SetBoundsRect(RectFromQRect(frameGeometry()));
  // What is in use at the end is stored, so a view or zoom level given by the start options is
  // kept unless the user changed it.
  FFormConfig->SetViews({pnlViews->View(), FMapView->Zoom(), pnlViews->ListWidth()});
  // Both are let go after the last value is set, and the provider goes second because FFormConfig
  // was made from one of its sub-items.
  FFormConfig.reset();
  FConfigProvider.reset();
}

// Sets captions and widths, then puts the columns in their stored display order; ties and
// out-of-range positions fall back to the creation order.
void TfrmMainInfo::RestoreColumns(const TTreeColumnsState& AState) {
  std::array<QString, TFileListModel::ColumnCount> names;
  std::array<int, TFileListModel::ColumnCount> order;
  for (size_t i = 0; i < names.size(); ++i) {
    names[i] = QString::fromStdString(AState.Name[i]);
    order[i] = static_cast<int>(i);
  }
  FModel->SetColumnNames(names);
  QHeaderView* header = FVirtualTree->header();
  for (int i = 0; i < TFileListModel::ColumnCount; ++i) {
    header->resizeSection(i, AState.State[static_cast<size_t>(i)].Width);
  }
  // The stable sort keeps columns with equal positions in creation order, so duplicates in the
  // settings still give each column one place.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return AState.State[static_cast<size_t>(a)].Position <
           AState.State[static_cast<size_t>(b)].Position;
  });
  // After each step the places from 0 to visual are final, as a section is only ever moved left or
  // left alone. With three columns at positions 0, 2, 1 the order is 0, 2, 1: step 1 moves column
  // 2 from place 2 to place 1, which pushes column 1 to place 2.
  for (int visual = 0; visual < TFileListModel::ColumnCount; ++visual) {
    header->moveSection(header->visualIndex(order[static_cast<size_t>(visual)]), visual);
  }
}

void TfrmMainInfo::RestoreViews(const TViewsRec& AViews, const TMainInfoStartOptions& AOptions) {
  FMapView->SetZoom(AOptions.MapZoom.value_or(AViews.MapZoom));
  pnlViews->SetListWidth(AViews.SplitterPos);
  pnlViews->SetView(AOptions.View.value_or(static_cast<TViewKind>(AViews.View)));
}

// The view's own sorting is off, so the arrow in the header does not follow the model and is set
// along with it.
void TfrmMainInfo::ApplySortState(TFileListSortState AState) {
  FModel->SetSortState(AState);
  FVirtualTree->header()->setSortIndicator(AState.Column, AState.Order);
}

void TfrmMainInfo::OnHeaderClick(int AColumn) {
  ApplySortState(SortStateAfterHeaderClick(FModel->SortState(), AColumn));
}

// Gives the frame's thickness on each side: a client area starting at (104, 130) in a frame at
// (100, 100) has 4 on the left and 30 on top. Before the frame is known both rectangles are equal
// and the margins are null, which FitOnceFramed takes as not framed yet.
QMargins TfrmMainInfo::FrameMargins() const {
  const QRect frame = frameGeometry(), client = geometry();
  return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                  frame.right() - client.right(), frame.bottom() - client.bottom());
}

// Qt moves a window by the corner of its frame and sizes it by its client area; a frame
// not known yet counts as none.
void TfrmMainInfo::SetFittedBounds(const TRect& ABounds) {
  const QList<QRect> areas = AvailableAreas();
  if (areas.isEmpty()) return;
  const QMargins frame = FrameMargins();
  const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
  // The fitting works on outer sizes, so the frame is added to the smallest size here and taken
  // off the result below: an outer 800 x 600 with margins of 4, 30, 4 and 4 leaves a client area
  // of 792 x 566.
  const QRect outer = FitBoundsToScreens(ABounds, areas, minimumSizeHint() + frameSize);
  move(outer.topLeft());
  resize(outer.size() - frameSize);
}

void TfrmMainInfo::showEvent(QShowEvent* AEvent) {
  QWidget::showEvent(AEvent);
  // The exchange lets just the first show start the search; hiding and showing the window again
  // does not repeat it.
  if (!std::exchange(FShown, true)) LookForFrame(kFrameTries);
}

void TfrmMainInfo::moveEvent(QMoveEvent* AEvent) {
  QWidget::moveEvent(AEvent);
  FitOnceFramed();
}

void TfrmMainInfo::LookForFrame(int ATriesLeft) {
  // The frame is looked for before the counter is tested, so the call with 0 tries left still
  // looks once: 40 waits of 50 ms make 41 looks within about 2 s. After that moveEvent alone can
  // still find the frame.
  if (FitOnceFramed() || ATriesLeft == 0) return;
  QTimer::singleShot(kFrameTryInterval, this, [this, ATriesLeft] { LookForFrame(ATriesLeft - 1); });
}

bool TfrmMainInfo::FitOnceFramed() {
  if (FFramed) return true;
  if (FrameMargins().isNull()) return false;
  // Set before the fitting because the move() in there can come back here through moveEvent; that
  // call then returns at once instead of fitting again.
  FFramed = true;
  // Starts from the stored bounds and not from the present geometry: the first fitting counted the
  // frame as none, so it gave the client area the whole outer size.
  SetFittedBounds(FFormConfig->GetBoundsRect());
  return true;
}

void TfrmMainInfo::closeEvent(QCloseEvent* AEvent) {
  if (FActions->IsRunning()) {
    FActions->StopAndClose();
    AEvent->ignore();
    return;
  }
  AEvent->accept();
}

// A click while a scan or an action runs is ignored. The scan is opened here, asking about
// its root and its database; its walk runs on an action thread, its rows and totals coming
// in as they are found. A failure is reported in a message box, as an uncaught error of an
// event handler would be.
void TfrmMainInfo::btnRunClick() {
  if (FActions->IsRunning()) return;
  // The root is fixed and the old rows and totals are dropped before the scan is opened, so a scan
  // that is refused or fails leaves an empty list, not rows of another root.
  FScanRoot = CacheRootFromText(GetRootText());
  FStat = TStatRec();
  FModel->Clear();
  TCacheScanSource source;
  try {
    if (!OpenCacheScan(*this, source)) return;
  } catch (...) {
    ShowError(DescribeCurrentException().Message);
    return;
  }
  // Done only once the scan is open: ScanEnded enables the list again, and it would not be called
  // after the early returns above.
  FVirtualTree->setEnabled(false);
  FActions->StartScan(std::move(source));
}

void TfrmMainInfo::ScanEnded(const TScanProblems& AProblems, const std::string& AError) {
  // The boxes below block until they are answered, so the list is made usable and sorted before
  // they open.
  FVirtualTree->setEnabled(true);
  FModel->SetSortState(FModel->SortState());
  if (!AError.empty()) ShowError(AError);
  ShowScanProblems(AProblems);
}

// A folder that is not there (a root typed wrong) is not reported: the totals say it.
void TfrmMainInfo::ShowScanProblems(const TScanProblems& AProblems) {
  QStringList parts;
  if (AProblems.FailedLookups > 0) {
    parts << QStringLiteral(
                 "%1 lookups in the verification database failed, so those files are shown "
                 "without a record.\nThe first error: %2")
                 .arg(AProblems.FailedLookups)
                 .arg(QString::fromStdString(AProblems.FirstLookupError));
  }
  std::vector<TFolderError> unreadable;
  std::copy_if(AProblems.UnreadableFolders.begin(), AProblems.UnreadableFolders.end(),
               std::back_inserter(unreadable),
               [](const TFolderError& AError) { return AError.Errno != ENOENT; });
  if (!unreadable.empty()) {
    // The folder and the reason go into one arg call, which fills %2 and %3 together. In separate
    // calls a folder named "a%3b" would have the reason put into its name.
    parts << QStringLiteral(
                 "%1 folders could not be read, so their files are not listed.\n"
                 "The first: %2: %3")
                 .arg(unreadable.size())
                 .arg(QString::fromStdString(unreadable.front().Folder),
                      QString::fromLocal8Bit(std::strerror(unreadable.front().Errno)));
  }
  if (!parts.isEmpty()) ShowWarningBox(this, parts.join(QStringLiteral("\n\n")));
}

void TfrmMainInfo::btnExitClick() { close(); }

void TfrmMainInfo::btnSelectCachePathClick() {
  QString folder =
      QFileDialog::getExistingDirectory(this, QStringLiteral("Select Directory"), edtPath->text());
  // The folder is empty when the dialog was cancelled; the path in the box then stays.
  if (folder.isEmpty()) return;
  if (!folder.endsWith('/')) folder += '/';
  edtPath->setText(folder);
}

void TfrmMainInfo::OnShowOptClick() {
  // Starts from the stored record so that its sort fields are kept.
  TTreeShowOptRec opt = FFormConfig->GetTreeShowOpt();
  opt.ShowWithOkStatus = chkShowOk->isChecked();
  opt.ShowWithUnkStatus = chkShowUnk->isChecked();
  FFormConfig->SetTreeShowOpt(opt);
  FMapView->SetShowOptions(ShowOptions());
}

// A path with a line break inside is used by the scan but not stored; the user is told
// once, after the change that brought it in.
void TfrmMainInfo::edtPathChange(const QString& AText) {
  const std::string path = Trim(AText.toStdString());
  if (IsStorableIniText(path)) {
    // A storable path lowers the flag, so the next path with a line break is reported again, while
    // further edits of one that is still bad stay silent.
    FPathWarned = false;
    FFormConfig->SetCachePath(path);
    return;
  }
  if (std::exchange(FPathWarned, true)) return;
  // The change may come from FormCreate while the window is being built, so the box waits for the
  // event loop instead of opening inside the handler.
  QTimer::singleShot(0, this, [this] {
    if (!FPathWarned) return;  // the path was mended meanwhile
    QMessageBox box(QMessageBox::Warning, QStringLiteral("quillview"),
                    QString::fromLatin1(kPathNotStored), QMessageBox::Ok, this);
    box.exec();
  });
}

// A panel is never narrower than its text, so the window keeps every count whole.
void TfrmMainInfo::ShowTotals() {
  statPanels[0]->setText(QString::fromStdString(GetStatSizeText(FStat, FDecimalSeparator)));
  statPanels[1]->setText(QString::fromStdString(GetStatCountsText(FStat)));
  for (int i = 0; i < 2; ++i) {
    // The hint is read after the new text is set. For the first panel a hint of 90 gives 120 and
    // one of 150 gives 150; a shorter text later lets the panel shrink back as far as 120.
    statPanels[i]->setMinimumWidth(std::max(kPanelMinWidths[i], statPanels[i]->sizeHint().width()));
  }
}

TListShowOptions TfrmMainInfo::ShowOptions() {
  return {chkShowOk->isChecked(), chkShowUnk->isChecked()};
}

// A disabled button ignores its shortcut too, so F5 is off for the same time.
void TfrmMainInfo::ActionStateChanged(bool ARunning) { btnRun->setEnabled(!ARunning); }

std::string TfrmMainInfo::GetRootText() { return edtPath->text().toStdString(); }

void TfrmMainInfo::ShowError(const std::string& AText) {
  ShowCriticalBox(this, AText, QMessageBox::Ok, QMessageBox::Ok);
}

// The details come from FDbProblem, which the last CreateVerifyCache filled, so that call has to
// come before the question. Only Ignore returns true; Abort, Escape and closing the box return
// false.
bool TfrmMainInfo::AskAbortIgnore(const std::string& AText) {
  return ShowCriticalBox(this, AText, QMessageBox::Abort | QMessageBox::Ignore, QMessageBox::Abort,
                         FDbProblem) == QMessageBox::Ignore;
}

// A database named by the start options takes precedence over the name the scan asks for. The
// cache is returned even when it could not be opened; the caller learns that from the cache
// itself.
IBerkeleyDBVerifyCachePtr TfrmMainInfo::CreateVerifyCache(const std::string& AFileName) {
  const std::string name = FDbFileName.empty() ? AFileName : FDbFileName;
  auto cache = std::make_shared<TBerkeleyDBVerifyCache>(name, nullptr, omRead);
  // A successful opening clears the text, so the reason of an earlier failure cannot turn up in a
  // later question. The absolute path shows which folder a relative name was looked for in.
  FDbProblem = cache->IsAvailable() ? std::string()
                                    : "Database: " + std::filesystem::absolute(name).string() +
                                          "\nReason: " + cache->LastError();
  return cache;
}
