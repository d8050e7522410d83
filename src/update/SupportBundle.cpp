#include "SupportBundle.h"

#include "DataFile.h"
#include "DeviceMgr.h"
#include "Logger.h"
#include "Pcre.h"
#include "PortSource.h"
#include "UpdateHistory.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSysInfo>
#include <QTemporaryFile>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <exception>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>
#endif

namespace {

const QString dataSubPath = QStringLiteral("Harlune\\Padmist");

// The device rule the package installs, and where an administrator may have copied it.
const QStringList udevRulePaths{QStringLiteral("/usr/lib/udev/rules.d/70-padmist.rules"),
                                QStringLiteral("/etc/udev/rules.d/70-padmist.rules")};

// Shorter texts would replace parts of ordinary words.
constexpr qsizetype minSerialLength = 4;
constexpr qsizetype minNameLength = 3;

void addSerial(QStringList& serials, QString serial) {
    serial = serial.trimmed();
    if (serial.size() >= minSerialLength && serial != QLatin1String("null") && !serials.contains(serial))
        serials.append(serial);
}

// Every summary reply in text, each up to its line end (a real one, or one the log rendered as <0x0D>).
void addSummarySerials(QStringList& serials, const QString& text) {
    static const QString key = QStringLiteral("summary=");
    for (qsizetype at = text.indexOf(key, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(key, at + key.size(), Qt::CaseInsensitive)) {
        QString reply = text.mid(at);
        for (const QString& end : {QStringLiteral("<0x0D>"), QStringLiteral("<0x0A>"), QStringLiteral("\r"),
                                   QStringLiteral("\n")}) {
            const qsizetype cut = reply.indexOf(end);
            if (cut >= 0)
                reply.truncate(cut);
        }
        TDeviceManager::TSummaryValues values;
        // The log renders control characters as <0xNN>: the number is the one the microphone sent, so
        // that one microphone keeps one alias.
        if (TDeviceManager::parseSummaryResponse(reply, values))
            addSerial(serials, TLogger::parseControlChars(values.serialNumber));
    }
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// A folder's name goes on with these; "/home/ann" is not the start of "/home/anna".
bool isNameChar(QChar c) {
    return isWordChar(c) || c == u'.' || c == u'-';
}

// text with every occurrence of word replaced that stands alone: at a word's start (when wholeStart)
// and not followed by a character of a name.
QString replaceWord(const QString& text, const QString& word, const QString& by, bool wholeStart) {
    QString out;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
        const bool startsWord = !wholeStart || at == 0 || !isWordChar(text[at - 1]);
        const qsizetype end = at + word.size();
        const bool endsWord =
            end >= text.size() || !(wholeStart ? isWordChar(text[end]) : isNameChar(text[end]));
        if (!startsWord || !endsWord || at < from)
            continue;
        out += QStringView(text).mid(from, at - from);
        out += by;
        from = end;
    }
    if (from == 0)
        return text;
    out += QStringView(text).mid(from);
    return out;
}

// The character a "<0xNN>" at i of text stands for (the log's rendering of a control character, as
// TLogger::parseControlChars reads it back), or -1; end bounds the text looked at.
int renderedControlAt(const QString& text, qsizetype i, qsizetype end) {
    const auto hex = [](QChar c) {
        const char16_t u = c.unicode();
        return u >= u'0' && u <= u'9'   ? int(u - u'0')
               : u >= u'A' && u <= u'F' ? int(u - u'A' + 10)
               : u >= u'a' && u <= u'f' ? int(u - u'a' + 10)
                                        : -1;
    };
    if (text[i] != u'<' || i + 5 >= end || text[i + 1] != u'0' || text[i + 2] != u'x' || text[i + 5] != u'>')
        return -1;
    const int high = hex(text[i + 3]);
    const int low = hex(text[i + 4]);
    return high >= 0 && low >= 0 ? high * 16 + low : -1;
}

// The ways the program writes a serial number: as received; in the reply's quotes, its quotes doubled
// (how the microphone sends a field holding a quote or a comma); escaped with backslashes, as JSON and
// the command line's texts write it. Each also as the log renders its control characters.
QStringList serialForms(const QString& serial) {
    QString doubled = serial;
    doubled.replace(u'"', QStringLiteral("\"\""));
    // JSON escapes the C0 controls only, the command line's texts C1 and DEL as well.
    const auto escaped = [&serial](bool c1) {
        QString out;
        for (const QChar c : serial) {
            const char16_t u = c.unicode();
            if (u == u'"' || u == u'\\')
                out += QLatin1Char('\\') + c;
            else if (u < 0x20 || (c1 && u >= 0x7F && u <= 0x9F))
                out += QStringLiteral("\\u") + QString::number(u, 16).rightJustified(4, QLatin1Char('0'));
            else
                out += c;
        }
        return out;
    };
    QStringList forms{serial, doubled, escaped(false), escaped(true)};
    for (const QString& form : QStringList(forms))
        forms << TLogger::renderControlChars(form);
    forms.removeDuplicates();
    return forms;
}

// text with the serial numbers taken out of the "Serial Recv: " lines where a reply came in several
// reads and a number is split over lines. The lines' received characters are joined, as the finder
// joins them, the forms are looked for there, and each line that holds a part of a number loses that
// part: the first part becomes the alias, the rest goes.
QString redactReceived(const QString& text, const std::vector<std::pair<QString, QString>>& forms) {
    static const QString recv = QStringLiteral("Serial Recv: ");
    QString joined;
    std::vector<qsizetype> from;        // per character of joined: where its rendering starts in text
    std::vector<qsizetype> firstOfLine; // per received line: the index in joined of its first character
    std::vector<qsizetype> lineEnd;     // per received line: where its received text ends in text
    for (qsizetype start = 0; start <= text.size();) {
        const qsizetype newline = text.indexOf(u'\n', start);
        const qsizetype end = newline < 0 ? text.size() : newline;
        const qsizetype at = QStringView(text).mid(start, end - start).indexOf(recv);
        if (at >= 0) {
            qsizetype i = start + at + recv.size();
            const qsizetype payloadEnd = end > i && text[end - 1] == u'\r' ? end - 1 : end;
            firstOfLine.push_back(joined.size());
            lineEnd.push_back(payloadEnd);
            while (i < payloadEnd) {
                from.push_back(i);
                const int control = renderedControlAt(text, i, payloadEnd);
                joined += control >= 0 ? QChar(char16_t(control)) : text[i];
                i += control >= 0 ? 6 : 1;
            }
        }
        start = end + 1;
    }
    if (joined.isEmpty())
        return text;

    struct TEdit {
        qsizetype start;
        qsizetype end;
        QString by;
    };
    std::vector<TEdit> edits;
    std::vector<bool> taken(std::size_t(joined.size()), false);
    const auto lineOf = [&firstOfLine](qsizetype index) {
        return qsizetype(std::upper_bound(firstOfLine.begin(), firstOfLine.end(), index) -
                         firstOfLine.begin()) -
               1;
    };
    const auto endOf = [&](qsizetype index, qsizetype line) {
        const qsizetype next =
            line + 1 < qsizetype(firstOfLine.size()) ? firstOfLine[std::size_t(line + 1)] : joined.size();
        return index + 1 < next ? from[std::size_t(index + 1)] : lineEnd[std::size_t(line)];
    };
    for (const auto& [form, alias] : forms) {
        for (qsizetype a = joined.indexOf(form); a >= 0; a = joined.indexOf(form, a + 1)) {
            const qsizetype b = a + form.size();
            if (std::any_of(taken.begin() + a, taken.begin() + b, [](bool t) { return t; }))
                continue;
            std::fill(taken.begin() + a, taken.begin() + b, true);
            const qsizetype first = lineOf(a);
            const qsizetype last = lineOf(b - 1);
            for (qsizetype line = first; line <= last; ++line) {
                const qsizetype lineFirst = line == first ? a : firstOfLine[std::size_t(line)];
                const qsizetype lineStop = line == last ? b : firstOfLine[std::size_t(line + 1)];
                if (lineFirst >= lineStop)
                    continue; // a line that received nothing
                edits.push_back({from[std::size_t(lineFirst)], endOf(lineStop - 1, line),
                                 line == first ? alias : QString()});
            }
        }
    }
    if (edits.empty())
        return text;
    std::sort(edits.begin(), edits.end(), [](const TEdit& x, const TEdit& y) { return x.start < y.start; });
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    for (const TEdit& edit : edits) {
        out += QStringView(text).mid(copied, edit.start - copied);
        out += edit.by;
        copied = edit.end;
    }
    out += QStringView(text).mid(copied);
    return out;
}

QByteArray readFile(const QString& path, bool& exists) {
    QFile f(path);
    exists = f.open(QIODevice::ReadOnly);
    return exists ? f.readAll() : QByteArray();
}

QString osReleaseName() {
    for (const QString& path : {QStringLiteral("/etc/os-release"), QStringLiteral("/usr/lib/os-release")}) {
        bool exists = false;
        const QByteArray text = readFile(path, exists);
        for (const QByteArray& line : text.split('\n')) {
            if (!line.startsWith("PRETTY_NAME="))
                continue;
            QString value = QString::fromUtf8(line.mid(12)).trimmed();
            if (value.size() >= 2 && (value.startsWith(u'"') || value.startsWith(u'\'')) &&
                value.endsWith(value[0]))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return QStringLiteral("unknown (no PRETTY_NAME in /etc/os-release)");
}

QString kernelText() {
#ifdef Q_OS_UNIX
    utsname names{};
    if (uname(&names) == 0)
        return QString::fromLocal8Bit(names.sysname) + u' ' + QString::fromLocal8Bit(names.release) + u' ' +
               QString::fromLocal8Bit(names.version) + u' ' + QString::fromLocal8Bit(names.machine);
#endif
    return QSysInfo::kernelType() + u' ' + QSysInfo::kernelVersion() + u' ' +
           QSysInfo::currentCpuArchitecture();
}

QString sessionText() {
    const QString type = qEnvironmentVariable("XDG_SESSION_TYPE").trimmed();
    if (type.compare(QLatin1String("x11"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("X11");
    if (type.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Wayland");
    const QString hint = qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ? QStringLiteral("WAYLAND_DISPLAY set")
                         : qEnvironmentVariableIsSet("DISPLAY")       ? QStringLiteral("DISPLAY set")
                                                                      : QStringLiteral("no display");
    if (type.isEmpty())
        return QStringLiteral("unknown (XDG_SESSION_TYPE not set, ") + hint + u')';
    return type + QStringLiteral(" (") + hint + u')';
}

// The ids of the running processes whose name is name.
QStringList processesNamed(const QString& name) {
    QStringList ids;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry.isEmpty() || !entry.at(0).isDigit())
            continue;
        bool exists = false;
        const QByteArray comm = readFile(proc.filePath(entry) + QStringLiteral("/comm"), exists).trimmed();
        if (exists && QString::fromUtf8(comm) == name)
            ids.append(entry);
    }
    return ids;
}

QString deviceNodesText() {
    QString text;
    const QDir dev(QStringLiteral("/dev"));
    const QStringList nodes = dev.entryList({QStringLiteral("ttyACM*")}, QDir::System | QDir::Files);
    if (nodes.isEmpty())
        return QStringLiteral("  none\n");
    for (const QString& node : nodes) {
        const QString path = dev.filePath(node);
#ifdef Q_OS_UNIX
        const QByteArray local = QFile::encodeName(path);
        const bool read = access(local.constData(), R_OK) == 0;
        const bool write = access(local.constData(), W_OK) == 0;
        text += QStringLiteral("  %1: read %2, write %3\n")
                    .arg(path, read ? QStringLiteral("allowed") : QStringLiteral("denied"),
                         write ? QStringLiteral("allowed") : QStringLiteral("denied"));
#else
        text += QStringLiteral("  ") + path + u'\n';
#endif
    }
    return text;
}

QString usbDevicesText() {
    static const TPcrePattern ids(QStringLiteral("VID_([0-9A-F]{4})&PID_([0-9A-F]{4})"),
                                  TPcrePattern::Caseless);
    // A source of its own: the monitor lists the active one on its thread only.
    const std::shared_ptr<TPortSource> source = createPortSource();
    QString text = QStringLiteral("  source: ") + source->describe() + u'\n';
    QString reason;
    if (!source->open(reason))
        return text + QStringLiteral("  cannot be listed: ") + reason + u'\n';
    try {
        const std::vector<TSerialPortEntry> ports = source->listPorts();
        if (ports.empty())
            text += QStringLiteral("  none\n");
        for (const TSerialPortEntry& port : ports) {
            const auto m = ids.match(port.pnpDeviceId);
            text += QStringLiteral("  %1: vendor %2, product %3, %4\n")
                        .arg(port.deviceId, m ? m->captured(1).toUpper() : QStringLiteral("-"),
                             m ? m->captured(2).toUpper() : QStringLiteral("-"), port.name);
        }
    } catch (const std::exception& e) {
        text += QStringLiteral("  cannot be listed: ") + QString::fromUtf8(e.what()) + u'\n';
    }
    return text;
}

la_ssize_t appendToBuffer(archive*, void* buffer, const void* data, size_t size) {
    static_cast<QByteArray*>(buffer)->append(static_cast<const char*>(data), qsizetype(size));
    return la_ssize_t(size);
}

} // namespace

// ---- TRedactor ----

TRedactor::TRedactor(QStringList serialNumbers, QStringList homeFolders, QStringList userNames) {
    serialNumbers.removeAll(QString());
    serialNumbers.removeDuplicates();
    for (int i = 0; i < serialNumbers.size(); ++i) {
        const QString& serial = serialNumbers.at(i);
        for (const QString& form : serialForms(serial))
            replacements.emplace_back(form, serialAlias(i));
        // In the received bytes a number stands as the microphone sent it, quotes doubled in a quoted field.
        QString doubled = serial;
        doubled.replace(u'"', QStringLiteral("\"\""));
        receivedForms.emplace_back(serial, serialAlias(i));
        if (doubled != serial)
            receivedForms.emplace_back(doubled, serialAlias(i));
    }
    std::stable_sort(receivedForms.begin(), receivedForms.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (QString home : homeFolders) {
        while (home.size() > 1 && home.endsWith(u'/'))
            home.chop(1);
        // The root folder is no one's.
        if (home.size() > 1)
            replacements.emplace_back(home, QStringLiteral("<home>"));
    }
    std::stable_sort(replacements.begin(), replacements.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const QString& name : userNames)
        if (name.size() >= minNameLength && !names.contains(name))
            names.append(name);
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
}

TRedactor TRedactor::forCurrentUser(QStringList serialNumbers) {
    QStringList homes;
    QStringList users;
    const auto addHome = [&homes](const QString& home) {
        if (home.isEmpty())
            return;
        homes << home << QDir::toNativeSeparators(home);
        const QString canonical = QFileInfo(home).canonicalFilePath();
        if (!canonical.isEmpty())
            homes << canonical;
    };
    addHome(qEnvironmentVariable("HOME"));
    addHome(QDir::homePath());
    users << qEnvironmentVariable("USER") << qEnvironmentVariable("LOGNAME")
          << qEnvironmentVariable("USERNAME");
#ifdef Q_OS_UNIX
    if (const passwd* pw = getpwuid(getuid())) {
        users << QString::fromLocal8Bit(pw->pw_name);
        // The real name is the first comma-separated part of the comment field.
        users << QString::fromLocal8Bit(pw->pw_gecos).section(u',', 0, 0).trimmed();
        addHome(QString::fromLocal8Bit(pw->pw_dir));
    }
#endif
    for (const QString& home : QStringList(homes)) {
        const QString last = QFileInfo(home).fileName();
        if (!last.isEmpty())
            users << last;
    }
    homes.removeDuplicates();
    users.removeDuplicates();
    return TRedactor(std::move(serialNumbers), homes, users);
}

QString TRedactor::serialAlias(int index) { return QStringLiteral("SN-") + QString::number(index + 1); }

QStringList TRedactor::serialNumbersIn(const QString& text) {
    QStringList serials;
    addSummarySerials(serials, text);

    // The received bytes of the serial log, joined: a reply may have come in several reads.
    static const QString recv = QStringLiteral("Serial Recv: ");
    QString received;
    for (QStringView line : QStringView(text).split(u'\n')) {
        const qsizetype at = line.indexOf(recv);
        if (at < 0)
            continue;
        QStringView payload = line.mid(at + recv.size());
        if (payload.endsWith(u'\r'))
            payload.chop(1);
        received += TLogger::parseControlChars(payload.toString());
    }
    if (!received.isEmpty())
        addSummarySerials(serials, received);

    static const TPcrePattern pnp(QStringLiteral(R"(\\VID_[0-9A-F]{4}&PID_[0-9A-F]{4}\\([^\s\\",;<>]+))"),
                                  TPcrePattern::Caseless | TPcrePattern::Utf);
    static const TPcrePattern field(
        QStringLiteral(R"(\bserial(?:[ _]?number)?"?[ \t]*[:=][ \t]*"?([A-Za-z0-9][A-Za-z0-9._-]*))"),
        TPcrePattern::Caseless | TPcrePattern::Utf);
    static const TPcrePattern option(QStringLiteral(R"re(--serial(?:=|[ \t]+)"?([^\s"]+))re"),
                                     TPcrePattern::Utf);
    static const TPcrePattern label(QStringLiteral(R"(\bCOM[0-9]+ ([A-Za-z0-9][A-Za-z0-9._-]*):)"), TPcrePattern::Utf);
    for (const TPcrePattern* pattern : {&pnp, &field, &option, &label})
        for (const auto& m : pattern->matchAll(text))
            addSerial(serials, m.captured(1));
    return serials;
}

QString TRedactor::apply(const QString& text) const {
    QString out = redactReceived(text, receivedForms);
    for (const auto& [from, to] : replacements) {
        // A serial number is hidden wherever it stands, even inside a longer one; a home folder only as
        // a whole folder.
        if (to == QLatin1String("<home>"))
            out = replaceWord(out, from, to, false);
        else
            out.replace(from, to);
    }
    for (const QString& name : names)
        out = replaceWord(out, name, QStringLiteral("<user>"), true);
    return out;
}

// ---- TSupportBundle ----

QString TSupportBundle::systemReport() {
    QString text;
    text +=
        QStringLiteral("Program: ") + QCoreApplication::applicationName() + u' ' + getAppVersion() + u'\n';
    text += QStringLiteral("Qt: ") + QString::fromLatin1(qVersion()) + u'\n';
    text += QStringLiteral("Kernel: ") + kernelText() + u'\n';
    text += QStringLiteral("Distribution: ") + osReleaseName() + u'\n';
    text += QStringLiteral("Session: ") + sessionText() + u'\n';

    bool ruleIgnoresModems = false;
    QStringList rules;
    for (const QString& path : udevRulePaths) {
        bool exists = false;
        const QByteArray rule = readFile(path, exists);
        if (!exists)
            continue;
        rules << path;
        ruleIgnoresModems |= rule.contains("ID_MM_DEVICE_IGNORE");
    }
    text +=
        QStringLiteral("Device rule: ") +
        (rules.isEmpty()
             ? QStringLiteral("not installed (looked for %1)").arg(udevRulePaths.join(QStringLiteral(", ")))
             : QStringLiteral("installed: ") + rules.join(QStringLiteral(", "))) +
        u'\n';
    const QStringList modemManager = processesNamed(QStringLiteral("ModemManager"));
    text += QStringLiteral("ModemManager: ") +
            (modemManager.isEmpty()
                 ? QStringLiteral("not running")
                 : QStringLiteral("running (process %1)").arg(modemManager.join(QStringLiteral(", ")))) +
            QStringLiteral("; the device rule ") +
            (ruleIgnoresModems ? QStringLiteral("tells it to ignore the microphones")
                               : QStringLiteral("does not tell it to ignore the microphones")) +
            u'\n';
    text += QStringLiteral("Device nodes (this user's access):\n") + deviceNodesText();
    text += QStringLiteral("USB serial devices:\n") + usbDevicesText();
    return text;
}

std::vector<std::pair<QString, QByteArray>> TSupportBundle::collect() {
    const QString folder = getAppDataPath(dataSubPath);
    const TDataFolder dataFolder(folder);
    std::vector<std::pair<QString, QByteArray>> files;
    QString list;
    // bugreport.txt is the crash reporter's file, winsds.log and its previous generation the flashing
    // library's; the diagnostic log has a previous generation too.
    for (const QString& name :
         {QStringLiteral("diagnostic.log"), QStringLiteral("diagnostic.log.1"), QStringLiteral("winsds.log"),
          QStringLiteral("winsds.log.1"), QStringLiteral("options.ini"), QStringLiteral("bugreport.txt")}) {
        // lstat first, then opened without following a link: a link planted at one of these names
        // (to a secret of root's) is named in the list, not read into the bundle.
        bool exists = false;
        QString refused;
        QByteArray data;
        if (dataFolder.checkRegular(name, exists, refused) && exists)
            dataFolder.readFile(name, data, exists, refused);
        if (!refused.isEmpty()) {
            TLogger::error(QStringLiteral("Support bundle: ") + refused);
            list += QStringLiteral("  ") + name + QStringLiteral(": not taken (") + refused +
                    QStringLiteral(")\n");
            continue;
        }
        list +=
            QStringLiteral("  ") + name +
            (exists ? QStringLiteral(": %1 bytes\n").arg(data.size()) : QStringLiteral(": not present\n"));
        if (exists)
            files.emplace_back(name, std::move(data));
    }
    QString system = systemReport();
    system += QStringLiteral("Data folder: ") + QDir::toNativeSeparators(folder) + u'\n' + list;
    files.emplace_back(QStringLiteral("system.txt"), system.toUtf8());
    return files;
}

bool TSupportBundle::write(const QString& path, QString& error, bool replace) {
    std::vector<std::pair<QString, QByteArray>> files = collect();
    // Every serial number the program knows: its update history's, and those the files name.
    QStringList serials;
    const std::vector<THistoryRow> rows =
        QFileInfo::exists(TUpdateHistory::defaultPath()) ? TUpdateHistory().rows() : std::vector<THistoryRow>();
    for (const THistoryRow& row : rows)
        if (!row.serialNumber.isEmpty() && !serials.contains(row.serialNumber))
            serials.append(row.serialNumber);
    for (const auto& file : files)
        for (const QString& serial : TRedactor::serialNumbersIn(QString::fromUtf8(file.second)))
            if (!serials.contains(serial))
                serials.append(serial);
    const TRedactor redactor = TRedactor::forCurrentUser(serials);
    for (auto& file : files)
        file.second = redactor.apply(QString::fromUtf8(file.second)).toUtf8();
    return writeZip(path, files, error, replace);
}

bool TSupportBundle::writeZip(const QString& path, const std::vector<std::pair<QString, QByteArray>>& files,
                              QString& error, bool replace) {
    // Refused before the work; the final step refuses again, for a file made meanwhile.
    const QFileInfo target(path);
    if (!replace && (target.exists() || target.isSymLink())) {
        error = QStringLiteral("the file exists");
        return false;
    }
    QByteArray zip;
    archive* a = archive_write_new();
    if (!a) {
        error = QStringLiteral("cannot start a zip archive (libarchive missing, or out of memory)");
        return false;
    }
    const auto failed = [&](const char* step) {
        const char* reason = archive_error_string(a);
        error = QString::fromLatin1(step) + QStringLiteral(": ") +
                (reason ? QString::fromLocal8Bit(reason) : QStringLiteral("unknown error"));
        archive_write_free(a);
        return false;
    };
    // Whole blocks are padded by default; a zip is written as it is.
    if (archive_write_set_format_zip(a) != ARCHIVE_OK ||
        archive_write_set_bytes_per_block(a, 0) != ARCHIVE_OK)
        return failed("zip format");
    if (archive_write_open2(a, &zip, nullptr, appendToBuffer, nullptr, nullptr) != ARCHIVE_OK)
        return failed("open");
    const time_t now = time(nullptr);
    for (const auto& [name, data] : files) {
        archive_entry* entry = archive_entry_new();
        if (!entry)
            return failed("adding a file");
        archive_entry_set_pathname_utf8(entry, name.toUtf8().constData());
        archive_entry_set_size(entry, data.size());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0600);
        archive_entry_set_mtime(entry, now, 0);
        const bool ok =
            archive_write_header(a, entry) == ARCHIVE_OK &&
            archive_write_data(a, data.constData(), size_t(data.size())) == la_ssize_t(data.size());
        archive_entry_free(entry);
        if (!ok)
            return failed("adding a file");
    }
    if (archive_write_close(a) != ARCHIVE_OK)
        return failed("finishing");
    archive_write_free(a);

#ifdef Q_OS_UNIX
    // Not QSaveFile: it writes through a symbolic link at the target, into whatever file it names.
    QTemporaryFile out(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!out.open()) {
        error = out.errorString();
        return false;
    }
    makeFilePrivate(out);
    if (out.write(zip) != zip.size() || !out.flush() || ::fsync(out.handle()) != 0) {
        error = out.errorString();
        return false;
    }
    const QByteArray from = QFile::encodeName(out.fileName());
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    // rename replaces a link itself; link refuses any name that exists, a dangling link included.
    const int result = replace ? ::rename(from.constData(), to.constData()) : ::link(from.constData(), to.constData());
    if (result != 0) {
        error = errno == EEXIST ? QStringLiteral("the file exists") : qt_error_string(errno);
        return false;
    }
    if (replace)
        out.setAutoRemove(false); // renamed: nothing is left to remove
    return true;
#else
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        error = out.errorString();
        return false;
    }
    makeFilePrivate(out);
    if (out.write(zip) != zip.size() || !out.commit()) {
        error = out.errorString();
        return false;
    }
    return true;
#endif
}
