/*
 * Starts the window's scans, verifications and repairs and shows their progress, holding the
 * running one in FAction, which is null when nothing runs. A start builds a request and passes the
 * new action to StartAction, which also stores the function that will tell its result and starts
 * the poll timer. Each tick takes the action's output, brings it into the list model and the
 * host's totals, and redraws the progress. When Take returns false, EndAction releases FAction and
 * then has the result told, or closes the window if that was asked for.
 */
#include "u_FileActions.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <filesystem>

#include "u_BerkeleyDBTools.h"
#include "u_Exceptions.h"
#include "u_FileListModel.h"
#include "u_RepairAction.h"
#include "u_VerifyAction.h"

namespace {

constexpr int kActionPollInterval = 100;
constexpr int kProgressWidth = 120;
constexpr int kProgressSteps = 1000;

QAction* NewAction(QObject* AParent, const char* AName, const char* AText,
                   const QKeySequence& AShortcut = {}) {
  auto* action = new QAction(QString::fromLatin1(AText), AParent);
  action->setObjectName(QString::fromLatin1(AName));
  action->setShortcut(AShortcut);
  return action;
}

// Returns "1 " ANoun or "N " ANoun "s".
QString CountOf(qint64 ACount, const char* ANoun) {
  return QStringLiteral("%1 %2%3")
      .arg(ACount)
      .arg(QLatin1String(ANoun))
      .arg(ACount == 1 ? "" : "s");
}

// Returns whether the user agreed to repair AFiles, having been told what is kept.
bool ConfirmRepair(QWidget* AParent, const std::vector<std::string>& AFiles) {
  const QString name =
      QString::fromStdString(std::filesystem::path(AFiles.front()).filename().string());
  QMessageBox box(
      QMessageBox::Question, QStringLiteral("Repair selected"),
      QStringLiteral("Repair %1 recorded as Error?\n\nEach file is replaced by a new one "
                     "that holds the records that pass the checks. The original file is kept "
                     "beside it with \".bad\" added to its name (%2.bad).")
          .arg(CountOf(static_cast<qint64>(AFiles.size()), "file"))
          .arg(name),
      QMessageBox::Yes | QMessageBox::Cancel, AParent);
  // Enter alone cancels, and closing the box counts as no, so a repair needs a deliberate Yes.
  box.setDefaultButton(QMessageBox::Cancel);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace

void ShowWarningBox(QWidget* AParent, const QString& AText) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("quillview"), AText, QMessageBox::Ok,
                  AParent);
  // Qt would otherwise guess the format, and a problem text holding a file name with tags could be
  // shown as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

TFileActions::TFileActions(QWidget* AWindow, QTreeView* ATree, TFileListModel* AModel,
                           QStatusBar* AStatusBar, IFileActionsHost& AHost,
                           TFileActionSettings ASettings)
    : QObject(AWindow), FWindow(AWindow), FTree(ATree), FModel(AModel), FHost(AHost),
      FSettings(std::move(ASettings)) {
  actVerifySelected = NewAction(this, "actVerifySelected", "Verify selected", Qt::Key_F6);
  actVerifyAll = NewAction(this, "actVerifyAll", "Verify all", Qt::SHIFT | Qt::Key_F6);
  actRepairSelected = NewAction(this, "actRepairSelected", "Repair selected", Qt::Key_F8);
  actCheckRecords = NewAction(this, "actCheckRecords", "Check records (deep)");
  actCheckRecords->setCheckable(true);
  actCheckContent = NewAction(this, "actCheckContent", "Check tile content");
  actCheckContent->setCheckable(true);
  actCopyPath = NewAction(this, "actCopyPath", "Copy path", Qt::CTRL | Qt::SHIFT | Qt::Key_C);
  actOpenFolder =
      NewAction(this, "actOpenFolder", "Open containing folder", Qt::CTRL | Qt::SHIFT | Qt::Key_O);
  mnuActions = new QMenu(QStringLiteral("&Actions"), AWindow);
  mnuActions->setObjectName(QStringLiteral("mnuActions"));
  mnuActions->addActions({actVerifySelected, actVerifyAll, actRepairSelected});
  mnuActions->addSeparator();
  mnuActions->addActions({actCheckRecords, actCheckContent});
  mnuActions->addSeparator();
  mnuActions->addActions({actCopyPath, actOpenFolder});

  lblActionProgress = new QLabel(AStatusBar);
  lblActionProgress->setObjectName(QStringLiteral("lblActionProgress"));
  prgAction = new QProgressBar(AStatusBar);
  prgAction->setObjectName(QStringLiteral("prgAction"));
  prgAction->setTextVisible(false);
  prgAction->setMaximumWidth(kProgressWidth);
  prgAction->hide();
  btnStop = new QPushButton(QStringLiteral("Stop"), AStatusBar);
  btnStop->setObjectName(QStringLiteral("btnStop"));
  // The button is hidden while nothing runs, and a hidden button's shortcut does not fire, so
  // Escape stops only a running action.
  btnStop->setShortcut(Qt::Key_Escape);
  btnStop->hide();
  AStatusBar->addPermanentWidget(lblActionProgress);
  AStatusBar->addPermanentWidget(prgAction);
  AStatusBar->addPermanentWidget(btnStop);
  tmrActionPoll = new QTimer(this);
  tmrActionPoll->setInterval(kActionPollInterval);

  FTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FTree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(actVerifySelected, &QAction::triggered, this, &TFileActions::actVerifySelectedClick);
  connect(actVerifyAll, &QAction::triggered, this, &TFileActions::actVerifyAllClick);
  connect(actRepairSelected, &QAction::triggered, this, &TFileActions::actRepairSelectedClick);
  connect(actCopyPath, &QAction::triggered, this, &TFileActions::actCopyPathClick);
  connect(actOpenFolder, &QAction::triggered, this, &TFileActions::actOpenFolderClick);
  connect(btnStop, &QPushButton::clicked, this, &TFileActions::Stop);
  connect(tmrActionPoll, &QTimer::timeout, this, &TFileActions::tmrActionPollTimer);
  connect(FTree, &QWidget::customContextMenuRequested, this, &TFileActions::ShowListMenu);
  // The tree must have its model before this object is made: a later setModel would give it a new
  // selection model, which this connection would not follow.
  connect(FTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TFileActions::UpdateEnabled);
  // A model reset clears the selection without selectionChanged, so it needs a connection of its
  // own.
  connect(FModel, &QAbstractItemModel::modelReset, this, &TFileActions::UpdateEnabled);
  UpdateEnabled();
}

// The action is destroyed before any member, which joins its thread while what it was given, such
// as the repair tally, still exists.
TFileActions::~TFileActions() { FAction.reset(); }

// This only raises the action's stop flag; the poll timer goes on until Take reports the end, and
// FAction stays set until then.
void TFileActions::Stop() {
  if (FAction) FAction->Stop();
}

// The window is closed by EndAction, on the tick that finds the action ended, so the thread is not
// waited for here. Without a running action this only sets the flag.
void TFileActions::StopAndClose() {
  FClosing = true;
  Stop();
}

void TFileActions::StartScan(TCacheScanSource ASource) {
  PassShowOptions();
  StartAction(StartScanAction(std::move(ASource), FScanShow, FSettings.TestControl.ScanPause),
              QStringLiteral("Scan"), &TFileActions::TellScanEnd);
}

void TFileActions::ShowListMenu(const QPoint& APosition) {
  mnuActions->popup(FTree->viewport()->mapToGlobal(APosition));
}

void TFileActions::UpdateEnabled() {
  const bool busy = FAction != nullptr;
  const bool selected = FTree->selectionModel()->hasSelection();
  actVerifySelected->setEnabled(!busy && selected);
  actVerifyAll->setEnabled(!busy && !FHost.ListRoot().empty());
  actRepairSelected->setEnabled(!busy && selected);
  // These two only read the selection, so they stay available while an action runs.
  actCopyPath->setEnabled(selected);
  actOpenFolder->setEnabled(selected);
}

std::vector<std::string> TFileActions::SelectedFiles() const {
  QModelIndexList rows = FTree->selectionModel()->selectedRows();
  // Qt gives the selected rows in no set order; model indexes sort by row first, so the files come
  // out in list order and the first is the topmost.
  std::sort(rows.begin(), rows.end());
  const std::string root = FHost.ListRoot();
  std::vector<std::string> files;
  for (const QModelIndex& row : rows) files.push_back(root + FModel->Row(row.row()).FileName);
  return files;
}

std::vector<std::string> TFileActions::SelectedErrorFiles() const {
  const std::string root = FHost.ListRoot();
  std::vector<std::string> files;
  for (const QModelIndex& row : FTree->selectionModel()->selectedRows()) {
    const TTreeNodeRec& node = FModel->Row(row.row());
    // A changed file has to be verified again before a repair. Of three selected rows, one OK, one
    // Error and one Error but changed, only the second is returned.
    if (node.VerifyStatus == vsError && !node.IsChanged) files.push_back(root + node.FileName);
  }
  return files;
}

bool TFileActions::CanStart() { return !FAction && !FHost.ListRoot().empty(); }

void TFileActions::actVerifySelectedClick() {
  std::vector<std::string> files = SelectedFiles();
  files.erase(std::remove_if(files.begin(), files.end(),
                             [](const std::string& AFile) { return !HasBerkeleyDBFileExt(AFile); }),
              files.end());
  // An empty list would mean the whole root to VerifyFiles, as actVerifyAllClick uses it, so a
  // selection with nothing left after the filter must start nothing.
  if (!files.empty()) VerifyFiles(std::move(files));
}

void TFileActions::actVerifyAllClick() { VerifyFiles({}); }

void TFileActions::VerifyFiles(std::vector<std::string> AFiles) {
  if (!CanStart()) return;
  TVerifyActionRequest request;
  request.DbFileName = FSettings.DbFileName;
  request.Root = FHost.ListRoot();
  request.Files = std::move(AFiles);
  request.Threads = FSettings.Threads;
  request.Deep = actCheckRecords->isChecked();
  request.Content = actCheckContent->isChecked();
  request.WorkerExecutable = FSettings.WorkerExecutable;
  request.TestControl = FSettings.TestControl;
  StartAction(StartVerifyAction(request), QStringLiteral("Verification"),
              &TFileActions::TellProblems);
}

void TFileActions::actRepairSelectedClick() {
  if (!CanStart()) return;
  TRepairRequest request;
  request.Files = SelectedErrorFiles();
  if (request.Files.empty()) {
    ShowWarningBox(FWindow, QStringLiteral("None of the selected files is recorded as Error and "
                                           "unchanged. Verify them first."));
    return;
  }
  if (!ConfirmRepair(FWindow, request.Files)) return;
  request.DbFileName = FSettings.DbFileName;
  request.Root = FHost.ListRoot();
  request.Threads = FSettings.Threads;
  request.Content = actCheckContent->isChecked();
  request.WorkerExecutable = FSettings.WorkerExecutable;
  request.TestControl = FSettings.TestControl;
  // The tally has to outlive the action that fills it: TellRepairEnd reads it after the end, and
  // the report can be saved later still.
  FRepairTally = std::make_unique<TRepairTally>();
  StartAction(StartRepairAction(request, *FRepairTally), QStringLiteral("Repair"),
              &TFileActions::TellRepairEnd);
}

void TFileActions::actCopyPathClick() {
  QStringList paths;
  for (const std::string& file : SelectedFiles()) paths << QString::fromStdString(file);
  if (!paths.isEmpty()) QGuiApplication::clipboard()->setText(paths.join('\n'));
}

void TFileActions::actOpenFolderClick() {
  const std::vector<std::string> files = SelectedFiles();
  if (files.empty()) return;
  const QString folder =
      QString::fromStdString(std::filesystem::path(files.front()).parent_path().string());
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) {
    ShowWarningBox(FWindow, QStringLiteral("Cannot open the folder ") + folder);
  }
}

