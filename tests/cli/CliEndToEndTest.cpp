// padmist-cli as IT staff run it, against three simulated microphones at once on a bus of their own:
// one that never answers, one that needs an update, and one whose replies come in small chunks.
#include "PortLock.h"
#include "UpdateHistory.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct TRun {
    int status = -1;
    QString out;
    QString err;
};

class CliEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        for (const char* sub : {"bus", "home", "runtime"})
            ASSERT_TRUE(QDir(root.path()).mkpath(QString::fromLatin1(sub)));
        QFile::setPermissions(path("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PADMIST_VIRTUAL_BUS"), path("bus"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path("home"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
        env.insert(QStringLiteral("PADMIST_CLI_UPDATE_WAIT_PERCENT"), QStringLiteral("50"));
    }

    void TearDown() override {
        for (auto& sim : sims) {
            sim->terminate();
            sim->waitForFinished(5000);
        }
    }

    QString path(const char* sub) const { return QDir(root.path()).filePath(QString::fromLatin1(sub)); }
    // The program's data folder (options.ini, diagnostic.log).
    QString dataPath() const { return path("home") + QStringLiteral("/Harlune/Padmist"); }

    // Serial logging on in the Diagnostic Options, which the command line follows too.
    void turnOnSerialLogging() {
        ASSERT_TRUE(QDir().mkpath(dataPath()));
        QFile options(dataPath() + QStringLiteral("/options.ini"));
        ASSERT_TRUE(options.open(QIODevice::WriteOnly));
        options.write("[Logging]\nSerialDebugLogging=1\n");
    }

    void plug(int port, const QStringList& extra) {
        auto sim = std::make_unique<QProcess>();
        sim->setProcessEnvironment(env);
        sim->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{QStringLiteral("--quiet"), QStringLiteral("--port"), QString::number(port),
                         QStringLiteral("--loader-delay"), QStringLiteral("200"), QStringLiteral("--reboot-delay"),
                         QStringLiteral("200")};
        sim->start(QStringLiteral(MICSIM_EXE), args + extra);
        ASSERT_TRUE(sim->waitForStarted());
        const QString devFile = path("bus") + QStringLiteral("/COM%1.dev").arg(port);
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(devFile) && clock.elapsed() < 10000)
            QThread::msleep(10);
        ASSERT_TRUE(QFile::exists(devFile));
        sims.push_back(std::move(sim));
    }

    // The three microphones of the tests.
    void plugThree() {
        plug(3, {QStringLiteral("--serial"), QStringLiteral("HLSILENT"), QStringLiteral("--silent")});
        plug(4, {QStringLiteral("--serial"), QStringLiteral("HLBRICKED"), QStringLiteral("--needs-update")});
        plug(5, {QStringLiteral("--serial"), QStringLiteral("HLCHUNKS"), QStringLiteral("--name"), QStringLiteral("Room 5"),
                 QStringLiteral("--chunks"), QStringLiteral("1,3,2"), QStringLiteral("--chunk-gap"), QStringLiteral("3"),
                 QStringLiteral("--firmware"), QStringLiteral("1.20")});
    }

    QString devicePath(int port) const {
        QFile f(path("bus") + QStringLiteral("/COM%1.dev").arg(port));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("DevicePath="))
                return QString::fromUtf8(line.mid(11));
        return {};
    }

    // Every JSON output of a test is checked against the schema the package ships for its command.
    TRun cli(const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(CLI_EXE), QStringList{QStringLiteral("--timeout"), QStringLiteral("1")} + args);
        EXPECT_TRUE(p.waitForFinished(120000)) << args.join(QLatin1Char(' ')).toStdString();
        const TRun run{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                       QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
        if (args.contains(QStringLiteral("--json")) && run.status != 2)
            expectMatchesSchema(args, run.out);
        return run;
    }

    // Validates with python3-jsonschema, a validator of its own, not our reading of the schema.
    static void expectMatchesSchema(const QStringList& args, const QString& json) {
        QString command;
        for (const QString& arg : args) {
            if (!arg.startsWith(QLatin1Char('-'))) {
                command = arg;
                break;
            }
        }
        const QString schema = QStringLiteral(SCHEMA_DIR "/padmist-cli-") + command + QStringLiteral(".schema.json");
        ASSERT_TRUE(QFile::exists(schema)) << "no schema for " << command.toStdString();
        QProcess check;
        check.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(JSON_SCHEMA_CHECK), schema});
        ASSERT_TRUE(check.waitForStarted());
        check.write(json.toUtf8());
        check.closeWriteChannel();
        ASSERT_TRUE(check.waitForFinished(30000));
        EXPECT_EQ(check.exitCode(), 0) << args.join(QLatin1Char(' ')).toStdString() << ": "
                                       << check.readAllStandardError().toStdString() << json.toStdString();
    }

    // The microphones of `list --json`, by port.
    std::map<int, QJsonObject> listJson(TRun* run = nullptr) {
        const TRun r = cli({QStringLiteral("list"), QStringLiteral("--json")});
        if (run)
            *run = r;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
        EXPECT_EQ(doc.object().value(QStringLiteral("version")).toInt(), 1);
        std::map<int, QJsonObject> byPort;
        for (const QJsonValue& v : doc.object().value(QStringLiteral("microphones")).toArray())
            byPort[v.toObject().value(QStringLiteral("port")).toInt()] = v.toObject();
        return byPort;
    }

    // The attempts of `history --json`, newest first.
    QJsonArray historyJson(const QStringList& extra = {}) {
        const TRun r = cli(QStringList{QStringLiteral("history"), QStringLiteral("--json")} + extra);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        const QJsonObject doc = QJsonDocument::fromJson(r.out.toUtf8()).object();
        EXPECT_EQ(doc.value(QStringLiteral("version")).toInt(), 1) << r.out.toStdString();
        return doc.value(QStringLiteral("attempts")).toArray();
    }

    QTemporaryDir root;
    QProcessEnvironment env;
    std::vector<std::unique_ptr<QProcess>> sims;
};

TEST_F(CliEndToEndTest, ListShowsEveryMicrophoneWithItsState) {
    plugThree();
    TRun run;
    auto mics = listJson(&run);
    EXPECT_EQ(run.status, 1) << "a microphone that never answers is a failure";
    ASSERT_EQ(mics.size(), 3u) << run.out.toStdString();
    EXPECT_EQ(mics[3].value(QStringLiteral("state")).toString(), QStringLiteral("no-reply"));
    EXPECT_TRUE(mics[3].value(QStringLiteral("name")).isNull());
    EXPECT_EQ(mics[4].value(QStringLiteral("state")).toString(), QStringLiteral("needs-update"));
    const QJsonObject& ok = mics[5];
    EXPECT_EQ(ok.value(QStringLiteral("state")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(ok.value(QStringLiteral("name")).toString(), QStringLiteral("Room 5"));
    EXPECT_EQ(ok.value(QStringLiteral("serialNumber")).toString(), QStringLiteral("HLCHUNKS"));
    EXPECT_EQ(ok.value(QStringLiteral("firmwareVersion")).toString(), QStringLiteral("1.20"));
    EXPECT_EQ(ok.value(QStringLiteral("battery")).toInt(), 85);
    EXPECT_EQ(ok.value(QStringLiteral("kind")).toString(), QStringLiteral("teacher"));
    EXPECT_EQ(ok.value(QStringLiteral("vendorId")).toString(), QStringLiteral("23DC"));
    EXPECT_EQ(ok.value(QStringLiteral("devicePath")).toString(), devicePath(5));

    const TRun table = cli({QStringLiteral("list")});
    EXPECT_TRUE(table.out.contains(QStringLiteral("HLCHUNKS"))) << table.out.toStdString();
    EXPECT_TRUE(table.out.contains(QStringLiteral("needs-update")));

    // The diagnostic log is the window's.
    QFile log(dataPath() + QStringLiteral("/diagnostic.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("padmist-cli v"));
}

TEST_F(CliEndToEndTest, NoMicrophoneAndUsageErrorsHaveTheirOwnStatus) {
    EXPECT_EQ(cli({QStringLiteral("list")}).status, 3);
    EXPECT_EQ(cli({QStringLiteral("set"), QStringLiteral("--all"), QStringLiteral("--talk-range"), QStringLiteral("2")}).status, 3);
    // With nothing plugged in, every key is there all the same: the plan's microphones are all missing.
    QFile plan(path("plan.ini"));
    ASSERT_TRUE(plan.open(QIODevice::WriteOnly));
    plan.write("[HLAWAY]\ntalk-range = 4\n");
    plan.close();
    const TRun apply = cli({QStringLiteral("apply"), path("plan.ini"), QStringLiteral("--json")});
    EXPECT_EQ(apply.status, 3);
    const QJsonObject applied = QJsonDocument::fromJson(apply.out.toUtf8()).object();
    EXPECT_EQ(applied.value(QStringLiteral("dryRun")), QJsonValue(false)) << apply.out.toStdString();
    EXPECT_EQ(applied.value(QStringLiteral("notPluggedIn")).toArray(), QJsonArray{QStringLiteral("HLAWAY")});
    // An update service where nothing listens: the check's object has every key all the same.
    ASSERT_TRUE(QDir().mkpath(dataPath()));
    QFile options(dataPath() + QStringLiteral("/options.ini"));
    ASSERT_TRUE(options.open(QIODevice::WriteOnly));
    options.write("[General]\r\nharluneServerURL=http://127.0.0.1:1/\r\n");
    options.close();
    const TRun check = cli({QStringLiteral("check-update"), QStringLiteral("--json")});
    EXPECT_EQ(check.status, 1) << check.out.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(check.out.toUtf8()).object().value(QStringLiteral("service")).toObject().value(
                  QStringLiteral("reached")),
              QJsonValue(false))
        << check.out.toStdString();
    // A port source that cannot be reached is said at once, with its own status, not after the wait for
    // microphones as "No microphone connected." with the reason only in the log.
    QProcessEnvironment noBus = env;
    noBus.insert(QStringLiteral("PADMIST_VIRTUAL_BUS"), path("no-such-bus"));
    std::swap(env, noBus);
    QElapsedTimer clock;
    clock.start();
    const TRun unreachable = cli({QStringLiteral("list")});
    std::swap(env, noBus);
    EXPECT_EQ(unreachable.status, 4) << unreachable.out.toStdString();
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(unreachable.err.contains(QStringLiteral("cannot list the serial ports: virtual bus folder not found")))
        << unreachable.err.toStdString();
    EXPECT_FALSE(unreachable.out.contains(QStringLiteral("No microphone"))) << unreachable.out.toStdString();

    const TRun bad = cli({QStringLiteral("list"), QStringLiteral("--frob")});
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("Usage:")));
}

TEST_F(CliEndToEndTest, SetReadsBackAndRefusesWhatNeedsConfirming) {
    plugThree();
    // Channel C without --yes: refused before anything is sent.
    TRun run = cli({QStringLiteral("set"), QStringLiteral("--port"), QStringLiteral("5"), QStringLiteral("--channels"),
                    QStringLiteral("C,A")});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Expansion Module"))) << run.err.toStdString();
    EXPECT_EQ(listJson()[5].value(QStringLiteral("channel1")).toInt(), 0);

    run = cli({QStringLiteral("set"), QStringLiteral("--all"), QStringLiteral("--name"), QStringLiteral("Lab 2"),
               QStringLiteral("--channels"), QStringLiteral("C,A"), QStringLiteral("--talk-range"), QStringLiteral("5"),
               QStringLiteral("--yes")});
    EXPECT_EQ(run.status, 1) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("COM5 HLCHUNKS: changed name \"Lab 2\", channels C,A, TalkRange 5 (read back)")))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("COM3: FAILED: no reply")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("COM4: FAILED: needs a firmware update first")));
    auto mics = listJson();
    EXPECT_EQ(mics[5].value(QStringLiteral("name")).toString(), QStringLiteral("Lab 2"));
    EXPECT_EQ(mics[5].value(QStringLiteral("channel1")).toInt(), 2);
    EXPECT_EQ(mics[5].value(QStringLiteral("channel2")).toInt(), 0);
    EXPECT_EQ(mics[5].value(QStringLiteral("talkRange")).toInt(), 5);

    run = cli({QStringLiteral("restore-defaults"), QStringLiteral("--serial"), QStringLiteral("HLCHUNKS"),
               QStringLiteral("--yes")});
    EXPECT_EQ(run.status, 0) << run.out.toStdString();
    // This list once read "no-reply" about one run in ten: restore-defaults asked for a second summary and
    // ended while its reply was still coming in chunks, and half of it waited in the port and ran into
    // this list's first reply. Both ends are mended and tested on their own
    // (ARestoreIsReadBackWithOneSummary, CommsModTest.BytesFromBeforeTheOpenAreDiscarded). It is asked
    // once: a second try would hide that fault coming back.
    TRun listed;
    auto restored = listJson(&listed);
    EXPECT_EQ(restored[5].value(QStringLiteral("state")).toString(), QStringLiteral("ok"))
        << listed.out.toStdString() << listed.err.toStdString();
    EXPECT_EQ(restored[5].value(QStringLiteral("name")).toString(), QStringLiteral("Classroom"))
        << listed.out.toStdString() << listed.err.toStdString();
}

