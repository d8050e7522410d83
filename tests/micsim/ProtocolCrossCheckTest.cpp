// The simulator's replies read back with the program's own protocol routines, so both sides agree.
#include "DeviceMgr.h"
#include "MicSimTestSupport.h"
#include "SimulatedMicrophone.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs once for each line end; GetParam() sets what the microphone sends and what ask() waits for,
// so the two can't drift apart.
class ProtocolCrossCheck : public ::testing::TestWithParam<QByteArray> {
protected:
    // Bus folder and line end are overwritten here whatever the caller put in them. The other
    // values, delays included, stay as passed.
    std::unique_ptr<SimulatedMicrophone> startMic(SimulatedMicrophone::Config c) {
        c.busFolder = bus.path();
        c.lineEnd = GetParam();
        auto mic = std::make_unique<SimulatedMicrophone>(std::move(c));
        QString error;
        EXPECT_TRUE(mic->start(&error)) << error.toStdString();
        return mic;
    }
    // Sends a command built by the program and returns the reply text decoded as the program does.
    QString ask(SerialClient& port, const QString& command, int lines = 1) {
        // Both directions go through the program's own text conversion, so a difference in
        // encoding would show up as a parse failure.
        return TDeviceManager::decodeText(port.ask(TDeviceManager::encodeText(command), lines, GetParam()));
    }
    QTemporaryDir bus;
};

TEST_P(ProtocolCrossCheck, EveryReplyParses) {
    SimulatedMicrophone::Config c;
    // The comma and quotes force the quoted form in the summary, which the program's parser has to
    // undo.
    c.name = QStringLiteral("Desk, \"A\"");
    c.serialNumber = QStringLiteral("HM0012345");
    c.firmwareVersion = QStringLiteral("1.23");
    c.channel1 = 4;
    c.channel2 = 9;
    c.talkRange = 2;
    c.battery = 77;
    c.defaults.name = QStringLiteral("Factory");
    c.defaults.channel1 = 1;
    c.defaults.channel2 = 2;
    c.defaults.talkRange = 5;
    auto mic = startMic(c);
    // Declared after the microphone, so it is closed before the microphone goes away.
    SerialClient port;
    ASSERT_TRUE(port.open(mic->devicePath()));

    TDeviceManager::TSummaryValues v;
    ASSERT_TRUE(TDeviceManager::parseSummaryResponse(ask(port, TDeviceManager::summaryCommand()), v));
    EXPECT_EQ(v.name, QStringLiteral("Desk, \"A\""));
    EXPECT_EQ(v.serialNumber, QStringLiteral("HM0012345"));
    EXPECT_EQ(v.firmwareVersion, QStringLiteral("1.23"));
    EXPECT_EQ(v.channel1, 4);
    EXPECT_EQ(v.channel2, 9);
    EXPECT_EQ(v.talkRange, 2);
    EXPECT_EQ(v.battery, 77);

    QString name;
    ASSERT_TRUE(TDeviceManager::parseNameResponse(ask(port, TDeviceManager::renameCommand(QStringLiteral("Lab 3"))), name));
    EXPECT_EQ(name, QStringLiteral("Lab 3"));

    int level = 0;
    // The program calls this setting talk range while the command says coverage; both refer to the
    // same number.
    ASSERT_TRUE(TDeviceManager::parseTalkRangeResponse(ask(port, TDeviceManager::coverageCommand(5)), level));
    EXPECT_EQ(level, 5);

    // One command string yields two reply lines. Both parsers below get the whole text, and each
    // has to find its own line in it.
    const QString channels = ask(port, TDeviceManager::channelsCommand(12, 3), 2);
    int ch1 = 0;
    int ch2 = 0;
    ASSERT_TRUE(TDeviceManager::parseChannel1Response(channels, ch1));
    ASSERT_TRUE(TDeviceManager::parseChannel2Response(channels, ch2));
    EXPECT_EQ(ch1, 12);
    EXPECT_EQ(ch2, 3);

    EXPECT_TRUE(TDeviceManager::parseRestoreDefaultsResponse(ask(port, TDeviceManager::restoreDefaultsCommand())));
    // Reuses v, so the checks below fail on the old values, such as channel 4, if the restore had
    // no effect.
    ASSERT_TRUE(TDeviceManager::parseSummaryResponse(ask(port, TDeviceManager::summaryCommand()), v));
    EXPECT_EQ(v.name, QStringLiteral("Factory"));
    EXPECT_EQ(v.channel1, 1);
    EXPECT_EQ(v.channel2, 2);
    EXPECT_EQ(v.talkRange, 5);

    // A microphone that needs an update: its answer is the call for help the program looks for.
    ASSERT_TRUE(mic->execute(QStringLiteral("needs-update on")));
    ASSERT_TRUE(port.send(TDeviceManager::encodeText(TDeviceManager::summaryCommand())));
    // 46 bytes of message and one closing byte. The program's check gets all 47, while the
    // comparison with the bare message leaves the last one off.
    const QByteArray help = port.readBytes(47);
    EXPECT_TRUE(TDeviceManager::isCallForHelp(help));
    EXPECT_EQ(help.left(46), TDeviceManager::callForHelpMessage());

    // The loader command, with the folder the program leaves out, starts the loader for that file.
    QSignalSpy loader(mic.get(), &SimulatedMicrophone::loaderStarted);
    // The microphone is still in its needs-update state here, so the loader command has to work
    // there too. The signal carries the file name without /data/.
    ASSERT_TRUE(port.send(TDeviceManager::encodeText(TDeviceManager::loaderCommand(QStringLiteral("/data/5081_T_AB_1_23.bin.uld")))));
    ASSERT_TRUE(waitFor([&] { return loader.size() == 1; }));
    EXPECT_EQ(loader[0][0].toString(), QStringLiteral("5081_T_AB_1_23.bin.uld"));
}

INSTANTIATE_TEST_SUITE_P(LineEnds, ProtocolCrossCheck, ::testing::Values(QByteArray("\r\n"), QByteArray("\r"), QByteArray("\n")),
                         [](const auto& info) {
                             return std::string(info.param == "\r\n" ? "CrLf" : info.param == "\r" ? "Cr" : "Lf");
                         });

} // namespace
