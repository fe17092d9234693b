// The tile records job on real tile databases: a file read page by page gives every record
// once, in key order, decoded; what cannot be read comes back as the reason; the payloads
// cross the wire unchanged.
#include "u_TileRecordsJob.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "CaseName.h"
#include "TempDir.h"
#include "TileRecords.h"
#include "u_WorkerPool.h"

namespace {

// Forty tiles of about 1000 bytes at scattered points of zoom level 7.
std::vector<TTestTile> ScatteredTiles() {
  std::vector<TTestTile> tiles;
  // 37 is odd and so shares no factor with 128, which gives the forty tiles forty different
  // columns and thus no two equal keys. Bodies run from 900 to 939 bytes, and sizes, dates and
  // letters change with i, so a mix-up of records would show.
  for (int i = 0; i < 40; ++i) {
    tiles.push_back({{(i * 37) % 128, (i * 11) % 128},
                     std::string(900 + i, static_cast<char>('a' + i % 26)),
                     45000.0 + i});
  }
  return tiles;
}

// Reads the whole file with pages of APageBytes; returns the pages.
std::vector<TTileRecordsReply> ReadAllPages(const std::string& AFile, int64_t APageBytes) {
  std::vector<TTileRecordsReply> pages;
  // An empty After starts at the first record; later rounds put the last key read there.
  TTileRecordsRequest request{AFile, "", APageBytes};
  // The bound of 100 pages ends the loop even if the job kept reporting more. The test file has 41
  // records, so one record to a page stays well below it.
  do {
    pages.push_back(RunTileRecordsJob(request));
    // A reply without records, such as an error, has no last key to go on from.
    if (pages.back().Records.empty()) break;
    request.After = pages.back().Records.back().Key;
  } while (pages.back().More && pages.size() < 100);
  return pages;
}

TEST(TileRecordsJob, ReadsEveryRecordOnceInKeyOrderPageByPage) {
  TempDir dir;
  // The folder z8 stands for zoom level 7: the layout counts levels from one, the records from
  // zero.
  const std::string file = dir / "cache/z8/0/0/0.0.sdb";
  const std::vector<TTestTile> tiles = ScatteredTiles();
  ASSERT_TRUE(MakeTestTileFile(file, tiles, true));
  std::vector<std::string> expected;
  for (const TTestTile& tile : tiles) expected.push_back(TestTileKey(tile));
  expected.push_back(std::string(8, '\xff'));  // the meta record sorts last
  // std::string compares its characters as unsigned bytes, so '\xff' is the largest here and this
  // order can be held against that of the database.
  std::sort(expected.begin(), expected.end());

  // One byte is less than any record, yet each page must still carry one or the reading would
  // never move on: 41 records give 41 pages. With 5000 bytes about five records fit, which makes 9
  // pages, and the default size takes the whole file at once.
  for (const int64_t pageBytes : {int64_t{1}, int64_t{5000}, kTileRecordsPageBytes}) {
    SCOPED_TRACE(pageBytes);
    const std::vector<TTileRecordsReply> pages = ReadAllPages(file, pageBytes);
    std::vector<std::string> keys;
    for (size_t i = 0; i < pages.size(); ++i) {
      EXPECT_EQ(pages[i].Error, "");
      EXPECT_EQ(pages[i].Zoom, 7);
      // More has to be false on the last page and true before it; a wrong true would cost an extra
      // empty page.
      EXPECT_EQ(pages[i].More, i + 1 < pages.size());
      for (const TTileRecord& record : pages[i].Records) keys.push_back(record.Key);
    }
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(pages.size(), pageBytes == 1 ? expected.size() : pageBytes == 5000 ? 9u : 1u);
  }
  const TTileRecordsReply one = RunTileRecordsJob({file, "", kTileRecordsPageBytes});
  const auto found =
      std::find_if(one.Records.begin(), one.Records.end(),
                   [&](const TTileRecord& r) { return r.Key == TestTileKey(tiles[5]); });
  // Stops here if the tile was not found, since the lines below dereference the iterator.
  ASSERT_NE(found, one.Records.end());
  EXPECT_EQ(found->Position, (TTilePosition{7, tiles[5].Point.X, tiles[5].Point.Y}));
  EXPECT_EQ(found->Body(), tiles[5].Body);
  EXPECT_EQ(found->Date, tiles[5].Date);
  EXPECT_TRUE(one.Records.back().IsMeta);
}

TEST(TileRecordsJob, GoesOnAfterAKeyThatIsNotInTheFile) {
  TempDir dir;
  const std::string file = dir / "cache/z3/0/0/0.0.sdbv";
  ASSERT_TRUE(MakeTestTileFile(
      file, {{{1, 0}, "a", 45000, 1}, {{1, 0}, "b", 45001, 2}, {{2, 3}, "c", 45002, 1}}));
  // Between the two versions of (1, 0): the second one comes first.
  const TTileRecordsReply reply =
      RunTileRecordsJob({file, TestTileKey({{1, 0}, "", 0, 1}) + '\x01', kTileRecordsPageBytes});
  ASSERT_EQ(reply.Error, "");
  ASSERT_EQ(reply.Records.size(), 2u);
  EXPECT_EQ(reply.Records[0].Version, 2);
  EXPECT_EQ(reply.Records[0].Body(), "b");
  EXPECT_EQ(reply.Records[1].Body(), "c");
  EXPECT_FALSE(reply.More);
}

struct TUnreadableCase {
  const char* Name;
  const char* File;  // relative to the test folder
  const char* Error;
};

class UnreadableFileTest : public ::testing::TestWithParam<TUnreadableCase> {};

TEST_P(UnreadableFileTest, ComesBackAsTheReason) {
  const TUnreadableCase& c = GetParam();
  TempDir dir;
  // A proper database, only of the hash type, so it opens and is then refused for its type. The
  // file of 8192 letters below has no database header, and its message is the system text for
  // EINVAL.
  ASSERT_TRUE(LoadDump("VERSION=3\nformat=bytevalue\ntype=hash\nHEADER=END\n 01\n 02\nDATA=END\n",
                       dir / "cache/z2/0/0/1.1.sdb"));
  dir.Write("cache/z2/0/0/2.2.sdb", std::string(8192, 'x'));
  dir.Write("cache/loose.sdb", "x");
  dir.Write("cache/z2/0/0/3.3.txt", "x");
  // mkfifo does not create folders, so the path has to exist before it.
  std::filesystem::create_directories(dir / "cache/z2/0/0");
  // Opening a named pipe for reading normally blocks until a writer comes, so the job has to look
  // at the kind of file first; otherwise this case would hang.
  ASSERT_EQ(mkfifo((dir / "cache/z2/0/0/4.4.sdb").c_str(), 0600), 0);
  const TTileRecordsReply reply = RunTileRecordsJob({dir / c.File, "", kTileRecordsPageBytes});
  EXPECT_EQ(reply.Error, c.Error);
  // An error reply carries neither records nor a promise of more, which lets the reading loops
  // stop on it.
  EXPECT_TRUE(reply.Records.empty());
  EXPECT_FALSE(reply.More);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableFileTest,
    ::testing::Values(
        TUnreadableCase{"HashDatabase", "cache/z2/0/0/1.1.sdb", "not a B-tree database"},
        TUnreadableCase{"NoDatabase", "cache/z2/0/0/2.2.sdb", "Invalid argument"},
        TUnreadableCase{"Missing", "cache/z2/0/0/9.9.sdb", "No such file or directory"},
        TUnreadableCase{"OutOfTheLayout", "cache/loose.sdb", "not in the cache layout"},
        TUnreadableCase{"NoTileExtension", "cache/z2/0/0/3.3.txt", "not a tile file"},
        TUnreadableCase{"NamedPipe", "cache/z2/0/0/4.4.sdb", "not a regular file"}),
    TCaseName());

// Returns the pages of AFile read one after the other in a worker of APool.
std::vector<TTileRecordsReply> ReadAllPagesInWorker(TWorkerPool& APool, const std::string& AFile,
                                                    int64_t APageBytes) {
  std::vector<TTileRecordsReply> pages;
  TTileRecordsRequest request{AFile, "", APageBytes};
  std::vector<TWorkerDone> done;
  for (;;) {
    APool.Start({0, wjTileRecords, EncodeTileRecordsRequest(request)});
    while (done.empty()) APool.Wait(done, std::chrono::milliseconds(1000));
    // No answer means that the worker was lost during the job; the pages read before that are
    // still returned.
    if (!done.front().Answered) return pages;
    pages.push_back(DecodeTileRecordsReply(done.front().Reply));
    // Without this the next round would find the old answer in the list, skip the wait and take
    // the same page again.
    done.clear();
    // Checked before the last key is taken, because a reply with an error may have no records.
    if (!pages.back().More) return pages;
    request.After = pages.back().Records.back().Key;
  }
}

// A damaged page stops the read with libdb's reason; the records before it stand. In a
// worker, as the programs read: libdb does not free all it holds after such a failure.
TEST(TileRecordsJob, ADamagedFileStopsWithLibdbsReason) {
  TempDir dir;
  const std::string file = dir / "cache/z8/0/0/0.0.sdb";
  std::vector<TTestTile> tiles;
  // 200 columns in two rows give 400 different keys. The bodies come to 120000 bytes, so pages of
  // 50000 need several requests and the damage can lie behind records already delivered.
  for (int i = 0; i < 400; ++i) tiles.push_back({{i % 200, i / 200}, std::string(300, 'q')});
  ASSERT_TRUE(MakeTestTileFile(file, tiles) && DamageMiddlePage(file));
  TWorkerPool pool(1, QUILL_TILE_RECORDS_WORKER);
  const std::vector<TTileRecordsReply> pages = ReadAllPagesInWorker(pool, file, 50000);
  ASSERT_FALSE(pages.empty());
  EXPECT_NE(pages.back().Error, "");
  EXPECT_FALSE(pages.back().More);
  size_t read = 0;
  for (const TTileRecordsReply& page : pages) read += page.Records.size();
  // How many records come before the damaged page depends on the layout of the file, so the test
  // asks only that some are lost.
  EXPECT_LT(read, tiles.size());
}

// The worker's test hooks: a pause, and a crash that costs only the job.
TEST(TileRecordsJob, AWorkerThatCrashesCostsOnlyItsJob) {
  TempDir dir;
  const std::string file = dir / "cache/z3/0/0/0.0.sdb";
  ASSERT_TRUE(MakeTestTileFile(file, {{{1, 2}, "body"}}));
  // The variable is set only while this pool is constructed, so its worker inherits it and the one
  // of the second pool does not.
  setenv("QUILLEXPORT_TEST_CRASH_ON", "0.0.sdb", 1);
  TWorkerPool crashing(1, QUILL_TILE_RECORDS_WORKER);
  unsetenv("QUILLEXPORT_TEST_CRASH_ON");
  // The crash leaves the job without an answer, so the list is empty, and the test process itself
  // goes on.
  EXPECT_TRUE(ReadAllPagesInWorker(crashing, file, kTileRecordsPageBytes).empty());
  // The same file is read in full by a worker without the hook, so the empty result above came
  // from the crash and not from the file.
  TWorkerPool pool(1, QUILL_TILE_RECORDS_WORKER);
  const std::vector<TTileRecordsReply> pages =
      ReadAllPagesInWorker(pool, file, kTileRecordsPageBytes);
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].Records.size(), 1u);
  EXPECT_EQ(pages[0].Records[0].Body(), "body");
}

