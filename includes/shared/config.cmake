# Settings over ini files: the in-memory ini document, the value texts and the providers.
target_sources(quill_foundation PRIVATE
  u_MemIniFile.cpp
  u_ConfigValueConvert.cpp
  u_ConfigDataProviderByIniFile.cpp
  u_ConfigDataWriteProviderByIniFile.cpp
  u_ConfigDataProviderByIniFileSection.cpp
  u_ConfigDataWriteProviderByIniFileSection.cpp
)
