// The support bundle's redaction (which serial numbers are found, what replaces them, the user's home
// folder and name) and its zip archive, which a standard tool must accept.
#include "SupportBundle.h"

#include "Logger.h"
#include "PlantedLink.h"
#include "TestFolder.h"
#include "Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace {

struct TSerialCase {
    const char* text;
    QStringList serials;
};

class SerialNumbersIn : public ::testing::TestWithParam<TSerialCase> {};

TEST_P(SerialNumbersIn, FindsTheSerialNumbersTheProgramWrites) {
    EXPECT_EQ(TRedactor::serialNumbersIn(QString::fromUtf8(GetParam().text)), GetParam().serials)
        << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SerialNumbersIn,
    ::testing::Values(
        TSerialCase{"15Dec2026 10:00:00.123 D Serial Recv: summary=Room 5,HL0042XY,1.20,0,1,3,85<0x0D><0x0A>",
                    {QStringLiteral("HL0042XY")}},
        TSerialCase{"summary=\"Lab, 2\",HL0043AB,1.20,0,1,3,85\r\n", {QStringLiteral("HL0043AB")}},
        // The reply in three reads: found only once the pieces are joined.
        TSerialCase{"10:00:00.100 D Serial Recv: summa\n10:00:00.110 D Serial Recv: ry=Room,HL0048\r\n"
                    "10:00:00.120 D Serial Recv: KL,1.20,0,1,3,85<0x0D>\n",
                    {QStringLiteral("HL0048KL")}},
        TSerialCase{"I USB. Device Added: USB\\VID_23DC&PID_5081\\HL0044CD, COM5",
                    {QStringLiteral("HL0044CD")}},
        TSerialCase{"  \"serialNumber\": \"HL0045EF\",", {QStringLiteral("HL0045EF")}},
        TSerialCase{"Serial Number: HL0046GH", {QStringLiteral("HL0046GH")}},
        TSerialCase{"I padmist-cli v1.0.0.0: set --serial HL0047IJ --name x", {QStringLiteral("HL0047IJ")}},
        TSerialCase{"I padmist-cli v1.0.0.0: set --serial=HL0049MN", {QStringLiteral("HL0049MN")}},
        TSerialCase{"  \"serialNumber\": null,", {}}, TSerialCase{"D Serial Send: summary<0x0D>", {}},
        TSerialCase{"D Serial connecting to port: 5", {}}, TSerialCase{"D Serial Sent: 3", {}},
        TSerialCase{"summary=too,few,fields", {}},
        // The command line's labels; a port without a serial number names none.
        TSerialCase{"I COM1 HL50810042: readiness before the update:", {QStringLiteral("HL50810042")}},
        TSerialCase{"  COM5: vendor 23DC, product 5081, Microphone", {}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

struct TRedactCase {
    const char* text;
    const char* redacted;
};

class Redaction : public ::testing::TestWithParam<TRedactCase> {};

TEST_P(Redaction, HidesSerialsHomeAndUser) {
    const TRedactor redactor({QStringLiteral("HL0042XY"), QStringLiteral("HL0043AB")},
                             {QStringLiteral("/home/zelda.q/"), QStringLiteral("/srv/homes/zelda.q")},
                             {QStringLiteral("zelda.q"), QStringLiteral("Zelda Quist"), QStringLiteral("zqu"),
                              QStringLiteral("zq")});
    EXPECT_EQ(redactor.apply(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().redacted));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Redaction,
    ::testing::Values(
        // Aliases of the bundle, in the order the serial numbers were given.
        TRedactCase{"Serial Recv: summary=Room 5,HL0042XY,1.20,0,1,3,85<0x0D>",
                    "Serial Recv: summary=Room 5,SN-1,1.20,0,1,3,85<0x0D>"},
        TRedactCase{"HL0042XY HL0043AB HL0042XY", "SN-1 SN-2 SN-1"},
        TRedactCase{"USB\\VID_23DC&PID_5081\\HL0043AB", "USB\\VID_23DC&PID_5081\\SN-2"},
        TRedactCase{"/home/zelda.q/.local/share/Harlune/Padmist/diagnostic.log",
                    "<home>/.local/share/Harlune/Padmist/diagnostic.log"},
        TRedactCase{"log at /home/zelda.q", "log at <home>"},
        TRedactCase{"/srv/homes/zelda.q/x and /home/zelda.q/y", "<home>/x and <home>/y"},
        // Another user's folder that merely starts the same stays.
        TRedactCase{"/home/zelda.qx/file", "/home/zelda.qx/file"},
        TRedactCase{"user zelda.q (Zelda Quist) logged in.", "user <user> (<user>) logged in."},
        // A name is replaced as a whole word only, and a name of two letters not at all: they would
        // otherwise eat ordinary words.
        TRedactCase{"zelda.quux zqua azqu zqu zq", "zelda.quux zqua azqu <user> zq"},
        TRedactCase{"nothing to hide here", "nothing to hide here"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// An alias tells nothing of the number: two bundles give the same microphone whatever alias its place
// in the list gives it, and one number inside another is still hidden whole.
TEST(SupportBundle, AliasesFollowTheOrderAndTellNothingOfTheNumber) {
    const TRedactor first({QStringLiteral("HLCHUNKS"), QStringLiteral("HLCHUNKS2")}, {}, {});
    EXPECT_EQ(first.apply(QStringLiteral("HLCHUNKS2 HLCHUNKS")), QStringLiteral("SN-2 SN-1"));
    const TRedactor second({QStringLiteral("HLOTHER"), QStringLiteral("HLCHUNKS"), QStringLiteral("HLOTHER")}, {}, {});
    EXPECT_EQ(second.apply(QStringLiteral("HLCHUNKS")), QStringLiteral("SN-2"));
    EXPECT_EQ(TRedactor::serialAlias(0), QStringLiteral("SN-1"));
}

// A serial number of every kind of character a microphone may send, as the log and the bundle's texts
// write it.
struct TSerialKind {
    const char* kind;
    QString serial;
};

const TSerialKind serialKinds[] = {
    {"letters and digits", QStringLiteral("HL50810002")},
    {"double quote", QStringLiteral("HL\"50810")},
    {"comma", QStringLiteral("HL,50810")},
    {"backslash", QStringLiteral("HL\\50810")},
    {"bell", QStringLiteral("HL\a50810")},
    {"escape sequence", QStringLiteral("HL\x1b[2J50")},
    {"C1 control", QString(QStringLiteral("HL5081")) + QChar(0x9B) + QStringLiteral("0")},
    {"non-ASCII", QString(QStringLiteral("HL")) + QChar(0xE9) + QStringLiteral("50810")},
    {"all at once", QString(QStringLiteral("H\"L,\\\x07")) + QChar(0xE9) + QStringLiteral("1")},
};

// The summary reply as the microphone sends it: a field with a quote or a comma goes in quotes, its
// quotes doubled.
QString summaryReply(const QString& serial, QString field) {
    if (serial.contains(u'"') || serial.contains(u',')) {
        field.replace(u'"', QStringLiteral("\"\""));
        field = u'"' + field + u'"';
    }
    return QStringLiteral("summary=Classroom,") + field + QStringLiteral(",1.30,0,1,3,85\r");
}

// The received characters of a log's "Serial Recv: " lines, joined as the microphone sent them.
QString receivedIn(const QString& log) {
    QString joined;
    for (const QString& line : log.split(u'\n')) {
        const qsizetype at = line.indexOf(QStringLiteral("Serial Recv: "));
        if (at >= 0)
            joined += TLogger::parseControlChars(line.mid(at + 13).chopped(line.endsWith(u'\r') ? 1 : 0));
    }
    return joined;
}

// The log of a reply that came in the given reads, as the serial logging writes it, with the device
// manager's line between the reads and the number in the other forms the program writes.
QString logOfReads(const QStringList& reads, const QString& serial) {
    QString log;
    for (const QString& read : reads)
        log += QStringLiteral("18Dec2026 12:00:00.001 D COM3: Serial Recv: ") +
               TLogger::renderControlChars(read) +
               QStringLiteral("\r\n18Dec2026 12:00:00.002 D COM3: Device Manager: Process response.\r\n");
    const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("serialNumber"), serial}}).toJson();
    log += TLogger::renderControlChars(QString::fromUtf8(json)) + QStringLiteral("\r\n");
    return log;
}

// A reply that came in several reads gave the serial number back once the bundle's reader joined the
// pieces: the number was found there but replaced only where it stood whole. A quoted one survived in
// its doubled form.
TEST(SupportBundle, SerialNumbersAreHiddenWhereverAReplyWasCut) {
    for (const TSerialKind& kind : serialKinds) {
        const QString reply = summaryReply(kind.serial, kind.serial);
        std::vector<QStringList> cuts;
        for (qsizetype at = 1; at < reply.size(); ++at)
            cuts.push_back({reply.left(at), reply.mid(at)});
        QStringList bytes;
        for (const QChar c : reply)
            bytes << QString(c);
        cuts.push_back(bytes);
        for (const QStringList& reads : cuts) {
            const QString log = logOfReads(reads, kind.serial);
            const QString where =
                QStringLiteral("%1, reads %2").arg(QString::fromUtf8(kind.kind)).arg(reads.join(u'|'));
            const QStringList found = TRedactor::serialNumbersIn(log);
            ASSERT_TRUE(found.contains(kind.serial)) << where.toStdString();
            const QString redacted = TRedactor(found, {}, {}).apply(log);
            const QString alias = TRedactor::serialAlias(int(found.indexOf(kind.serial)));
            // The reply reads back whole, the number's field holding the alias and nothing of the number.
            EXPECT_EQ(receivedIn(redacted), summaryReply(kind.serial, alias)) << where.toStdString();
            EXPECT_TRUE(redacted.contains(QStringLiteral("\"serialNumber\": \"") + alias + u'"'))
                << where.toStdString() << "\n"
                << redacted.toStdString();
            for (const QString& part : {kind.serial, TLogger::renderControlChars(kind.serial)})
                EXPECT_FALSE(redacted.contains(part)) << where.toStdString();
        }
    }
}

// The log's previous generation holds what led up to the present one; a bundle without it missed the
// start of a problem.
TEST(SupportBundle, BothGenerationsOfTheLogAreCollected) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const QString folder = home.path() + QStringLiteral("/Harlune/Padmist/");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* name : {"diagnostic.log", "diagnostic.log.1"}) {
        QFile f(folder + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("text of ") + name);
    }
    const std::vector<std::pair<QString, QByteArray>> files = TSupportBundle::collect();
    if (savedHome.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", savedHome);
    std::map<QString, QByteArray> byName(files.begin(), files.end());
    EXPECT_EQ(byName[QStringLiteral("diagnostic.log")], "text of diagnostic.log");
    EXPECT_EQ(byName[QStringLiteral("diagnostic.log.1")], "text of diagnostic.log.1");
}

QByteArray unzipOne(const QString& zip, const QString& name) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, name});
    EXPECT_TRUE(p.waitForFinished(30000));
    return p.readAllStandardOutput();
}

