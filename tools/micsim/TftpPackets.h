#pragma once
// TFTP packets (RFC 1350) with option negotiation (RFC 2347): building and parsing, no transport.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace Tftp {

enum class Opcode : quint16 { ReadRequest = 1, WriteRequest = 2, Data = 3, Ack = 4, Error = 5, OptionAck = 6 };

enum ErrorCode : quint16 {
    NotDefined = 0,
    FileNotFound = 1,
    AccessViolation = 2,
    DiskFull = 3,
    IllegalOperation = 4,
    UnknownTransferId = 5,
    FileExists = 6,
    NoSuchUser = 7,
    OptionsRefused = 8,
};

// Option names and values in the order they appear on the wire.
using Options = QList<QPair<QByteArray, QByteArray>>;

struct Packet {
    Opcode opcode = Opcode::Error;
    QByteArray fileName;   // requests
    QByteArray mode;       // requests
    Options options;       // requests, option acknowledgements
    quint16 block = 0;     // data, acknowledgements
    QByteArray data;       // data
    quint16 errorCode = 0; // errors
    QByteArray errorText;  // errors
};

QByteArray readRequest(const QByteArray& fileName, const Options& options = {},
                       const QByteArray& mode = QByteArrayLiteral("octet"));
QByteArray data(quint16 block, const QByteArray& payload);
QByteArray ack(quint16 block);
QByteArray error(quint16 code, const QByteArray& text);
QByteArray optionAck(const Options& options);

// Empty when the bytes are not a well-formed packet: unknown opcode, missing terminators, an option
// without its value, or a data/ack packet shorter than its header.
std::optional<Packet> parse(const QByteArray& bytes);

// The value of an option, compared without regard to case as RFC 2347 says; empty when absent.
std::optional<QByteArray> option(const Options& options, const QByteArray& name);

// The call for help: a read request for the key set file, 46 bytes.
QByteArray callForHelp();

} // namespace Tftp
