// Owners of libdb handles: TDbHandle for a database handle without an environment that
// prints nothing, TDbCursor for a cursor on an open one. Each closes what it still holds
// when it goes; where the close's code matters, Close closes earlier and returns it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct __db;
struct __dbc;

class TDbHandle {
 public:
  // Makes the handle; Code tells whether that worked. ACloseFlags are those it is closed
  // with when it goes (DB_NOSYNC for a file that is given up).
  explicit TDbHandle(uint32_t ACloseFlags = 0);
  ~TDbHandle() { Close(FCloseFlags); }
  TDbHandle(const TDbHandle&) = delete;
  TDbHandle& operator=(const TDbHandle&) = delete;

  // Returns libdb's code of making the handle, 0 when it was made.
  int Code() const { return FCode; }
  __db* Get() const { return FDb; }
  __db* operator->() const { return FDb; }
  // Closes the handle now with AFlags; returns libdb's code, 0 when none is held.
  int Close(uint32_t AFlags = 0);
  // Runs DB->verify on the file, printing to AOut (may be null) as AFlags say; returns its
  // code, or Code() when no handle was made. DB->verify closes the handle, whatever it
  // finds, so this is the handle's last use.
  int Verify(const std::string& AFileName, FILE* AOut = nullptr, uint32_t AFlags = 0);

 private:
  __db* FDb = nullptr;
  int FCode = 0;
  const uint32_t FCloseFlags;
};

class TDbCursor {
 public:
  // Opens a cursor on the open database ADb; Code tells whether that worked.
  explicit TDbCursor(__db* ADb);
  ~TDbCursor() { Close(); }
  TDbCursor(const TDbCursor&) = delete;
  TDbCursor& operator=(const TDbCursor&) = delete;

  // Returns libdb's code of opening the cursor, 0 when it was opened.
  int Code() const { return FCode; }
  __dbc* Get() const { return FCursor; }
  __dbc* operator->() const { return FCursor; }
  // Closes the cursor now; returns libdb's code, 0 when none is held.
  int Close();

 private:
  __dbc* FCursor = nullptr;
  int FCode = 0;
};
