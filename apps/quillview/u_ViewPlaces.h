// Where the window keeps its settings file and its verification database. Started from
// a shell it keeps both in the current folder by their bare names; started from the
// desktop menu (--xdg) it keeps them in the XDG places, settings in
// $XDG_CONFIG_HOME/quillmap/ and the database in $XDG_DATA_HOME/quillmap/ (~/.config and
// ~/.local/share when those are unset, empty or not absolute), each unless the current
// folder holds it by its bare name, which keeps working as before.
#pragma once

#include <string>

#include "frm_MainInfo.h"

inline constexpr const char* kSettingsFileName = "quillmap.ini";

// Returns the programs' folder "quillmap" below the XDG base folder that the variable
// AVariable names, else below $HOME/AFallback; "" when neither is set.
std::string XdgFolder(const char* AVariable, const char* AFallback);

// Gives AOptions the settings file and, unless --db named one, the database in their XDG
// places where the current folder does not hold them, and makes the folders of the
// places it gives that are missing, open to the user alone.
void UseXdgPlaces(TMainInfoStartOptions& AOptions);
