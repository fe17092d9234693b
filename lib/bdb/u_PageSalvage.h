// Salvages the records of a damaged B-tree file by reading its pages itself: every
// key/value pair on a leaf page, in page order, a value on overflow pages read along its
// chain, as libdb's salvage finds them but without its text. Every offset, length and
// page number read from the file is checked before it is used, so any bytes are safe.
// Reads the files whose meta page HasPlainPages; libdb's salvage reads the others.
#pragma once

#include <optional>
#include <string>

#include "t_SalvagedRecord.h"

// Returns how the salvage went, none when the file's pages are not laid out as read
// here (Code is an errno when the file cannot be opened). A record whose value cannot be
// read goes to AOnLost; deleted records are passed over. Raises EInOutError when the
// system cannot read a page.
std::optional<TSalvageOutcome> SalvagePages(const std::string& AFileName,
                                            const TOnSalvagedRecord& AOnRecord,
                                            const TOnLostRecord& AOnLost);
