// Fixed facts of the window layer: the default font face of the toolkit, file dialog patterns,
// and the command and control numbers of the windows.
#pragma once

#include "core/read/key_commands.h"

namespace pv {

#if defined(__WXGTK__)
inline constexpr const char* DEFAULT_FONT = "Sans";
#else
inline constexpr const char* DEFAULT_FONT = "TF Chiangsaen";
#endif

inline constexpr const char* PVZ_TYPE = "Pothivan Backup File (*.pvz;*.js;*.json)|*.pvz;*.js;*.json";
// What the import offers: our archives also under the zip ending they are (users rename them),
// and any file at all.
inline constexpr const char* IMPORT_TYPE =
    "Pothivan Backup File (*.pvz;*.zip;*.js;*.json)|*.pvz;*.zip;*.js;*.json|All files (*)|*";

// The command codes of typed keys (CMD_*) are the key-command handler's: read/key_commands.h.

// Context menu of a reading window.
inline constexpr int ID_COPY = 2000;
inline constexpr int ID_SELECT_ALL = 2001;
inline constexpr int ID_SEARCH = 2002;
inline constexpr int ID_COPY_REFERENCE = 2003;
inline constexpr int ID_TOGGLE_SCRIPT = 2004;

}  // namespace pv
