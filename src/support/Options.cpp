#include "Options.h"

#include "DataFile.h"
#include "IniFile.h"
#include "Logger.h"
#include "Utils.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>

namespace {

const QString sectionOptions = QStringLiteral("Options");
const QString sectionGeneral = QStringLiteral("General");
const QString sectionLogging = QStringLiteral("Logging");
const QString sectionLocked = QStringLiteral("Locked");
const QString keyLastUpdateFileName = QStringLiteral("lastUpdateFileName");
const QString keyServerURL = QStringLiteral("harluneServerURL");
const QString keyAllowPlainHttp = QStringLiteral("allowPlainHttp");
const QString keyAllowRedirectToOtherHost = QStringLiteral("allowRedirectToOtherHost");

std::atomic<TOptions*> theOptions{nullptr};

// A number (decimal, or hex with 0x or $) other than 0 is true; True and False in any case are read
// as such. Anything else has no Boolean meaning: nullopt.
std::optional<bool> readBool(const QString& text) {
    static const QRegularExpression decimal(QStringLiteral(R"(^[+-]?[0-9]+$)"));
    static const QRegularExpression hex(QStringLiteral(R"(^[+-]?(0x|\$)([0-9a-f]+)$)"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (decimal.match(text).hasMatch())
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    if (const auto m = hex.match(text); m.hasMatch()) {
        const QString digits = m.captured(2);
        return std::any_of(digits.begin(), digits.end(), [](QChar c) { return c != u'0'; });
    }
    if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

enum class ReadResult { Read, Missing, Failed };

ReadResult readFile(const QString& path, QByteArray& content) {
    QFile file(path);
    if (!file.exists())
        return ReadResult::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return ReadResult::Failed;
    content = file.readAll();
    return file.error() == QFileDevice::NoError ? ReadResult::Read : ReadResult::Failed;
}

// The user's own file, read through the data folder's checks: a link planted at its name, or a folder
// that others can change, reads as Failed (and is logged), so save refuses rather than write through it.
ReadResult readUserFile(const TDataFolder& folder, QByteArray& content) {
    bool exists = false;
    QString error;
    if (folder.readFile(QStringLiteral("options.ini"), content, exists, error))
        return exists ? ReadResult::Read : ReadResult::Missing;
    TLogger::error(QStringLiteral("Options: ") + error);
    return ReadResult::Failed;
}

// What a system file can give: the [General] keys. lastUpdateFileName is the user's own, and a system
// [Logging] section would be copied into the user's file by the next save.
const QString systemKeys[] = {keyServerURL, keyAllowPlainHttp, keyAllowRedirectToOtherHost};

} // namespace

const QString TOptions::defaultHarluneServerURL = QStringLiteral("https://updates.harlune.com/padmist/");

TOptions::TOptions() {
    load();
}

QString TOptions::fileName() {
    return getAppDataPath(QStringLiteral("Harlune\\Padmist")) + QStringLiteral("options.ini");
}

QStringList TOptions::systemFileNames() {
    QStringList names;
#ifndef Q_OS_WIN
    QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (dirs.trimmed().isEmpty())
        dirs = QStringLiteral("/etc/xdg");
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // XDG's rules for these folders count relative paths as invalid.
        if (dir.startsWith(QLatin1Char('/')))
            names.append(dir + (dir.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) +
                         QStringLiteral("Harlune/Padmist/options.ini"));
    }
#endif
    return names;
}

void TOptions::load() {
    // The system files first, least important first, so that a more important one overrides; then the
    // user's file for every key left unlocked. Blank values count as missing at every level.
    std::map<QString, QString> general;
    std::map<QString, bool> locked;
    const QStringList systemFiles = systemFileNames();
    for (auto it = systemFiles.crbegin(); it != systemFiles.crend(); ++it) {
        QByteArray content;
        if (readFile(*it, content) != ReadResult::Read)
            continue;
        const TIniFile ini(content);
        for (const QString& key : systemKeys) {
            const QString value = ini.value(sectionGeneral, key).value_or(QString()).trimmed();
            if (!value.isEmpty())
                general[key] = value;
            if (const auto lock = readBool(ini.value(sectionLocked, key).value_or(QString()).trimmed()))
                locked[key] = *lock;
        }
    }
    lockedKeys.clear();
    for (const QString& key : systemKeys) {
        if (locked[key])
            lockedKeys.append(key);
    }

    QByteArray content;
    // An unreadable file reads as empty: the program starts with its defaults.
    readUserFile(TDataFolder::appData(), content);
    const TIniFile ini(content);
    lastUpdateFileName = ini.value(sectionOptions, keyLastUpdateFileName).value_or(QString());
    for (const QString& key : systemKeys) {
        if (locked[key])
            continue;
        const QString value = ini.value(sectionGeneral, key).value_or(QString()).trimmed();
        if (!value.isEmpty())
            general[key] = value;
    }
    // A blank address would make every request fail; it counts as missing.
    harluneServerURL = general[keyServerURL];
    if (harluneServerURL.isEmpty())
        harluneServerURL = defaultHarluneServerURL;
    allowPlainHttp = readBool(general[keyAllowPlainHttp]).value_or(false);
    allowRedirectToOtherHost = readBool(general[keyAllowRedirectToOtherHost]).value_or(false);
    readLogging(ini);
}

void TOptions::readLogging(const TIniFile& ini) {
    for (const auto& [key, value] : ini.entries(sectionLogging)) {
        if (key.trimmed().isEmpty())
            continue;
        if (const std::optional<bool> state = readBool(value)) {
            TLogger::enable(key, *state);
        } else if (!TLogger::registeredLogTypes().find(key)) {
            // A value with no Boolean meaning leaves the type as it is; an unknown key is still
            // recorded (disabled) so that the next save keeps it.
            TLogger::enable(key, false);
        }
    }
}

void TOptions::writeLogging(TIniFile& ini) const {
    auto& registry = TLogger::registeredLogTypes();
    QStringList keys = registry.keys();
    keys.sort();
    QList<std::pair<QString, QString>> entries;
    for (const QString& key : keys) {
        // A key that cannot be read back as the same key is not written.
        if (key.trimmed().isEmpty() || key != key.trimmed() || key.contains(QLatin1Char('=')) ||
            key.startsWith(QLatin1Char('[')) || key.startsWith(QLatin1Char(';')) ||
            key.contains(QLatin1Char('\n')) || key.contains(QLatin1Char('\r')))
            continue;
        entries.append({key, TLogger::isEnabled(key) ? QStringLiteral("1") : QStringLiteral("0")});
    }
    ini.replaceSection(sectionLogging, entries);
}

void TOptions::save() {
    const QString path = fileName();
    const auto fail = [&path] {
        throw EOptionsWriteError(QStringLiteral("Unable to write to %1").arg(path).toStdString());
    };
    const TDataFolder folder = TDataFolder::appData();
    QByteArray content;
    // Rewriting a file we could not read would lose its other sections.
    if (readUserFile(folder, content) == ReadResult::Failed)
        fail();
    TIniFile ini(content);
    ini.setValue(sectionOptions, keyLastUpdateFileName, lastUpdateFileName);
    writeLogging(ini);

    QString error;
    if (!folder.writeFile(QStringLiteral("options.ini"), ini.toBytes(), error)) {
        TLogger::error(QStringLiteral("Options: ") + error);
        fail();
    }
}

TOptions* options() {
    return theOptions.load(std::memory_order_acquire);
}

void setOptions(TOptions* instance) {
    theOptions.store(instance, std::memory_order_release);
}