// Two microphones given the same serial number by mistake: the first was once changed without a word.
TEST_F(CliEndToEndTest, ASerialNumberOfSeveralMicrophonesIsRefused) {
    plug(3, {QStringLiteral("--serial"), QStringLiteral("HLTWIN"), QStringLiteral("--name"),
             QStringLiteral("Room 3")});
    plug(5, {QStringLiteral("--serial"), QStringLiteral("HLTWIN"), QStringLiteral("--name"),
             QStringLiteral("Room 5")});
    TRun run = cli({QStringLiteral("set"), QStringLiteral("--serial"), QStringLiteral("HLTWIN"),
                    QStringLiteral("--name"), QStringLiteral("Lab 9")});
    EXPECT_EQ(run.status, 3) << run.out.toStdString();
    EXPECT_EQ(run.err,
              QStringLiteral("padmist-cli: the serial number HLTWIN matches the microphones on COM3 and "
                             "COM5; use --port\n"));
    auto mics = listJson();
    EXPECT_EQ(mics[3].value(QStringLiteral("name")).toString(), QStringLiteral("Room 3"));
    EXPECT_EQ(mics[5].value(QStringLiteral("name")).toString(), QStringLiteral("Room 5"));

    // Every port is named, and an update is refused the same way before anything is sent.
    plug(4, {QStringLiteral("--serial"), QStringLiteral("HLTWIN"), QStringLiteral("--firmware"),
             QStringLiteral("1.20")});
    run = cli({QStringLiteral("update"), QStringLiteral("--serial"), QStringLiteral("HLTWIN"),
               QStringLiteral("--file"), QStringLiteral(SAMPLES_DIR "/5081_T_AB_1_23.bin.uld")});
    EXPECT_EQ(run.status, 3) << run.out.toStdString();
    EXPECT_TRUE(
        run.err.contains(QStringLiteral("matches the microphones on COM3, COM4 and COM5; use --port")))
        << run.err.toStdString();
    EXPECT_EQ(listJson()[4].value(QStringLiteral("firmwareVersion")).toString(), QStringLiteral("1.20"));
    EXPECT_TRUE(historyJson().isEmpty());
}

// A microphone that answers a byte at a time, its summary taking longer than --timeout, is heard out: the
// time-out counts from the last byte received. It once counted from the query and gave "no-reply".
TEST_F(CliEndToEndTest, ASlowButSteadyMicrophoneIsHeardOut) {
    plug(5, {QStringLiteral("--serial"), QStringLiteral("HLSLOW"), QStringLiteral("--name"), QStringLiteral("Room 5"),
             QStringLiteral("--chunks"), QStringLiteral("1"), QStringLiteral("--chunk-gap"), QStringLiteral("40")});
    TRun run;
    auto mics = listJson(&run); // --timeout 1; the summary's 37 bytes take 1.5 s
    EXPECT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(mics[5].value(QStringLiteral("state")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(mics[5].value(QStringLiteral("serialNumber")).toString(), QStringLiteral("HLSLOW"));
}

// What a microphone sends reaches the terminal escaped; several microphones' log lines name their ports;
// without XDG_RUNTIME_DIR the port locks find a folder of their own without a word on standard error.
TEST_F(CliEndToEndTest, TheTerminalAndTheLogStayReadable) {
    ASSERT_NO_FATAL_FAILURE(turnOnSerialLogging());
    plug(3, {QStringLiteral("--serial"), QStringLiteral("HLTHREE"), QStringLiteral("--name"), QStringLiteral("Three")});
    plug(5, {QStringLiteral("--serial"), QStringLiteral("HLFIVE"), QStringLiteral("--name"),
             QStringLiteral("Bell\u0007Esc\u001b[2J")});
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const TRun table = cli({QStringLiteral("list")});
    EXPECT_EQ(table.status, 0) << table.out.toStdString() << table.err.toStdString();
    EXPECT_TRUE(table.out.contains(QStringLiteral("Bell\\u0007Esc\\u001b[2J"))) << table.out.toStdString();
    for (const char control : {'\x07', '\x1b', '\0'})
        EXPECT_FALSE(table.out.contains(QLatin1Char(control))) << int(control);
    EXPECT_EQ(table.err, QString());

    QFile log(dataPath() + QStringLiteral("/diagnostic.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    for (const char* line : {"D COM3: Serial Recv: summary=Three,", "D COM5: Serial Recv: summary=Bell",
                             "D COM3: Device Manager: Got Summary Response.",
                             "D COM5: Device Manager: Got Summary Response."})
        EXPECT_TRUE(text.contains(line)) << line << "\n" << text.right(3000).toStdString();
}

// A restore is read back with the summary the manager asks for once the restore is answered: a second
// request would still be answered in chunks when the command ends, into the next program's open.
TEST_F(CliEndToEndTest, ARestoreIsReadBackWithOneSummary) {
    const QString dataFolder = dataPath();
    ASSERT_NO_FATAL_FAILURE(turnOnSerialLogging());
    plug(5, {QStringLiteral("--serial"), QStringLiteral("HLCHUNKS"), QStringLiteral("--name"),
             QStringLiteral("Room 5"), QStringLiteral("--chunks"), QStringLiteral("1,3,2"),
             QStringLiteral("--chunk-gap"), QStringLiteral("3")});

    const TRun run = cli({QStringLiteral("restore-defaults"), QStringLiteral("--port"), QStringLiteral("5"),
                          QStringLiteral("--yes")});
    EXPECT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("factory settings: name \"Classroom\"")))
        << run.out.toStdString();

    QFile log(dataFolder + QStringLiteral("/diagnostic.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    const qsizetype restore = text.lastIndexOf("Serial Send: SetDefaults<0x0D>");
    ASSERT_GE(restore, 0) << text.right(3000).constData();
    EXPECT_EQ(text.mid(restore).count("Serial Send: summary<0x0D>"), 1) << text.mid(restore).constData();
}

TEST_F(CliEndToEndTest, APlanIsAppliedOnlyWithoutDryRun) {
    plugThree();
    const QString planFile = path("plan.ini");
    QFile plan(planFile);
    ASSERT_TRUE(plan.open(QIODevice::WriteOnly));
    plan.write("[default]\ntalk-range = 4\n\n[HLCHUNKS]\nname = Room 5\nchannels = B,A\n\n[HLELSEWHERE]\nname = Gym\n");
    plan.close();

    TRun run = cli({QStringLiteral("apply"), planFile, QStringLiteral("--dry-run"), QStringLiteral("--json")});
    QJsonObject doc = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_TRUE(doc.value(QStringLiteral("dryRun")).toBool());
    EXPECT_EQ(doc.value(QStringLiteral("notPluggedIn")).toArray(), QJsonArray{QStringLiteral("HLELSEWHERE")});
    QJsonObject five;
    for (const QJsonValue& v : doc.value(QStringLiteral("microphones")).toArray())
        if (v.toObject().value(QStringLiteral("port")).toInt() == 5)
            five = v.toObject();
    EXPECT_EQ(five.value(QStringLiteral("result")).toString(), QStringLiteral("would-change")) << run.out.toStdString();
    EXPECT_EQ(five.value(QStringLiteral("unchanged")).toArray(), QJsonArray{QStringLiteral("name \"Room 5\"")});
    EXPECT_EQ(listJson()[5].value(QStringLiteral("talkRange")).toInt(), 3) << "a dry run sends nothing";

    run = cli({QStringLiteral("apply"), planFile});
    EXPECT_EQ(run.status, 1) << "the silent one fails; " << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("COM5 HLCHUNKS: changed channels B,A, TalkRange 4 (read back); already "
                                                "right: name \"Room 5\"")))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("HLELSEWHERE: not plugged in")));
    auto mics = listJson();
    EXPECT_EQ(mics[5].value(QStringLiteral("talkRange")).toInt(), 4);
    EXPECT_EQ(mics[5].value(QStringLiteral("channel1")).toInt(), 1);

    // A bad plan is refused whole, naming file and line.
    ASSERT_TRUE(plan.open(QIODevice::WriteOnly | QIODevice::Truncate));
    plan.write("[HLCHUNKS]\ntalk-range = 1\nvolume = 11\n");
    plan.close();
    run = cli({QStringLiteral("apply"), planFile});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains(planFile + QStringLiteral(":3: unknown key \"volume\""))) << run.err.toStdString();
    EXPECT_EQ(listJson()[5].value(QStringLiteral("talkRange")).toInt(), 4);
}

