// Interfaces of the tile database's key and value records: plain and versioned tile
// keys, tile values, meta values and versioned meta values with their elements. Every
// record object is held by std::shared_ptr; an interface query is a dynamic_pointer_cast.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// A tile's position in its zoom level.
struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  bool operator==(const TPoint&) const = default;
};

// The root of every key and value record: a block of bytes that the record reads in place.
class IBerkeleyDBKeyValueBase {
 public:
  virtual ~IBerkeleyDBKeyValueBase() = default;
  // Takes the bytes without copying them and parses them. When AOwnMem is true the
  // bytes must come from new uint8_t[] and the record frees them.
  // Returns false when the record refuses the bytes; value records raise on bad formats.
  [[nodiscard]] virtual bool Assign(const uint8_t* AData, int32_t ASize, bool AOwnMem) = 0;
  // Returns the record's bytes, valid while the record lives (null before an Assign).
  virtual const uint8_t* GetData() const = 0;
  // Returns the number of the record's bytes.
  virtual int32_t GetSize() const = 0;
};

class IBerkeleyDBKey : public virtual IBerkeleyDBKeyValueBase {
 public:
  // Returns the point decoded from the key bytes.
  virtual TPoint GetPoint() const = 0;
};

class IBerkeleyDBVersionedKey : public virtual IBerkeleyDBKey {
 public:
  // Returns the key's version.
  virtual uint16_t GetVersion() const = 0;
};

class IBerkeleyDBValue : public virtual IBerkeleyDBKeyValueBase {
 public:
  // Returns the first byte after the second text, or null when TileSize is 0. The bytes
  // from there to the end of GetData() are all there is, whatever TileSize says.
  virtual const uint8_t* GetTileBody() const = 0;
  virtual int32_t GetTileSize() const = 0;
  virtual double GetTileDate() const = 0;
  virtual std::u16string GetTileText1() const = 0;
  virtual std::u16string GetTileText2() const = 0;
};

class IBerkeleyDBMetaValue : public virtual IBerkeleyDBKeyValueBase {
 public:
  // Returns the meta number, or -1 when no record was read.
  virtual int32_t GetMetaNumber() const = 0;
};

class IBerkeleyDBVersionedMetaValueElement : public virtual IBerkeleyDBKeyValueBase {
 public:
  virtual uint16_t GetElementWord1() const = 0;
  virtual uint16_t GetElementWord2() const = 0;
  virtual int32_t GetTileSize() const = 0;
  virtual double GetTileDate() const = 0;
  virtual int32_t GetElementNumber() const = 0;
  virtual std::u16string GetTileText1() const = 0;
  virtual std::u16string GetTileText2() const = 0;
};

using IBerkeleyDBKeyValueBasePtr = std::shared_ptr<IBerkeleyDBKeyValueBase>;
using IBerkeleyDBKeyPtr = std::shared_ptr<IBerkeleyDBKey>;
using IBerkeleyDBVersionedKeyPtr = std::shared_ptr<IBerkeleyDBVersionedKey>;
using IBerkeleyDBValuePtr = std::shared_ptr<IBerkeleyDBValue>;
using IBerkeleyDBMetaValuePtr = std::shared_ptr<IBerkeleyDBMetaValue>;
using IBerkeleyDBVersionedMetaValueElementPtr =
    std::shared_ptr<IBerkeleyDBVersionedMetaValueElement>;

class IBerkeleyDBVersionedMetaValue : public virtual IBerkeleyDBKeyValueBase {
 public:
  virtual uint16_t GetElementCount() const = 0;
  // REQUIRES: AIndex < GetElementCount().
  virtual IBerkeleyDBVersionedMetaValueElementPtr GetElement(uint16_t AIndex) const = 0;
  // Appends the element and rebuilds the bytes; returns the new count.
  virtual uint16_t AddElement(const IBerkeleyDBVersionedMetaValueElementPtr& AElement) = 0;
  // REQUIRES: AIndex < GetElementCount(). Replaces the element and rebuilds the bytes.
  virtual void SetElement(uint16_t AIndex,
                          const IBerkeleyDBVersionedMetaValueElementPtr& AElement) = 0;
  // REQUIRES: AIndex < GetElementCount(). Moves the last element into AIndex's place,
  // shortens the list and rebuilds the bytes.
  virtual void DeleteElement(uint16_t AIndex) = 0;
};

using IBerkeleyDBVersionedMetaValuePtr = std::shared_ptr<IBerkeleyDBVersionedMetaValue>;
