/*
 * Keeps an ini file in memory as an ordered list of sections, each with its lines as "key=value"
 * text. The constructor reads and decodes the file once; after that the typed readers and writers
 * work on the lines, going through ReadString and WriteString, and the disk changes only when
 * UpdateFile is called. UpdateFile encodes all sections in the encoding found on loading and
 * commits them as a replacement file, or overwrites the old file in place when the folder takes no
 * new one. Names of sections and keys are compared with SameText, and the first match counts.
 */
#include "u_MemIniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "u_ConfigValueConvert.h"
#include "u_Exceptions.h"
#include "u_FileDescriptor.h"
#include "u_FileReplacement.h"
#include "u_FileSystem.h"
#include "u_InPlaceRewrite.h"
#include "u_StrUtils.h"

namespace {

// Returns the key of a line: the text before its first '=', or nothing without one.
bool LineKey(std::string_view ALine, std::string_view& AKey) {
  const size_t eq = ALine.find('=');
  if (eq == std::string_view::npos) return false;
  // AKey is a view into ALine and lasts only as long as that line is unchanged.
  AKey = ALine.substr(0, eq);
  return true;
}

// Returns the index of the first line whose key is AIdent, or -1.
ptrdiff_t FindKey(const std::vector<std::string>& ALines, std::string_view AIdent) {
  // With duplicate keys the first one is read, replaced or deleted; after DeleteKey the next
  // duplicate becomes visible. Lines without '=' can never match.
  for (size_t i = 0; i < ALines.size(); ++i) {
    std::string_view key;
    if (LineKey(ALines[i], key) && SameText(key, AIdent)) return static_cast<ptrdiff_t>(i);
  }
  return -1;
}

std::string ErrorText(int AErrno) { return std::strerror(AErrno); }

[[noreturn]] void RaiseCreateError(const std::string& AFileName, int AErrno) {
  throw EWriteError("Cannot create file \"" + AFileName + "\". " + ErrorText(AErrno));
}

[[noreturn]] void RaiseWriteError(const std::string& AFileName, const std::string& AWhy) {
  throw EWriteError("Cannot write file \"" + AFileName + "\". " + AWhy);
}

[[noreturn]] void RaiseWriteError(const std::string& AFileName, int AErrno) {
  RaiseWriteError(AFileName, ErrorText(AErrno));
}

// Returns the file a save writes: the target of a link, so the link itself stays; the
// name itself when its links cannot be followed.
std::string SaveTarget(const std::string& AFileName) {
  std::string target = ReplacedPath(AFileName);
  return target.empty() ? AFileName : target;
}

std::string TooLargeText() { return "Larger than " + std::to_string(kMaxIniFileSize) + " bytes"; }

// Reads the open file whole into ABytes when it is a regular file of at most
// kMaxIniFileSize bytes; returns "" on success, else why it was not read.
std::string ReadRegularFile(int AFd, std::string& ABytes) {
  struct stat st {};
  // Checking the open descriptor rather than the path makes sure that the file examined is the
  // file read.
  if (fstat(AFd, &st) != 0) return ErrorText(errno);
  // Opening a directory for reading only succeeds, so it has to be recognized here.
  if (S_ISDIR(st.st_mode)) return ErrorText(EISDIR);
  if (!S_ISREG(st.st_mode)) return "Not a regular file";
  if (st.st_size > kMaxIniFileSize) return TooLargeText();
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t n = read(AFd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ErrorText(errno);
    if (n == 0) return "";
    ABytes.append(chunk, static_cast<size_t>(n));
    // The file may grow after fstat, so the limit is checked again on the bytes really read.
    if (static_cast<int64_t>(ABytes.size()) > kMaxIniFileSize) return TooLargeText();
  }
}

// Overwrites the settings file APath with ABytes in place (see RewriteInPlace); raises
// EWriteError, naming AFileName, when the new text is not on disk.
void SaveInPlace(const std::string& AFileName, const std::string& APath, std::string_view ABytes) {
  // Reading is needed as well as writing, because RewriteInPlace must have the old bytes to put
  // them back after a failure. There is no O_TRUNC, which would destroy them at once. O_NONBLOCK
  // keeps the open from waiting if the path has become a named pipe, which ReadRegularFile then
  // refuses.
  const TFileDescriptor fd(open(APath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  if (!fd.IsOpen()) RaiseWriteError(AFileName, errno);
  std::string old;
  const std::string why = ReadRegularFile(fd.Get(), old);
  if (!why.empty()) RaiseWriteError(AFileName, why);
  // Reading has moved the descriptor's position to the end, which does no harm because the rewrite
  // uses pwrite with its own offsets.
  const TRewriteResult result = RewriteInPlace(fd.Get(), old, ABytes);
  if (result.Error != 0) RaiseWriteError(AFileName, RewriteFailureText(result));
}

// Reads the settings file AFileName, opened without blocking, into ABytes; returns "" on
// success, else why it was not read. AMissing is set when there is no such file.
std::string ReadIniBytes(const std::string& AFileName, std::string& ABytes, bool& AMissing) {
  AMissing = false;
  const TFileDescriptor fd(open(AFileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.IsOpen()) {
    // ENOTDIR means that a part of the path is not a folder, so the file cannot exist either. The
    // constructor treats both cases as new, empty settings.
    AMissing = errno == ENOENT || errno == ENOTDIR;
    return ErrorText(errno);
  }
  return ReadRegularFile(fd.Get(), ABytes);
}

}  // namespace

bool IsStorableIniText(std::string_view AText) {
  // A line break inside a name or value would split it into several lines at the next load. The
  // explicit length 3 is needed because the literal contains a NUL, at which a plain string_view
  // would end.
  return AText.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

TMemIniFile::TMemIniFile(std::string AFileName) : FFileName(std::move(AFileName)) {
  std::string bytes;
  bool missing = false;
  const std::string why = ReadIniBytes(FFileName, bytes, missing);
  if (missing) return;
  // Any failure other than a missing file raises, so an unreadable file is not mistaken for empty
  // settings that a later UpdateFile would write over it.
  if (!why.empty()) throw EFOpenError("Cannot open file \"" + FFileName + "\". " + why);
  Load(DecodeText(bytes, FEncoding));
}

void TMemIniFile::Load(std::string_view AText) {
  for (const std::string& raw : SplitLines(AText)) {
    const std::string_view line = TrimView(raw);
    // Blank lines, comment lines and lines before the first section header are not kept, so the
    // next UpdateFile writes the file without them.
    if (line.empty() || line.front() == ';') continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      // A repeated header adds a second section of the same name. Lookups see only the first, but
      // both are listed by ReadSections and written back.
      FSections.push_back({Trim(line.substr(1, line.size() - 2)), {}});
    } else if (!FSections.empty()) {
      // Only the first '=' separates: "a = b = c" is stored as "a=b = c", with key "a" and value
      // "b = c". FindKey depends on the key being trimmed here.
      const size_t eq = line.find('=');
      FSections.back().Lines.push_back(eq == std::string_view::npos
                                           ? std::string(line)
                                           : Trim(line.substr(0, eq)) + "=" +
                                                 Trim(line.substr(eq + 1)));
    }
  }
}

const TMemIniFile::TSection* TMemIniFile::FindSection(std::string_view ASection) const {
  for (const TSection& section : FSections) {
    if (SameText(section.Name, ASection)) return &section;
  }
  return nullptr;
}

TMemIniFile::TSection* TMemIniFile::FindSection(std::string_view ASection) {
  // Casting const away is valid because this overload runs only on a non-const object, whose
  // sections are not const either.
  return const_cast<TSection*>(std::as_const(*this).FindSection(ASection));
}

TMemIniFile::TSection& TMemIniFile::FindOrAddSection(std::string_view ASection) {
  if (TSection* section = FindSection(ASection)) return *section;
  FSections.push_back({std::string(ASection), {}});
  // The reference holds only until a section is added or erased, since either can move the
  // elements of FSections.
  return FSections.back();
}

std::string TMemIniFile::ReadString(std::string_view ASection, std::string_view AIdent,
                                    const std::string& ADefault) const {
  const TSection* section = FindSection(ASection);
  if (!section) return ADefault;
  const ptrdiff_t i = FindKey(section->Lines, AIdent);
  if (i < 0) return ADefault;
  const std::string& line = section->Lines[static_cast<size_t>(i)];
  // FindKey returns only lines with '=', so find cannot fail here. A key with nothing after '='
  // gives an empty text, not ADefault.
  return line.substr(line.find('=') + 1);
}

void TMemIniFile::WriteString(std::string_view ASection, std::string_view AIdent,
                              std::string_view AValue) {
  // The check comes before FindOrAddSection so that a refused write does not leave a new, empty
  // section behind.
  if (!IsStorableIniText(ASection) || !IsStorableIniText(AIdent) || !IsStorableIniText(AValue)) {
    throw EConvertError("Cannot store \"" + std::string(AIdent) +
                        "\": the text holds a line break");
  }
  TSection& section = FindOrAddSection(ASection);
  std::string line = std::string(AIdent) + "=" + std::string(AValue);
  const ptrdiff_t i = FindKey(section.Lines, AIdent);
  if (i >= 0) {
    // Replacing the line keeps its place in the section, but the key takes the spelling of AIdent.
    section.Lines[static_cast<size_t>(i)] = std::move(line);
  } else {
    section.Lines.push_back(std::move(line));
  }
}

int32_t TMemIniFile::ReadInteger(std::string_view ASection, std::string_view AIdent,
                                 int32_t ADefault) const {
  int32_t value = 0;
  // Text that is not an integer or does not fit in 32 signed bits gives ADefault. "$FF" is read as
  // 255, while "$FFFFFFFF" is out of range because AHexAsBits is left off.
  return TryStrToInt(ReadString(ASection, AIdent, ""), value) ? value : ADefault;
}

void TMemIniFile::WriteInteger(std::string_view ASection, std::string_view AIdent, int32_t AValue) {
  WriteString(ASection, AIdent, IntToStr(AValue));
}

bool TMemIniFile::ReadBool(std::string_view ASection, std::string_view AIdent,
                           bool ADefault) const {
  // Any non-zero integer counts as true. A word such as "true" is not an integer and gives
  // ADefault.
  return ReadInteger(ASection, AIdent, ADefault ? 1 : 0) != 0;
}

void TMemIniFile::WriteBool(std::string_view ASection, std::string_view AIdent, bool AValue) {
  WriteString(ASection, AIdent, AValue ? "1" : "0");
}

int64_t TMemIniFile::ReadBinaryStream(std::string_view ASection, std::string_view AIdent,
                                      TMemoryStream& AValue) const {
  const std::string text = ReadString(ASection, AIdent, "");
  std::vector<uint8_t> bytes(text.size() / 2);
  // Decoding stops at the first bad pair and zeros the rest, so the stream and the returned size
  // always cover half the text length, even for damaged text.
  HexToBin(text, bytes.data());
  AValue.SetSize(0);
  AValue.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
  // Writing has moved the position to the end; the caller gets the stream ready to read from its
  // start.
  AValue.SetPosition(0);
  return static_cast<int64_t>(bytes.size());
}

void TMemIniFile::WriteBinaryStream(std::string_view ASection, std::string_view AIdent,
                                    TStream& AValue) {
  std::vector<uint8_t> bytes(static_cast<size_t>(AValue.GetSize()));
  // The whole stream is stored whatever its position was on entry; it is left where the read ends.
  AValue.SetPosition(0);
  const int64_t got = AValue.Read(bytes.data(), static_cast<int64_t>(bytes.size()));
  WriteString(ASection, AIdent, BinToHex(bytes.data(), static_cast<size_t>(got)));
}

void TMemIniFile::ReadSection(std::string_view ASection, TStringList& AKeys) const {
  AKeys.Items.clear();
  const TSection* section = FindSection(ASection);
  if (!section) return;
  for (const std::string& line : section->Lines) {
    std::string_view key;
    // A line without '=' adds an empty name, so the index of a key in AKeys equals the index of
    // its line.
    AKeys.Items.emplace_back(LineKey(line, key) ? key : std::string_view());
  }
}

void TMemIniFile::ReadSections(TStringList& ASections) const {
  ASections.Items.clear();
  for (const TSection& section : FSections) ASections.Items.push_back(section.Name);
}

bool TMemIniFile::SectionExists(std::string_view ASection) const {
  const TSection* section = FindSection(ASection);
  // A section without lines counts as missing here, although ReadSections still lists it.
  // DeleteKey can leave such a section, since it does not remove the section along with its last
  // key.
  return section && !section->Lines.empty();
}

void TMemIniFile::EraseSection(std::string_view ASection) {
  if (const TSection* section = FindSection(ASection)) {
    // The pointer difference gives the index of the section, which works because the elements lie
    // next to each other in memory.
    FSections.erase(FSections.begin() + (section - FSections.data()));
  }
}

void TMemIniFile::DeleteKey(std::string_view ASection, std::string_view AIdent) {
  TSection* section = FindSection(ASection);
  if (!section) return;
  const ptrdiff_t i = FindKey(section->Lines, AIdent);
  if (i >= 0) section->Lines.erase(section->Lines.begin() + i);
}

std::string TMemIniFile::GetEncodedText() const {
  std::string text;
  for (const TSection& section : FSections) {
    text += "[" + section.Name + "]\r\n";
    for (const std::string& line : section.Lines) text += line + "\r\n";
    // The blank line after each section is for readability; Load skips it, so blank lines do not
    // pile up over repeated saves.
    text += "\r\n";
  }
  return EncodeText(text, FEncoding);
}

void TMemIniFile::UpdateFile() const {
  const std::string bytes = GetEncodedText();
  const std::string target = SaveTarget(FFileName);
  struct stat old {};
  const bool hadOld = stat(target.c_str(), &old) == 0;
  // A device or named pipe, which is not read as a settings file, is not replaced by one.
  if (hadOld && !S_ISREG(old.st_mode)) RaiseWriteError(FFileName, EINVAL);
  // The rename below would replace a read-only file; such a file is kept as it is.
  if (hadOld && access(target.c_str(), W_OK) != 0) RaiseCreateError(FFileName, errno);
  TFileReplacement replacement;
  if (const int createErr = replacement.Create(target, ".~", hadOld ? &old : nullptr)) {
    // A folder that takes no new file: the writable old file is overwritten in place.
    if (!hadOld || (createErr != EACCES && createErr != EPERM)) {
      RaiseCreateError(FFileName, createErr);
    }
    // Raises if the new text is not on disk, so returning normally from here means that the save
    // succeeded.
    SaveInPlace(FFileName, target, bytes);
    return;
  }
  // Commit runs only after every byte is written, so a failed write, for instance on a full disk,
  // does not put a partial file under the target's name.
  const int err = WriteFully(replacement.Fd(), bytes) ? replacement.Commit() : errno;
  if (err == 0) return;
  if (!replacement.InPlace()) RaiseWriteError(FFileName, err);
  // Once renamed the new file is in place; a folder that cannot be synced leaves it there.
  throw EFolderSyncError("Cannot sync the folder of file \"" + FFileName + "\". " + ErrorText(err) +
                         "; " + std::string(kUnsyncedNewFileText));
}
