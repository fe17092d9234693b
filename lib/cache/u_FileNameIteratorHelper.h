// Builds the usual file-name iterator chain from a root folder, masks and two flags.
#pragma once

#include <string>
#include <vector>

#include "i_FileNameIterator.h"

// Returns an iterator over the names matching AFileMasks (in their order) below
// ARootFolderName: with AProcessSubfolders the whole tree, breadth first, down to 100
// folder levels, every folder once; without it the root folder alone, whose name must then
// end with "/". Each folder that cannot be listed is told to AOnFolderError, when given.
IFileNameIteratorPtr CreateFileNameIterator(const std::string& ARootFolderName,
                                            const std::vector<std::string>& AFileMasks,
                                            bool AFilesOnly, bool AProcessSubfolders,
                                            TFolderErrorHandler AOnFolderError = nullptr);
// Returns the message for a folder the walk could not list, without the program's name:
// "cannot read folder /srv/cache/z3: Permission denied".
std::string FolderErrorText(const std::string& AFolder, int AErrno);
