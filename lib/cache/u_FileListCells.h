// The texts of the file list's cells and what a row's status means, the comparison of two
// rows by a column and the two status texts of a scan's totals, shared by the window and
// quillscan.
#pragma once

#include <cstdint>
#include <string>

#include "t_CacheScan.h"
#include "t_FileListColumns.h"

// Returns the text of the cell of ANode in AColumn; ARowIndex is the row's position in the
// current order (column "Num" shows it plus 1). Sizes use ADecimalSeparator. An unknown
// column has no text.
std::string GetFileListCellText(const TTreeNodeRec& ANode, int AColumn, int64_t ARowIndex,
                                char ADecimalSeparator = '.');

// Returns what ANode's status means beyond its cell's text: the recorded outcome's reason
// (VerifyOutcomeReason, e.g. "2 bad records"), or for Changed that the file changed since
// it was verified OK; "" where there is nothing more to say.
std::string GetFileListStatusReason(const TTreeNodeRec& ANode);

// Returns negative, 0 or positive, comparing two rows by AColumn in ascending order:
// FileName naturally, Status by its number ("Changed" with "OK"), Size and Verified by
// value. "Num" and unknown columns compare equal.
int CompareFileListRows(const TTreeNodeRec& A, const TTreeNodeRec& B, int AColumn);

// Returns "Size: " and the size text of the listed rows' total, e.g. "Size: 1.5 kB".
std::string GetStatSizeText(const TStatRec& AStat, char ADecimalSeparator = '.');
// Returns "Total: %d Ok: %d Err: %d Bad: %d Unk: %d" filled from the totals.
std::string GetStatCountsText(const TStatRec& AStat);
