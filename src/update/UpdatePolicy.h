#pragma once
// Which firmware file an update may flash without asking, the same for the window and the command line:
// a newer one at once; the version the microphone has, or an older one, only when the user says so
// (the window asks, the command line wants --yes). A microphone that calls for help takes its base file
// whatever it is. The texts stay English here; the window translates them (context "Messages").

#include "HL.Types.h"

#include <QString>
#include <QtGlobal>

namespace UpdatePolicy {

enum class TVerdict { Newer, Same, Older };

TVerdict judge(const THLVersionNumber& installed, const THLVersionNumber& file);

inline const QString sameVersion = QStringLiteral(
    QT_TRANSLATE_NOOP("Messages", "The microphone already has firmware %1, the version of the update file."));
inline const QString olderVersion = QStringLiteral(
    QT_TRANSLATE_NOOP("Messages", "The microphone has firmware %1, newer than %2 of the update file."));
inline const QString installAnyway = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "Install it anyway?"));

// Why the file is not flashed without asking, with the versions filled in, in English or in the user's
// language; empty for a newer file.
QString reason(TVerdict verdict, const QString& installed, const QString& file, bool translated = false);

} // namespace UpdatePolicy
