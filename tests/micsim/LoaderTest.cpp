// The loader's TFTP client against a minimal TFTP-over-SLIP server written here.
#include "MicSimTestSupport.h"
#include "SimulatedMicrophone.h"
#include "Slip.h"
#include "TftpPackets.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A file that cannot be opened gives an empty array, which SetUp uses to notice missing samples.
QByteArray sample(const QString& name) {
    QFile f(QStringLiteral(PADMIST_SAMPLES_DIR "/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Serves files to one client over a serial port: RFC 1350 with tsize, blksize and windowsize.
class SlipTftpServer : public QObject {
public:
    struct Behaviour {
        bool acceptOptions = true;
        int dropRequests = 0;   // ignore this many read requests (the client must retransmit)
        int maxBlockSize = 1468;
        int maxWindowSize = 8;
        // Counts encoded bytes over all transfers, so SLIP framing and the key set file are
        // included; -1 turns it off.
        qint64 closeAfterBytes = -1; // close the port once this much was sent
        bool silent = false;
    };

    // Both arguments are the server's own copies. Counting down dropRequests therefore does not
    // alter the test case it came from.
    SlipTftpServer(QMap<QByteArray, QByteArray> files, Behaviour b) : files(std::move(files)), behaviour(b) {}

    bool open(const QString& path) {
        if (!client.open(path))
            return false;
        // The server runs in the test's thread and answers from readyRead, so it makes progress
        // only while the event loop turns.
        QObject::connect(&client.port, &QSerialPort::readyRead, this, [this] {
            for (const QByteArray& frame : decoder.feed(client.port.readAll()))
                handle(frame);
        });
        return true;
    }

    QList<QByteArray> requests;  // read requests as received, raw
    QList<QByteArray> completed; // files whose last block was acknowledged
    QList<Tftp::Packet> errors;  // error packets from the client

private:
    void send(const QByteArray& packet) {
        // sendWindow keeps looping after closeAfterBytes has closed the port; its remaining blocks
        // are discarded here.
        if (!client.port.isOpen())
            return;
        const QByteArray frame = Slip::encode(packet, true);
        client.port.write(frame);
        sentBytes += frame.size();
        if (behaviour.closeAfterBytes >= 0 && sentBytes >= behaviour.closeAfterBytes) {
            // Pushes out what was written before closing, so the client sees a transfer that
            // breaks off midway.
            client.port.flush();
            client.close();
        }
    }

    void handle(const QByteArray& frame) {
        const auto p = Tftp::parse(frame);
        // A silent server leaves before recording anything, so its requests list stays empty.
        if (!p || behaviour.silent)
            return;
        switch (p->opcode) {
        case Tftp::Opcode::ReadRequest:
            // Recorded before the drop check, so a request that is ignored on purpose still
            // appears in the list.
            requests.append(frame);
            if (behaviour.dropRequests > 0) {
                --behaviour.dropRequests;
                return;
            }
            startTransfer(*p);
            return;
        case Tftp::Opcode::Ack:
            if (p->block == lastBlock && p->block >= base) {
                completed.append(current);
                // Marks the transfer as finished: a repeated acknowledgement of the last block is
                // now below base and is not added to completed twice.
                base = 0xFFFF;
                return;
            }
            // The server has no timer; the client's acknowledgements drive everything. With a
            // window of 4 and base 1, acknowledging 4 moves base to 5 and sends 5 to 8.
            // Acknowledging 4 again sends 5 to 8 once more, while anything older than base - 1 is
            // ignored. After an option acknowledgement base is 0, so acknowledging 0 starts block
            // 1.
            if (p->block + 1 >= base && p->block < lastBlock) {
                base = static_cast<quint16>(p->block + 1);
                sendWindow();
            }
            return;
        case Tftp::Opcode::Error:
            errors.append(*p);
            return;
        default:
            return;
        }
    }

    void startTransfer(const Tftp::Packet& rrq) {
        if (!files.contains(rrq.fileName)) {
            send(Tftp::error(Tftp::FileNotFound, "File not found"));
            return;
        }
        current = rrq.fileName;
        data = files.value(rrq.fileName);
        // The image follows the key set file on the same server object, so sizes agreed for the
        // previous transfer must not carry over.
        blockSize = 512;
        window = 1;
        Tftp::Options accepted;
        if (behaviour.acceptOptions) {
            // Unknown options ("multi", "id") are ignored, as RFC 2347 says.
            if (Tftp::option(rrq.options, "tsize"))
                accepted.append(qMakePair(QByteArray("tsize"), QByteArray::number(data.size())));
            if (const auto v = Tftp::option(rrq.options, "blksize")) {
                // The server may lower what the client asked for but not raise it, and the reply
                // states the value really used. With a limit of 1468, a request for 1024 stays
                // 1024.
                blockSize = std::min(v->toInt(), behaviour.maxBlockSize);
                accepted.append(qMakePair(QByteArray("blksize"), QByteArray::number(blockSize)));
            }
            if (const auto v = Tftp::option(rrq.options, "windowsize")) {
                window = std::min(v->toInt(), behaviour.maxWindowSize);
                accepted.append(qMakePair(QByteArray("windowsize"), QByteArray::number(window)));
            }
        }
        // The extra block makes sure that the transfer ends with a short one: at 512, 1000 bytes
        // take 2 blocks, and 1024 bytes take 3 with the last one empty.
        lastBlock = static_cast<quint16>(data.size() / blockSize + 1);
        if (!accepted.isEmpty()) {
            // Data waits until the client has acknowledged block 0. Without options, block 1
            // itself is the answer to the request.
            base = 0;
            send(Tftp::optionAck(accepted));
        } else {
            base = 1;
            sendWindow();
        }
    }

    void sendWindow() {
        for (int i = 0; i < window && base + i <= lastBlock; ++i) {
            const int block = base + i;
            if (block == 0)
                continue; // block 0 is the option acknowledgement
            // mid clips at the end of the data, which yields the short or empty final block. The
            // offset is widened before multiplying.
            send(Tftp::data(static_cast<quint16>(block), data.mid(qsizetype(block - 1) * blockSize, blockSize)));
        }
    }

    QMap<QByteArray, QByteArray> files;
    Behaviour behaviour;
    SerialClient client;
    Slip::Decoder decoder;
    QByteArray current;
    QByteArray data;
    int blockSize = 512;
    int window = 1;
    // The first block of the window in flight; 0 while an option acknowledgement is outstanding.
    quint16 base = 1;
    quint16 lastBlock = 0;
    qint64 sentBytes = 0;
};

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(sample(QStringLiteral("keyset1.txt")).isEmpty()) << "samples not generated";
        files.insert("keyset1.txt", sample(QStringLiteral("keyset1.txt")));
        files.insert("5081_T_AB_1_23.bin.uld", sample(QStringLiteral("5081_T_AB_1_23.bin.uld")));
        files.insert("5081_T_AB_2_0.bin.uld", sample(QStringLiteral("5081_T_AB_2_0.bin.uld")));
        files.insert("5081T.BIN.uld", sample(QStringLiteral("5081T.BIN.uld")));
        // Served under an ordinary image name although it comes from the invalid folder, so the
        // loader finds the fault in the content, not in the name.
        files.insert("5081_T_AB_9_9.bin.uld", sample(QStringLiteral("invalid/5081_T_AB_9_9.bin.uld")));
    }

    SimulatedMicrophone::Config config() const {
        SimulatedMicrophone::Config c;
        c.busFolder = bus.path();
        // The delays are kept short so that many reboots fit into a test run, and the small
        // timeout and retry count let a loader with no answer give up quickly.
        c.loaderDelayMs = 30;
        c.rebootDelayMs = 30;
        c.flashDelayMs = 20;
        c.tftp.timeoutMs = 150;
        c.tftp.retries = 3;
        return c;
    }

    std::unique_ptr<SimulatedMicrophone> startMic(SimulatedMicrophone::Config c) {
        auto mic = std::make_unique<SimulatedMicrophone>(std::move(c));
        QString error;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE(mic->start(&error)) << error.toStdString();
        return mic;
    }

    // What the update dialog does: open the port, send the load command, close the port.
    void sendUload(SimulatedMicrophone& mic, const QByteArray& file) {
        // Waiting for the unplug matters to the callers: they next wait for isPlugged, which would
        // otherwise be true at once for the old connection. A failed ASSERT leaves only this
        // helper, not the test that called it.
        SerialClient program;
        ASSERT_TRUE(program.open(mic.devicePath()));
        ASSERT_TRUE(program.send("uload " + file + "\r"));
        program.close();
        ASSERT_TRUE(waitFor([&] { return !mic.isPlugged(); })) << "no unplug after uload";
    }

    // The reply to "summary\r"; `bytes` > 0 reads that many bytes instead of a line.
    QByteArray askSummary(SimulatedMicrophone& mic, qsizetype bytes = 0) {
        SerialClient program;
        if (!program.open(mic.devicePath()))
            return {};
        // Lets the simulator notice the opened port before the command is sent.
        waitFor([&] { return mic.peerPresent(); });
        // A call for help is not a text line, so the caller must say how many bytes to expect.
        if (bytes > 0)
            return program.send("summary\r") ? program.readBytes(bytes) : QByteArray();
        return program.ask("summary\r");
    }

    QTemporaryDir bus;
    QMap<QByteArray, QByteArray> files;
};

struct TransferCase {
    const char* name;
    QByteArray file;
    int blockSize;  // asked by the loader; 0 = not asked
    int windowSize; // asked by the loader; 0 = not asked
    SlipTftpServer::Behaviour server;
    QString version;
    int paceBytesPerSecond = 0; // the line's pace fault; 0 = off
};

TEST_F(LoaderTest, FlashesAnImageAndRebootsWithItsVersion) {
    SlipTftpServer::Behaviour plainServer;
    plainServer.acceptOptions = false;
    SlipTftpServer::Behaviour dropping;
    dropping.dropRequests = 1;
    // Every case runs the full cycle of upload, key set, image and reboot; they differ in what the
    // loader asks for, what the server grants and how the line behaves.
    const TransferCase cases[] = {
        {"tsize only, 512-byte blocks", "5081_T_AB_1_23.bin.uld", 0, 0, {}, QStringLiteral("1.23")},
        {"blksize and windowsize, 1 MiB", "5081_T_AB_2_0.bin.uld", 1024, 4, {}, QStringLiteral("2.0")},
        {"server ignores every option", "5081_T_AB_1_23.bin.uld", 1024, 4, plainServer,
         QStringLiteral("1.23")},
        {"first requests lost, retransmitted", "5081_T_AB_1_23.bin.uld", 0, 0, dropping,
         QStringLiteral("1.23")},
        {"base file: no version in the name", "5081T.BIN.uld", 0, 0, {}, QStringLiteral("1.0")},
        {"a paced line", "5081_T_AB_1_23.bin.uld", 0, 0, {}, QStringLiteral("1.23"), 200000},
    };
    int serial = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cfg = config();
        cfg.serialNumber = QStringLiteral("L%1").arg(++serial);
        cfg.tftp.blockSize = c.blockSize;
        cfg.tftp.windowSize = c.windowSize;
        cfg.faults.paceBytesPerSecond = c.paceBytesPerSecond;
        auto mic = startMic(cfg);
        const int port = mic->portNumber();
        // Created before the upload, so the signal cannot be missed.
        QSignalSpy finished(mic.get(), &SimulatedMicrophone::loaderFinished);

        sendUload(*mic, c.file);
        ASSERT_TRUE(waitFor([&] { return mic->isPlugged(); })) << "the loader did not come back";
        EXPECT_EQ(mic->portNumber(), port);
        EXPECT_EQ(mic->mode(), SimulatedMicrophone::Mode::Loader);

        SlipTftpServer server(files, c.server);
        ASSERT_TRUE(server.open(mic->devicePath()));
        ASSERT_TRUE(waitFor([&] { return finished.size() == 1; }, 60000));
        EXPECT_TRUE(finished[0][0].toBool()) << finished[0][1].toString().toStdString();
        // One request for the key set file and one for the image, plus any repeats. With one
        // request dropped there are at least three, which is why the image request is taken from
        // the end of the list.
        ASSERT_GE(server.requests.size(), 2);
        // The first request is the call for help, byte for byte; a lost one is repeated unchanged.
        EXPECT_EQ(server.requests[0], Tftp::callForHelp());
        const auto imageRequest = Tftp::parse(server.requests.last());
        ASSERT_TRUE(imageRequest);
        EXPECT_EQ(imageRequest->fileName, c.file);
        EXPECT_EQ(Tftp::option(imageRequest->options, "tsize"), QByteArray("0"));
        // A size of 0 in the configuration must leave the option out of the request altogether,
        // not send it as zero.
        EXPECT_EQ(Tftp::option(imageRequest->options, "blksize").has_value(), c.blockSize > 0);
        EXPECT_EQ(Tftp::option(imageRequest->options, "windowsize").has_value(), c.windowSize > 0);
        // The last acknowledgement reaches the server before the reboot takes the port away.
        EXPECT_TRUE(waitFor([&] { return server.completed.size() == 2; }));
        EXPECT_EQ(server.completed, (QList<QByteArray>{"keyset1.txt", c.file}));

        // It reboots into normal mode: unplug, plug, and reports the new version.
        ASSERT_TRUE(waitFor([&] { return !mic->isPlugged(); }));
        // Only meaningful after the unplug above: the loader's own connection would satisfy it
        // straight away.
        ASSERT_TRUE(waitFor([&] { return mic->isPlugged(); }));
        EXPECT_EQ(mic->mode(), SimulatedMicrophone::Mode::Normal);
        EXPECT_EQ(mic->values().firmwareVersion, c.version);
        const QByteArray summary = askSummary(*mic);
        // The commas make the whole field match, so 1.0 is not found inside a longer value such as
        // 11.0.
        EXPECT_TRUE(summary.contains(QByteArray("," + c.version.toLatin1() + ","))) << summary.constData();
    }
}

