// A cache of real tile databases whose tiles are the peer tests' images (PeerImages.h),
// for the program tests of the content checks, and the tiles the checks are to find
// there: those whose body, taken from the file as db5.3_dump shows it, the peer of the
// file's format rejects, and those whose body is not as long as their TileSize. Every
// record's checksum is right. A target that includes this links quill_tileformat and the
// image libraries.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "PeerImages.h"
#include "RepairTestSupport.h"
#include "TempDir.h"
#include "TileDatabase.h"
#include "u_BerkeleyDBKey.h"
#include "u_BerkeleyDBValue.h"
#include "u_HexText.h"

using TKeysByFile = std::map<std::string, std::set<std::string>>;  // relative name to keys

// Returns the keys of the rows of a report "File,Key,Reason" by file, and each row's
// reason by "FILE,KEY" in AReasons.
inline TKeysByFile ReportKeys(const std::string& AReport,
                              std::map<std::string, std::string>& AReasons) {
  TKeysByFile keys;
  std::istringstream lines(AReport);
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    const size_t first = line.find(',');
    const size_t second = line.find(',', first + 1);
    keys[line.substr(0, first)].insert(line.substr(first + 1, second - first - 1));
    AReasons[line.substr(0, second)] = line.substr(second + 1);
  }
  return keys;
}

// One file of the cache: the peer format of its bodies (none: empty bodies) and
// make_tile_dump's further arguments.
struct TContentFile {
  std::string Rel;
  const char* Format;
  std::vector<std::string> Args;
};

class TContentCache {
 public:
  // REQUIRES: AWork outlives the object.
  TContentCache(std::string ARoot, const TempDir& AWork)
      : FRoot(std::move(ARoot)), FWork(AWork), FPeers(Peers()) {}

  // The files: the PNG, JPEG and WebP bodies, the first sound body of the PNG and JPEG
  // files with a wrong TileSize; a file of sound bodies only; a tile-not-exists file of
  // empty bodies.
  static std::vector<TContentFile> Files() {
    return {
        {"z13/3/2/3001.2004.sdb", "png", {"--meta", "--damage", "1:tilesize-larger"}},
        {"z13/3/2/3001.2005.sdbv", "jpg", {"--versioned", "--damage", "1:tilesize-smaller"}},
        {"z13/3/2/3002.2004.sdb", "webp", {"--meta"}},
        {"z12/1/1/700.800.sdb", "sound", {"--meta"}},
        {"z12/1/1/700.800.tne", nullptr, {"--records", "20", "--min-body", "0"}},
    };
  }

  // Makes the cache; returns whether every file was made.
  bool Make() const {
    for (const TContentFile& file : Files()) {
      std::vector<std::string> args = file.Args;
      if (file.Format != nullptr) {
        const std::vector<TImageBytes> bodies = Bodies(file.Format);
        args.insert(args.end(), {"--records", std::to_string(bodies.size()), "--bodies",
                                 BodyList(file.Rel, bodies)});
      }
      if (!MakeTileFile(FRoot + file.Rel, args)) return false;
    }
    return true;
  }

  // Returns the keys of the tiles the content checks are to find, by file.
  TKeysByFile ExpectedBad() {
    TKeysByFile bad;
    for (const TContentFile& file : Files()) {
      for (const auto& [key, value] : DumpedRecords(FRoot + file.Rel)) {
        if (IsBad(file, key, value)) bad[file.Rel].insert(key);
      }
    }
    return bad;
  }

  // The PNG bodies with bytes after IEND that pngcheck rejected: the check passes them, as
  // the image before those bytes decodes whole (ExpectedBad leaves them out).
  int PngBytesAfterTheEndRejected() const { return FPngAfterTheEndRejected; }

 private:
  const TPeer* PeerOf(const std::string& AFormat) const {
    for (const TPeer& peer : FPeers) {
      if (AFormat == peer.Name) return &peer;
    }
    return nullptr;
  }

  // Returns the bodies of a file of AFormat: the peer bodies, or for "sound" every
  // sound image.
  std::vector<TImageBytes> Bodies(const std::string& AFormat) const {
    std::vector<TImageBytes> bodies;
    for (const TPeer& peer : FPeers) {
      if (AFormat == "sound") {
        bodies.insert(bodies.end(), peer.Sound.begin(), peer.Sound.end());
      } else if (AFormat == peer.Name) {
        for (TPeerBody& body : PeerBodies(peer.Sound)) bodies.push_back(std::move(body.Bytes));
      }
    }
    return bodies;
  }

  // Writes the bodies to files and returns the list that names them.
  std::string BodyList(const std::string& ARel, const std::vector<TImageBytes>& ABodies) const {
    std::string list;
    for (size_t i = 0; i < ABodies.size(); ++i) {
      list += FWork.Write("bodies/" + ARel + "/" + std::to_string(i),
                          std::string(ABodies[i].begin(), ABodies[i].end())) +
              "\n";
    }
    return FWork.Write("bodies/" + ARel + ".list", list);
  }

  bool IsBad(const TContentFile& AFile, const std::string& AKey, const std::string& AValue) {
    TByteBuffer key;
    TByteBuffer value;
    if (!HexToBuffer(AKey, key) || !HexToBuffer(AValue, value)) return false;
    if (IsMetaKeyData(key.Data.get(), key.Size)) return false;
    const TBerkeleyDBValue tile(value.Data.get(), value.Size, false);
    const std::string body(value.Data.get() + tile.GetTileBodyOffset(),
                           value.Data.get() + value.Size);
    if (static_cast<size_t>(tile.GetTileSize()) != body.size()) return true;
    const TPeer* peer = AFile.Format ? PeerOf(AFile.Format) : nullptr;
    if (peer == nullptr) return false;
    const std::string extracted =
        FWork.Write("extracted/" + AFile.Rel + "/" + AKey + "." + peer->Name, body);
    const bool rejected = RunPeer(*peer, extracted).ExitCode != 0;
    const bool afterTheEnd = body.ends_with(kTrailingBytes);
    if (rejected && afterTheEnd && peer->Name == std::string("png")) {
      ++FPngAfterTheEndRejected;
      return false;
    }
    return rejected;
  }

  const std::string FRoot;
  const TempDir& FWork;
  const std::vector<TPeer> FPeers;
  int FPngAfterTheEndRejected = 0;
};