// A plan that never ends (a device, a pipe) grew in memory until the program aborted: the size check
// asked for the file's size, which such files report as 0.
TEST_F(CliEndToEndTest, APlanThatNeverEndsIsRefusedAtTheSizeLimit) {
    const auto applyWithDeadline = [this](const QString& planPath) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(CLI_EXE), {QStringLiteral("apply"), planPath});
        const bool finished = p.waitForFinished(30000);
        if (!finished) {
            p.kill();
            p.waitForFinished();
        }
        return std::pair{finished, TRun{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                                        QString::fromUtf8(p.readAllStandardOutput()),
                                        QString::fromUtf8(p.readAllStandardError())}};
    };

    const auto [zeroFinished, zero] = applyWithDeadline(QStringLiteral("/dev/zero"));
    ASSERT_TRUE(zeroFinished) << "still reading /dev/zero after 30 s";
    EXPECT_EQ(zero.status, 2);
    EXPECT_EQ(zero.err, QStringLiteral("padmist-cli: /dev/zero: larger than 1 MiB, not a plan file\n"));

    // A pipe that a writer keeps filling: the writer stops once the program has closed its end.
    const QString fifo = path("plan.fifo");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    signal(SIGPIPE, SIG_IGN);
    std::atomic<bool> stop{false};
    std::thread writer([&fifo, &stop] {
        int fd = -1;
        // Non-blocking until the reader is there, so a program that never opens the pipe cannot hang the
        // test.
        while (fd < 0 && !stop) {
            fd = open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (fd < 0)
            return;
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        const std::string lines(4096, 'y');
        while (!stop && write(fd, lines.data(), lines.size()) > 0) {
        }
        close(fd);
    });
    const auto [fifoFinished, fed] = applyWithDeadline(fifo);
    stop = true;
    writer.join();
    ASSERT_TRUE(fifoFinished) << "still reading the pipe after 30 s";
    EXPECT_EQ(fed.status, 2);
    EXPECT_EQ(fed.err, QStringLiteral("padmist-cli: ") + fifo +
                           QStringLiteral(": larger than 1 MiB, not a plan file\n"));
}

TEST_F(CliEndToEndTest, APortHeldByAnotherOfOurProgramsNamesIt) {
    plug(5, {QStringLiteral("--serial"), QStringLiteral("HLHELD")});
    qputenv("XDG_RUNTIME_DIR", path("runtime").toUtf8());
    TPortLock held;
    ASSERT_TRUE(held.acquire(devicePath(5)));
    TRun run;
    auto mics = listJson(&run);
    EXPECT_EQ(mics[5].value(QStringLiteral("state")).toString(), QStringLiteral("cannot-open"));
    EXPECT_TRUE(mics[5].value(QStringLiteral("error")).toString().contains(
        QStringLiteral("(process %1)").arg(QCoreApplication::applicationPid())))
        << run.out.toStdString();
    held.release();
    EXPECT_EQ(listJson()[5].value(QStringLiteral("state")).toString(), QStringLiteral("ok"));
    qunsetenv("XDG_RUNTIME_DIR");
}

TEST_F(CliEndToEndTest, UpdateOfAllFlashesEachInTurn) {
    plugThree();
    const TRun run = cli({QStringLiteral("update"), QStringLiteral("--all"), QStringLiteral("--file"),
                          QStringLiteral(SAMPLES_DIR "/5081_T_AB_1_23.bin.uld")});
    EXPECT_EQ(run.status, 1) << "the silent one cannot be updated; " << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("COM3: FAILED: no reply"))) << run.out.toStdString();
    // The file given is the one flashed, into the microphone that needs an update too.
    EXPECT_TRUE(run.out.contains(QStringLiteral("COM4: updating with 5081_T_AB_1_23.bin.uld")))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("COM5 HLCHUNKS: updated from 1.20 to 1.23")));
    auto mics = listJson();
    EXPECT_EQ(mics[4].value(QStringLiteral("state")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(mics[4].value(QStringLiteral("firmwareVersion")).toString(), QStringLiteral("1.23"));
    EXPECT_EQ(mics[5].value(QStringLiteral("firmwareVersion")).toString(), QStringLiteral("1.23"));

    // The same file again is left alone unless confirmed.
    const TRun again = cli({QStringLiteral("update"), QStringLiteral("--port"), QStringLiteral("5")});
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(again.out.contains(QStringLiteral("already has firmware 1.23"))) << again.out.toStdString();

    // Each flash is in the history; the silent microphone and the one left alone were not flashed.
    const QJsonArray attempts = historyJson();
    ASSERT_EQ(attempts.size(), 2) << QJsonDocument(attempts).toJson().toStdString();
    const QJsonObject chunks =
        historyJson({QStringLiteral("--serial"), QStringLiteral("HLCHUNKS")}).at(0).toObject();
    EXPECT_EQ(chunks.value(QStringLiteral("result")).toString(), QStringLiteral("succeeded"));
    EXPECT_EQ(chunks.value(QStringLiteral("product")).toString(), QStringLiteral("PID_5081"));
    EXPECT_EQ(chunks.value(QStringLiteral("versionBefore")).toString(), QStringLiteral("1.20"));
    EXPECT_EQ(chunks.value(QStringLiteral("versionAfter")).toString(), QStringLiteral("1.23"));
    EXPECT_EQ(chunks.value(QStringLiteral("fileName")).toString(), QStringLiteral("5081_T_AB_1_23.bin.uld"));
    QFile image(QStringLiteral(SAMPLES_DIR "/5081_T_AB_1_23.bin.uld"));
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    EXPECT_EQ(
        chunks.value(QStringLiteral("fileSha256")).toString(),
        QString::fromLatin1(QCryptographicHash::hash(image.readAll(), QCryptographicHash::Sha256).toHex()));
    EXPECT_GE(chunks.value(QStringLiteral("bytesSent")).toInteger(), image.size());
    EXPECT_GT(chunks.value(QStringLiteral("durationMs")).toInteger(), 0);
    EXPECT_FALSE(chunks.value(QStringLiteral("sessionState")).isNull());
    // The one that needed an update could not say who it was before.
    const QJsonObject bricked =
        attempts.at(0).toObject().value(QStringLiteral("serialNumber")).toString().isEmpty()
            ? attempts.at(0).toObject()
            : attempts.at(1).toObject();
    EXPECT_EQ(bricked.value(QStringLiteral("fileName")).toString(), QStringLiteral("5081_T_AB_1_23.bin.uld"));
    EXPECT_EQ(bricked.value(QStringLiteral("result")).toString(), QStringLiteral("succeeded"));
    EXPECT_EQ(bricked.value(QStringLiteral("versionBefore")).toString(), QString());
    EXPECT_EQ(bricked.value(QStringLiteral("versionAfter")).toString(), QStringLiteral("1.23"));
}

TEST_F(CliEndToEndTest, AMicrophoneThatNeedsAnUpdateTakesTheBaseFileWhenNoneIsGiven) {
    plug(4, {QStringLiteral("--serial"), QStringLiteral("HLBRICKED"), QStringLiteral("--needs-update")});
    const TRun run = cli({QStringLiteral("update"), QStringLiteral("--port"), QStringLiteral("4")});
    EXPECT_EQ(run.status, 0) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("COM4: updating with 5081T.BIN.uld")))
        << run.out.toStdString();
    EXPECT_EQ(listJson()[4].value(QStringLiteral("firmwareVersion")).toString(), QStringLiteral("1.0"));
    const QJsonObject row = historyJson().at(0).toObject();
    EXPECT_EQ(row.value(QStringLiteral("fileName")).toString(), QStringLiteral("5081T.BIN.uld"));
    EXPECT_EQ(row.value(QStringLiteral("result")).toString(), QStringLiteral("succeeded"));
}

TEST_F(CliEndToEndTest, AnUpdateKilledMidTransferIsRecordedAsInterrupted) {
    const QString control = path("mic6.ctl");
    plug(6, {QStringLiteral("--serial"), QStringLiteral("HLKILLED"), QStringLiteral("--control"), control});
    QProcess update;
    // A pause after the load command long enough for a busy simulator to have left for its loader: a
    // session started on the microphone it still was fails before any transfer.
    QProcessEnvironment slower = env;
    slower.insert(QStringLiteral("PADMIST_CLI_UPDATE_WAIT_PERCENT"), QStringLiteral("50"));
    update.setProcessEnvironment(slower);
    update.start(QStringLiteral(CLI_EXE),
                 {QStringLiteral("update"), QStringLiteral("--port"), QStringLiteral("6"),
                  QStringLiteral("--file"), QStringLiteral(SAMPLES_DIR "/5081_T_AB_2_0.bin.uld")});
    ASSERT_TRUE(update.waitForStarted());
    QByteArray output;
    // Waits for one of the status lines; false when the program ended or the time ran out.
    const auto waitForOutput = [&](std::initializer_list<const char*> texts) {
        const auto seen = [&] {
            return std::any_of(texts.begin(), texts.end(),
                               [&](const char* text) { return output.contains(text); });
        };
        QElapsedTimer clock;
        clock.start();
        while (!seen() && update.state() == QProcess::Running && clock.elapsed() < 60000) {
            update.waitForReadyRead(20);
            output += update.readAllStandardOutput();
        }
        return seen();
    };
    // Once the microphone is back as its loader, the line slows down (1 MB at 20 kB/s), so that the
    // transfer is still running when the program is killed. Paced earlier, the simulator would still
    // hold the load command when the program closes the port, which drops it.
    ASSERT_TRUE(waitForOutput({"Waiting for request...", "Transferring..."})) << output.toStdString();
    {
        QFile fifo(control);
        ASSERT_TRUE(fifo.open(QIODevice::WriteOnly));
        fifo.write("pace 20000\n");
    }
    ASSERT_TRUE(waitForOutput({"Transferring..."})) << output.toStdString();

    // Another program looking meanwhile leaves the live row alone.
    QJsonArray attempts = historyJson();
    ASSERT_EQ(attempts.size(), 1);
    EXPECT_EQ(attempts.at(0).toObject().value(QStringLiteral("result")).toString(),
              QStringLiteral("running"));
    ASSERT_EQ(update.state(), QProcess::Running)
        << "the transfer ended before the kill; slow the line further";

    update.kill(); // SIGKILL: nothing of the program runs any more
    ASSERT_TRUE(update.waitForFinished(10000));
    attempts = historyJson({QStringLiteral("--serial"), QStringLiteral("HLKILLED")});
    ASSERT_EQ(attempts.size(), 1);
    const QJsonObject row = attempts.at(0).toObject();
    EXPECT_EQ(row.value(QStringLiteral("result")).toString(), QStringLiteral("interrupted"));
    EXPECT_EQ(row.value(QStringLiteral("versionBefore")).toString(), QStringLiteral("1.20"));
    EXPECT_EQ(row.value(QStringLiteral("fileName")).toString(), QStringLiteral("5081_T_AB_2_0.bin.uld"));

    const TRun table = cli({QStringLiteral("history")});
    EXPECT_TRUE(table.out.contains(QStringLiteral("HLKILLED"))) << table.out.toStdString();
    EXPECT_TRUE(table.out.contains(QStringLiteral("interrupted")));
}

