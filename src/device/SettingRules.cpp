/*
 * Cleans and checks setting texts in functions that share no state. The name filter and
 * nameProblem use the same character test, so a filtered name can still be refused only for being
 * empty or too long. The channel functions translate between the numbers 0 to 6 and their texts.
 */
#include "SettingRules.h"

#include "DeviceText.h"

namespace SettingRules {

bool isAllowedNameChar(QChar ch) {
    const char16_t c = ch.unicode();
    return c >= 32 && c <= 126 && c != u'"';
}

QString allowedNameText(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (QChar ch : text) {
        if (isAllowedNameChar(ch))
            kept.append(ch);
    }
    return kept;
}

QString trimmedName(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    // Only codes up to 32 are cut, so a no-break space (U+00A0) stays. For three spaces first
    // reaches last at 3, the second loop does not run, and the result is empty.
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

QString nameProblem(const QString& name) {
    // The microphone would take "", and its reply "Name=" is no name reply: the rename could never be
    // confirmed.
    if (name.isEmpty())
        return QStringLiteral("a name cannot be empty");
    if (name.size() > maxNameLength)
        return QStringLiteral("a name has at most %1 characters (\"%2\" has %3)")
            .arg(maxNameLength)
            .arg(name)
            .arg(name.size());
    for (QChar ch : name) {
        if (isAllowedNameChar(ch))
            continue;
        // An unprintable character is shown by its code, padded to four digits: a tab gives 9,
        // then U+0009.
        const QString which =
            ch.isPrint() ? QString(QLatin1Char('\'') + QString(ch) + QLatin1Char('\''))
                         : QString(QStringLiteral("U+") +
                                   QString::number(ch.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
        return QStringLiteral("a name holds only printable ASCII characters other than the double quote (%1 "
                              "is not one)")
            .arg(which);
    }
    return {};
}

QString channelLetter(int channel) {
    // The order must agree with parseChannel: 5 gives "Legacy A", which parses back to 5.
    static const char* const letters[channelCount] = {"A", "B", "C", "D", "E", "Legacy A", "Legacy B"};
    return channel >= 0 && channel < channelCount ? QString::fromLatin1(letters[channel]) : QString();
}

int parseChannel(const QString& text) {
    const QString t = text.trimmed().toUpper();
    int number = -1;
    // Once the text is a number, the range alone decides: "7" gives -1 without trying the letters.
    if (tryParseInt32(t, number))
        return number >= 0 && number < channelCount ? number : -1;
    // Already upper case here, so "c" gives 67 - 65 = 2.
    if (t.size() == 1 && t.at(0) >= u'A' && t.at(0) <= u'E')
        return t.at(0).unicode() - u'A';
    if (t == QLatin1String("LA") || t == QLatin1String("LEGACY A") || t == QLatin1String("LEGACY-A"))
        return 5;
    if (t == QLatin1String("LB") || t == QLatin1String("LEGACY B") || t == QLatin1String("LEGACY-B"))
        return 6;
    return -1;
}

} // namespace SettingRules
