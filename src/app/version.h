#pragma once

// Shown in the main window's title and the About dialog.
inline constexpr const char* kQuintavoVersion = "0.93";
