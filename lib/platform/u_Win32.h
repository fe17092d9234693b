// What the Windows sources of the platform layer share: file names in UTF-16 from the
// UTF-8 the programs hold, text back to UTF-8, and the errno value of a Win32 error, so
// that the messages built on errno read as on POSIX.
#pragma once

#include <string>
#include <string_view>

// Returns the UTF-8 text as the UTF-16 that the wide Win32 calls take.
std::wstring WideText(std::string_view AText);
// Returns the UTF-16 text as UTF-8.
std::string Utf8Text(std::wstring_view AText);
// Returns the errno value that stands for the Win32 error code; EIO for one with none.
int ErrnoOfWin32Error(unsigned long AError);
// Returns the errno value of the last Win32 error of opening AName, as POSIX reports it:
// as ErrnoOfWin32Error, except that a folder refused is EISDIR and a path that leads
// through a file ENOTDIR.
int ErrnoOfFailedOpen(const std::wstring& AName);
// Returns a C runtime descriptor in binary mode (AMode: _O_RDONLY or _O_WRONLY) that owns
// the open file handle AHandle, or -1 with errno set, the handle then closed.
int DescriptorOfHandle(void* AHandle, int AMode);
