// The command line of quillview: "--cache PATH" puts PATH into the path box, "--db FILE"
// names the verification database.
#pragma once

#include "frm_MainInfo.h"
#include "u_OptionReader.h"

// Returns the reader of quillview's command line into AOptions.
TOptionReader ViewOptionReader(TMainInfoStartOptions& AOptions);