void TFileActions::StartAction(std::unique_ptr<TCacheAction> AAction, const QString& AName,
                               TTellEnd ATell) {
  // This comes first because ShowProgress and UpdateEnabled look at FAction. VerifyFiles and
  // actRepairSelectedClick ask CanStart beforehand; StartScan leaves that to its caller.
  FAction = std::move(AAction);
  FActionName = AName;
  FTellEnd = ATell;
  // Kept for the whole action: BringIn strips this root from the updates' full paths even if the
  // host's root is another by then.
  FRoot = FHost.ListRoot();
  lblActionProgress->setText(AName + QStringLiteral(": starting"));
  ShowProgress();
  prgAction->show();
  btnStop->show();
  tmrActionPoll->start();
  UpdateEnabled();
  FHost.ActionStateChanged(true);
}

void TFileActions::tmrActionPollTimer() {
  TActionOutput output;
  // FAction is set whenever this runs, since StartAction sets it before starting the timer and
  // EndAction stops the timer before releasing it. The take that returns false still carries the
  // last output, so it is brought in before EndAction.
  const bool running = FAction->Take(output);
  // A closing window drops the output, but it is still taken, because Take is also what reports
  // the end.
  if (!FClosing) BringIn(std::move(output));
  PassShowOptions();
  lblActionProgress->setText(FActionName + QStringLiteral(": ") + CountText());
  ShowProgress();
  if (!running) EndAction();
}

