// Fixed facts of the window layer: the default font face of the toolkit, file dialog patterns,
// and the command and control numbers of the windows.
#pragma once

namespace pv {

#if defined(__WXGTK__)
inline constexpr const char* DEFAULT_FONT = "Sans";
#else
inline constexpr const char* DEFAULT_FONT = "TF Chiangsaen";
#endif

inline constexpr const char* PVZ_TYPE = "Pothivan Backup File (*.pvz;*.js;*.json)|*.pvz;*.js;*.json";

// Command numbers of a reading window's key handling.
inline constexpr int CMD_IDLE = 1000;
inline constexpr int CMD_FORWARD = 1001;
inline constexpr int CMD_BACKWARD = 1002;
inline constexpr int CMD_JUMP_TO_PAGE = 1003;
inline constexpr int CMD_JUMP_TO_ITEM = 1004;
inline constexpr int CMD_JUMP_TO_VOLUME = 1005;
inline constexpr int CMD_ZOOM_IN = 1006;
inline constexpr int CMD_ZOOM_OUT = 1007;
inline constexpr int CMD_FIND = 1008;
inline constexpr int CMD_COPY_REFERENCE = 1009;
inline constexpr int CMD_PRINT = 1010;
inline constexpr int CMD_SAVE = 1011;

// Context menu of a reading window.
inline constexpr int ID_COPY = 2000;
inline constexpr int ID_SELECT_ALL = 2001;
inline constexpr int ID_SEARCH = 2002;
inline constexpr int ID_COPY_REFERENCE = 2003;

}  // namespace pv