TEST_F(LoaderTest, FailedTransfersLeaveAMicrophoneThatNeedsAnUpdate) {
    SlipTftpServer::Behaviour silent;
    silent.silent = true;
    SlipTftpServer::Behaviour closing;
    closing.closeAfterBytes = 20000;
    const struct {
        const char* name;
        QByteArray file;
        SlipTftpServer::Behaviour server;
        // True only where the loader itself rejects the transfer and tells the server; in the
        // other cases the server refuses, stays silent or goes away.
        bool serverSeesError;
    } cases[] = {
        {"image does not start with usec", "5081_T_AB_9_9.bin.uld", {}, true},
        {"file missing on the server", "5081_T_AB_7_7.bin.uld", {}, false},
        {"server never answers", "5081_T_AB_1_23.bin.uld", silent, false},
        {"port closed during the transfer", "5081_T_AB_2_0.bin.uld", closing, false},
    };
    int serial = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cfg = config();
        cfg.serialNumber = QStringLiteral("F%1").arg(++serial);
        auto mic = startMic(cfg);
        QSignalSpy finished(mic.get(), &SimulatedMicrophone::loaderFinished);
        sendUload(*mic, c.file);
        ASSERT_TRUE(waitFor([&] { return mic->isPlugged(); }));
        {
            // The inner scope destroys the server, and with it its serial port, before askSummary
            // opens the same device.
            SlipTftpServer server(files, c.server);
            ASSERT_TRUE(server.open(mic->devicePath()));
            ASSERT_TRUE(waitFor([&] { return finished.size() == 1; }, 20000));
            EXPECT_FALSE(finished[0][0].toBool());
            if (c.serverSeesError) {
                ASSERT_TRUE(waitFor([&] { return !server.errors.isEmpty(); }));
                EXPECT_EQ(server.errors[0].errorText, "not a firmware image");
            }
        }
        EXPECT_EQ(mic->mode(), SimulatedMicrophone::Mode::NeedsUpdate);
        EXPECT_TRUE(mic->values().needsUpdate);
        // Still the version from before the upload: a failed transfer must not change it.
        EXPECT_EQ(mic->values().firmwareVersion, QStringLiteral("1.20"));
        // In this state the answer to the summary command is the call for help: 46 bytes plus the
        // closing SLIP byte C0, hence 47. The request holds only text, zeros and small numbers, so
        // nothing in it is escaped.
        EXPECT_EQ(askSummary(*mic, 47), Tftp::callForHelp() + '\xC0');
    }
}

