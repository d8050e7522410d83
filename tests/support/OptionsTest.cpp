/*
 * Checks loading and saving of the options file by comparing its raw bytes with the values in a
 * TOptions object. Tests plant bytes with writeAll, construct TOptions, which reads the files,
 * then look at its fields, call save and read the result back, often through a second TOptions.
 * Log switches are not in that object but in TLogger's static registry, so types a test relies on
 * are registered before the load. Tests with system-wide files point XDG_CONFIG_DIRS at temporary
 * folders, while the user's own file stays below the fixture's data home.
 */
#include "Options.h"
#include "Logger.h"
#include "PlantedLink.h"
#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so a test that needs
// to prove absence has to use QFile::exists.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates missing parent folders and replaces old content; the QFile closes on return, so the
// bytes are there before a TOptions is constructed. A failed ASSERT here leaves only this helper,
// not the calling test. A plain literal passed as data ends at its first NUL, so content with NUL
// bytes needs a QByteArray of explicit length.
void writeAll(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(data), data.size());
}

// The "Logging" section that save must write: every registered key, sorted, "1" or "0".
QByteArray expectedLogging(const char* eol) {
    // Taken from the live registry, so types left by earlier tests are expected too and the result
    // does not depend on test order. Call it while the switches are still as they were at the
    // save.
    QStringList keys = TLogger::registeredLogTypes().keys();
    // QString order goes by character code, so capital letters come before small ones.
    keys.sort();
    QByteArray out = QByteArray("[Logging]") + eol;
    for (const QString& key : keys)
        out += key.toUtf8() + '=' + (TLogger::isEnabled(key) ? "1" : "0") + eol;
    return out;
}

class OptionsTest : public ::testing::Test {
protected:
    // Has to be the same place that TOptions::fileName() works out; the first test compares the
    // two.
    QString path() const { return home.path() + QStringLiteral("/Harlune/Padmist/options.ini"); }
    // GoogleTest builds a new fixture for each test, so this is set up before the test body runs
    // and released after it. The first test relies on starting with no options.ini.
    ScopedDataHome home;
};

} // namespace

