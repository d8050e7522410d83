/*
 * Compares the installed version with a file's and words the reason for asking first.
 */
#include "UpdatePolicy.h"

#include <QCoreApplication>

namespace UpdatePolicy {

TVerdict judge(const THLVersionNumber& installed, const THLVersionNumber& file) {
    if (file.higherThan(installed))
        return TVerdict::Newer;
    // When neither is higher they count as Same, so higherThan is the only comparison needed.
    return installed.higherThan(file) ? TVerdict::Older : TVerdict::Same;
}

QString reason(TVerdict verdict, const QString& installed, const QString& file, bool translated) {
    const auto text = [translated](const QString& english) {
        return translated ? QCoreApplication::translate("Messages", english.toUtf8().constData()) : english;
    };
    switch (verdict) {
    case TVerdict::Newer:
        return {};
    case TVerdict::Same:
        return text(sameVersion).arg(installed);
    case TVerdict::Older:
        // Both values go in with one arg call, so a place marker inside the first is not filled by
        // the second.
        return text(olderVersion).arg(installed, file);
    }
    return {};
}

} // namespace UpdatePolicy