TEST_F(CliEndToEndTest, SettingsTheNewFirmwareResetAreWrittenBack) {
    plug(6, {QStringLiteral("--serial"), QStringLiteral("HLRESET"), QStringLiteral("--name"), QStringLiteral("Room 6"),
             QStringLiteral("--talk-range"), QStringLiteral("5"), QStringLiteral("--reset-on-flash")});
    const TRun run = cli({QStringLiteral("update"), QStringLiteral("--port"), QStringLiteral("6"), QStringLiteral("--file"),
                          QStringLiteral(SAMPLES_DIR "/5081_T_AB_1_23.bin.uld")});
    EXPECT_EQ(run.status, 0) << run.out.toStdString();
    // The window's words: one keeper brings settings back for both.
    EXPECT_TRUE(run.out.contains(
        QStringLiteral("COM6 HLRESET: Settings kept: name \"Room 6\", channels A,B, TalkRange 5 "
                       "(written back after the update: name, TalkRange)")))
        << run.out.toStdString();
    auto mics = listJson();
    EXPECT_EQ(mics[6].value(QStringLiteral("firmwareVersion")).toString(), QStringLiteral("1.23"));
    EXPECT_EQ(mics[6].value(QStringLiteral("name")).toString(), QStringLiteral("Room 6"));
    EXPECT_EQ(mics[6].value(QStringLiteral("talkRange")).toInt(), 5);
    QFile log(dataPath() + QStringLiteral("/diagnostic.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Settings kept: name \"Room 6\""));
    // The attempt's row in the history says so too.
    const TRun history = cli({QStringLiteral("history"), QStringLiteral("--json")});
    const QJsonArray attempts = QJsonDocument::fromJson(history.out.toUtf8()).object().value(QStringLiteral("attempts")).toArray();
    ASSERT_EQ(attempts.size(), 1) << history.out.toStdString();
    EXPECT_TRUE(attempts.first().toObject().value(QStringLiteral("settingsRestored")).toString().startsWith(
        QStringLiteral("Settings kept: name \"Room 6\"")))
        << history.out.toStdString();
    EXPECT_EQ(attempts.first().toObject().value(QStringLiteral("versionAfter")).toString(), QStringLiteral("1.23"));
}

TEST_F(CliEndToEndTest, AFailedReadinessCheckSendsNothingAndSaysTheFix) {
    plug(7, {QStringLiteral("--serial"), QStringLiteral("HLFLAT"), QStringLiteral("--battery"), QStringLiteral("5")});
    const TRun run = cli({QStringLiteral("update"), QStringLiteral("--all"), QStringLiteral("--file"),
                          QStringLiteral(SAMPLES_DIR "/5081_T_AB_1_23.bin.uld")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.contains(QStringLiteral("COM7 HLFLAT: FAILED: not ready for an update"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("[FAILED] Battery: 5 %, less than 10 %. Fix: ")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("[ok] Firmware file: 5081_T_AB_1_23.bin.uld")));
    EXPECT_EQ(listJson()[7].value(QStringLiteral("firmwareVersion")).toString(), QStringLiteral("1.20"));
}

// The bundle of a session hides the microphone's serial number and the user's home folder in every file,
// and a standard tool reads it.
TEST_F(CliEndToEndTest, ASupportBundleHidesTheSerialNumberAndTheHomeFolder) {
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty())
        GTEST_SKIP() << "unzip is not installed (scripts/deps.sh test)";
    const QString userHome = path("users") + QStringLiteral("/zelda.quistorp");
    const QString dataHome = userHome + QStringLiteral("/.local/share");
    const QString dataFolder = dataHome + QStringLiteral("/Harlune/Padmist");
    ASSERT_TRUE(QDir().mkpath(dataFolder));
    env.insert(QStringLiteral("HOME"), userHome);
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    const QString serial = QStringLiteral("HLBUNDLE7");
    plug(5, {QStringLiteral("--serial"), serial, QStringLiteral("--name"), QStringLiteral("Room 5")});

    TRun run = cli({QStringLiteral("list")});
    ASSERT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    run = cli({QStringLiteral("set"), QStringLiteral("--serial"), serial, QStringLiteral("--talk-range"), QStringLiteral("4")});
    ASSERT_EQ(run.status, 0) << run.out.toStdString();
    // A crash report names the program's path, under the home folder for a program built there.
    QFile report(dataFolder + QStringLiteral("/bugreport.txt"));
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    report.write("=== Error report ===\nExecutable: " + userHome.toUtf8() + "/build/padmist\n");
    report.close();
    QByteArray raw;
    for (const QString& name : {QStringLiteral("diagnostic.log"), QStringLiteral("bugreport.txt")}) {
        QFile f(dataFolder + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        raw += f.readAll();
    }
    ASSERT_TRUE(raw.contains(serial.toUtf8()) && raw.contains(userHome.toUtf8())) << "nothing to hide";

    const QString bundle = userHome + QStringLiteral("/support.zip");
    run = cli({QStringLiteral("support-bundle"), bundle});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();

    QProcess test;
    test.start(unzip, {QStringLiteral("-t"), bundle});
    ASSERT_TRUE(test.waitForFinished(30000));
    EXPECT_EQ(test.exitCode(), 0) << test.readAllStandardOutput().toStdString();
    QProcess list;
    list.start(unzip, {QStringLiteral("-Z1"), bundle});
    ASSERT_TRUE(list.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("diagnostic.log"), QStringLiteral("bugreport.txt"), QStringLiteral("system.txt")}));
    QProcess extract;
    extract.start(unzip, {QStringLiteral("-p"), bundle});
    ASSERT_TRUE(extract.waitForFinished(30000));
    const QByteArray content = extract.readAllStandardOutput();
    EXPECT_FALSE(content.contains(serial.toUtf8()));
    EXPECT_FALSE(content.contains(userHome.toUtf8()));
    EXPECT_FALSE(content.contains("zelda.quistorp"));
    // The same microphone keeps one name, the home folder is still recognisable as such.
    EXPECT_TRUE(content.contains("set --serial SN-")) << content.toStdString();
    EXPECT_TRUE(content.contains("Executable: <home>/build/padmist"));
    EXPECT_TRUE(content.contains("COM5: vendor 23DC, product ")) << content.toStdString();
    EXPECT_TRUE(content.contains("Distribution: "));
}

// The lines of a diagnostic log without their time stamps, the serial log left out (how the system splits
// the received bytes into reads differs from run to run).
QStringList logMessages(const QString& file) {
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    QStringList messages;
    for (const QString& line :
         QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QString message = line.section(u' ', 2);
        // The link reads the port as bytes arrive, so where a reply's chunks fall depends on timing
        // (a replay at another speed merges or splits them); the lines per chunk are left out.
        if (!message.startsWith(QLatin1String("D Serial ")) &&
            !message.startsWith(QLatin1String("D Device Manager: Process response.")))
            messages.append(message);
    }
    return messages;
}

// A session recorded with serial logging on, replayed by the simulator into the same commands: the same
// values shown and the same device manager lines.
TEST_F(CliEndToEndTest, AReplayedSessionShowsTheSameValues) {
    const QString dataFolder = dataPath();
    ASSERT_NO_FATAL_FAILURE(turnOnSerialLogging());
    const QList<QStringList> session{{QStringLiteral("list"), QStringLiteral("--json")},
                                     {QStringLiteral("set"), QStringLiteral("--port"), QStringLiteral("5"),
                                      QStringLiteral("--name"), QStringLiteral("Lab 2")},
                                     {QStringLiteral("set"), QStringLiteral("--port"), QStringLiteral("5"),
                                      QStringLiteral("--channels"), QStringLiteral("B,A")},
                                     {QStringLiteral("set"), QStringLiteral("--port"), QStringLiteral("5"),
                                      QStringLiteral("--talk-range"), QStringLiteral("4")},
                                     {QStringLiteral("list"), QStringLiteral("--json")}};
    const auto runSession = [&] {
        static const QRegularExpression devicePath(QStringLiteral(R"("devicePath": "[^"]*")"));
        QStringList outputs;
        for (const QStringList& args : session) {
            const TRun r = cli(args);
            outputs << QString::number(r.status) + u'\n' + QString(r.out).replace(devicePath, QString()) +
                           r.err;
        }
        return outputs;
    };
    const QString log = dataFolder + QStringLiteral("/diagnostic.log");
    const QString recorded = path("recorded.log");

    plug(5, {QStringLiteral("--serial"), QStringLiteral("HLREPLAY1"), QStringLiteral("--name"),
             QStringLiteral("Room 5")});
    const QStringList recordedOut = runSession();
    ASSERT_TRUE(recordedOut.last().contains(QStringLiteral("\"name\": \"Lab 2\"")))
        << recordedOut.last().toStdString();
    ASSERT_TRUE(recordedOut.last().contains(QStringLiteral("\"talkRange\": 4")));
    ASSERT_TRUE(recordedOut.last().contains(QStringLiteral("\"channel1\": 1")));
    for (auto& sim : sims) {
        sim->terminate();
        sim->waitForFinished(5000);
    }
    sims.clear();
    ASSERT_TRUE(QFile::rename(log, recorded));

    plug(5, {QStringLiteral("--replay"), recorded, QStringLiteral("--speed"), QStringLiteral("2")});
    const QStringList replayedOut = runSession();
    for (qsizetype i = 0; i < session.size(); ++i)
        EXPECT_EQ(replayedOut.at(i), recordedOut.at(i)) << session.at(i).join(u' ').toStdString();
    const QStringList recordedLines = logMessages(recorded);
    EXPECT_TRUE(recordedLines.contains(QStringLiteral("D Device Manager: Got Set TalkRange Response.")));
    EXPECT_EQ(logMessages(log), recordedLines);
}

// ---- updates ----

// The data folder's newest file (what check-update downloaded) is flashed when no file is given.
TEST_F(CliEndToEndTest, UpdateWithoutAFileFlashesTheNewestFileOfTheDataFolder) {
    plug(6, {QStringLiteral("--serial"), QStringLiteral("HLNOFILE"), QStringLiteral("--firmware"), QStringLiteral("1.20")});
    ASSERT_TRUE(QDir().mkpath(dataPath()));
    ASSERT_TRUE(QFile::copy(QStringLiteral(SAMPLES_DIR "/5081_T_AB_1_23.bin.uld"),
                            dataPath() + QStringLiteral("/5081_T_AB_1_23.bin.uld")));
    const TRun run = cli({QStringLiteral("update"), QStringLiteral("--port"), QStringLiteral("6")});
    EXPECT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("COM6 HLNOFILE: updated from 1.20 to 1.23"))) << run.out.toStdString();
    EXPECT_EQ(listJson()[6].value(QStringLiteral("firmwareVersion")).toString(), QStringLiteral("1.23"));
}

