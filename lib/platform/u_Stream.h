// Byte streams: the abstract TStream, TCustomMemoryStream over a block it does not own,
// and TMemoryStream that owns a growable block. The value types and the settings engine
// pass binary data through them.
#pragma once

#include <cstdint>
#include <vector>

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;
  // Returns the number of bytes copied into ABuffer (at most ACount) and moves on.
  virtual int64_t Read(void* ABuffer, int64_t ACount) = 0;
  // Returns the number of bytes written from ABuffer; raises when the stream refuses.
  virtual int64_t Write(const void* ABuffer, int64_t ACount) = 0;
  // Returns the new position.
  virtual int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) = 0;
  virtual int64_t GetSize() const = 0;
  virtual void SetSize(int64_t ANewSize) = 0;

  int64_t GetPosition() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t APosition) { Seek(APosition, TSeekOrigin::soBeginning); }
  // Copies the whole of ASource, from its first byte, to this stream's position.
  void CopyFrom(TStream& ASource);
};

// A stream over a memory block that it neither allocates nor frees.
class TCustomMemoryStream : public TStream {
 public:
  int64_t Read(void* ABuffer, int64_t ACount) override;
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;
  int64_t GetSize() const override { return FSize; }
  const uint8_t* GetMemory() const { return FMemory; }

 protected:
  void SetPointer(const uint8_t* AMemory, int64_t ASize);
  int64_t FPosition = 0;

 private:
  const uint8_t* FMemory = nullptr;
  int64_t FSize = 0;
};

// A memory stream that owns its bytes and grows on write.
class TMemoryStream : public TCustomMemoryStream {
 public:
  int64_t Write(const void* ABuffer, int64_t ACount) override;
  void SetSize(int64_t ANewSize) override;

 private:
  std::vector<uint8_t> FBytes;
};
