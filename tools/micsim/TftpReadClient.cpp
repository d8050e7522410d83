/*
 * Fetches one file at a time over TFTP as a state machine driven by received packets and a
 * single-shot timer. start() sends the request and waits in Requesting; an option acknowledgement
 * or the first data block moves it to Receiving, where handleData() collects blocks in order and
 * acknowledges each full window. The packet to repeat is kept in lastSent, which both the time-out
 * and resume() send again. Apart from abort(), every ending goes through finish(), which returns
 * to Idle before it reports the result.
 */
#include "TftpReadClient.h"

namespace {

// Options carry numbers as decimal text; negative, overflowing or non-numeric text gives nothing,
// which acceptOptions() treats as a refused value.
std::optional<qint64> toNumber(const QByteArray& text) {
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok || v < 0)
        return std::nullopt;
    return v;
}

} // namespace

TftpReadClient::TftpReadClient(QObject* parent) : QObject(parent) {
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &TftpReadClient::onTimeout);
}

// Resets all per-transfer state but not `paused`: a transfer started during a pause keeps its
// request in lastSent, and resume() sends it.
void TftpReadClient::start(const QByteArray& name, const QByteArray& request) {
    fileName = name;
    received.clear();
    blockSize = 512;
    windowSize = 1;
    transferSize = -1;
    expectedBlock = 1;
    blocksInWindow = 0;
    retriesLeft = settings.retries;
    state = State::Requesting;
    QByteArray packet = request;
    if (packet.isEmpty()) {
        Tftp::Options options;
        if (settings.askTransferSize)
            options.append(qMakePair(QByteArrayLiteral("tsize"), QByteArrayLiteral("0")));
        if (settings.blockSize > 0)
            options.append(qMakePair(QByteArrayLiteral("blksize"), QByteArray::number(settings.blockSize)));
        if (settings.windowSize > 0)
            options.append(qMakePair(QByteArrayLiteral("windowsize"), QByteArray::number(settings.windowSize)));
        packet = Tftp::readRequest(name, options);
    }
    transmit(packet);
}

void TftpReadClient::transmit(const QByteArray& packet) {
    // Stored even while paused, so that resume() has the newest packet to send.
    lastSent = packet;
    if (!paused) {
        emit sendPacket(packet);
        timer.start(settings.timeoutMs);
    }
}

void TftpReadClient::pause() {
    paused = true;
    timer.stop();
}

void TftpReadClient::resume() {
    if (!paused)
        return;
    paused = false;
    if (state != State::Idle && !lastSent.isEmpty()) {
        // The peer may have been away for the whole pause, so the retry count starts afresh.
        retriesLeft = settings.retries;
        emit sendPacket(lastSent);
        timer.start(settings.timeoutMs);
    }
}

void TftpReadClient::abort() {
    state = State::Idle;
    timer.stop();
    lastSent.clear();
}

void TftpReadClient::onTimeout() {
    if (state == State::Idle || paused)
        return;
    // With 5 retries and 1000 ms, a request goes out six times and the transfer fails about 6 s
    // after the first.
    if (retriesLeft <= 0) {
        finish(false, QStringLiteral("no answer from the server"));
        return;
    }
    --retriesLeft;
    // RFC 1350: the request, or the last acknowledgement, is sent again; with a window (RFC 7440)
    // the acknowledgement of the last block received in order restarts the window.
    blocksInWindow = 0;
    emit sendPacket(lastSent);
    timer.start(settings.timeoutMs);
}

// Applies the values in order and stops at the first one refused. The server may lower blksize or
// windowsize but not raise them: if 1024 was asked for, 512 is accepted and 2048 is refused.
bool TftpReadClient::acceptOptions(const Tftp::Options& options, QString& error) {
    for (const auto& [name, value] : options) {
        const QByteArray key = name.toLower();
        const auto number = toNumber(value);
        if (key == "tsize" && settings.askTransferSize && number) {
            transferSize = *number;
            if (transferSize > settings.maxSize) {
                error = QStringLiteral("file too large");
                return false;
            }
        } else if (key == "blksize" && settings.blockSize > 0 && number && *number >= 8 &&
                   *number <= settings.blockSize) {
            blockSize = static_cast<int>(*number);
        } else if (key == "windowsize" && settings.windowSize > 0 && number && *number >= 1 &&
                   *number <= settings.windowSize) {
            windowSize = static_cast<int>(*number);
        } else {
            // RFC 2347: an acknowledgement may only hold options the client asked for, with values it
            // can accept.
            error = QStringLiteral("unexpected option ") + QString::fromLatin1(name) + QLatin1Char('=') +
                    QString::fromLatin1(value);
            return false;
        }
    }
    return true;
}

