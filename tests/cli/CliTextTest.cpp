// What padmist-cli writes to a terminal.
#include "CliText.h"
#include "UpdateMessages.h"

#include <gtest/gtest.h>

namespace {

// The list table wrote a microphone's control bytes raw (ESC, BEL, NUL reached the terminal).
TEST(CliText, ControlCharactersAreEscapedAsInJson) {
    const QString name = QString::fromLatin1(QByteArray("a\x1b[2Jb\x07"
                                                        "c\0d\x7f"
                                                        "e\x85"
                                                        "f\xe9",
                                                        15));
    EXPECT_EQ(escapedControls(name), QStringLiteral("a\\u001b[2Jb\\u0007c\\u0000d\\u007fe\\u0085f\u00e9"));
    EXPECT_EQ(escapedControls(QStringLiteral("Room 12")), QStringLiteral("Room 12"));
}

// Failures of an update are the window's message box texts; on the terminal they must not ask to close
// a message.
TEST(CliText, WindowMessagesLoseTheAdviceToCloseTheBox) {
    for (const QString& message : {UpdateMessages::updateFailed, UpdateMessages::timedOut}) {
        const QString plain = plainMessage(message);
        EXPECT_FALSE(plain.contains(QStringLiteral("Close this message"), Qt::CaseInsensitive))
            << plain.toStdString();
        EXPECT_FALSE(plain.contains(QLatin1Char('\r'))) << plain.toStdString();
        EXPECT_TRUE(
            plain.contains(QStringLiteral(". Disconnect and reconnect the microphone, and try again.")))
            << plain.toStdString();
    }
    EXPECT_EQ(plainMessage(UpdateMessages::contactLost), UpdateMessages::contactLost);
}

} // namespace