TEST(SupportBundle, TheZipIsReadByStandardTools) {
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty())
        GTEST_SKIP() << "unzip is not installed (scripts/deps.sh test)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray large;
    for (int i = 0; i < 20000; ++i)
        large += "15Dec2026 10:00:00.123 D Device Manager: Polling. " + QByteArray::number(i) + "\r\n";
    const std::vector<std::pair<QString, QByteArray>> files{
        {QStringLiteral("diagnostic.log"), large},
        {QStringLiteral("empty.txt"), QByteArray()},
        {QStringLiteral("system.txt"), QByteArray("Program: padmist\nQt: 6\n")}};
    const QString path = dir.filePath(QStringLiteral("bundle.zip"));
    QString error;
    ASSERT_TRUE(TSupportBundle::writeZip(path, files, error)) << error.toStdString();

    QProcess test;
    test.start(unzip, {QStringLiteral("-t"), path});
    ASSERT_TRUE(test.waitForFinished(30000));
    EXPECT_EQ(test.exitCode(), 0) << test.readAllStandardOutput().toStdString();
    for (const auto& [name, data] : files)
        EXPECT_EQ(unzipOne(path, name), data) << name.toStdString();

    // An existing file is replaced; a folder that does not exist is an error with a reason.
    ASSERT_TRUE(TSupportBundle::writeZip(path, {files.back()}, error));
    EXPECT_EQ(unzipOne(path, QStringLiteral("diagnostic.log")), QByteArray());
    EXPECT_EQ(unzipOne(path, QStringLiteral("system.txt")), files.back().second);
    EXPECT_FALSE(TSupportBundle::writeZip(dir.filePath(QStringLiteral("missing/bundle.zip")), files, error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace

// An existing file is replaced only when asked; a symbolic link at the target is replaced itself, never
// written through into the file it names, and nothing else is left in the folder.
TEST(SupportBundle, TheTargetIsNeverWrittenThroughALink) {
    QTemporaryDir dir;
    const std::vector<std::pair<QString, QByteArray>> files{{QStringLiteral("a.txt"), "bundle"}};
    const QString victim = dir.filePath(QStringLiteral("diagnostic.log"));
    const QString link = dir.filePath(QStringLiteral("bundle.zip"));
    const auto write = [](const QString& path, const QByteArray& data) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    };
    const auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    write(victim, "the program's log");
    ASSERT_TRUE(QFile::link(victim, link));
    QString error;

    // Not replacing: refused, whether the name is a file, a link or a dangling link.
    EXPECT_FALSE(TSupportBundle::writeZip(link, files, error, false));
    EXPECT_EQ(error, QStringLiteral("the file exists"));
    const QString dangling = dir.filePath(QStringLiteral("dangling.zip"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), dangling));
    EXPECT_FALSE(TSupportBundle::writeZip(dangling, files, error, false));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("nowhere"))));
    const QString fresh = dir.filePath(QStringLiteral("fresh.zip"));
    EXPECT_TRUE(TSupportBundle::writeZip(fresh, files, error, false)) << error.toStdString();
    EXPECT_TRUE(read(fresh).startsWith("PK"));

    // Replacing: the link becomes the bundle, its target keeps what it held.
    ASSERT_TRUE(TSupportBundle::writeZip(link, files, error, true)) << error.toStdString();
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(read(link).startsWith("PK"));
    EXPECT_EQ(read(victim), "the program's log");
    EXPECT_EQ(QFile::permissions(link) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              (QStringList{QStringLiteral("bundle.zip"), QStringLiteral("dangling.zip"), QStringLiteral("diagnostic.log"),
                           QStringLiteral("fresh.zip")}));
}

