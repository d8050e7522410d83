// padmist-cli as IT staff run it, against three simulated microphones at once on a bus of their own:
// one that never answers, one that needs an update, and one whose replies come in small chunks.
#include "PortLock.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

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
        env.insert(QStringLiteral("PADMIST_CLI_UPDATE_WAIT_PERCENT"), QStringLiteral("10"));
    }

    void TearDown() override {
        for (auto& sim : sims) {
            sim->terminate();
            sim->waitForFinished(5000);
        }
    }

    QString path(const char* sub) const { return QDir(root.path()).filePath(QString::fromLatin1(sub)); }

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

    TRun cli(const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(CLI_EXE), QStringList{QStringLiteral("--timeout"), QStringLiteral("1")} + args);
        EXPECT_TRUE(p.waitForFinished(120000)) << args.join(QLatin1Char(' ')).toStdString();
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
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
    QFile log(path("home") + QStringLiteral("/Harlune/Padmist/diagnostic.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("padmist-cli v"));
}

TEST_F(CliEndToEndTest, NoMicrophoneAndUsageErrorsHaveTheirOwnStatus) {
    EXPECT_EQ(cli({QStringLiteral("list")}).status, 3);
    EXPECT_EQ(cli({QStringLiteral("set"), QStringLiteral("--all"), QStringLiteral("--talk-range"), QStringLiteral("2")}).status, 3);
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
    EXPECT_EQ(listJson()[5].value(QStringLiteral("name")).toString(), QStringLiteral("Classroom"));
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
    EXPECT_TRUE(run.out.contains(QStringLiteral("COM4: updating with 5081T.BIN.uld")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("COM5 HLCHUNKS: updated from 1.20 to 1.23")));
    auto mics = listJson();
    EXPECT_EQ(mics[4].value(QStringLiteral("state")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(mics[4].value(QStringLiteral("firmwareVersion")).toString(), QStringLiteral("1.0"));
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
    const QJsonObject bricked = attempts.at(0).toObject().value(QStringLiteral("fileName")).toString() ==
                                        QStringLiteral("5081T.BIN.uld")
                                    ? attempts.at(0).toObject()
                                    : attempts.at(1).toObject();
    EXPECT_EQ(bricked.value(QStringLiteral("fileName")).toString(), QStringLiteral("5081T.BIN.uld"));
    EXPECT_EQ(bricked.value(QStringLiteral("result")).toString(), QStringLiteral("succeeded"));
    EXPECT_EQ(bricked.value(QStringLiteral("versionBefore")).toString(), QString());
    EXPECT_EQ(bricked.value(QStringLiteral("versionAfter")).toString(), QStringLiteral("1.0"));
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

} // namespace