// A reader that leaves after the first line once ended the program by SIGPIPE right after the load
// command, leaving the microphone in its loader.
TEST_F(CliEndToEndTest, AnUpdateWhoseOutputReaderLeavesFinishesTheFlash) {
    plug(6, {QStringLiteral("--serial"), QStringLiteral("HLPIPE"), QStringLiteral("--firmware"),
             QStringLiteral("1.20")});
    QProcess shell;
    shell.setProcessEnvironment(env);
    // The shell's own way: the program's status is the first of the pipeline's.
    shell.start(QStringLiteral("/bin/bash"),
                {QStringLiteral("-c"),
                 QStringLiteral("\"$@\" | head -n 1; echo \"status ${PIPESTATUS[0]}\" >&2"),
                 QStringLiteral("bash"), QStringLiteral(CLI_EXE), QStringLiteral("--timeout"),
                 QStringLiteral("1"), QStringLiteral("update"), QStringLiteral("--port"), QStringLiteral("6"),
                 QStringLiteral("--file"), QStringLiteral(SAMPLES_DIR "/5081_T_AB_2_0.bin.uld")});
    ASSERT_TRUE(shell.waitForFinished(120000));
    const QString out = QString::fromUtf8(shell.readAllStandardOutput());
    const QString err = QString::fromUtf8(shell.readAllStandardError());
    EXPECT_EQ(out, QStringLiteral("COM6 HLPIPE: updating with 5081_T_AB_2_0.bin.uld\n"));
    EXPECT_TRUE(err.endsWith(QStringLiteral("status 0\n"))) << "141 is SIGPIPE: " << err.toStdString();

    auto mics = listJson();
    EXPECT_EQ(mics[6].value(QStringLiteral("state")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(mics[6].value(QStringLiteral("firmwareVersion")).toString(), QStringLiteral("2.0"));
    const QJsonArray attempts = historyJson({QStringLiteral("--serial"), QStringLiteral("HLPIPE")});
    ASSERT_EQ(attempts.size(), 1);
    EXPECT_EQ(attempts.at(0).toObject().value(QStringLiteral("result")).toString(),
              QStringLiteral("succeeded"));
    QFile log(dataPath() + QStringLiteral("/diagnostic.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("could not write all of its output"));
}

// An update run as a process whose output is read while it runs.
class TUpdateProcess {
public:
    TUpdateProcess(const QProcessEnvironment& env, const QStringList& args) {
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(CLI_EXE), QStringList{QStringLiteral("update")} + args);
    }
    // Waits until the output holds text; false after the deadline or the process's end.
    bool waitForOutput(const QString& text, int ms = 60000) {
        QElapsedTimer clock;
        clock.start();
        while (!out.contains(text) && clock.elapsed() < ms) {
            if (process.state() == QProcess::NotRunning)
                break;
            process.waitForReadyRead(50);
            out += QString::fromUtf8(process.readAllStandardOutput());
        }
        return out.contains(text);
    }
    TRun finish() {
        EXPECT_TRUE(process.waitForFinished(120000));
        out += QString::fromUtf8(process.readAllStandardOutput());
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, out,
                QString::fromUtf8(process.readAllStandardError())};
    }
    QProcess process;
    QString out;
};

// The file is served from a copy of the update's own: the data folder's file deleted during the update
// (as a check-update's scan does with all but the newest) does not reach the loader.
TEST_F(CliEndToEndTest, TheFileBeingFlashedMayBeDeletedMeanwhile) {
    plug(6, {QStringLiteral("--serial"), QStringLiteral("HLDELETED"), QStringLiteral("--firmware"), QStringLiteral("1.20")});
    TUpdateProcess update(env, {QStringLiteral("--port"), QStringLiteral("6"), QStringLiteral("--file"),
                                QStringLiteral(SAMPLES_DIR "/5081_T_AB_1_23.bin.uld")});
    ASSERT_TRUE(update.waitForOutput(QStringLiteral("Initializing..."))) << update.out.toStdString();
    EXPECT_TRUE(QFile::remove(dataPath() + QStringLiteral("/5081_T_AB_1_23.bin.uld")));
    const TRun run = update.finish();
    EXPECT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(listJson()[6].value(QStringLiteral("firmwareVersion")).toString(), QStringLiteral("1.23"));
}

// An update takes only the microphone it was asked for, and holds it to its end: through the load
// command, the loader's tty and the restart, another of our programs is told it is being updated and
// opens nothing (opening the loader's port meanwhile took the session's bytes), while a microphone on
// another port stays free for whatever runs beside it.
TEST_F(CliEndToEndTest, AnUpdateHoldsItsOwnMicrophoneOnlyAndOthersAreToldItIsUpdating) {
    plug(6, {QStringLiteral("--serial"), QStringLiteral("HLBUSY"), QStringLiteral("--firmware"),
             QStringLiteral("1.20")});
    plug(7, {QStringLiteral("--serial"), QStringLiteral("HLFREE"), QStringLiteral("--name"),
             QStringLiteral("Room 7")});
    qputenv("XDG_RUNTIME_DIR", path("runtime").toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("XDG_RUNTIME_DIR"); });
    // The loader is back 200 ms after the load command; the update leaves it alone for the first ~3 s.
    QProcessEnvironment slow = env;
    slow.insert(QStringLiteral("PADMIST_CLI_UPDATE_WAIT_PERCENT"), QStringLiteral("99"));
    TUpdateProcess update(slow, {QStringLiteral("--port"), QStringLiteral("6"), QStringLiteral("--file"),
                                 QStringLiteral(SAMPLES_DIR "/5081_T_AB_1_23.bin.uld")});
    ASSERT_TRUE(update.waitForOutput(QStringLiteral("Initializing..."))) << update.out.toStdString();
    // The restart into the loader is an unplug and a plug (its tty may get the same path again).
    const QString devFile = path("bus") + QStringLiteral("/COM6.dev");
    QElapsedTimer clock;
    clock.start();
    while (QFile::exists(devFile) && clock.elapsed() < 10000)
        QThread::msleep(2);
    while (!QFile::exists(devFile) && clock.elapsed() < 10000)
        QThread::msleep(2);
    ASSERT_TRUE(QFile::exists(devFile) && !devicePath(6).isEmpty()) << "the loader did not come back";
    EXPECT_EQ(TPortLock::holderOf(devicePath(7)), 0) << "the update holds a port it was not asked for";

    TRun listed;
    auto mics = listJson(&listed);
    ASSERT_EQ(mics.count(6), 1u) << listed.out.toStdString();
    EXPECT_EQ(mics[6].value(QStringLiteral("state")).toString().toStdString(), "cannot-open")
        << listed.out.toStdString();
    EXPECT_EQ(mics[6].value(QStringLiteral("error")).toString().toStdString(),
              QStringLiteral("in use (updating) by padmist-cli (process %1)")
                  .arg(update.process.processId())
                  .toStdString());
    EXPECT_EQ(mics[7].value(QStringLiteral("state")).toString().toStdString(), "ok");
    const TRun set = cli({QStringLiteral("set"), QStringLiteral("--port"), QStringLiteral("7"),
                          QStringLiteral("--name"), QStringLiteral("Room 7b")});
    EXPECT_EQ(set.status, 0) << set.out.toStdString() << set.err.toStdString();

    const TRun run = update.finish();
    EXPECT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("COM6 HLBUSY: updated from 1.20 to 1.23")))
        << run.out.toStdString();
    mics = listJson(&listed);
    EXPECT_EQ(mics[6].value(QStringLiteral("firmwareVersion")).toString().toStdString(), "1.23")
        << listed.out.toStdString();
    EXPECT_EQ(mics[7].value(QStringLiteral("name")).toString().toStdString(), "Room 7b");
}

// A microphone that answers its summary but never a setting: the reply's absence is told as such, not
// as a refusal to save.
TEST_F(CliEndToEndTest, ASettingNeverAnsweredIsReportedAsNoReply) {
    const QString log = path("deaf.log");
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("18Dec2026 01:00:00.000 D Serial Send: summary<0x0D>\r\n"
                "18Dec2026 01:00:00.040 D Serial Recv: summary=Room 9,HLDEAF,1.20,0,1,3,85<0x0D><0x0A>\r\n");
    }
    plug(9, {QStringLiteral("--serial"), QStringLiteral("HLDEAF"), QStringLiteral("--replay"), log});
    const TRun run = cli({QStringLiteral("set"), QStringLiteral("--port"), QStringLiteral("9"),
                          QStringLiteral("--talk-range"), QStringLiteral("2")});
    EXPECT_EQ(run.status, 1) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("COM9 HLDEAF: FAILED: no reply to the TalkRange command")))
        << run.out.toStdString();
}

// A stop request during set: the setting whose reply is on its way is finished, nothing further is
// sent, and the result says which values were changed and which were not.
TEST_F(CliEndToEndTest, AStopRequestDuringSetSaysWhatWasAlreadyChanged) {
    turnOnSerialLogging();
    plug(8, {QStringLiteral("--serial"), QStringLiteral("HLHALF"), QStringLiteral("--name"),
             QStringLiteral("Room 8"), QStringLiteral("--talk-range"), QStringLiteral("3"),
             QStringLiteral("--delay"), QStringLiteral("400")});
    QProcess set;
    set.setProcessEnvironment(env);
    set.start(QStringLiteral(CLI_EXE),
              {QStringLiteral("--timeout"), QStringLiteral("1"), QStringLiteral("set"),
               QStringLiteral("--port"), QStringLiteral("8"), QStringLiteral("--name"),
               QStringLiteral("Room 8b"), QStringLiteral("--talk-range"), QStringLiteral("5")});
    ASSERT_TRUE(set.waitForStarted());
    // The name's command (tag 0) is out; its reply comes 400 ms later.
    QFile log(dataPath() + QStringLiteral("/diagnostic.log"));
    QElapsedTimer clock;
    clock.start();
    while (!(log.open(QIODevice::ReadOnly) && log.readAll().contains("Serial Sent: 0")) &&
           clock.elapsed() < 30000) {
        log.close();
        QThread::msleep(5);
    }
    ASSERT_EQ(::kill(static_cast<pid_t>(set.processId()), SIGINT), 0);
    ASSERT_TRUE(set.waitForFinished(60000));
    const QString out = QString::fromUtf8(set.readAllStandardOutput());
    EXPECT_EQ(set.exitCode(), 128 + SIGINT) << out.toStdString();
    EXPECT_TRUE(out.contains(
        QStringLiteral("COM8 HLHALF: FAILED: stopped: changed name \"Room 8b\"; not changed: TalkRange 5")))
        << out.toStdString();
    const QJsonObject mic = listJson()[8];
    EXPECT_EQ(mic.value(QStringLiteral("name")).toString(), QStringLiteral("Room 8b"));
    EXPECT_EQ(mic.value(QStringLiteral("talkRange")).toInt(), 3);
}

