/*
 * Makes texts fit for terminal output: control characters become visible escapes, and message box
 * texts lose their carriage returns and closing advice.
 */
#include "CliText.h"

QString escapedControls(QStringView text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            escaped += QStringLiteral("\\u") + QString::number(u, 16).rightJustified(4, QLatin1Char('0'));
        else
            escaped += c;
    }
    return escaped;
}

QString plainMessage(const QString& message) {
    QString text = message;
    // Pairs go first; in the other order one paragraph break would leave two blanks.
    text.replace(QStringLiteral("\r\r"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QString closeBox = QStringLiteral("Close this message, ");
    // "Close this message, then retry" becomes "Then retry".
    for (qsizetype at = text.indexOf(closeBox); at >= 0; at = text.indexOf(closeBox, at)) {
        text.remove(at, closeBox.size());
        if (at < text.size())
            text[at] = text[at].toUpper();
    }
    return text;
}
