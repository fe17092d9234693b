// Small helpers of the inspector: the file extension, file size and info queries, the
// size text and the program's version text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Returns the extension of the path with its dot, e.g. ".sdb"; "" without a dot or when a
// "/", "\" or drive colon follows the last dot.
std::string_view ExtractFileExt(std::string_view AFileName);
// Returns the cache root that the text names: trimmed, absolute (relative to the current
// folder, "." and ".." taken out) and with one trailing "/"; "" for a blank text. Records
// are keyed by the root, so "cache" and "/srv/cache/" must give one form.
std::string CacheRootFromText(std::string_view AText);
// Returns the file's size, -1 when it cannot be found.
int64_t GetFileSizeByName(const std::string& AFileName);
// Returns whether the file was found; then fills its size and file times.
[[nodiscard]] bool GetFileInfo(const std::string& AFileName, int64_t& ASize, int64_t& ACreationTime,
                               int64_t& ALastWriteTime);
// Returns whether the file is found with exactly this size and these file times.
bool IsSameFileInfo(const std::string& AFileName, int64_t ASize, int64_t ACreationTime,
                    int64_t ALastWriteTime);
// Returns the byte count in kB, MB or GB with one decimal, e.g. "1.5 kB".
std::string SizeToText(int64_t ASize, char ADecimalSeparator = '.');
// Returns "v" and the four parts of the project version, e.g. "v0.1.0.0".
std::string GetVersionText();
