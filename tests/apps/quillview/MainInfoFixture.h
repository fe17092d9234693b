// The window tests' fixture: the window in a temporary current folder with a sample
// cache, and helpers that answer modal windows and read the list and the status bar.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "QStringPrint.h"
#include "SampleCache.h"
#include "TempDir.h"
#include "WindowScan.h"
#include "frm_MainInfo.h"
#include "u_FileListModel.h"

// Hands the next modal window of type T that opens to AHandle.
template <class T>
class TModalAnswer {
 public:
  explicit TModalAnswer(std::function<void(T*)> AHandle) : FHandle(std::move(AHandle)) {
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      T* modal = qobject_cast<T*>(QApplication::activeModalWidget());
      if (!modal) return;
      FTimer.stop();
      FHandle(modal);
    });
    FTimer.start(5);
  }

 private:
  std::function<void(T*)> FHandle;
  QTimer FTimer;
};

// Answers the next message box with AButton, keeping its text.
class TMessageBoxAnswer {
 public:
  explicit TMessageBoxAnswer(QMessageBox::StandardButton AButton)
      : FAnswer([this, AButton](QMessageBox* ABox) {
          FText = ABox->text();
          ABox->button(AButton)->click();
        }) {}
  // Returns the text of the box that was answered, empty when none opened.
  const QString& Text() const { return FText; }

 private:
  QString FText;
  TModalAnswer<QMessageBox> FAnswer;
};

// The window in a temporary current folder that holds the sample cache in "cache/" and
// its database "db_verify.db3".
class MainInfoTest : public ::testing::Test {
 protected:
  MainInfoTest() : FCurrentDir(FTemp.Path()) {}

  void MakeSample() { MakeSampleCache(CacheRoot(), "db_verify.db3", SampleFiles()); }
  std::string CacheRoot() const { return FTemp / "cache/"; }

  void OpenWindow(const TMainInfoStartOptions& AOptions = {}) {
    FWindow = std::make_unique<TfrmMainInfo>(AOptions);
    FWindow->show();
    QCoreApplication::processEvents();
    FModelTester = std::make_unique<QAbstractItemModelTester>(
        Tree()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  }
  void CloseWindow() {
    FModelTester.reset();
    FWindow.reset();
  }

  template <class T>
  T* Child(const char* AName) const {
    T* child = FWindow->findChild<T*>(QString::fromLatin1(AName));
    EXPECT_NE(child, nullptr) << AName;
    return child;
  }
  QTreeView* Tree() const { return Child<QTreeView>("FVirtualTree"); }
  QHeaderView* Header() const { return Tree()->header(); }
  TFileListModel* Model() const { return qobject_cast<TFileListModel*>(Tree()->model()); }
  QString Panel(int AIndex) const {
    return Child<QLabel>(AIndex == 0 ? "statBottom0" : "statBottom1")->text();
  }
  QString Progress() const { return Child<QLabel>("lblActionProgress")->text(); }
  // Serves events until ADone returns true; returns whether it did within ATimeout.
  static bool WaitUntil(const std::function<bool()>& ADone, std::chrono::milliseconds ATimeout) {
    const auto deadline = std::chrono::steady_clock::now() + ATimeout;
    while (!ADone()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      QTest::qWait(10);
    }
    return true;
  }
  // Serves events until the progress text of a scan or an action starts with APrefix;
  // returns whether it did within ATimeout.
  bool WaitFor(const QString& APrefix,
               std::chrono::milliseconds ATimeout = std::chrono::seconds(60)) const {
    return WaitUntil([&] { return Progress().startsWith(APrefix); }, ATimeout);
  }

  // Clicks Scan and serves events until the scan has ended.
  void ClickScan() { ClickScanAndWait(*FWindow); }
  void Scan(const std::string& ARoot) {
    Child<QLineEdit>("edtPath")->setText(QString::fromStdString(ARoot));
    ClickScan();
  }
  void ClickHeader(int AColumn) {
    QHeaderView* header = Header();
    const QPoint centre(header->sectionViewportPosition(AColumn) + header->sectionSize(AColumn) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
  }

  // Returns the listed file names in list order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int row = 0; row < Model()->RowCount(); ++row) names.push_back(Model()->Row(row).FileName);
    return names;
  }
  // Returns the row texts of every listed file by file name.
  std::map<std::string, std::vector<QString>> RowTexts() const {
    std::map<std::string, std::vector<QString>> rows;
    for (int row = 0; row < Model()->RowCount(); ++row) {
      std::vector<QString>& texts = rows[Model()->Row(row).FileName];
      for (int column = 0; column < TFileListModel::ColumnCount; ++column) {
        texts.push_back(Model()->data(Model()->index(row, column)).toString());
      }
    }
    return rows;
  }

  TempDir FTemp;
  CurrentDirGuard FCurrentDir;
  std::unique_ptr<TfrmMainInfo> FWindow;
  std::unique_ptr<QAbstractItemModelTester> FModelTester;
};