TEST(TileRecordsJob, PayloadsCrossTheWireUnchanged) {
  // The key holds a zero byte and 0xFF and is built with its length, so an encoding that stopped
  // at the zero would be noticed.
  const TTileRecordsRequest request{"/c/z3/0/0/1.2.sdb", std::string("\0\x01\xff", 3), 77, true};
  const TTileRecordsRequest readRequest =
      DecodeTileRecordsRequest(EncodeTileRecordsRequest(request));
  EXPECT_EQ(readRequest.FileName, request.FileName);
  EXPECT_EQ(readRequest.After, request.After);
  EXPECT_EQ(readRequest.PageBytes, 77);
  EXPECT_TRUE(readRequest.Content);

  TTestTile bad{{3, 4}, "x"};
  bad.BadChecksum = true;
  TTileRecordsReply reply;
  reply.Error = "stopped";
  reply.Zoom = 12;
  reply.More = true;
  // One sound record with a version and one that failed its checks, so the reply carries both
  // forms.
  reply.Records = {DecodeTileRecord(12, TestTileKey({{3, 4}, "png", 45001.75, 9}),
                                    TestTileValue({{3, 4}, "png", 45001.75, 9})),
                   DecodeTileRecord(12, TestTileKey(bad), TestTileValue(bad))};
  const TTileRecordsReply read = DecodeTileRecordsReply(EncodeTileRecordsReply(reply));
  EXPECT_EQ(read.Error, "stopped");
  EXPECT_EQ(read.Zoom, 12);
  EXPECT_TRUE(read.More);
  ASSERT_EQ(read.Records.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const TTileRecord& a = reply.Records[i];
    const TTileRecord& b = read.Records[i];
    EXPECT_EQ(b.Key, a.Key);
    EXPECT_EQ(b.Value, a.Value);
    EXPECT_EQ(b.Failure.has_value(), a.Failure.has_value());
    // The line before has compared whether a failure is present; the message is read only where
    // there is one.
    if (a.Failure) {
      EXPECT_EQ(b.Failure->Message, a.Failure->Message);
    }
    EXPECT_EQ(b.Position, a.Position);
    EXPECT_EQ(b.Versioned, a.Versioned);
    EXPECT_EQ(b.Version, a.Version);
    EXPECT_EQ(b.Date, a.Date);
    EXPECT_EQ(b.ContentType, a.ContentType);
    EXPECT_EQ(b.Body(), a.Body());
  }
  // A reply cut after 40 bytes must raise an error instead of passing for a shorter one.
  EXPECT_THROW(DecodeTileRecordsReply(EncodeTileRecordsReply(reply).substr(0, 40)), EStreamError);
}

}  // namespace
