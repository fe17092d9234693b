// The meta page (page 0) of a Berkeley DB file: the fields that tell whether quillrepair
// can read the file's B-tree pages itself, and the page size a repaired copy keeps.
#pragma once

#include <cstdint>
#include <string>

struct TBtreeMetaPage {
  bool IsBtree = false;  // the B-tree magic number, in either byte order
  bool Swapped = false;  // made on a machine of the other byte order
  uint32_t Version = 0;
  uint32_t PageSize = 0;  // as recorded; see IsPlausiblePageSize
  uint8_t EncryptAlgorithm = 0;
  uint8_t MetaFlags = 0;  // checksummed pages among them
  uint32_t Flags = 0;     // duplicates, sub-databases, record numbers, compression
};

// Reads the meta page at the start of the open file; IsBtree is false when it cannot
// be read or is no B-tree's.
TBtreeMetaPage ReadMetaPage(int AFd);

// Returns whether ASize is a page size libdb makes: a power of two from 512 to 65536.
bool IsPlausiblePageSize(uint32_t ASize);

// Returns whether the file's pages are laid out as TPageSalvage reads them: one B-tree
// database without duplicates, compression, checksums or encryption, in this machine's
// byte order, with a plausible page size.
bool HasPlainPages(const TBtreeMetaPage& AMeta);

// Returns the page size recorded in the meta page of the database file, 1024 when the
// file cannot be read or holds no plausible B-tree page size there.
uint32_t PageSizeOfFile(const std::string& AFileName);
