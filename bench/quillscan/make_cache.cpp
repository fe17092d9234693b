// Makes the benchmark's tile cache: COUNT tile files in zoom folders z5..z14 (10 x 10
// block folders each), one ".bad" and one other file per 100 tile files. Writes to stdout
// the SQL that records 80% of the tile files for the sqlite3 tool (one transaction; the
// tables must exist), and to stderr the totals that quillscan must then report.
//   usage: quillscan_make_cache ROOT COUNT
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "u_FileSystem.h"
#include "u_StrUtils.h"

namespace {

constexpr int kZooms = 10, kFirstZoomFolder = 5, kBlocks = 10;
constexpr int64_t kFileTimeNow = 133500000000000000LL;  // a fixed verification time

struct TTotals {
  int64_t Size = 0, Total = 0, Ok = 0, Err = 0, Bad = 0, Unk = 0;
};

bool WriteFile(const std::string& APath, size_t ASize) {
  static const std::string bytes(4096, 'q');
  const int fd = open(APath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  const bool ok = write(fd, bytes.data(), ASize) == static_cast<ssize_t>(ASize);
  return close(fd) == 0 && ok;
}

std::string SqlLiteral(const std::string& AText) {
  std::string out = "'";
  for (const char c : AText) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

const char* const kExtensions[] = {".sdb", ".sdbv", ".tne", ".tnev"};  // file types 1 to 4

// Writes tile file AIndex and, for 4 of 5 files, its record: status OK, every 20th file
// Error, and every 20th other file recorded with a wrong size, so that it reads as changed.
bool MakeTile(const std::string& ARoot, int64_t AIndex, int64_t ACount, TTotals& ATotals) {
  const int64_t perZoom = (ACount + kZooms - 1) / kZooms;
  const int zoomFolder = kFirstZoomFolder + static_cast<int>(AIndex / perZoom);
  const int64_t inZoom = AIndex % perZoom;
  const int type = AIndex % 10 == 9 ? static_cast<int>(AIndex / 10 % 4) : 0;
  const std::string folder = ARoot + "/z" + std::to_string(zoomFolder) + "/" +
                             std::to_string(inZoom % kBlocks) + "/" +
                             std::to_string(inZoom / kBlocks % kBlocks);
  std::filesystem::create_directories(folder);
  const int64_t x = inZoom, y = inZoom * 7 % 100003;
  const std::string path =
      folder + "/" + std::to_string(x) + "." + std::to_string(y) + kExtensions[type];
  const size_t size = 64 + static_cast<size_t>(AIndex * 37 % 1024);
  TFileStatus st;
  if (!WriteFile(path, size) || !QueryFile(path, st)) return false;
  ++ATotals.Total, ATotals.Size += static_cast<int64_t>(size);
  const bool recorded = AIndex % 5 != 0;
  const int status = recorded && AIndex % 20 == 1 ? 2 : 1;
  const bool changed = recorded && AIndex % 20 == 2;
  if (!recorded || changed) {
    ++ATotals.Unk;
  } else {
    ++(status == 2 ? ATotals.Err : ATotals.Ok);
  }
  if (recorded) {
    std::printf(
        "INSERT INTO FileInfo(Path,FileType,Zoom,X,Y,Size,CreationTime,LastWriteTime,"
        "VerifyStatus,VerifyResult,VerifyTime) "
        "VALUES(1,%d,%d,%lld,%lld,%lld,%lld,%lld,%d,0,%lld);\n",
        type + 1, zoomFolder - 1, static_cast<long long>(x), static_cast<long long>(y),
        static_cast<long long>(st.Size + (changed ? 1 : 0)),
        static_cast<long long>(st.CreationTime), static_cast<long long>(st.LastWriteTime), status,
        static_cast<long long>(kFileTimeNow));
  }
  if (AIndex % 100 == 50) {  // a ".bad" file and a file that is not counted
    if (!WriteFile(path + ".bad", 10) || !WriteFile(folder + "/notes" + std::to_string(x), 10)) {
      return false;
    }
    ++ATotals.Total, ++ATotals.Bad, ++ATotals.Unk, ATotals.Size += 10;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quillscan_make_cache ROOT COUNT\n");
    return 2;
  }
  const std::string root = std::filesystem::absolute(argv[1]).lexically_normal().string();
  const int64_t count = std::atoll(argv[2]);
  TTotals totals;
  std::printf("BEGIN;\nINSERT INTO CachePath(ID,Path) VALUES(1,%s);\n",
              SqlLiteral(LowerCase(root + "/")).c_str());
  for (int64_t i = 0; i < count; ++i) {
    if (!MakeTile(root, i, count, totals)) {
      std::fprintf(stderr, "quillscan_make_cache: cannot write below %s\n", root.c_str());
      return 1;
    }
  }
  std::printf("COMMIT;\n");
  std::fprintf(stderr, "%lld\nTotal: %lld Ok: %lld Err: %lld Bad: %lld Unk: %lld\n",
               static_cast<long long>(totals.Size), static_cast<long long>(totals.Total),
               static_cast<long long>(totals.Ok), static_cast<long long>(totals.Err),
               static_cast<long long>(totals.Bad), static_cast<long long>(totals.Unk));
  return 0;
}
