/*
 * Parses, compares and prints four-part version numbers; parsing relies on strToIntDef, so a
 * malformed piece becomes 0 instead of an error.
 */
#include "HL.Types.h"

#include "DeviceText.h"

#include <QList>
#include <QStringView>

THLVersionNumber::THLVersionNumber(const QString& verStr) {
    if (verStr.trimmed().isEmpty())
        return;
    std::int32_t* fields[] = {&major, &minor, &bugfix, &build};
    int index = 0;
    for (QStringView piece : QStringView(verStr).split(u'.')) {
        if (index == 4)
            break;
        *fields[index++] = strToIntDef(piece, 0);
    }
}

bool THLVersionNumber::higherThan(const THLVersionNumber& otherVersion) const {
    // A later field counts only when the earlier ones are equal: 1.10 is higher than 1.9 because
    // 10 > 9, and equal versions give false.
    if (major != otherVersion.major)
        return major > otherVersion.major;
    if (minor != otherVersion.minor)
        return minor > otherVersion.minor;
    if (bugfix != otherVersion.bugfix)
        return bugfix > otherVersion.bugfix;
    return build > otherVersion.build;
}

bool THLVersionNumber::equalTo(const THLVersionNumber& otherVersion) const {
    return major == otherVersion.major && minor == otherVersion.minor && bugfix == otherVersion.bugfix &&
           build == otherVersion.build;
}

QString THLVersionNumber::toString() const {
    return QString::number(major) + u'.' + QString::number(minor) + u'.' + QString::number(bugfix) + u'.' +
           QString::number(build);
}

QString THLVersionNumber::toShortString() const {
    return QString::number(major) + u'.' + QString::number(minor);
}
