/*
 * Adds the writes to a section node; the constructor and all the reads are inherited. Each write
 * changes the shared document in memory, and the root saves it once the tree is released. Dates,
 * times and floats are turned into text with the inherited FFormatSettings, which the reads also
 * convert with, so the two sides must change together.
 */
#include "u_ConfigDataWriteProviderByIniFileSection.h"

#include "u_StreamReadOnlyByBinaryData.h"

IConfigDataWriteProviderPtr TConfigDataWriteProviderByIniFileSection::WriteSubItem(
    const std::string& AIdent) {
  // shared_from_this returns a pointer to the base section class, hence the cast back. It holds
  // because this object is of the derived class, and a static cast is possible because that base
  // is not a virtual one.
  auto self =
      std::static_pointer_cast<TConfigDataWriteProviderByIniFileSection>(shared_from_this());
  return std::make_shared<TConfigDataWriteProviderByIniFileSection>(FIniFile, ChildSection(AIdent),
                                                                    std::move(self));
}

void TConfigDataWriteProviderByIniFileSection::DeleteSubItem(const std::string& AIdent) {
  // From section "A", the child "B" means erasing "A_B"; "A_B_C" is a section of its own and is
  // left alone.
  FIniFile->EraseSection(ChildSection(AIdent));
}

void TConfigDataWriteProviderByIniFileSection::DeleteValue(const std::string& AIdent) {
  FIniFile->DeleteKey(FSection, AIdent);
}

// The node stays usable afterwards, as it keeps only the section's name; the next write appends
// the section anew at the end of the document.
void TConfigDataWriteProviderByIniFileSection::DeleteValues() { FIniFile->EraseSection(FSection); }

void TConfigDataWriteProviderByIniFileSection::WriteBinary(const std::string& AIdent,
                                                           const IBinaryDataPtr& AValue) {
  // Presents the bytes as a stream, the form in which the document takes binary values.
  TStreamReadOnlyByBinaryData stream(AValue);
  FIniFile->WriteBinaryStream(FSection, AIdent, stream);
}

void TConfigDataWriteProviderByIniFileSection::WriteString(const std::string& AIdent,
                                                           const std::string& AValue) {
  FIniFile->WriteString(FSection, AIdent, AValue);
}

void TConfigDataWriteProviderByIniFileSection::WriteInteger(const std::string& AIdent,
                                                            int32_t AValue) {
  FIniFile->WriteInteger(FSection, AIdent, AValue);
}

void TConfigDataWriteProviderByIniFileSection::WriteBool(const std::string& AIdent, bool AValue) {
  FIniFile->WriteBool(FSection, AIdent, AValue);
}

void TConfigDataWriteProviderByIniFileSection::WriteDate(const std::string& AIdent,
                                                         TDateTime AValue) {
  // Only the date is stored; a time of day in AValue is lost.
  FIniFile->WriteString(FSection, AIdent, DateToStr(AValue, FFormatSettings));
}

void TConfigDataWriteProviderByIniFileSection::WriteDateTime(const std::string& AIdent,
                                                             TDateTime AValue) {
  // At midnight the stored text is the same as WriteDate would store.
  FIniFile->WriteString(FSection, AIdent, DateTimeToStr(AValue, FFormatSettings));
}

void TConfigDataWriteProviderByIniFileSection::WriteFloat(const std::string& AIdent,
                                                          double AValue) {
  // Goes through text here, not through a float write of the document, so that ReadFloat's
  // converter meets the format it expects.
  FIniFile->WriteString(FSection, AIdent, FloatToStr(AValue, FFormatSettings));
}

void TConfigDataWriteProviderByIniFileSection::WriteTime(const std::string& AIdent,
                                                         TDateTime AValue) {
  // Only the time of day is stored; the date in AValue is lost.
  FIniFile->WriteString(FSection, AIdent, TimeToStr(AValue, FFormatSettings));
}
