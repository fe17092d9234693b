/*
 * Turns each tile into a file of its own, which gets its final name only once its bytes are
 * complete. Put commits without a sync, so the tiles are sure to be on disk only after Finish,
 * which has to follow the last Put.
 */
#include "u_TileFolderWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "u_FileDescriptor.h"
#include "u_FileReplacement.h"
#include "u_FileSystem.h"

namespace {

constexpr std::string_view kTemporaryMark = ".quillexport-incomplete-";

[[noreturn]] void FailToWrite(const std::string& APath, int AError) {
  throw EInOutError("cannot write " + APath + ": " + std::strerror(AError));
}

// Makes the folder APath unless it is there; raises when it cannot, or when APath is
// something else.
void MakeFolder(const std::string& APath) {
  if (mkdir(APath.c_str(), 0777) == 0) return;
  struct stat st;
  // Only a folder, or a link to one, leaves EEXIST standing: for anything else errno becomes
  // ENOTDIR, and a stat that fails leaves its own error there.
  if (errno == EEXIST && stat(APath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) errno = ENOTDIR;
  if (errno != EEXIST) FailToWrite(APath, errno);
}

}  // namespace

TTileFolderWriter::TTileFolderWriter(const std::string& AOut)
    : FOut(AOut.ends_with('/') ? AOut : AOut + "/") {
  MakeFolder(FOut);
}

std::string TTileFolderWriter::ColumnFolder(const TTilePosition& APosition) {
  const std::string zoom = FOut + std::to_string(APosition.Zoom) + "/";
  const std::string column = zoom + std::to_string(APosition.Column) + "/";
  // A column's first tile makes its folders, the zoom level's first since mkdir makes one level
  // only; later tiles cost just a set lookup.
  if (FMade.insert(column).second) {
    if (FMade.insert(zoom).second) MakeFolder(zoom);
    MakeFolder(column);
  }
  return column;
}

int64_t TTileFolderWriter::Put(const TTilePosition& APosition, TTileImageType AType,
                               std::string_view ABody, const TChosenTile* AReplaced) {
  const std::string stem = ColumnFolder(APosition) + std::to_string(APosition.Row);
  const std::string path = stem + FileExtension(AType);
  TFileReplacement file;
  int error = file.Create(path, kTemporaryMark, nullptr);
  if (error == 0) error = WriteFully(file.Fd(), ABody) ? file.CommitUnsynced() : errno;
  if (error != 0) FailToWrite(path, error);
  // The new file is in place by now, so the position is not left without a tile between the two
  // steps.
  if (AReplaced && AReplaced->Type != AType) {
    const std::string old = stem + FileExtension(AReplaced->Type);
    if (unlink(old.c_str()) != 0 && errno != ENOENT) FailToWrite(old, errno);
  }
  return 0;
}

void TTileFolderWriter::Finish(const TExportTally&) {
  const TFileDescriptor folder(open(FOut.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.IsOpen() || syncfs(folder.Get()) != 0) FailToWrite(FOut, errno);
}
