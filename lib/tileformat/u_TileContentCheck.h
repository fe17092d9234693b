// The content check of one tile: whether its body is a whole, decodable image, beyond
// what the record check proves (magic, checksum, sizes, dates). The checks, in order,
// the first failure giving the reason:
//   1. the body against TileSize: "Tile body truncated: N of M bytes" (N bytes follow
//      the texts, TileSize is M), "Tile body too long: N of M bytes";
//   2. an empty body: held on purpose in a tile-not-exists file (the file's records mark
//      the tiles the server does not have), "Tile body empty" in a file of tiles;
//   3. the type from the signature, PNG, JPEG, GIF or WebP, else "Not an image: " and
//      the first bytes (those from space to tilde as they are, any other as ".", cut as
//      QuoteText cuts);
//   4. a full decode with the format's own library (u_PngCheck.h, u_JpegCheck.h,
//      u_WebpCheck.h, u_GifCheck.h): "PNG damaged: ...", "JPEG damaged: ...",
//      "WebP damaged: ...", "GIF damaged: ...", or "Image too large: WxH pixels" when the
//      header claims more than the bound of u_ImageBound.h, before any pixel memory.
// A tile-not-exists file holding a body gets the same checks as a tile. Bytes after the
// image's end are no damage. The memory of a decode: a row or a strip of rows for PNG,
// GIF and baseline JPEG; for a progressive JPEG or a WebP the whole image, at most about
// 28 MiB at the bound (each decoder's header says how much).
//
// A text naming a type (image/png, image/jpeg, image/jpg, image/gif, image/webp, in any
// case) that another type's body contradicts is a remark, not a failure: the image
// decodes and a viewer that reads the bytes shows it. A broken body reports its reason
// whatever the texts say.
//
// A bad tile never raises; an exhausted memory raises std::bad_alloc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What the file of a record holds: tiles (.sdb, .sdbv) or the marks of tiles that do
// not exist (.tne, .tnev).
enum class TTileFileKind { Tiles, TileNotExists };

struct TTileContentVerdict {
  std::string Reason;  // why the tile is broken; "" when it passes
  std::string Remark;  // "Type mismatch: <text> named, body is <type>"; "" when none

  bool Passes() const { return Reason.empty(); }
};

// Checks a tile's body: ABodySize bytes, all that follow the texts in the value.
TTileContentVerdict CheckTileContent(const uint8_t* ABody, size_t ABodySize, int32_t ATileSize,
                                     std::u16string_view AText1, std::u16string_view AText2,
                                     TTileFileKind AKind);

// Checks the tile of a whole tile value. REQUIRES: the value passes the record check
// (u_RecordCheck.h); a malformed one raises EBerkeleyDBBadValue.
TTileContentVerdict CheckTileValueContent(const uint8_t* AValue, int32_t AValueSize,
                                          TTileFileKind AKind);