// A history that cannot be read is said to be so, never shown as one without updates.
TEST_F(CliEndToEndTest, AnUnreadableHistoryIsNotReportedAsEmpty) {
    const QString database = dataPath() + QStringLiteral("/history.sqlite");
    ASSERT_TRUE(QDir().mkpath(dataPath()));
    {
        TUpdateHistory history(database);
        TAttemptStart start;
        start.serialNumber = QStringLiteral("HLCUT");
        history.beginAttempt(start);
    }
    QFile whole(database);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray valid = whole.readAll();
    whole.close();
    ASSERT_GT(valid.size(), 1024);
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"zeroed",
         [&] {
             QFile f(database);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(valid.size(), '\0'));
         }},
        {"truncated",
         [&] {
             QFile f(database);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(valid.left(100));
         }},
        {"a directory",
         [&] {
             ASSERT_TRUE(QDir().mkpath(database));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(database).removeRecursively();
        QFile::remove(database);
        for (const char* suffix : {"-wal", "-shm"})
            QFile::remove(database + QLatin1String(suffix));
        c.make();
        for (const QStringList& args : {QStringList{QStringLiteral("history")},
                                        QStringList{QStringLiteral("history"), QStringLiteral("--json")}}) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(CLI_EXE), args);
            ASSERT_TRUE(p.waitForFinished(60000));
            const QString out = QString::fromUtf8(p.readAllStandardOutput());
            EXPECT_EQ(p.exitCode(), 1) << out.toStdString();
            EXPECT_TRUE(out.isEmpty()) << "no (empty) history printed: " << out.toStdString();
            EXPECT_TRUE(p.readAllStandardError().contains("cannot be read"));
        }
    }
    QDir(database).removeRecursively();
}

// SIGINT, SIGTERM or SIGHUP: before the load command nothing is sent and nothing changes; after it the
// flash is finished first. Either way the command ends with 128 plus the signal and says what was done;
// what the stop left undone (the restart, the settings the new firmware reset) is done by the next run
// that finds the microphone.
TEST_F(CliEndToEndTest, AStopRequestChangesNothingBeforeTheLoadCommandAndFinishesTheFlashAfterIt) {
    plug(6, {QStringLiteral("--serial"), QStringLiteral("HLSTOP"), QStringLiteral("--firmware"),
             QStringLiteral("1.20"), QStringLiteral("--name"), QStringLiteral("Front Desk"),
             QStringLiteral("--reset-on-flash")});
    const QStringList args{QStringLiteral("--port"), QStringLiteral("6"), QStringLiteral("--file"),
                           QStringLiteral(SAMPLES_DIR "/5081_T_AB_1_23.bin.uld")};
    {
        SCOPED_TRACE("before the load command");
        TUpdateProcess update(env, args);
        // The signals are caught before the log is opened, so its first line means they are.
        QElapsedTimer clock;
        clock.start();
        QFile log(dataPath() + QStringLiteral("/diagnostic.log"));
        while (!(log.open(QIODevice::ReadOnly) && log.readAll().contains("padmist-cli v")) && clock.elapsed() < 30000) {
            log.close();
            QThread::msleep(5);
        }
        ASSERT_EQ(::kill(static_cast<pid_t>(update.process.processId()), SIGTERM), 0);
        const TRun run = update.finish();
        EXPECT_EQ(run.status, 128 + SIGTERM) << run.out.toStdString() << run.err.toStdString();
        EXPECT_FALSE(run.out.contains(QStringLiteral("updating with"))) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("COM6")) && run.out.contains(QStringLiteral("stopped before")))
            << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("stopped by signal 15"))) << run.err.toStdString();
        EXPECT_EQ(listJson()[6].value(QStringLiteral("firmwareVersion")).toString(), QStringLiteral("1.20"));
        for (const QJsonValue& row : historyJson())
            EXPECT_NE(row.toObject().value(QStringLiteral("result")).toString(), QStringLiteral("running"));
    }
    {
        SCOPED_TRACE("after the load command");
        TUpdateProcess update(env, args);
        ASSERT_TRUE(update.waitForOutput(QStringLiteral("Initializing..."))) << update.out.toStdString();
        ASSERT_EQ(::kill(static_cast<pid_t>(update.process.processId()), SIGINT), 0);
        const TRun run = update.finish();
        EXPECT_EQ(run.status, 128 + SIGINT) << run.out.toStdString() << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("finishing the flash under way first"))) << run.err.toStdString();
        // Not "updated": the microphone was not seen with its new firmware.
        EXPECT_TRUE(
            run.out.contains(QStringLiteral("COM6 HLSTOP: stopped after the transfer, before the microphone "
                                            "was back: the update is not confirmed; settings not written "
                                            "back: name \"Front Desk\"")))
            << run.out.toStdString();
        const QJsonArray attempts = historyJson();
        ASSERT_FALSE(attempts.isEmpty());
        EXPECT_EQ(attempts.first().toObject().value(QStringLiteral("result")).toString(),
                  QStringLiteral("interrupted"));
        // The simulator restarts into its new firmware a moment after the transfer, with its factory name.
        QJsonObject mic;
        QElapsedTimer restart;
        restart.start();
        while ((mic = listJson()[6]).value(QStringLiteral("firmwareVersion")).toString() !=
                   QStringLiteral("1.23") &&
               restart.elapsed() < 30000)
            QThread::msleep(200);
        EXPECT_EQ(mic.value(QStringLiteral("firmwareVersion")).toString(), QStringLiteral("1.23"));
        EXPECT_NE(mic.value(QStringLiteral("name")).toString(), QStringLiteral("Front Desk"));
    }
    {
        SCOPED_TRACE("the next run that finds the microphone");
        const TRun run =
            cli({QStringLiteral("update"), QStringLiteral("--port"), QStringLiteral("6"),
                 QStringLiteral("--file"), QStringLiteral(SAMPLES_DIR "/5081_T_AB_1_23.bin.uld")});
        EXPECT_TRUE(run.out.contains(
            QStringLiteral("COM6 HLSTOP: Earlier update with 5081_T_AB_1_23.bin.uld finished "
                           "now: succeeded; Settings kept: name \"Front Desk\"")))
            << run.out.toStdString();
        EXPECT_EQ(listJson()[6].value(QStringLiteral("name")).toString(), QStringLiteral("Front Desk"));
        const QJsonObject row = historyJson().first().toObject();
        EXPECT_EQ(row.value(QStringLiteral("result")).toString(), QStringLiteral("succeeded"));
        EXPECT_EQ(row.value(QStringLiteral("versionAfter")).toString(), QStringLiteral("1.23"));
        EXPECT_TRUE(
            row.value(QStringLiteral("settingsRestored")).toString().contains(QStringLiteral("written back")))
            << row.value(QStringLiteral("settingsRestored")).toString().toStdString();
    }
}

} // namespace

