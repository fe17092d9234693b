// Readers of the tile database's values: tile values, meta values and versioned meta
// values with their elements. All numbers are little-endian; every checksum is CalcCRC32
// over the whole (uncompressed) value with its own four checksum bytes taken as zero.
//
// Tile value:
//   0  4  magic 54 4C 44 03 ("TLD", 3)
//   4  4  checksum
//   8  4  TileSize, signed 32-bit, not negative
//  12  8  TileDate, IEEE double, not NaN
//  20  .. TileText1, UTF-16LE, then one zero unit; TileText2 the same; then the tile body
//
// Meta value (12 bytes): magic 4D 49 44 01 ("MID", 1), checksum, MetaNumber (signed 32-bit).
//
// Versioned meta value, plain or inside the zlib envelope (u_BerkeleyDBValueZlib.h):
//   0  4  magic 4D 56 49 01 ("MVI", 1)
//   4  4  checksum
//   8  2  ElementCount, unsigned 16-bit
//  10  .. the elements, one right after the other:
//         0 2 ElementWord1 | 2 2 ElementWord2 | 4 4 TileSize (not negative) |
//         8 8 TileDate (not NaN) | 16 4 ElementNumber | 20 .. TileText1, TileText2 as above
//
// Every reader stays inside the bytes it is given: a value too short for its fixed fields,
// a text without its zero unit or an element count past the end raises EBerkeleyDBBadValue.
// Each value reader's Check runs the same rules without raising for a bad value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "i_BerkeleyDBKeyValue.h"
#include "i_BinaryData.h"
#include "u_BerkeleyDBBytes.h"
#include "u_Exceptions.h"

// A malformed value.
QUILL_DECLARE_EXCEPTION(EBerkeleyDBBadValue, Exception);

// What a value reader's Check finds in bytes: a refusal (bytes of another kind, for which
// Assign returns false), or the kind and message of the format violation that Assign
// raises; neither for a well-formed value.
struct TValueCheck {
  bool Refused = false;
  std::optional<TCaughtError> Fault;
};

inline constexpr std::array<uint8_t, 4> kTileValueMagic = {0x54, 0x4C, 0x44, 0x03};
inline constexpr std::array<uint8_t, 4> kMetaValueMagic = {0x4D, 0x49, 0x44, 0x01};
inline constexpr std::array<uint8_t, 4> kVersionedMetaValueMagic = {0x4D, 0x56, 0x49, 0x01};

// The common base of the value readers: the bytes and whether they are owned.
class TBerkeleyDBValueBase : public IBinaryData, public virtual IBerkeleyDBKeyValueBase {
 public:
  const uint8_t* GetData() const override { return FBytes.Data; }
  int32_t GetSize() const override { return FBytes.Size; }
  const void* GetBuffer() const override { return FBytes.Data; }

 protected:
  TBerkeleyDBBytes FBytes;
};

// Returns the bytes of a well-formed tile value with a correct checksum.
std::vector<uint8_t> MakeTileValue(int32_t ATileSize, double ATileDate, std::u16string_view AText1,
                                   std::u16string_view AText2, const uint8_t* ABody,
                                   size_t ABodySize);

class TBerkeleyDBValue : public TBerkeleyDBValueBase, public IBerkeleyDBValue {
 public:
  // Parses the bytes in place; raises EBerkeleyDBBadValue on the first format violation
  // (owned bytes are freed with the object).
  TBerkeleyDBValue(const uint8_t* AData, int32_t ASize, bool AOwnMem);

  // Checks, in order: magic, checksum, TileSize, TileDate, then reads the two texts.
  // Returns true or raises EBerkeleyDBBadValue.
  [[nodiscard]] bool Assign(const uint8_t* AData, int32_t ASize, bool AOwnMem) override;
  // Checks the bytes as Assign does, copying nothing; never refuses.
  static TValueCheck Check(const uint8_t* AData, int32_t ASize);
  const uint8_t* GetTileBody() const override { return FValue ? FValue->TileBody : nullptr; }
  int32_t GetTileSize() const override { return FValue ? FValue->TileSize : 0; }
  double GetTileDate() const override { return FValue ? FValue->TileDate : 0.0; }
  std::u16string GetTileText1() const override { return FValue ? FValue->TileText1 : u""; }
  std::u16string GetTileText2() const override { return FValue ? FValue->TileText2 : u""; }
  // Returns where the body starts: the bytes from there to the end of the value are the
  // body as stored, however many TileSize says (0 before bytes are assigned).
  int32_t GetTileBodyOffset() const { return FValue ? FValue->TileBodyOffset : 0; }

 private:
  struct TValue {
    std::array<uint8_t, 4> Magic{};
    uint32_t Checksum = 0;
    int32_t TileSize = 0;
    double TileDate = 0.0;
    std::u16string TileText1;
    std::u16string TileText2;
    const uint8_t* TileBody = nullptr;
    int32_t TileBodyOffset = 0;
  };
  // Reads the bytes into AValue, or only checks them when AValue is null; returns the
  // message of the first violation.
  static std::optional<std::string> Read(const uint8_t* AData, int32_t ASize, TValue* AValue);

  std::optional<TValue> FValue;
};

class TBerkeleyDBMetaValue : public TBerkeleyDBValueBase, public IBerkeleyDBMetaValue {
 public:
  // Builds and owns the 12 bytes of ANumber.
  explicit TBerkeleyDBMetaValue(int32_t ANumber);

