// CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320, initial value 0xFFFFFFFF, final
// complement), the checksum of tile values and meta values; the same as zlib's crc32.
#pragma once

#include <cstddef>
#include <cstdint>

// Returns the CRC-32 of ALength bytes; 0 for no bytes.
uint32_t CalcCRC32(const void* AData, size_t ALength);

// Returns the CRC-32 of ALength bytes with the four bytes at AFieldOffset taken as zero,
// without changing them. REQUIRES: AFieldOffset + 4 <= ALength.
uint32_t CalcCRC32ZeroedField(const uint8_t* AData, size_t ALength, size_t AFieldOffset);