namespace {

// A TCP port nobody listens on now, for a server started next (which may lose it to another program
// in between: the caller tries again).
int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

// The samples of an exposition text by name and labels, labels sorted by name: `name{a="1",b="2"}`.
std::map<QString, double> exposedSamples(const QString& text) {
    static const QRegularExpression sample(
        QStringLiteral(R"(^([a-zA-Z_:][a-zA-Z0-9_:]*)(\{(.*)\})? (\S+)$)"));
    static const QRegularExpression label(
        QStringLiteral(R"re(([a-zA-Z_][a-zA-Z0-9_]*)="((?:[^"\\]|\\.)*)",?)re"));
    std::map<QString, double> samples;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const auto m = sample.match(line);
        if (!m.hasMatch())
            continue;
        QStringList labels;
        for (auto it = label.globalMatch(m.captured(3)); it.hasNext();) {
            const auto l = it.next();
            labels.append(l.captured(1) + QStringLiteral("=\"") + l.captured(2) + QLatin1Char('"'));
        }
        labels.sort();
        samples[m.captured(1) + QLatin1Char('{') + labels.join(QLatin1Char(',')) + QLatin1Char('}')] =
            m.captured(4).toDouble();
    }
    return samples;
}

} // namespace

// The metrics as Prometheus gets them: written by the command for the real node exporter's textfile
// collector, scraped over HTTP, and accepted by promtool.
TEST_F(CliEndToEndTest, TheNodeExporterServesTheMicrophonesMetrics) {
    const QString exporter = QStringLiteral("/usr/bin/prometheus-node-exporter");
    const QString promtool = QStringLiteral("/usr/bin/promtool");
    if (!QFile::exists(exporter) || !QFile::exists(promtool))
        GTEST_SKIP() << "prometheus-node-exporter and prometheus (promtool) are not installed";
    plugThree();
    // A newer file in the data folder, and the history of one microphone plugged in and one that is not.
    ASSERT_TRUE(QDir().mkpath(dataPath()));
    ASSERT_TRUE(QFile::copy(QStringLiteral(SAMPLES_DIR "/5081_T_AB_1_23.bin.uld"),
                            dataPath() + QStringLiteral("/5081_T_AB_1_23.bin.uld")));
    {
        TUpdateHistory history(dataPath() + QStringLiteral("/history.sqlite"));
        TAttemptStart start;
        start.serialNumber = QStringLiteral("HLCHUNKS");
        start.product = QStringLiteral("PID_5081");
        start.versionBefore = QStringLiteral("1.20");
        start.started = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
        TAttemptEnd end;
        end.result = TUpdateHistory::resultFailed;
        end.durationMs = 42000;
        history.completeAttempt(history.beginAttempt(start), end);
        start.serialNumber = QStringLiteral("HLAWAY");
        start.product = QStringLiteral("PID_5088");
        end.result = TUpdateHistory::resultSucceeded;
        history.completeAttempt(history.beginAttempt(start), end);
    }
    const QString textDir = path("textfile");
    ASSERT_TRUE(QDir().mkpath(textDir));
    // Files the collector must never see half written are written beside it under another name.
    const TRun run = cli(
        {QStringLiteral("metrics"), QStringLiteral("--output"), textDir + QStringLiteral("/padmist.prom")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_EQ(QDir(textDir).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("padmist.prom")});
    QFile written(textDir + QStringLiteral("/padmist.prom"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    EXPECT_TRUE(written.permissions() & QFileDevice::ReadOther) << "the exporter runs as a user of its own";

    QProcess lint;
    lint.start(promtool, {QStringLiteral("check"), QStringLiteral("metrics")});
    ASSERT_TRUE(lint.waitForStarted());
    lint.write(text);
    lint.closeWriteChannel();
    ASSERT_TRUE(lint.waitForFinished(60000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardOutput().toStdString()
                                  << lint.readAllStandardError().toStdString() << text.toStdString();

    // Standard output carries the same series.
    const TRun printed = cli({QStringLiteral("metrics")});
    EXPECT_EQ(printed.status, 0);
    EXPECT_TRUE(
        printed.out.contains(QStringLiteral("padmist_microphone_battery_percent{serial=\"HLCHUNKS\"")))
        << printed.out.toStdString();

    QProcess node;
    node.setProcessChannelMode(QProcess::MergedChannels);
    QString url;
    std::map<QString, double> scraped;
    const auto scrape = [&] {
        QProcess get;
        get.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-c"),
                   QStringLiteral(
                       "import sys, urllib.request\n"
                       "sys.stdout.write(urllib.request.urlopen(sys.argv[1], timeout=10).read().decode())"),
                   url});
        get.waitForFinished(30000);
        return get.exitCode() == 0 ? QString::fromUtf8(get.readAllStandardOutput()) : QString();
    };
    for (int attempt = 0; attempt < 5 && scraped.empty(); ++attempt) {
        const int port = freeLoopbackPort();
        ASSERT_GT(port, 0);
        url = QStringLiteral("http://127.0.0.1:%1/metrics").arg(port);
        node.start(exporter,
                   {QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(port),
                    QStringLiteral("--collector.disable-defaults"), QStringLiteral("--collector.textfile"),
                    QStringLiteral("--collector.textfile.directory=") + textDir});
        ASSERT_TRUE(node.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        while (node.state() == QProcess::Running && clock.elapsed() < 60000) {
            // The file is there before the exporter starts: its first answer is the one to check.
            const QString body = scrape();
            if (!body.isEmpty()) {
                scraped = exposedSamples(body);
                break;
            }
            node.waitForFinished(200);
        }
        if (scraped.empty()) {
            node.kill();
            node.waitForFinished(5000);
        }
    }
    const QString log = QString::fromUtf8(node.readAll());
    node.terminate();
    node.waitForFinished(10000);
    ASSERT_FALSE(scraped.empty()) << log.toStdString();

    const std::pair<const char*, double> expected[] = {
        {R"(padmist_microphone_connected{port="5",product="5081",serial="HLCHUNKS"})", 1},
        {R"(padmist_microphone_connected{port="3",product="5081",serial=""})", 1},
        {R"(padmist_microphone_connected{port="",product="5088",serial="HLAWAY"})", 0},
        {R"(padmist_microphone_state{port="4",product="5081",serial="",state="needs-update"})", 1},
        {R"(padmist_microphone_state{port="3",product="5081",serial="",state="no-reply"})", 1},
        {R"(padmist_microphone_battery_percent{port="5",product="5081",serial="HLCHUNKS"})", 85},
        {R"(padmist_microphone_charging{port="5",product="5081",serial="HLCHUNKS"})", 1},
        {R"(padmist_microphone_firmware_info{port="5",product="5081",serial="HLCHUNKS",version="1.20"})", 1},
        {R"(padmist_microphone_update_available{port="5",product="5081",serial="HLCHUNKS"})", 1},
        {R"(padmist_microphone_update_available{port="4",product="5081",serial=""})", 1},
        {R"(padmist_microphone_last_update_success{port="5",product="5081",result="failed",serial="HLCHUNKS"})",
         0},
        {R"(padmist_microphone_last_update_success{port="",product="5088",result="succeeded",serial="HLAWAY"})",
         1},
        // 2026-12-01T09:00:00Z and 42 s.
        {R"(padmist_microphone_last_update_timestamp_seconds{port="5",product="5081",serial="HLCHUNKS"})",
         1796115600 + 42},
        {R"(padmist_cli_metrics_success{})", 1},
        // The collector read the file without error.
        {R"(node_textfile_scrape_error{})", 0},
    };
    for (const auto& [series, value] : expected) {
        const auto found = scraped.find(QString::fromUtf8(series));
        ASSERT_NE(found, scraped.end()) << series << "\n" << text.toStdString();
        EXPECT_EQ(found->second, value) << series;
    }
    // Nothing is guessed for the microphone that does not answer.
    EXPECT_EQ(scraped.count(
                  QStringLiteral(R"(padmist_microphone_battery_percent{port="3",product="5081",serial=""})")),
              0u);
    EXPECT_GT(scraped[QStringLiteral("padmist_cli_metrics_duration_seconds{}")], 0);
}

namespace {

// python3's static file server on a free loopback port, serving a folder as it is.
class TStaticWebServer {
public:
    explicit TStaticWebServer(const QString& folder) {
        python.setProcessChannelMode(QProcess::MergedChannels);
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("--bind"),
                      QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), folder, QStringLiteral("0")});
        const QRegularExpression portPattern(QStringLiteral("port (\\d+)"));
        QByteArray banner;
        QElapsedTimer clock;
        clock.start();
        while (!portPattern.match(QString::fromLatin1(banner)).hasMatch() && clock.elapsed() < 30000 &&
               python.state() != QProcess::NotRunning) {
            python.waitForReadyRead(50);
            banner += python.readAll();
        }
        port = portPattern.match(QString::fromLatin1(banner)).captured(1);
    }
    ~TStaticWebServer() { stop(); }
    void stop() {
        python.kill();
        python.waitForFinished(5000);
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:") + port + QLatin1Char('/'); }
    bool running() const { return !port.isEmpty(); }

private:
    QProcess python;
    QString port;
};

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void putFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray sha256Hex(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); }

} // namespace

// A school's mirror: made by the command from the update service, served by another web server, and
// named by a locked system-wide options file, it updates a microphone through check-update and update.
TEST_F(CliEndToEndTest, AMirrorMadeByTheCommandServesAnUpdate) {
    const QString service = path("service");
    const QString firmware = service + QStringLiteral("/updates/firmware/");
    const QByteArray v123 = fileBytes(QStringLiteral(SAMPLES_DIR "/5081_T_AB_1_23.bin.uld"));
    const QByteArray v130 = fileBytes(QStringLiteral(SAMPLES_DIR "/5081_T_AB_1_30.bin.uld"));
    const QByteArray v20 = fileBytes(QStringLiteral(SAMPLES_DIR "/5081_T_AB_2_0.bin.uld"));
    ASSERT_FALSE(v123.isEmpty());
    putFile(firmware + QStringLiteral("lst"), "5081_T_AB_1_23.bin.uld\n");
    putFile(firmware + QStringLiteral("get/5081_T_AB_1_23.bin.uld"), v123);
    putFile(firmware + QStringLiteral("SHA256SUMS"), sha256Hex(v123) + "  5081_T_AB_1_23.bin.uld\n");
    TStaticWebServer harlune(service);
    ASSERT_TRUE(harlune.running());
    putFile(dataPath() + QStringLiteral("/options.ini"), "[General]\nharluneServerURL=" + harlune.baseUrl().toUtf8() + "\n");

    const QString mirror = path("mirror");
    const QString mirrored = mirror + QStringLiteral("/updates/firmware/");
    const auto mirrorJson = [&](int expectedStatus) {
        const TRun run = cli({QStringLiteral("mirror"), QStringLiteral("--json"), mirror});
        EXPECT_EQ(run.status, expectedStatus) << run.err.toStdString() << run.out.toStdString();
        return QJsonDocument::fromJson(run.out.toUtf8()).object();
    };
    QJsonObject made = mirrorJson(0);
    EXPECT_EQ(made.value(QStringLiteral("file")).toString(), QStringLiteral("5081_T_AB_1_23.bin.uld"));
    EXPECT_EQ(made.value(QStringLiteral("firmwareVersion")).toString(), QStringLiteral("1.23"));
    EXPECT_EQ(made.value(QStringLiteral("sha256")).toString(), QString::fromLatin1(sha256Hex(v123)));
    EXPECT_TRUE(made.value(QStringLiteral("sumChecked")).toBool());
    EXPECT_TRUE(made.value(QStringLiteral("changed")).toBool());
    EXPECT_EQ(fileBytes(mirrored + QStringLiteral("lst")), "5081_T_AB_1_23.bin.uld\n");
    EXPECT_EQ(fileBytes(mirrored + QStringLiteral("get/5081_T_AB_1_23.bin.uld")), v123);
    EXPECT_EQ(fileBytes(mirrored + QStringLiteral("SHA256SUMS")), sha256Hex(v123) + "  5081_T_AB_1_23.bin.uld\n");
    // Run again without a newer file, it writes nothing.
    const QDateTime listWritten = QFileInfo(mirrored + QStringLiteral("lst")).lastModified();
    EXPECT_FALSE(mirrorJson(0).value(QStringLiteral("changed")).toBool());
    EXPECT_EQ(QFileInfo(mirrored + QStringLiteral("lst")).lastModified(), listWritten);

    // A newer file on the service: the mirror moves on and the older file goes, nothing else is left.
    putFile(firmware + QStringLiteral("lst"), "5081_T_AB_1_23.bin.uld\n5081_T_AB_1_30.bin.uld\n");
    putFile(firmware + QStringLiteral("get/5081_T_AB_1_30.bin.uld"), v130);
    putFile(firmware + QStringLiteral("SHA256SUMS"), sha256Hex(v123) + "  5081_T_AB_1_23.bin.uld\n" + sha256Hex(v130) +
                                                         "  5081_T_AB_1_30.bin.uld\n");
    const TRun moved = cli({QStringLiteral("mirror"), mirror});
    EXPECT_EQ(moved.status, 0) << moved.err.toStdString();
    EXPECT_TRUE(moved.out.contains(QStringLiteral("Mirrored 5081_T_AB_1_30.bin.uld (1.30)"))) << moved.out.toStdString();
    EXPECT_EQ(QDir(mirrored + QStringLiteral("get")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("5081_T_AB_1_30.bin.uld")});
    EXPECT_EQ(QDir(mirrored).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{QStringLiteral("SHA256SUMS"), QStringLiteral("lst")}));
    EXPECT_EQ(fileBytes(mirrored + QStringLiteral("SHA256SUMS")), sha256Hex(v130) + "  5081_T_AB_1_30.bin.uld\n");

    // A file the service's own SHA256SUMS disowns is not mirrored; the mirror stays as it was.
    putFile(firmware + QStringLiteral("lst"), "5081_T_AB_2_0.bin.uld\n");
    putFile(firmware + QStringLiteral("get/5081_T_AB_2_0.bin.uld"), v20);
    putFile(firmware + QStringLiteral("SHA256SUMS"), sha256Hex(v130) + "  5081_T_AB_2_0.bin.uld\n");
    const QJsonObject refused = mirrorJson(1);
    EXPECT_TRUE(refused.value(QStringLiteral("error")).toString().contains(QStringLiteral("SHA-256"))) << refused.value(QStringLiteral("error")).toString().toStdString();
    EXPECT_FALSE(refused.value(QStringLiteral("changed")).toBool());
    EXPECT_EQ(fileBytes(mirrored + QStringLiteral("lst")), "5081_T_AB_1_30.bin.uld\n");
    harlune.stop();

    // The school's computers: the system-wide file names the mirror and locks it; the user's own file
    // still names the service, which is gone.
    TStaticWebServer school(mirror);
    ASSERT_TRUE(school.running());
    putFile(path("xdg") + QStringLiteral("/Harlune/Padmist/options.ini"),
            "[General]\nharluneServerURL=" + school.baseUrl().toUtf8() + "\n[Locked]\nharluneServerURL=1\n");
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), path("xdg"));
    plug(6, {QStringLiteral("--serial"), QStringLiteral("HLMIRROR"), QStringLiteral("--firmware"), QStringLiteral("1.20")});
    const TRun checked = cli({QStringLiteral("check-update"), QStringLiteral("--json")});
    EXPECT_EQ(checked.status, 0) << checked.err.toStdString() << checked.out.toStdString();
    const QJsonObject offer = QJsonDocument::fromJson(checked.out.toUtf8()).object();
    EXPECT_EQ(offer.value(QStringLiteral("service")).toObject().value(QStringLiteral("url")).toString(), school.baseUrl());
    EXPECT_EQ(offer.value(QStringLiteral("service")).toObject().value(QStringLiteral("file")).toString(),
              QStringLiteral("5081_T_AB_1_30.bin.uld"));
    EXPECT_TRUE(offer.value(QStringLiteral("microphones")).toArray().at(0).toObject().value(QStringLiteral("updateAvailable")).toBool())
        << checked.out.toStdString();
    const TRun updated = cli({QStringLiteral("update"), QStringLiteral("--port"), QStringLiteral("6")});
    EXPECT_EQ(updated.status, 0) << updated.out.toStdString() << updated.err.toStdString();
    EXPECT_TRUE(updated.out.contains(QStringLiteral("COM6 HLMIRROR: updated from 1.20 to 1.30"))) << updated.out.toStdString();
    const QJsonObject row = historyJson({QStringLiteral("--serial"), QStringLiteral("HLMIRROR")}).at(0).toObject();
    EXPECT_EQ(row.value(QStringLiteral("fileName")).toString(), QStringLiteral("5081_T_AB_1_30.bin.uld"));
    EXPECT_TRUE(row.value(QStringLiteral("sumChecked")).toBool()) << "the mirror's SHA256SUMS vouched for the file";
}

namespace {

struct TPlantedCase {
    const char* name;
    bool dangling;
};

class CliPlantedLink : public CliEndToEndTest, public ::testing::WithParamInterface<TPlantedCase> {
protected:
    // A link at `link` to a file of another owner outside the folder, or dangling; checked afterwards.
    void plant(const QString& link) {
        victim = path("victim");
        if (!GetParam().dangling) {
            QFile f(victim);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("another owner's file\n");
        }
        ASSERT_TRUE(QDir().mkpath(QFileInfo(link).absolutePath()));
        ASSERT_TRUE(QFile::link(victim, link));
        planted = link;
    }
    void expectUntouched() const {
        EXPECT_EQ(QFileInfo(planted).symLinkTarget(), victim) << "the link was replaced";
        if (GetParam().dangling) {
            EXPECT_FALSE(QFileInfo::exists(victim)) << "the dangling link's target was created";
        } else {
            QFile f(victim);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), "another owner's file\n");
        }
    }
    QString victim;
    QString planted;
};

