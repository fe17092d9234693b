// The file list's five columns: their indexes, number and names, shared by the list's
// cells, quillscan's output and the window's settings.
#pragma once

// The list's columns by index.
enum TFileListColumn : int {
  flcNum = 0,
  flcFileName = 1,
  flcStatus = 2,
  flcSize = 3,
  flcVerified = 4,
};
inline constexpr int kFileListColumnCount = 5;
inline constexpr const char* kFileListColumnNames[kFileListColumnCount] = {
    "Num", "FileName", "Status", "Size", "Verified"};
