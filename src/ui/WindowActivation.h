#pragma once
// Brings a window to the front for another start of the program. The launcher gave that start a token
// that lets it take the focus (Wayland's xdg-activation token, X11's startup id with its time stamp); the
// window uses it, so that the desktop's focus-stealing prevention lets the window come forward.

#include "OneInstance.h"

class QWidget;

namespace WindowActivation {

// The launcher's time stamp in an X11 startup id ("..._TIME<number>"), 0 when there is none.
unsigned long startupIdTime(const QString& startupId);

void activate(QWidget* window, const TOneInstance::TActivation& activation);

} // namespace WindowActivation
