// One record of a tile file decoded into a tile: where it lies (the zoom level from the
// file's name, the column and row from the key's point), its version in a versioned file,
// its date, content type and body, and the verdict of the checks it went through. A cache keeps
// each tile at its own column and row of the zoom level's grid, counted from the north-west corner
// (the XYZ numbering of web maps); the file's block in its name only groups them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "u_Exceptions.h"
#include "u_RecordChecks.h"

struct TTilePosition {
  uint8_t Zoom = 0;
  int32_t Column = 0;  // the key's X
  int32_t Row = 0;     // the key's Y, from the north
  bool operator==(const TTilePosition&) const = default;
};

struct TTileRecord {
  std::string Key;  // the record's bytes, as the file holds them
  std::string Value;
  std::optional<TCaughtError> Failure;  // why the record fails the checks; none: it passes
  // The fields below are read from a record that passes; the position and version from
  // any key of a tile key's size.
  bool IsMeta = false;  // a meta record, which holds no tile
  TTilePosition Position;
  bool Versioned = false;  // a 10-byte key
  uint16_t Version = 0;
  double Date = 0;          // days since 1899-12-30, the fraction the time of day
  std::string ContentType;  // the tile's first text, e.g. "image/png"
  size_t BodyOffset = 0;    // where the body starts in Value; it runs to Value's end
  bool HasBody = false;     // false for a tile value whose size is 0

  // Returns the tile body, empty without one.
  std::string_view Body() const;
  // Returns whether the position lies in the grid of its zoom level, 2^Zoom tiles a side.
  bool IsInGrid() const;
};

// The checks of a record unless a caller asks for more: the record checks alone.
inline const TRecordChecks kRecordChecksOnly{true, std::nullopt};

// Returns why the record of AKey and AValue fails AChecks (RecordFault), none when it
// passes. Every check a record goes through is made here.
std::optional<TCaughtError> RecordCheckFailure(std::string_view AKey, std::string_view AValue,
                                               const TRecordChecks& AChecks = kRecordChecksOnly);

// Returns the record of AKey and AValue, decoded as one of a file of zoom level AZoom and
// checked with AChecks.
TTileRecord DecodeTileRecord(uint8_t AZoom, std::string AKey, std::string AValue,
                             const TRecordChecks& AChecks = kRecordChecksOnly);