void TFileActions::ShowProgress() {
  if (FAction->Total() < 0) {
    // Qt shows a range from 0 to 0 as a busy bar, which suits an action whose total is not known.
    prgAction->setRange(0, 0);
    return;
  }
  // A bar holds an int; the counts are scaled to a thousand steps.
  const int64_t total = FAction->Total();
  prgAction->setRange(0, kProgressSteps);
  // The multiplication comes before the division, or every value short of the total would round
  // down to 0: 37 of 120 files give 37000 / 120 = 308. A total still at 0, before the body has set
  // it, shows an empty bar instead of being divided by.
  prgAction->setValue(total == 0 ? 0 : static_cast<int>(FAction->Done() * kProgressSteps / total));
}

void TFileActions::BringIn(TActionOutput&& AOutput) {
  if (!AOutput.Updates.empty()) {
    ApplyActionUpdates(AOutput.Updates, FRoot, FHost.ShowOptions(), *FModel, FHost.Stat());
  }
  FModel->AppendRows(std::move(AOutput.Rows));
  // A scan's totals count everything found so far, so they replace the host's; the updates of a
  // verification or a repair instead adjust them in ApplyActionUpdates.
  if (AOutput.Totals) FHost.Stat() = *AOutput.Totals;
  if (!AOutput.Updates.empty() || AOutput.Totals) FHost.StatChanged();
}

