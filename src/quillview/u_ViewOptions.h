// The command line of quillview: "--cache PATH" puts PATH into the path box, "--db FILE"
// names the verification database; "--help" prints the usage.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "frm_MainInfo.h"

inline constexpr int kViewContinue = -1;
inline constexpr int kViewExitUsage = 2;

// Reads AArgs (without the program name) into AOptions. Returns kViewContinue to start the
// window, else the exit code: 0 after the usage on AOut for "--help", kViewExitUsage after
// a one-line error and the usage on AErr for a bad call.
int ParseViewOptions(const std::vector<std::string>& AArgs, TMainInfoStartOptions& AOptions,
                     std::ostream& AOut, std::ostream& AErr);
