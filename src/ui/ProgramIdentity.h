#pragma once
// The names the desktop knows the program by.

namespace ProgramIdentity {

// Sets them on the application before its first window. The application's name is the windows' X11
// class (WM_CLASS), which the desktop entry names as StartupWMClass; the desktop file name is the
// Wayland app id, the entry's file name without ".desktop". Docks and task bars put the windows under
// the entry (its name and icon) by either.
void apply();

} // namespace ProgramIdentity