void TFileActions::PassShowOptions() {
  const TListShowOptions show = FHost.ShowOptions();
  FScanShow.ShowOk = show.ShowOk;
  FScanShow.ShowUnk = show.ShowUnk;
}

QString TFileActions::CountText() const {
  if (FAction->Total() < 0) return CountOf(FAction->Done(), "file");
  return QStringLiteral("%1 of %2 files").arg(FAction->Done()).arg(FAction->Total());
}

void TFileActions::EndAction() {
  tmrActionPoll->stop();
  prgAction->hide();
  btnStop->hide();
  lblActionProgress->setText(
      QStringLiteral("%1 %2: %3")
          .arg(FActionName)
          .arg(FAction->Stopped() ? QStringLiteral("stopped") : QStringLiteral("done"))
          .arg(CountText()));
  // Moving the action out makes FAction null, so the menu and the host find nothing running, while
  // the local pointer keeps the action alive for FTellEnd to question. Its destructor joins a
  // thread whose body has already finished.
  const std::unique_ptr<TCacheAction> ended = std::move(FAction);
  UpdateEnabled();
  FHost.ActionStateChanged(false);
  // A closing window tells no result, so no message box holds up the close.
  if (FClosing) {
    FWindow->close();
    return;
  }
  (this->*FTellEnd)(*ended);
}

void TFileActions::TellProblems(TCacheAction& AAction) {
  const int64_t problems = AAction.ProblemCount();
  if (problems == 0) return;
  ShowWarningBox(FWindow, QStringLiteral("%1 could not do all it was asked (%2).\nThe first: %3")
                              .arg(FActionName)
                              .arg(CountOf(problems, "problem"))
                              .arg(QString::fromStdString(AAction.FirstProblem())));
}

// The box is window-modal and does not wait: the list shows the repaired files meanwhile.
void TFileActions::TellRepairEnd(TCacheAction& AAction) {
  TellProblems(AAction);
  const TRepairTally& tally = *FRepairTally;
  if (tally.Repaired == 0) return;
  // The call to open() returns at once, so the box lives on the heap and WA_DeleteOnClose frees
  // it.
  auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Repair selected"),
                              QStringLiteral("Repaired: %1. Records kept: %2 Dropped: %3")
                                  .arg(CountOf(tally.Repaired, "file"))
                                  .arg(tally.RecordsKept)
                                  .arg(tally.Dropped),
                              QMessageBox::Ok, FWindow);
  box->setObjectName(QStringLiteral("boxRepairEnd"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setTextFormat(Qt::PlainText);
  if (tally.ReportRows > 0) {
    box->setInformativeText(QStringLiteral("The report lists the %1 to fetch again.")
                                .arg(CountOf(tally.ReportRows, "dropped tile")));
    QPushButton* save = box->addButton(QStringLiteral("Save report..."), QMessageBox::ActionRole);
    save->setObjectName(QStringLiteral("btnSaveReport"));
    connect(save, &QPushButton::clicked, this, &TFileActions::SaveRepairReport);
  }
  box->open();
}

void TFileActions::SaveRepairReport() {
  const QString file = QFileDialog::getSaveFileName(
      FWindow, QStringLiteral("Save report"), QStringLiteral("repair-report.csv"),
      QStringLiteral("CSV files (*.csv);;All files (*)"));
  if (file.isEmpty()) return;
  // Qt does not support an exception passing from a slot into its event loop, so a failed write is
  // caught and shown here.
  try {
    FRepairTally->Report.Write(file.toStdString());
  } catch (...) {
    ShowWarningBox(FWindow, QString::fromStdString(DescribeCurrentException().Message));
  }
}

void TFileActions::TellScanEnd(TCacheAction& AAction) {
  // A scan shows no box here: the host gets its problems and the first problem's text, which is
  // empty when there was none.
  FHost.ScanEnded(AAction.ScanProblems(),
                  AAction.ProblemCount() > 0 ? AAction.FirstProblem() : std::string());
}
