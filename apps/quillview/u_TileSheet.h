// TTileSheetRead: the tiles of one file, read on a thread of its own through one contained
// worker of the tile records job (wjTileRecords), page after page, so that the window
// answers throughout and a crash of libdb on a damaged file costs only the worker. Each
// tile record gets the checks its file's records get under the content checks; the
// sheet holds the fault of every record that fails them.
// Thread rule: made, asked and destroyed on one thread (the window's); the reading runs
// on the read's thread, which calls ADone there once the sheet is complete.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "u_TileRecord.h"

struct TSheetTile {
  TTileRecord Record;
  std::optional<std::string> Fault;  // why it fails the record or content checks
};

struct TTileSheet {
  std::string FileName;
  std::string Error;  // "" when the whole file was read; else why not (the tiles read stand)
  std::vector<TSheetTile> Tiles;  // the tile records, meta records left out
};

class TTileSheetRead {
 public:
  using TDone = std::function<void(TTileSheet&& ASheet)>;

  // Starts reading AFileName with a worker of AExecutable; ADone gets the sheet on the
  // read's thread unless the read was stopped.
  TTileSheetRead(std::string AFileName, std::string AExecutable, TDone ADone);
  // Stops the worker and waits for the thread.
  ~TTileSheetRead();
  TTileSheetRead(const TTileSheetRead&) = delete;
  TTileSheetRead& operator=(const TTileSheetRead&) = delete;

 private:
  void Run(const std::string& AFileName, const std::string& AExecutable, const TDone& ADone);

  std::atomic<bool> FStop{false};
  std::thread FThread;
};

// Returns the sheet of AFileName read through a worker of AExecutable; AStop ends the
// read early. Never raises for a file that cannot be read (Error says why).
TTileSheet ReadTileSheet(const std::string& AFileName, const std::string& AExecutable,
                         const std::atomic<bool>& AStop);
