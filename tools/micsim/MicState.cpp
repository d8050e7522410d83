/*
 * Keeps a microphone's values in a text file with one `key=value` line each. save() escapes the
 * text values and load() reverses that after splitting the file into lines, so the two must agree
 * on both the keys and the escapes.
 */
#include "MicState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace MicState {

namespace {

// Values are written with backslash escapes for the backslash and line breaks, so any name survives.
QString escape(const QString& v) {
    // The backslash has to be doubled too: otherwise a name holding a backslash followed by the
    // letter n would come back with a line break.
    QString out;
    for (const QChar c : v) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

// Goes left to right and takes an escaped pair in one step, so the second half of a doubled
// backslash never starts a new escape. A lone backslash at the end is kept.
QString unescape(const QString& v) {
    QString out;
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i] == QLatin1Char('\\') && i + 1 < v.size()) {
            const QChar n = v[++i];
            out += n == QLatin1Char('n') ? QLatin1Char('\n') : n == QLatin1Char('r') ? QLatin1Char('\r') : n;
        } else {
            out += v[i];
        }
    }
    return out;
}

// Text that is not a whole number, or does not fit an int, leaves the target as it was.
void readInt(const QString& text, int& target) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (ok)
        target = v;
}

} // namespace

// Fails only when the file cannot be opened. Keys that are absent leave their fields untouched, so
// the caller's values serve as defaults; unknown keys are ignored, and of a repeated key the last
// usable value stays.
bool load(const QString& path, MicValues& values) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines with no equals sign or no key, among them the empty piece after the final
        // newline. The first equals sign splits, so a value may contain more of them.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq);
        const QString value = unescape(line.mid(eq + 1));
        if (key == QLatin1String("name"))
            values.name = value;
        else if (key == QLatin1String("serial"))
            values.serialNumber = value;
        else if (key == QLatin1String("firmware"))
            values.firmwareVersion = value;
        else if (key == QLatin1String("channel1"))
            readInt(value, values.channel1);
        else if (key == QLatin1String("channel2"))
            readInt(value, values.channel2);
        else if (key == QLatin1String("talkRange"))
            readInt(value, values.talkRange);
        else if (key == QLatin1String("battery"))
            readInt(value, values.battery);
        else if (key == QLatin1String("needsUpdate"))
            values.needsUpdate = value == QLatin1String("1");
        else if (key == QLatin1String("vendor"))
            values.vendorId = value;
        else if (key == QLatin1String("product"))
            values.productId = value;
    }
    return true;
}

bool save(const QString& path, const MicValues& v, QString* error) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Writes to a temporary file that replaces the old one at commit(), so a failed save leaves
    // the earlier state readable.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Only numbers go through arg(). The text values are joined on, so a `%1` in a name is not
    // taken for a placeholder.
    const QString text = QStringLiteral("name=") + escape(v.name) + QStringLiteral("\nserial=") +
                         escape(v.serialNumber) + QStringLiteral("\nfirmware=") + escape(v.firmwareVersion) +
                         QStringLiteral("\nchannel1=%1\nchannel2=%2\ntalkRange=%3\nbattery=%4\nneedsUpdate=%5")
                             .arg(v.channel1)
                             .arg(v.channel2)
                             .arg(v.talkRange)
                             .arg(v.battery)
                             .arg(v.needsUpdate ? 1 : 0) +
                         QStringLiteral("\nvendor=") + escape(v.vendorId) + QStringLiteral("\nproduct=") +
                         escape(v.productId) + QLatin1Char('\n');
    file.write(text.toUtf8());
    // An error from the write above also makes this fail, so that result needs no check of its
    // own.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace MicState