TEST_F(OptionsTest, NoFileGivesDefaultsAndFirstSaveWritesOptionsAndLoggingOnly) {
    // One type on and one off, so that a load without a file is seen to keep both registered
    // states and not to set them all alike.
    TLogger::registerLogType(QStringLiteral("DefaultOn"), QStringLiteral("On"), true);
    TLogger::registerLogType(QStringLiteral("DefaultOff"), QStringLiteral("Off"), false);
    TOptions options;
    EXPECT_EQ(TOptions::fileName(), path());
    EXPECT_TRUE(options.lastUpdateFileName.isEmpty());
    EXPECT_EQ(options.harluneServerURL, TOptions::defaultHarluneServerURL);
    EXPECT_TRUE(options.harluneServerURL.startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(options.harluneServerURL.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(TLogger::isEnabled(QStringLiteral("DefaultOn")));
    EXPECT_FALSE(TLogger::isEnabled(QStringLiteral("DefaultOff")));
    // Loading alone must not create the file; only save does.
    EXPECT_FALSE(QFile::exists(path()));

    options.lastUpdateFileName = QStringLiteral("/home/u/fw 1.uld");
    options.save();
    // The server address is absent although the object holds one: save writes just the file name
    // and the switches. The blank in "fw 1.uld" needs no quotes.
    EXPECT_EQ(readAll(path()), "[Options]\nlastUpdateFileName=/home/u/fw 1.uld\n" + expectedLogging("\n"));
}

TEST_F(OptionsTest, SaveRewritesOnlyItsKeyAndTheLoggingSection) {
    // Names in another letter case, comments, CR LF line ends, duplicates and sections the program
    // does not know: everything but lastUpdateFileName and [Logging] must come back byte for byte.
    const QByteArray head = "; written by hand\r\n"
                            "[general]\r\n"
                            "HarluneServerUrl =   http://127.0.0.1:8000/   \r\n"
                            "Proxy=none\r\n"
                            "\r\n"
                            "[OPTIONS]\r\n"
                            "LastUpdateFileName=/old/first.uld\r\n"
                            "lastupdatefilename=/old/second.uld\r\n"
                            "other=keep me\r\n"
                            "\r\n";
    // TRUE switches on, 0x0 switches off and the unregistered key becomes a new type. The line
    // with a blank key must register nothing. Save rebuilds the section from the registry, so that
    // line and the comment vanish, while the empty line at the end stays.
    const QByteArray logging = "[Logging]\r\n"
                               "GeneralLogging=TRUE\r\n"
                               "SerialDebugLogging=0x0\r\n"
                               "UnknownFutureType=1\r\n"
                               " = 1\r\n"
                               "; a comment inside the section\r\n"
                               "\r\n";
    // A second logging section in small letters is read as well. Save drops it and moves its
    // SecondCopy key into the first section, so the output has only one.
    const QByteArray tail = "[Extra]\r\n"
                            "x=1\r\n"
                            "[logging]\r\n"
                            "SecondCopy=1\r\n"
                            "[Tail]\r\n"
                            "y=2"; // no line end at the very end
    writeAll(path(), head + logging + tail);
    // Registered as on, so that the 0x0 in the file has something to switch off.
    TLogger::registerLogType(QStringLiteral("SerialDebugLogging"), QStringLiteral("Serial"), true);

    TOptions options;
    EXPECT_EQ(options.lastUpdateFileName, QStringLiteral("/old/first.uld"));
    EXPECT_EQ(options.harluneServerURL, QStringLiteral("http://127.0.0.1:8000/"));
    EXPECT_TRUE(TLogger::isEnabled(QStringLiteral("GeneralLogging")));
    EXPECT_FALSE(TLogger::isEnabled(QStringLiteral("SerialDebugLogging")));
    EXPECT_TRUE(TLogger::isEnabled(QStringLiteral("UnknownFutureType")));
    EXPECT_TRUE(TLogger::isEnabled(QStringLiteral("SecondCopy")));
    // The null pointer shows that the line " = 1" did not add a type with an empty name.
    EXPECT_FALSE(TLogger::registeredLogTypes().find(QString()));

    options.lastUpdateFileName = QStringLiteral("/new/file.uld");
    options.save();
    QByteArray expectedHead = head;
    // Only the first of the two duplicates is rewritten, with the key in the program's own
    // spelling. The second differs in case and value, so this replace leaves it alone, just as
    // save must.
    expectedHead.replace("LastUpdateFileName=/old/first.uld", "lastUpdateFileName=/new/file.uld");
    const QByteArray expected =
        expectedHead + expectedLogging("\r\n") + "\r\n" + "[Extra]\r\nx=1\r\n" + "[Tail]\r\ny=2";
    EXPECT_EQ(readAll(path()), expected);
    // The expected text comes from the registry, so these two lines make sure that the names known
    // only from the file really are in it.
    EXPECT_TRUE(expected.contains("UnknownFutureType=1\r\n"));
    EXPECT_TRUE(expected.contains("SecondCopy=1\r\n"));

    // A second save of the same state changes nothing.
    options.save();
    EXPECT_EQ(readAll(path()), expected);
}

TEST_F(OptionsTest, LoggingValuesAsNumbersOrWords) {
    // Where a value has a meaning, the default is its opposite, so a pass cannot come from the
    // default. Where it has none, as with "yes", both states are equal. The row of twenty nines is
    // larger than any 64-bit number and must still count as not zero.
    struct Case {
        const char* value;
        bool defaultState;
        bool expected;
    };
    // A value with no Boolean meaning leaves the registered state alone.
    const Case cases[] = {
        {"1", false, true},     {"0", true, false},       {"-1", false, true},
        {"00", true, false},    {"2", false, true},       {" 1 ", false, true},
        {"true", false, true},  {"TRUE", false, true},    {"False", true, false},
        {"fAlSe", true, false}, {"0x10", false, true},    {"0X0", true, false},
        {"yes", true, true},    {"yes", false, false},    {"", true, true},
        {"1.5", false, false},  {"\xff\xfe", true, true}, {"99999999999999999999", false, true},
    };
    QByteArray file = "[Logging]\n";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString key = QStringLiteral("Row%1").arg(i);
        // Registration comes before the load below, because an unreadable value keeps the state
        // found at that moment. All rows share one file and one load, which is why each needs its
        // own key.
        TLogger::registerLogType(key, key, cases[i].defaultState);
        file += key.toUtf8() + '=' + cases[i].value + '\n';
    }
    writeAll(path(), file);
    TOptions options;
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(TLogger::isEnabled(QStringLiteral("Row%1").arg(i)), cases[i].expected)
            << "value '" << cases[i].value << "' default " << cases[i].defaultState;

    // A key the program does not know, with an unreadable value, is kept (disabled) for the next save.
    writeAll(path(), "[Logging]\nStrangeKey=maybe\n");
    TOptions again;
    // Shows that the key was registered; the switch being off would not prove that by itself.
    EXPECT_NE(TLogger::registeredLogTypes().find(QStringLiteral("StrangeKey")), nullptr);
    EXPECT_FALSE(TLogger::isEnabled(QStringLiteral("StrangeKey")));
}

TEST_F(OptionsTest, ValuesSurviveTheRoundTrip) {
    // Each name holds something an INI reader or writer might alter: outer blanks, quotes,
    // backslashes with = ; and brackets, and a letter outside ASCII.
    const QString names[] = {
        QStringLiteral("  leading and trailing blanks  "),
        QStringLiteral("\"quoted\""),
        QStringLiteral("C:\\Users\\Ann\\fw=1;2 [x].uld"),
        QStringLiteral("/home/ann/Mikrofon ü.uld"),
    };
    for (const QString& name : names) {
        TOptions options;
        options.lastUpdateFileName = name;
        options.save();
        // A new object reads the value from disk, not from memory. The file stays between rounds,
        // so the first name adds the key and the later ones replace its value.
        EXPECT_EQ(TOptions().lastUpdateFileName, name);
    }
}

TEST_F(OptionsTest, LineBreaksInAValueCannotAddSections) {
    writeAll(path(), "[General]\nharluneServerURL=https://good.example/\n");
    {
        TOptions options;
        // The text has both LF and CR LF, and written raw it would spread over several lines, one
        // of them a section header.
        options.lastUpdateFileName =
            QStringLiteral("/a\n[General]\r\nharluneServerURL=http://bad.example/\n");
        options.save();
    }
    EXPECT_EQ(readAll(path()).split('\n').count("[General]"), 1);
    EXPECT_EQ(TOptions().harluneServerURL, QStringLiteral("https://good.example/"));
}

TEST_F(OptionsTest, BlankServerAddressMeansTheDefault) {
    // Blanks around a value are cut off, so this one ends up empty and counts as not given.
    writeAll(path(), "[General]\nharluneServerURL=   \n");
    EXPECT_EQ(TOptions().harluneServerURL, TOptions::defaultHarluneServerURL);
}

TEST_F(OptionsTest, BadContentStartsWithDefaultsAndSaveKeepsIt) {
    // The fixed seed gives the same 65536 bytes in every run, so a failure can be repeated.
    std::mt19937 random(42);
    QByteArray binary;
    for (int i = 0; i < 64 * 1024; ++i)
        binary += static_cast<char>(random() & 0xFF);
    binary.replace('[', '{'); // keep the noise from opening sections by chance
    // A single line of two megabytes, in a section the program does not use, has to come back
    // whole.
    const QByteArray longLine = "[Other]\n" + QByteArray("key=") + QByteArray(2 * 1024 * 1024, 'v') + "\n";
    struct Case {
        const char* name;
        QByteArray content;
    };
    // The length 11 keeps the NUL inside "[General\0]\n"; without it the literal would end after
    // "[General". The row without sections holds the right key names, but keys before the first
    // header must not be read.
    const Case cases[] = {
        {"binary", binary},
        {"binary with NUL-filled header", QByteArray(100, '\0') + QByteArray("[General\0]\n", 11) + binary},
        {"long line", longLine},
        {"no sections", "lastUpdateFileName=/x\nharluneServerURL=http://x/\n"},
        {"only a BOM", "\xEF\xBB\xBF"},
    };
    for (const Case& c : cases) {
        writeAll(path(), c.content);
        TOptions options;
        EXPECT_TRUE(options.lastUpdateFileName.isEmpty()) << c.name;
        EXPECT_EQ(options.harluneServerURL, TOptions::defaultHarluneServerURL) << c.name;
        options.lastUpdateFileName = QStringLiteral("/saved.uld");
        options.save();
        const QByteArray saved = readAll(path());
        // Save has to add its sections after the old content, so the file still begins with
        // exactly those bytes.
        EXPECT_EQ(saved.left(c.content.size()), c.content) << c.name;
        // Finding the value again proves that the added header starts on a line of its own, even
        // when the old content did not end with a line break.
        EXPECT_EQ(TOptions().lastUpdateFileName, QStringLiteral("/saved.uld")) << c.name;
    }
}

TEST_F(OptionsTest, DuplicateKeysAndSectionsReadTheFirst) {
    writeAll(path(), "\xEF\xBB\xBF[Options]\nlastUpdateFileName=/first\nlastUpdateFileName=/second\n"
                     "[General]\nharluneServerURL=https://a/\n[Options]\nlastUpdateFileName=/third\n"
                     "[General]\nharluneServerURL=https://b/\n");
    TOptions options;
    EXPECT_EQ(options.lastUpdateFileName, QStringLiteral("/first"));
    EXPECT_EQ(options.harluneServerURL, QStringLiteral("https://a/"));
    options.lastUpdateFileName = QStringLiteral("/new");
    options.save();
    const QByteArray data = readAll(path());
    // The mark stays at the start and only the first value changes; the second value and the
    // repeated sections remain as they were.
    EXPECT_TRUE(
        data.startsWith("\xEF\xBB\xBF[Options]\nlastUpdateFileName=/new\nlastUpdateFileName=/second\n"));
    EXPECT_TRUE(
        data.contains("[Options]\nlastUpdateFileName=/third\n[General]\nharluneServerURL=https://b/\n"));
}

TEST_F(OptionsTest, SaveReplacesTheFileInOneStep) {
    // A second name for the old file sees it unchanged: save never writes into the old file, so a
    // crash in the middle cannot leave it half written.
    const QByteArray before = "[Options]\nlastUpdateFileName=/old\n[General]\nharluneServerURL=https://a/\n";
    writeAll(path(), before);
    // Lies in the same folder because a hard link cannot cross file systems. It is also one of the
    // two files counted at the end, next to options.ini.
    const QString other = home.path() + QStringLiteral("/Harlune/Padmist/old-name.ini");
#ifdef Q_OS_UNIX
    // Both names now lead to the same data. Writing in place would show under both, while putting
    // a new file at path() leaves this name with the old bytes.
    ASSERT_EQ(::link(QFile::encodeName(path()).constData(), QFile::encodeName(other).constData()), 0);
#else
    GTEST_SKIP() << "needs hard links";
#endif
    TOptions options;
    options.lastUpdateFileName = QStringLiteral("/new");
    options.save();
    EXPECT_EQ(readAll(other), before);
    EXPECT_TRUE(readAll(path()).contains("lastUpdateFileName=/new"));
    // No temporary file is left behind.
    EXPECT_EQ(
        QDir(home.path() + QStringLiteral("/Harlune/Padmist")).entryList(QDir::Files | QDir::Hidden).size(),
        2);
}

TEST_F(OptionsTest, RefusedWriteRaisesAndKeepsTheFile) {
    // A folder where the file should be: reading gives the defaults, writing is refused.
    QDir().mkpath(path());
    // With a file inside, the folder cannot be removed or replaced as an empty one could, and the
    // file shows afterwards that nothing was touched.
    writeAll(path() + QStringLiteral("/inside"), "keep");
    TOptions options;
    EXPECT_EQ(options.harluneServerURL, TOptions::defaultHarluneServerURL);
    // Caught by hand instead of with EXPECT_THROW because the message, which must name the path,
    // is compared as well.
    try {
        options.save();
        FAIL() << "save did not raise";
    } catch (const EOptionsWriteError& e) {
        EXPECT_EQ(QString::fromStdString(e.what()), QStringLiteral("Unable to write to ") + path());
    }
    EXPECT_EQ(readAll(path() + QStringLiteral("/inside")), "keep");
}

TEST_F(OptionsTest, UnwritableFolderRaises) {
#ifdef Q_OS_UNIX
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write anywhere";
    const QString folder = home.path() + QStringLiteral("/Harlune/Padmist");
    writeAll(path(), "[Extra]\nx=1\n");
    // The folder can still be listed and entered, so loading works, but no new entry can be made
    // in it. The rights of options.ini itself are unchanged: save fails because it needs to create
    // a file beside it.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    TOptions options;
    EXPECT_THROW(options.save(), EOptionsWriteError);
    EXPECT_EQ(readAll(path()), "[Extra]\nx=1\n");
    // Write permission comes back so that the folder's content can be deleted during cleanup.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#else
    GTEST_SKIP();
#endif
}

namespace {

// XDG_CONFIG_DIRS pointed at folders of a temporary folder for the lifetime of the object.
class ScopedConfigDirs {
public:
    // The old value is stored before the body overwrites it. Plain names become folders below dir,
    // so {"a", "b/"} gives "<dir>/a:<dir>/b/"; absolute and empty names pass through unchanged. No
    // folder is created here.
    explicit ScopedConfigDirs(const QStringList& names) : previous(qgetenv("XDG_CONFIG_DIRS")) {
        QStringList dirs;
        for (const QString& name : names)
            dirs.append(name.startsWith(QLatin1Char('/')) || name.isEmpty() ? name : folder(name));
        qputenv("XDG_CONFIG_DIRS", dirs.join(QLatin1Char(':')).toUtf8());
    }
    // A null array means the variable was not set, which differs from set but empty, so it is
    // removed again. This body runs before dir is destroyed, so the variable is restored while the
    // temporary folders still exist.
    ~ScopedConfigDirs() {
        if (previous.isNull())
            qunsetenv("XDG_CONFIG_DIRS");
        else
            qputenv("XDG_CONFIG_DIRS", previous);
    }
    QString folder(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    QString file(const QString& name) const { return folder(name) + QStringLiteral("/Harlune/Padmist/options.ini"); }

private:
    QTemporaryDir dir;
    QByteArray previous;
};

} // namespace

TEST_F(OptionsTest, SystemFilesNameTheFoldersOfXdgConfigDirs) {
    {
        // The slash after b must not lead to a double slash in the result.
        ScopedConfigDirs dirs({QStringLiteral("a"), QStringLiteral("b/")});
        EXPECT_EQ(TOptions::systemFileNames(),
                  (QStringList{dirs.file(QStringLiteral("a")),
                               dirs.folder(QStringLiteral("b")) + QStringLiteral("/Harlune/Padmist/options.ini")}));
    }
    // Splits into a relative entry, an empty one and /opt/conf; only the absolute path may be
    // used.
    qputenv("XDG_CONFIG_DIRS", "etc/relative::/opt/conf");
    EXPECT_EQ(TOptions::systemFileNames(), QStringList{QStringLiteral("/opt/conf/Harlune/Padmist/options.ini")});
    // Without the variable, the default of the XDG base directory standard applies, /etc/xdg.
    qunsetenv("XDG_CONFIG_DIRS");
    EXPECT_EQ(TOptions::systemFileNames(), QStringList{QStringLiteral("/etc/xdg/Harlune/Padmist/options.ini")});
}

TEST_F(OptionsTest, SystemValuesComeFirstAndLockedOnesStay) {
    struct Case {
        const char* name;
        QByteArray first;  // the most important system file (first folder of XDG_CONFIG_DIRS)
        QByteArray second; // the next one
        QByteArray user;
        QString server;
        bool plainHttp;
        bool otherHost;
        // Compared as a list, so the order counts. A key set to 0 under [Locked] is not locked and
        // does not appear.
        QStringList locked;
    };
    const QString mirror = QStringLiteral("http://mirror.school.example/padmist/");
    // In the third row the system gives the mirror and allowPlainHttp=1 but locks only the
    // address. The user's own address is ignored, the user's 0 turns plain HTTP off and the user's
    // redirect setting is taken, which gives mirror, false, true. In the fourth row a lock without
    // a system value blocks the user's value too, so the default remains.
    const Case cases[] = {
        {"system file alone", "[General]\nharluneServerURL=http://mirror.school.example/padmist/\nallowPlainHttp=1\n",
         "", "", mirror, true, false, {}},
        {"user's file overrides an unlocked value",
         "[General]\nharluneServerURL=http://mirror.school.example/padmist/\nallowPlainHttp=1\n", "",
         "[General]\nharluneServerURL=https://own.example/\nallowPlainHttp=0\n", QStringLiteral("https://own.example/"),
         false, false, {}},
        {"a locked value stays, the others are the user's",
         "[General]\nharluneServerURL=http://mirror.school.example/padmist/\nallowPlainHttp=1\n"
         "[Locked]\nharluneServerURL=1\nallowPlainHttp=0\n",
         "", "[General]\nharluneServerURL=https://own.example/\nallowPlainHttp=0\nallowRedirectToOtherHost=true\n",
         mirror, false, true, {QStringLiteral("harluneServerURL")}},
        {"locked without a system value keeps the default",
         "[Locked]\nharluneServerURL=true\nallowRedirectToOtherHost=1\n", "",
         "[General]\nharluneServerURL=https://own.example/\nallowRedirectToOtherHost=1\n",
         TOptions::defaultHarluneServerURL, false, false,
         {QStringLiteral("harluneServerURL"), QStringLiteral("allowRedirectToOtherHost")}},
        {"the first folder wins over the second, a lock of the second holds",
         "[General]\nharluneServerURL=http://mirror.school.example/padmist/\n",
         "[General]\nharluneServerURL=https://district.example/\nallowPlainHttp=1\n[Locked]\nharluneServerURL=1\n",
         "[General]\nharluneServerURL=https://own.example/\n", mirror, true, false, {QStringLiteral("harluneServerURL")}},
        {"a blank system value counts as missing", "[General]\nharluneServerURL=  \n",
         "[General]\nharluneServerURL=https://district.example/\n", "", QStringLiteral("https://district.example/"),
         false, false, {}},
        {"a user's blank value leaves the system one", "[General]\nharluneServerURL=http://mirror.school.example/padmist/\n",
         "", "[General]\nharluneServerURL=\n", mirror, false, false, {}},
    };
    for (const Case& c : cases) {
        // New for each row, so no system file is carried over from the row before.
        ScopedConfigDirs dirs({QStringLiteral("first"), QStringLiteral("second")});
        // An empty text means that the file does not exist, not that it is empty.
        if (!c.first.isEmpty())
            writeAll(dirs.file(QStringLiteral("first")), c.first);
        if (!c.second.isEmpty())
            writeAll(dirs.file(QStringLiteral("second")), c.second);
        // The user's file lies in the fixture's home, which outlasts the row, so it has to be
        // removed by hand.
        QFile::remove(path());
        if (!c.user.isEmpty())
            writeAll(path(), c.user);
        const TOptions options;
        EXPECT_EQ(options.harluneServerURL, c.server) << c.name;
        EXPECT_EQ(options.allowPlainHttp, c.plainHttp) << c.name;
        EXPECT_EQ(options.allowRedirectToOtherHost, c.otherHost) << c.name;
        EXPECT_EQ(options.lockedKeys, c.locked) << c.name;
    }
}

TEST_F(OptionsTest, SaveNeverWritesSystemValuesIntoTheUsersFile) {
    ScopedConfigDirs dirs({QStringLiteral("sys")});
    // Holds a value for each section that could leak into the user's file: address, HTTP switch,
    // file name, log type and lock.
    const QByteArray system = "[General]\nharluneServerURL=http://mirror.school.example/padmist/\nallowPlainHttp=1\n"
                              "[Options]\nlastUpdateFileName=/from/system.uld\n"
                              "[Logging]\nSystemOnlyLogType=1\n[Locked]\nharluneServerURL=1\n";
    writeAll(dirs.file(QStringLiteral("sys")), system);
    writeAll(path(), "[General]\nharluneServerURL=https://own.example/\n");
    {
        TOptions options;
        EXPECT_EQ(options.harluneServerURL, QStringLiteral("http://mirror.school.example/padmist/"));
        // lastUpdateFileName and the log switches are the user's own.
        EXPECT_TRUE(options.lastUpdateFileName.isEmpty());
        EXPECT_FALSE(TLogger::isEnabled(QStringLiteral("SystemOnlyLogType")));
        options.lastUpdateFileName = QStringLiteral("/mine.uld");
        options.save();
    }
    const QByteArray saved = readAll(path());
    // The object holds the mirror's address at the time of the save, yet the user's file keeps the
    // overruled one.
    EXPECT_TRUE(saved.startsWith("[General]\nharluneServerURL=https://own.example/\n")) << saved.constData();
    EXPECT_FALSE(saved.contains("mirror.school.example")) << saved.constData();
    EXPECT_FALSE(saved.contains("allowPlainHttp")) << saved.constData();
    EXPECT_FALSE(saved.contains("Locked")) << saved.constData();
    EXPECT_FALSE(saved.contains("SystemOnlyLogType")) << saved.constData();
    EXPECT_EQ(readAll(dirs.file(QStringLiteral("sys"))), system);
    // Once the lock is lifted the user's own address is back.
    writeAll(dirs.file(QStringLiteral("sys")), "[General]\nharluneServerURL=http://mirror.school.example/padmist/\n");
    EXPECT_EQ(TOptions().harluneServerURL, QStringLiteral("https://own.example/"));
}

// Adds the parameter through WithParamInterface because OptionsTest already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class OptionsPlantedLink : public OptionsTest, public ::testing::WithParamInterface<PlantedLink::Kind> {};

// Save went through a link at options.ini's name (the linked file replaced or created); now the link is
// refused on reading and on saving, and both stay as they were.
TEST_P(OptionsPlantedLink, SaveRefusesALinkAtTheOptionsName) {
    PlantedLink planted(path(), GetParam());
    // Without the link in place the rest would only exercise an ordinary save, so the test stops
    // here.
    ASSERT_TRUE(planted.isPlanted());
    TOptions options;
    EXPECT_EQ(options.harluneServerURL, TOptions::defaultHarluneServerURL);
    options.lastUpdateFileName = QStringLiteral("/new");
    EXPECT_THROW(options.save(), EOptionsWriteError);
    EXPECT_TRUE(planted.untouched());
}

// Runs the test once for each kind. The names from kindName become part of the test names, so they
// must differ from each other.
INSTANTIATE_TEST_SUITE_P(Kinds, OptionsPlantedLink,
                         ::testing::Values(PlantedLink::ToFile, PlantedLink::Dangling),
                         PlantedLink::kindName);
