// Guards a program started with standard input, output or error closed: the descriptor
// numbers 0 to 2 are held, so that no file opened later takes one of them and is read as
// standard input or written by what goes to standard output or error. Makes the three
// streams carry bytes unchanged on every system, and tells a terminal among them.
#pragma once

// Gives each of descriptors 0 to 2 that is closed a descriptor that cannot be read or
// written (O_PATH on /dev/null; on Windows a handle of NUL without access rights): a read
// or write there fails with EBADF, as on the closed stream. Call it first thing in main.
void HoldClosedStandardStreams();

// Puts standard input, output and error in binary mode on Windows, where text mode would
// write CR LF for LF and end the input at a Ctrl-Z; on POSIX they carry bytes as they are.
void UseBinaryStandardStreams();

// Returns whether AFd is a terminal (on Windows a console), where a user types rather
// than a file or pipe.
bool IsTerminal(int AFd);