  // Makes the value the 12 owned bytes of ANumber with their checksum.
  void SetMetaNumber(int32_t ANumber);
  // Returns false when the magic is wrong; raises EBerkeleyDBBadValue when the value is
  // not 12 bytes long or its checksum is wrong; else true.
  [[nodiscard]] bool Assign(const uint8_t* AData, int32_t ASize, bool AOwnMem) override;
  // Checks the bytes as Assign does; a wrong magic is a refusal.
  static TValueCheck Check(const uint8_t* AData, int32_t ASize);
  int32_t GetMetaNumber() const override { return FMeta ? FMeta->MetaNumber : -1; }

 private:
  struct TMeta {
    std::array<uint8_t, 4> Magic{};
    uint32_t Checksum = 0;
    int32_t MetaNumber = 0;
  };
  // Reads the bytes into AMeta; returns the message of the first violation. Stops at a
  // wrong magic without one, AMeta.Magic then telling.
  static std::optional<std::string> Read(const uint8_t* AData, int32_t ASize, TMeta& AMeta);

  std::optional<TMeta> FMeta;
};

// The fields of one element of a versioned meta value.
struct TVersionedMetaValueElement {
  uint16_t ElementWord1 = 0;
  uint16_t ElementWord2 = 0;
  int32_t TileSize = 0;
  double TileDate = 0.0;
  int32_t ElementNumber = 0;
  std::u16string TileText1;
  std::u16string TileText2;
};

class TBerkeleyDBVersionedMetaValueElement : public TBerkeleyDBValueBase,
                                             public IBerkeleyDBVersionedMetaValueElement {
 public:
  // Parses one element from the front of AAvailable bytes; its size is found by parsing
  // and the element keeps a copy of its own bytes. Raises EBerkeleyDBBadValue.
  TBerkeleyDBVersionedMetaValueElement(const uint8_t* AData, int32_t AAvailable);
  // Builds and owns the bytes of the fields.
  explicit TBerkeleyDBVersionedMetaValueElement(const TVersionedMetaValueElement& AElement);

  // Parses one element within ASize bytes; borrowed bytes are replaced by an owned copy
  // of the element alone. Returns true or raises EBerkeleyDBBadValue.
  [[nodiscard]] bool Assign(const uint8_t* AData, int32_t ASize, bool AOwnMem) override;
  uint16_t GetElementWord1() const override { return FElement ? FElement->ElementWord1 : 0; }
  uint16_t GetElementWord2() const override { return FElement ? FElement->ElementWord2 : 0; }
  int32_t GetTileSize() const override { return FElement ? FElement->TileSize : -1; }
  double GetTileDate() const override { return FElement ? FElement->TileDate : 0.0; }
  int32_t GetElementNumber() const override { return FElement ? FElement->ElementNumber : 0; }
  std::u16string GetTileText1() const override { return FElement ? FElement->TileText1 : u""; }
  std::u16string GetTileText2() const override { return FElement ? FElement->TileText2 : u""; }

 private:
  // Rebuilds the element's own bytes from its fields.
  void Serialize();

  std::optional<TVersionedMetaValueElement> FElement;
};

class TBerkeleyDBVersionedMetaValue : public TBerkeleyDBValueBase,
                                      public IBerkeleyDBVersionedMetaValue {
 public:
  // An empty list; the bytes are its envelope.
  TBerkeleyDBVersionedMetaValue();
  // Parses the bytes (enveloped or plain); raises EBerkeleyDBBadValue or
  // EZDecompressionError on the first violation.
  TBerkeleyDBVersionedMetaValue(const uint8_t* AData, int32_t ASize, bool AOwnMem);

  // Inflates an envelope, then checks magic and checksum and reads the elements in turn.
  // Returns true or raises.
  [[nodiscard]] bool Assign(const uint8_t* AData, int32_t ASize, bool AOwnMem) override;
  // Checks the bytes as Assign does, keeping nothing; never refuses. A stream that zlib
  // rejects is a fault of kind EZDecompressionError; zlib's own failures still raise.
  static TValueCheck Check(const uint8_t* AData, int32_t ASize);
  uint16_t GetElementCount() const override { return FValue ? FValue->ElementCount : 0; }
  IBerkeleyDBVersionedMetaValueElementPtr GetElement(uint16_t AIndex) const override;
  uint16_t AddElement(const IBerkeleyDBVersionedMetaValueElementPtr& AElement) override;
  void SetElement(uint16_t AIndex,
                  const IBerkeleyDBVersionedMetaValueElementPtr& AElement) override;
  void DeleteElement(uint16_t AIndex) override;

 private:
  // Rewrites the bytes as the envelope of the current list.
  void Rebuild();
  void AssertIndex(uint16_t AIndex, int ALine) const;

  struct TVersionedMetaValue {
    std::array<uint8_t, 4> Magic{};
    uint32_t Checksum = 0;
    uint16_t ElementCount = 0;
    std::vector<IBerkeleyDBVersionedMetaValueElementPtr> Elements;
  };
  // Reads plain (inflated) bytes into AValue, or only checks them when AValue is null;
  // returns the message of the first violation.
  static std::optional<std::string> Read(const uint8_t* AData, int32_t ASize,
                                         TVersionedMetaValue* AValue);

  std::optional<TVersionedMetaValue> FValue;
};