TEST_F(LoaderTest, LoaderReturnsOnlyWhenToldTo) {
    auto cfg = config();
    cfg.loaderReturn = SimulatedMicrophone::LoaderReturn::Manual;
    auto mic = startMic(cfg);
    sendUload(*mic, "5081_T_AB_1_23.bin.uld");
    // Well beyond the 30 ms loader delay from config, so a loader that came back by itself would
    // be noticed.
    pumpFor(200);
    EXPECT_FALSE(mic->isPlugged());
    ASSERT_TRUE(mic->execute(QStringLiteral("plug")));
    EXPECT_EQ(mic->mode(), SimulatedMicrophone::Mode::Loader);
    QSignalSpy finished(mic.get(), &SimulatedMicrophone::loaderFinished);
    // Created after the manual plug, so the one signal awaited below belongs to the reboot.
    QSignalSpy plugged(mic.get(), &SimulatedMicrophone::plugged);
    SlipTftpServer server(files, {});
    ASSERT_TRUE(server.open(mic->devicePath()));
    ASSERT_TRUE(waitFor([&] { return finished.size() == 1; }, 20000));
    EXPECT_TRUE(finished[0][0].toBool());

    // 'never': it stays away; plugged by hand later it is a microphone that needs an update.
    ASSERT_TRUE(waitFor([&] { return plugged.size() == 1; })) << "no reboot after the flash";
    EXPECT_EQ(mic->mode(), SimulatedMicrophone::Mode::Normal);
    ASSERT_TRUE(mic->execute(QStringLiteral("loader-delay never")));
    sendUload(*mic, "5081_T_AB_1_23.bin.uld");
    pumpFor(200);
    EXPECT_FALSE(mic->isPlugged());
    ASSERT_TRUE(mic->execute(QStringLiteral("plug")));
    EXPECT_EQ(mic->mode(), SimulatedMicrophone::Mode::NeedsUpdate);
}

TEST_F(LoaderTest, MicrophoneThatNeedsAnUpdateAcceptsTheLoadCommand) {
    auto cfg = config();
    // The microphone starts in the state that a failed update leaves behind; the upload must still
    // work from there, and a successful flash must clear the flag.
    cfg.needsUpdate = true;
    auto mic = startMic(cfg);
    QSignalSpy finished(mic.get(), &SimulatedMicrophone::loaderFinished);
    sendUload(*mic, "5081T.BIN.uld");
    ASSERT_TRUE(waitFor([&] { return mic->isPlugged(); }));
    SlipTftpServer server(files, {});
    ASSERT_TRUE(server.open(mic->devicePath()));
    ASSERT_TRUE(waitFor([&] { return finished.size() == 1; }, 20000));
    EXPECT_TRUE(finished[0][0].toBool());
    EXPECT_FALSE(mic->values().needsUpdate);
}

} // namespace
