/*
 * Checks the file list's table model: cell texts, colours, tooltips, headers, and above all how
 * its rows are ordered. The tests hand rows to the model with SetRows, choose an order with
 * SetSortState, and read the result back by row position through Names() and Text(). The two calls
 * depend on each other, because a sort state that is already set also orders rows that arrive
 * later. Tests that reuse the model therefore switch sorting off before loading fresh rows.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>

#include <algorithm>
#include <string>
#include <vector>

#include "ExplorerSort.h"

#include "QStringPrint.h"
#include "u_FileListModel.h"

namespace {

TTreeNodeRec MakeRow(const std::string& AName, int64_t ASize, TBerkeleyDBVerifyStatus AStatus,
                     bool AChanged = false) {
  TTreeNodeRec row;
  row.FileName = AName;
  row.FileSize = ASize;
  row.VerifyStatus = AStatus;
  row.IsChanged = AChanged;
  // A row that was never verified gets time 0, which the model shows as an empty Verified cell;
  // other statuses get a nonzero time and so some text.
  row.VerifyTime = AStatus == vsNone ? 0 : 45000.5;
  return row;
}

// Windows colour values, 0x00BBGGRR.
TColorsRec TestColors() {
  // Each colour byte is different, so a swap of red and blue cannot go unnoticed: 0x00030201 must
  // come out as red 1, green 2, blue 3.
  TColorsRec colors;
  colors.ColorForOK = 0x00030201;
  colors.ColorForErr = 0x00060504;
  colors.ColorForChanged = 0x00090807;
  colors.ColorForUnk = 0x000C0B0A;
  return colors;
}

// A model checked by QAbstractItemModelTester for as long as the fixture lives.
class FileListModelTest : public ::testing::Test {
 protected:
  // In Fatal mode a breach of the item model contract, such as a missing begin or end signal, ends
  // the test run at once instead of failing one expectation.
  FileListModelTest() : FTester(&FModel, QAbstractItemModelTester::FailureReportingMode::Fatal) {
    FModel.SetColors(TestColors());
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int i = 0; i < FModel.RowCount(); ++i) names.push_back(FModel.Row(i).FileName);
    return names;
  }
  // An invalid QVariant also turns into an empty string here, so tests that must tell "no value"
  // from "empty text" call data() and isValid() themselves.
  QString Text(int ARow, int AColumn) const {
    return FModel.data(FModel.index(ARow, AColumn)).toString();
  }

  // Must stay declared before FTester, which takes its address in the constructor and has to be
  // destroyed first.
  TFileListModel FModel;
  QAbstractItemModelTester FTester;
};

TEST_F(FileListModelTest, CellTextsColoursAndAlignment) {
  // The sizes probe the unit steps: 1536 is 1.5 * 1024, 1048577 is one byte over 1024 * 1024, and
  // 5368709120 is 5 * 1024^3, too big for 32 bits. The last row casts 7 to the status type to
  // reach the "Unknown" text.
  FModel.SetRows({MakeRow("ok.sdb", 1536, vsOK), MakeRow("changed.sdb", 0, vsOK, true),
                  MakeRow("err.sdb", 1048577, vsError), MakeRow("busy.sdb", 1, vsBusy),
                  MakeRow("none.sdb", 5368709120, vsNone), MakeRow("aborted.sdb", 2, vsAborted),
                  MakeRow("odd.sdb", 3, static_cast<TBerkeleyDBVerifyStatus>(7))});
  struct Case {
    const char* Status;
    uint32_t Color;
  };
  // Colours are 0xRRGGBB here, the reverse byte order of TestColors(). Busy shares the error
  // colour, while None, Aborted and Unknown share ColorForUnk. The second row has status vsOK, so
  // its text and colour come from IsChanged alone.
  const Case cases[] = {{"OK", 0x010203},     {"Changed", 0x070809}, {"Error", 0x040506},
                        {"Busy", 0x040506},   {"None", 0x0A0B0C},    {"Aborted", 0x0A0B0C},
                        {"Unknown", 0x0A0B0C}};
  for (int row = 0; row < 7; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Text(row, 0), QString::number(row + 1));
    EXPECT_EQ(Text(row, 1).toStdString(), FModel.Row(row).FileName);
    EXPECT_EQ(Text(row, 2), cases[row].Status);
    for (int column = 0; column < TFileListModel::ColumnCount; ++column) {
      const QColor color =
          FModel.data(FModel.index(row, column), Qt::BackgroundRole).value<QColor>();
      // The mask drops the alpha byte, which rgb() sets to 0xFF for an opaque colour.
      EXPECT_EQ(color.rgb() & 0xFFFFFF, cases[row].Color) << "column " << column;
    }
  }
  // The two trailing spaces are part of the cell text.
  EXPECT_EQ(Text(0, 3), "1.5 kB  ");
  EXPECT_EQ(Text(2, 3), "1.0 MB  ");
  EXPECT_EQ(Text(4, 3), "5.0 GB  ");
  EXPECT_EQ(Text(4, 4), "");
  EXPECT_FALSE(Text(0, 4).isEmpty());
  const auto alignment = [&](int AColumn) {
    return FModel.data(FModel.index(0, AColumn), Qt::TextAlignmentRole).toInt();
  };
  EXPECT_TRUE(alignment(flcSize) & Qt::AlignRight);
  EXPECT_FALSE(alignment(1) & Qt::AlignRight);
}

// The Status cell's tooltip says what the status means; a row's update brings its result.
TEST_F(FileListModelTest, TheStatusCellsToolTipSaysWhatTheStatusMeans) {
  TTreeNodeRec bad = MakeRow("bad.sdb", 1, vsError);
  // The count is carried inside the result code: 1'000'000'002 is shown as 2 bad records.
  bad.VerifyResult = 1'000'000'002;
  FModel.SetRows({bad, MakeRow("changed.sdb", 1, vsOK, true), MakeRow("ok.sdb", 1, vsOK),
                  MakeRow("busy.sdb", 1, vsBusy)});
  const auto toolTip = [&](int ARow) {
    return FModel.data(FModel.index(ARow, flcStatus), Qt::ToolTipRole);
  };
  EXPECT_EQ(toolTip(0).toString(), "2 bad records");
  EXPECT_EQ(toolTip(1).toString(), "changed since it was verified OK");
  // A plain OK row must give an invalid value, not an empty string.
  EXPECT_FALSE(toolTip(2).isValid());
  EXPECT_EQ(toolTip(3).toString(), "in use by another process, or changed while it was verified");
  EXPECT_FALSE(FModel.data(FModel.index(0, flcFileName), Qt::ToolTipRole).isValid());
  TTreeNodeRec damaged = MakeRow("ok.sdb", 1, vsError);
  // Negative results are libdb error codes, shown with their name, number and message. Row 2 had
  // no tooltip before, so the text can only come from the update.
  damaged.VerifyResult = -30970;
  FModel.UpdateRow(2, damaged);
  EXPECT_EQ(toolTip(2).toString(), "libdb: DB_VERIFY_BAD (-30970): Database verification failed");
}

TEST_F(FileListModelTest, HeaderShowsTheColumnNames) {
  FModel.SetColumnNames({"Num", "FileName", "Status", "Size", "Verified"});
  EXPECT_EQ(FModel.headerData(3, Qt::Horizontal).toString(), "Size");
  EXPECT_EQ(FModel.columnCount(), 5);
}

TEST(SortStateAfterHeaderClickTest, FollowsTheHeaderRules) {
  const TFileListSortState none{-1, Qt::AscendingOrder};
  struct Case {
    TFileListSortState Before;
    int Clicked;
    TFileListSortState After;
  };
  // Clicking the sorted column flips the direction, and clicking another column keeps it. Column 0
  // switches sorting off (-1) but remembers the direction, so a later click on column 4 from {-1,
  // descending} sorts descending.
  const Case cases[] = {
      {none, 3, {3, Qt::AscendingOrder}},
      {{3, Qt::AscendingOrder}, 3, {3, Qt::DescendingOrder}},
      {{3, Qt::DescendingOrder}, 3, {3, Qt::AscendingOrder}},
      {{3, Qt::DescendingOrder}, 1, {1, Qt::DescendingOrder}},
      {{3, Qt::DescendingOrder}, 0, {-1, Qt::DescendingOrder}},
      {none, 0, none},
      {{-1, Qt::DescendingOrder}, 4, {4, Qt::DescendingOrder}},
  };
  for (const Case& c : cases) {
    const TFileListSortState after = SortStateAfterHeaderClick(c.Before, c.Clicked);
    EXPECT_EQ(after.Column, c.After.Column) << c.Before.Column << " click " << c.Clicked;
    EXPECT_EQ(after.Order, c.After.Order) << c.Before.Column << " click " << c.Clicked;
  }
}

TEST_F(FileListModelTest, SortsByEachColumnAndKeepsTiesInOrder) {
  // file2.sdb and file3.sdb tie on size and status, and the mixed case of File1.sdb shows that
  // names compare without regard to case.
  const std::vector<TTreeNodeRec> rows = {
      MakeRow("file10.sdb", 30, vsError), MakeRow("file2.sdb", 10, vsOK, true),
      MakeRow("File1.sdb", 20, vsNone), MakeRow("file3.sdb", 10, vsOK)};
  struct Case {
    TFileListSortState State;
    std::vector<std::string> Expected;
  };
  // Ties stay in loading order when descending too: by size, file2.sdb precedes file3.sdb both
  // ways. Columns 0 and -1 leave the rows as loaded.
  const Case cases[] = {
      {{1, Qt::AscendingOrder}, {"File1.sdb", "file2.sdb", "file3.sdb", "file10.sdb"}},
      {{1, Qt::DescendingOrder}, {"file10.sdb", "file3.sdb", "file2.sdb", "File1.sdb"}},
      {{3, Qt::AscendingOrder}, {"file2.sdb", "file3.sdb", "File1.sdb", "file10.sdb"}},
      {{3, Qt::DescendingOrder}, {"file10.sdb", "File1.sdb", "file2.sdb", "file3.sdb"}},
      // "Changed" sorts with the OK rows; ties keep their order.
      {{2, Qt::AscendingOrder}, {"File1.sdb", "file2.sdb", "file3.sdb", "file10.sdb"}},
      {{0, Qt::AscendingOrder}, {"file10.sdb", "file2.sdb", "File1.sdb", "file3.sdb"}},
      {{-1, Qt::AscendingOrder}, {"file10.sdb", "file2.sdb", "File1.sdb", "file3.sdb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.State.Column);
    // Without this reset SetRows would sort by the previous case's column, and the cases for
    // columns 0 and -1 would not see the loading order.
    FModel.SetSortState({-1, Qt::AscendingOrder});
    FModel.SetRows(std::vector<TTreeNodeRec>(rows));
    FModel.SetSortState(c.State);
    EXPECT_EQ(Names(), c.Expected);
    for (int row = 0; row < FModel.RowCount(); ++row) {
      // The number belongs to the position, so it runs from 1 again after each sort.
      EXPECT_EQ(Text(row, 0), QString::number(row + 1));
    }
  }
}

TEST_F(FileListModelTest, SortsLongNamesLikeShortOnes) {
  // The prefix is 52 characters long, so the deciding 9 and 10 come far into the name.
  const std::string deep = "z18/127/127/" + std::string(40, 'x');
  FModel.SetRows({MakeRow(deep + "10.sdb", 1, vsOK), MakeRow("z18/b.sdb", 2, vsOK),
                  MakeRow(deep + "9.sdb", 3, vsOK), MakeRow("Z18/A.sdb", 4, vsOK)});
  FModel.SetSortState({1, Qt::AscendingOrder});
  EXPECT_EQ(Names(),
            (std::vector<std::string>{deep + "9.sdb", deep + "10.sdb", "Z18/A.sdb", "z18/b.sdb"}));
}

// The sort by name orders as a stable sort by the comparison, in both directions: keys cut
// at their capacity, ties of case and of leading zeros, names that start others.
TEST_F(FileListModelTest, SortsByNameAsAStableSortByTheComparison) {
  const std::string deep = "z18/131071/131071/" + std::string(20, 'x');
  const std::vector<std::string> names = {deep + "10.sdb",
                                          deep + "9.sdb",
                                          deep + "09.sdb",
                                          deep,
                                          deep + "\u00E4.sdb",
                                          deep + "A.sdb",
                                          deep + "a.sdb",
                                          "a01",
                                          "a1",
                                          "A1",
                                          "z18/b.sdb",
                                          "Z18/A.sdb",
                                          deep + "9.sdb",
                                          "",
                                          "a0",
                                          "a00"};
  std::vector<TTreeNodeRec> rows;
  // The size holds the loading index and so identifies a row even where names are equal, as with
  // indexes 1 and 12.
  for (size_t i = 0; i < names.size(); ++i) rows.push_back(MakeRow(names[i], int64_t(i), vsOK));
  for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
    SCOPED_TRACE(order);
    std::vector<TTreeNodeRec> expected = rows;
    std::stable_sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
      const int result = CompareNatural(a.FileName, b.FileName);
      // Descending swaps the test instead of reversing the ascending result, which would also
      // reverse the ties.
      return order == Qt::AscendingOrder ? result < 0 : result > 0;
    });
    FModel.SetSortState({-1, Qt::AscendingOrder});
    FModel.SetRows(std::vector<TTreeNodeRec>(rows));
    FModel.SetSortState({1, order});
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(FModel.Row(static_cast<int>(i)).FileSize, expected[i].FileSize) << i;
    }
  }
}

TEST_F(FileListModelTest, SwitchingSortingOffKeepsTheCurrentOrder) {
  FModel.SetRows({MakeRow("b", 2, vsOK), MakeRow("a", 3, vsOK), MakeRow("c", 1, vsOK)});
  FModel.SetSortState({3, Qt::DescendingOrder});
  // The loading order was b, a, c; the expected a, b, c is what the descending size sort left
  // behind.
  FModel.SetSortState({-1, Qt::DescendingOrder});
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(FileListModelTest, NewRowsArriveInTheSortOrder) {
  // Set while the model is still empty, the state has to be kept for the rows that follow.
  FModel.SetSortState({3, Qt::AscendingOrder});
  FModel.SetRows({MakeRow("big", 300, vsOK), MakeRow("small", 1, vsOK), MakeRow("mid", 20, vsOK)});
  EXPECT_EQ(Names(), (std::vector<std::string>{"small", "mid", "big"}));
  FModel.Clear();
  EXPECT_EQ(FModel.rowCount(), 0);
}

TEST_F(FileListModelTest, SelectionFollowsItsRowWhenSorting) {
  FModel.SetRows({MakeRow("a", 3, vsOK), MakeRow("b", 1, vsOK), MakeRow("c", 2, vsOK)});
  // Points at "a", the largest row, which ascending size moves from row 0 to row 2. A sort done as
  // a model reset would invalidate this index.
  const QPersistentModelIndex held(FModel.index(0, 1));
  FModel.SetSortState({3, Qt::AscendingOrder});
  ASSERT_TRUE(held.isValid());
  EXPECT_EQ(held.row(), 2);
  EXPECT_EQ(held.data().toString(), "a");
}

}  // namespace
