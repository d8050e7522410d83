#pragma once
// The notifications about firmware updates, the same from the window and from padmist-cli's background
// check: "A firmware update is available for <name>" with "Update Now", which brings up the window on
// that update, and the end of an update the user is not watching. Texts in context "Notifications" of
// the program's translations.

#include "DesktopNotifier.h"

#include <QString>

namespace UpdateNotices {

// The action of "Update Now", and the window's switch that carries it to the window.
inline const QString updateNowAction = QStringLiteral("update-now");
// Clicking the notice itself does what its one button does.
inline const QString defaultAction = QStringLiteral("default");
inline const QString updateNowSwitch = QStringLiteral("updatenow");

// name: the microphone's name (it has one: an empty name is said as "the microphone"); the versions as
// the window shows them.
TDesktopNotifier::TNotice updateAvailable(const QString& name, const QString& installed,
                                          const QString& offered, bool serverShowsActions);
TDesktopNotifier::TNotice updateFinished(const QString& name);
TDesktopNotifier::TNotice updateFailed(const QString& name, const QString& message);

// padmist-cli has no windows and loads no translations of its own: its notices take the window's,
// "translations" beside the program, in the user's language. False when there is none for it.
bool installTranslation();

} // namespace UpdateNotices