void TftpReadClient::packetReceived(const QByteArray& bytes) {
    if (state == State::Idle)
        return;
    const auto packet = Tftp::parse(bytes);
    if (!packet)
        return; // noise on the line: the time-out recovers
    switch (packet->opcode) {
    case Tftp::Opcode::Error:
        finish(false, QStringLiteral("server error %1: %2")
                          .arg(packet->errorCode)
                          .arg(QString::fromLatin1(packet->errorText)));
        return;
    case Tftp::Opcode::OptionAck: {
        if (state != State::Requesting)
            return; // a repeated acknowledgement; ours for block 0 went out already
        QString error;
        if (!acceptOptions(packet->options, error)) {
            fail(Tftp::OptionsRefused, error);
            return;
        }
        state = State::Receiving;
        retriesLeft = settings.retries;
        // Acknowledging block 0 confirms the options and asks for block 1; it is repeated on
        // time-out until data arrives.
        transmit(Tftp::ack(0));
        return;
    }
    case Tftp::Opcode::Data:
        if (state == State::Requesting) {
            // The server ignored every option: plain RFC 1350 transfer.
            blockSize = 512;
            windowSize = 1;
            transferSize = -1;
            state = State::Receiving;
        }
        handleData(*packet);
        return;
    default:
        fail(Tftp::IllegalOperation, QStringLiteral("unexpected packet"));
        return;
    }
}

void TftpReadClient::handleData(const Tftp::Packet& p) {
    if (p.block != expectedBlock) {
        // A duplicate or a block out of order: acknowledge the last block received in order so the
        // server resends from there (RFC 7440); with one block per window this repeats the last ack.
        if (windowSize > 1 || static_cast<quint16>(expectedBlock - 1) == p.block) {
            blocksInWindow = 0;
            lastSent = Tftp::ack(static_cast<quint16>(expectedBlock - 1));
            emit sendPacket(lastSent);
            timer.start(settings.timeoutMs);
        }
        return;
    }
    if (p.data.size() > blockSize) {
        fail(Tftp::IllegalOperation, QStringLiteral("block larger than negotiated"));
        return;
    }
    // Checked for each block as well, because the server may announce no size or a wrong one.
    if (received.size() + p.data.size() > settings.maxSize) {
        fail(Tftp::DiskFull, QStringLiteral("file too large"));
        return;
    }
    received.append(p.data);
    retriesLeft = settings.retries;
    const quint16 block = expectedBlock;
    ++expectedBlock; // wraps to 0 after 65535, as most servers do
    emit progress(received.size(), transferSize);
    // A slot on progress() may have called fail(), which has already cleared the buffer and
    // reported; an acknowledgement must not follow.
    if (state == State::Idle)
        return; // the receiver refused the file
    // A short block ends the file. With 512-byte blocks, 1024 bytes take two full blocks and an
    // empty third one.
    if (p.data.size() < blockSize) {
        lastSent = Tftp::ack(block);
        emit sendPacket(lastSent);
        complete();
        return;
    }
    if (++blocksInWindow >= windowSize) {
        blocksInWindow = 0;
        transmit(Tftp::ack(block));
    } else {
        // Inside a window nothing is sent, but each block restarts the time-out.
        timer.start(settings.timeoutMs);
    }
}

void TftpReadClient::complete() {
    // A size of -1 means none was announced, so there is nothing to compare.
    if (transferSize >= 0 && transferSize != received.size()) {
        finish(false, QStringLiteral("received %1 bytes, announced %2").arg(received.size()).arg(transferSize));
        return;
    }
    finish(true, {});
}

void TftpReadClient::fail(quint16 code, const QString& text) {
    // Makes a late or second call harmless: no stray error packet and no second finished().
    if (state == State::Idle)
        return;
    emit sendPacket(Tftp::error(code, text.toLatin1()));
    finish(false, text);
}

void TftpReadClient::finish(bool ok, const QString& error) {
    state = State::Idle;
    timer.stop();
    lastSent.clear();
    // The result is taken before the buffer is cleared, and the signal comes last, so a slot may
    // call start() for the next file without its state being overwritten here.
    const QByteArray data = ok ? received : QByteArray();
    received.clear();
    emit finished(ok, data, error);
}
