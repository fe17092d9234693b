/*
 * Adds writing to the root: it hands out writable section nodes and saves the document in its
 * destructor. Since each node holds its parent, the save waits until the last node is released.
 * The save runs in a destructor, so its exceptions are caught there and passed to the handler
 * instead of leaving it.
 */
#include "u_ConfigDataWriteProviderByIniFile.h"

#include "u_ConfigDataWriteProviderByIniFileSection.h"
#include "u_Exceptions.h"

namespace {
[[noreturn]] void RaiseNotExpected() { throw Exception("Not expected"); }
}  // namespace

TConfigDataWriteProviderByIniFile::TConfigDataWriteProviderByIniFile(
    std::unique_ptr<TMemIniFile> AIniFile, TSaveErrorHandler AOnSaveError)
    : TConfigDataProviderByIniFile(std::move(AIniFile)), FOnSaveError(std::move(AOnSaveError)) {}

TConfigDataWriteProviderByIniFile::~TConfigDataWriteProviderByIniFile() {
  try {
    // The base class owns the document and is destroyed after this body, so FIniFile is still
    // valid here.
    FIniFile->UpdateFile();
  } catch (const EFolderSyncError&) {
    // This catch must stay ahead of the general one, which would otherwise report the new file as
    // not in place.
    ReportSaveError(true);
  } catch (...) {
    // A failed save loses the changes; the old file stays as it was.
    ReportSaveError(false);
  }
}

void TConfigDataWriteProviderByIniFile::ReportSaveError(bool AInPlace) const {
  // Must be called from inside a catch block, as it describes the exception in flight. The test is
  // needed because calling an empty std::function raises, and here that would escape the
  // destructor.
  if (FOnSaveError) FOnSaveError(DescribeCurrentException(), AInPlace);
}

IConfigDataWriteProviderPtr TConfigDataWriteProviderByIniFile::WriteSubItem(
    const std::string& AIdent) {
  // Unlike ReadSubItem it does not check that the section exists; the first write makes it.
  return std::make_shared<TConfigDataWriteProviderByIniFileSection>(FIniFile.get(), AIdent,
                                                                    shared_from_this());
}

void TConfigDataWriteProviderByIniFile::DeleteSubItem(const std::string& AIdent) {
  FIniFile->EraseSection(AIdent);
}

// Root writes raise so that the caller learns the value has no place to go, whereas root reads
// quietly give the default.
void TConfigDataWriteProviderByIniFile::DeleteValue(const std::string&) { RaiseNotExpected(); }
void TConfigDataWriteProviderByIniFile::DeleteValues() { RaiseNotExpected(); }
void TConfigDataWriteProviderByIniFile::WriteBinary(const std::string&, const IBinaryDataPtr&) {
  RaiseNotExpected();
}
void TConfigDataWriteProviderByIniFile::WriteString(const std::string&, const std::string&) {
  RaiseNotExpected();
}
void TConfigDataWriteProviderByIniFile::WriteInteger(const std::string&, int32_t) {
  RaiseNotExpected();
}
void TConfigDataWriteProviderByIniFile::WriteBool(const std::string&, bool) { RaiseNotExpected(); }
void TConfigDataWriteProviderByIniFile::WriteDate(const std::string&, TDateTime) {
  RaiseNotExpected();
}
void TConfigDataWriteProviderByIniFile::WriteDateTime(const std::string&, TDateTime) {
  RaiseNotExpected();
}
void TConfigDataWriteProviderByIniFile::WriteFloat(const std::string&, double) {
  RaiseNotExpected();
}
void TConfigDataWriteProviderByIniFile::WriteTime(const std::string&, TDateTime) {
  RaiseNotExpected();
}