const TPlantedCase plantedCases[] = {{"LinkToAnotherFile", false}, {"DanglingLink", true}};

std::string plantedName(const ::testing::TestParamInfo<TPlantedCase>& info) {
    return info.param.name;
}

} // namespace

// metrics --output writes where it is told, often as root for the node exporter: a link at that name is
// refused, not written through.
TEST_P(CliPlantedLink, MetricsOutputRefusesALinkAtItsName) {
    const QString output = path("textfile") + QStringLiteral("/padmist.prom");
    plant(output);
    const TRun run = cli({QStringLiteral("metrics"), QStringLiteral("--output"), output});
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(output + QStringLiteral(" is a symbolic link; it was not replaced")))
        << run.err.toStdString();
    expectUntouched();
}

// update --file copied the firmware through a link of the file's name in the data folder.
TEST_P(CliPlantedLink, UpdateRefusesALinkOfTheFilesNameInTheDataFolder) {
    plug(3, {QStringLiteral("--serial"), QStringLiteral("HLLINK"), QStringLiteral("--firmware"),
             QStringLiteral("1.20")});
    plant(dataPath() + QStringLiteral("/5081_T_AB_1_23.bin.uld"));
    const TRun run = cli({QStringLiteral("update"), QStringLiteral("--port"), QStringLiteral("3"),
                          QStringLiteral("--file"), QStringLiteral(SAMPLES_DIR "/5081_T_AB_1_23.bin.uld")});
    EXPECT_NE(run.status, 0) << run.out.toStdString();
    expectUntouched();
    EXPECT_EQ(listJson()[3].value(QStringLiteral("firmwareVersion")).toString(), QStringLiteral("1.20"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, CliPlantedLink, ::testing::ValuesIn(plantedCases), plantedName);

// A data folder of another user's (root running with that user's HOME), or of root's for a normal user,
// with links planted in it: refused with the folder and the fix named, and nothing in it used.
TEST_F(CliEndToEndTest, ADataFolderOfAnotherUserIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a test user and running as one needs root";
    const QString user = QStringLiteral("padmist-t%1").arg(QCoreApplication::applicationPid());
    QProcess add;
    add.start(QStringLiteral("useradd"),
              {QStringLiteral("--system"), QStringLiteral("--no-create-home"), QStringLiteral("--user-group"),
               QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"), user});
    if (!add.waitForFinished(30000) || add.exitStatus() != QProcess::NormalExit)
        GTEST_SKIP() << "useradd cannot run here";
    ASSERT_EQ(add.exitCode(), 0) << add.readAllStandardError().toStdString();
    const auto removeUser = qScopeGuard([&user] { QProcess::execute(QStringLiteral("userdel"), {user}); });
    QProcess id;
    id.start(QStringLiteral("id"), {QStringLiteral("-u"), user});
    ASSERT_TRUE(id.waitForFinished(10000));
    const uint uid = QString::fromLatin1(id.readAllStandardOutput()).trimmed().toUInt();
    ASSERT_NE(uid, 0u);
    const auto giveTo = [](const QString& path, uint owner, QFileDevice::Permissions mode) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), owner, owner), 0);
        ASSERT_TRUE(QFile::setPermissions(path, mode));
    };
    const QFileDevice::Permissions all(0x7777);
    // Everyone may pass through the test's folder to the two homes.
    ASSERT_TRUE(QFile::setPermissions(root.path(), QFileDevice::Permissions(0x7755)));

    // Root, with the test user's data folder (mode 0777) holding a link to a file of root's.
    const QString theirs = path("theirs") + QStringLiteral("/Harlune/Padmist");
    ASSERT_TRUE(QDir().mkpath(theirs));
    giveTo(path("theirs"), uid, QFileDevice::Permissions(0x7700));
    giveTo(path("theirs") + QStringLiteral("/Harlune"), uid, QFileDevice::Permissions(0x7700));
    giveTo(theirs, uid, all);
    const QString secret = path("root-secret");
    {
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("root's secret\n");
    }
    ASSERT_TRUE(QFile::setPermissions(secret, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(QFile::link(secret, theirs + QStringLiteral("/diagnostic.log")));
    ASSERT_TRUE(QFile::link(path("made-by-sqlite"), theirs + QStringLiteral("/history.sqlite")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), path("theirs"));
    TRun run = cli({QStringLiteral("history")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(
        QStringLiteral("The data folder %1 is owned by another user (uid %2); fix: chown 0 %1")
            .arg(theirs)
            .arg(uid)))
        << run.err.toStdString();
    {
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "root's secret\n");
        EXPECT_EQ(f.permissions() & QFileDevice::Permissions(0x0077), QFileDevice::Permissions());
    }
    EXPECT_FALSE(QFileInfo::exists(path("made-by-sqlite")));

    // The test user, with a data folder of root's that everyone can write.
    const QString roots = path("roots") + QStringLiteral("/Harlune/Padmist");
    ASSERT_TRUE(QDir().mkpath(roots));
    ASSERT_TRUE(QFile::setPermissions(path("roots"), all));
    ASSERT_TRUE(QFile::setPermissions(path("roots") + QStringLiteral("/Harlune"), all));
    ASSERT_TRUE(QFile::setPermissions(roots, all));
    ASSERT_TRUE(QDir().mkpath(path("user-runtime")));
    giveTo(path("user-runtime"), uid, QFileDevice::Permissions(0x7700));
    QProcess asUser;
    QProcessEnvironment userEnv = env;
    userEnv.insert(QStringLiteral("XDG_DATA_HOME"), path("roots"));
    userEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("user-runtime"));
    userEnv.insert(QStringLiteral("HOME"), path("user-runtime"));
    asUser.setProcessEnvironment(userEnv);
    asUser.start(QStringLiteral("setpriv"),
                 {QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(uid),
                  QStringLiteral("--clear-groups"), QStringLiteral(CLI_EXE), QStringLiteral("history")});
    ASSERT_TRUE(asUser.waitForFinished(60000));
    const QString err = QString::fromUtf8(asUser.readAllStandardError());
    EXPECT_EQ(asUser.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(
        err.contains(QStringLiteral("The data folder %1 is owned by another user (uid 0); fix: chown %2 %1")
                         .arg(roots)
                         .arg(uid)))
        << err.toStdString();
    EXPECT_EQ(QDir(roots).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList())
        << "nothing is made in a folder others can change";
}