class SupportBundleCollect : public ::testing::TestWithParam<std::tuple<const char*, PlantedLink::Kind>> {};

// bugreport.txt linked to a 0600 secret of root's was copied into the bundle; a link at any of the names
// the bundle takes is now named in system.txt and not read.
TEST_P(SupportBundleCollect, ALinkAtADataFileIsNotReadIntoTheBundle) {
    ScopedDataHome home;
    const QString folder = getAppDataPath(QStringLiteral("Harlune\\Padmist"));
    const QString name = QLatin1String(std::get<0>(GetParam()));
    PlantedLink planted(folder + name, std::get<1>(GetParam()));
    ASSERT_TRUE(planted.isPlanted());
    QFile options(folder + QStringLiteral("options.ini"));
    if (name != QStringLiteral("options.ini")) {
        ASSERT_TRUE(options.open(QIODevice::WriteOnly));
        options.write("[General]\n");
        options.close();
    }

    const auto files = TSupportBundle::collect();
    QByteArray system;
    for (const auto& [fileName, data] : files) {
        EXPECT_NE(fileName, name);
        EXPECT_FALSE(data.contains(PlantedLink::victimContent)) << fileName.toStdString();
        if (fileName == QStringLiteral("system.txt"))
            system = data;
    }
    EXPECT_TRUE(
        system.contains(QString(QStringLiteral("  ") + name + QStringLiteral(": not taken (")).toUtf8()))
        << system.toStdString();
    EXPECT_TRUE(system.contains("symbolic link")) << system.toStdString();
    if (name != QStringLiteral("options.ini")) {
        EXPECT_TRUE(system.contains("  options.ini: 10 bytes\n")) << "the other files are still taken";
    }
    EXPECT_TRUE(planted.untouched());
}

INSTANTIATE_TEST_SUITE_P(Names, SupportBundleCollect,
                         ::testing::Combine(::testing::Values("bugreport.txt", "diagnostic.log",
                                                              "options.ini", "winsds.log"),
                                            ::testing::Values(PlantedLink::ToFile, PlantedLink::Dangling)),
                         [](const auto& info) {
                             QString name = QString::fromLatin1(std::get<0>(info.param));
                             name.remove(QLatin1Char('.'));
                             return name.toStdString() + (std::get<1>(info.param) == PlantedLink::ToFile
                                                              ? "_LinkToAnotherFile"
                                                              : "_DanglingLink");
                         });
