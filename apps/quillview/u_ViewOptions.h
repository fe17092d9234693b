// The command line of quillview: "--cache PATH" puts PATH into the path box and scans it at
// start, "--db FILE" names the verification database, "--view NAME" opens on a view of
// kViewKinds, "--zoom N" shows the map's level zN and "--xdg" keeps the settings and the
// database in the XDG places (u_ViewPlaces.h).
#pragma once

#include "frm_MainInfo.h"
#include "u_OptionReader.h"

// Returns the reader of quillview's command line into AOptions.
TOptionReader ViewOptionReader(TMainInfoStartOptions& AOptions);
