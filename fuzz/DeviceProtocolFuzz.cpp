// Arbitrary bytes from the serial line through the call-for-help test and every reply recogniser.
// Besides crashes and undefined behaviour it checks the properties the reply handler relies on.
#include "DeviceMgr.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

bool hasLineBreak(const QString& s) {
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u == u'\r' || u == u'\n' || u == 0x0B || u == 0x0C || u == 0x85)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const bool callForHelp = TDeviceManager::isCallForHelp(bytes);
    check(callForHelp ==
          (size >= 46 && bytes.first(46) == QByteArrayView(TDeviceManager::callForHelpMessage())));

    const QString text = TDeviceManager::decodeText(bytes);
    check(TDeviceManager::encodeText(text) == bytes);

    TDeviceManager::TSummaryValues summary;
    if (TDeviceManager::parseSummaryResponse(text, summary)) {
        check(!hasLineBreak(summary.name) && !hasLineBreak(summary.serialNumber) &&
              !hasLineBreak(summary.firmwareVersion));
    }
    QString name;
    if (TDeviceManager::parseNameResponse(text, name))
        check(!name.isEmpty() && !hasLineBreak(name));
    int value = -12345;
    if (TDeviceManager::parseTalkRangeResponse(text, value))
        check(value >= 0);
    else
        check(value == -12345);
    value = -12345;
    if (TDeviceManager::parseChannel1Response(text, value))
        check(value >= 0);
    value = -12345;
    if (TDeviceManager::parseChannel2Response(text, value))
        check(value >= 0);
    TDeviceManager::parseRestoreDefaultsResponse(text);

    // Whatever the user pastes, a rename is exactly one command on the line.
    const QByteArray rename = TDeviceManager::encodeText(TDeviceManager::renameCommand(text));
    check(rename.count('\r') == 1 && rename.endsWith('\r') && !rename.contains('\n'));
    return 0;
}
