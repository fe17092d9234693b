// Builds the usual file-name iterator chain from a root folder, masks and two flags.
#pragma once

#include <string>
#include <vector>

#include "i_FileNameIterator.h"

// Returns an iterator over the names matching AFileMasks (in their order) below
// ARootFolderName: with AProcessSubfolders the whole tree, breadth first, down to 100
// folder levels; without it the root folder alone, whose name must then end with "/".
IFileNameIteratorPtr CreateFileNameIterator(const std::string& ARootFolderName,
                                            const std::vector<std::string>& AFileMasks,
                                            bool AFilesOnly, bool AProcessSubfolders);
