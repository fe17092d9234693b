// TMemIniFile: an ini document held in memory, read from its file once at creation and
// written back only by UpdateFile. Section names and keys are looked up without regard to
// letter case; the first section or key of a name wins.
//
// Loading: the byte-order mark picks the encoding (UTF-8, UTF-16 LE, UTF-16 BE; none:
// UTF-8, invalid bytes as Windows-1252); lines end at CR LF, CR or LF and a NUL ends the
// text; every line is trimmed; empty lines, lines starting with ';' and lines before the
// first "[name]" header are dropped; "key = value" is kept as "key=value", a line without
// '=' is kept as it is. Saving writes "[name]", the section's lines and an empty line per
// section, each line ended by CR LF, in the encoding found at loading. Only a regular file
// of at most kMaxIniFileSize bytes is read, opened without blocking. No stored text may
// hold CR, LF or NUL, which would split the file or end it at the next load.
//
// Not thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "u_Exceptions.h"
#include "u_Stream.h"
#include "u_StringListStatic.h"
#include "u_TextEncoding.h"

// Raised by a save whose new file is in place but whose folder could not be synced, so
// that the rename may not survive a power cut.
QUILL_DECLARE_EXCEPTION(EFolderSyncError, EWriteError);

// The largest settings file that is read.
inline constexpr int64_t kMaxIniFileSize = 16 * 1024 * 1024;

// Returns whether AText can be stored in an ini line: it holds no CR, LF or NUL.
bool IsStorableIniText(std::string_view AText);

class TMemIniFile {
 public:
  // Loads AFileName; a missing file gives an empty document.
  // Raises EFOpenError when the file exists but cannot be read, is not a regular file or
  // is larger than kMaxIniFileSize.
  explicit TMemIniFile(std::string AFileName);
  TMemIniFile(const TMemIniFile&) = delete;
  TMemIniFile& operator=(const TMemIniFile&) = delete;

  const std::string& GetFileName() const { return FFileName; }
  TTextEncoding GetEncoding() const { return FEncoding; }

  // Returns the value of the first line with key AIdent, or ADefault when there is none.
  std::string ReadString(std::string_view ASection, std::string_view AIdent,
                         const std::string& ADefault) const;
  // Replaces the first line with key AIdent in place, or appends it to the section; a
  // missing section is appended to the document first. Raises EConvertError, changing
  // nothing, when the section, the key or the value is not IsStorableIniText.
  void WriteString(std::string_view ASection, std::string_view AIdent, std::string_view AValue);
  // Returns the value read as an integer ("0x" and "$" mark hexadecimal), or ADefault.
  int32_t ReadInteger(std::string_view ASection, std::string_view AIdent, int32_t ADefault) const;
  void WriteInteger(std::string_view ASection, std::string_view AIdent, int32_t AValue);
  // Returns whether the value read as an integer is not 0; ADefault when it is no integer.
  bool ReadBool(std::string_view ASection, std::string_view AIdent, bool ADefault) const;
  void WriteBool(std::string_view ASection, std::string_view AIdent, bool AValue);
  // Replaces the content of AValue with the bytes of the hexadecimal value; returns their
  // number (0 when the key is absent).
  int64_t ReadBinaryStream(std::string_view ASection, std::string_view AIdent,
                           TMemoryStream& AValue) const;
  // Stores the whole of AValue, from its first byte, as hexadecimal text.
  void WriteBinaryStream(std::string_view ASection, std::string_view AIdent, TStream& AValue);

  // Fills AKeys with the key of every line of the section, in order ("" for a line
  // without '=').
  void ReadSection(std::string_view ASection, TStringList& AKeys) const;
  // Fills ASections with every section name, in document order, duplicates included.
  void ReadSections(TStringList& ASections) const;
  // Returns whether the section is there and holds at least one line.
  bool SectionExists(std::string_view ASection) const;
  // Removes the first section of the name with all its lines.
  void EraseSection(std::string_view ASection);
  // Removes the first line with key AIdent.
  void DeleteKey(std::string_view ASection, std::string_view AIdent);

  // Returns the document as the bytes that UpdateFile writes.
  std::string GetEncodedText() const;
  // Writes the document to its file through a temporary file in the same folder, renamed
  // over the old file, so a failed save leaves the old file whole. Where the folder takes
  // no new file but the old file is writable, the old file is overwritten in place, so
  // that a failed save leaves its old text or the new one (see RewriteInPlace).
  // Raises EWriteError when the file cannot be written, EFolderSyncError when the new
  // file is in place but its folder could not be synced.
  void UpdateFile() const;

 private:
  struct TSection {
    std::string Name;
    std::vector<std::string> Lines;
  };

  void Load(std::string_view AText);
  const TSection* FindSection(std::string_view ASection) const;
  TSection* FindSection(std::string_view ASection);
  TSection& FindOrAddSection(std::string_view ASection);

  std::string FFileName;
  TTextEncoding FEncoding = TTextEncoding::teAnsi;
  std::vector<TSection> FSections;
};
