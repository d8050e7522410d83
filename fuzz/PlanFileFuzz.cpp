// padmist-cli's plan file on arbitrary bytes: a plan is read whole or refused with one line naming the
// file, and a plan that was read holds each serial number once and answers for every section.
#include "FuzzCheck.h"
#include "PlanFile.h"

#include <QSet>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString fileName = QStringLiteral("plan.ini");
    TPlan plan;
    const QString problem = parsePlan(fileName, content, true, plan);
    if (!problem.isEmpty()) {
        FUZZ_CHECK(problem.startsWith(fileName + QLatin1Char(':')));
        // The message goes to a terminal: nothing from the file may drive it.
        for (const QChar c : problem) {
            const char16_t u = c.unicode();
            FUZZ_CHECK(u >= 0x20 && !(u >= 0x7F && u <= 0x9F));
        }
        return 0;
    }
    FUZZ_CHECK(plan.fileName == fileName);
    QSet<QString> seen;
    for (const TPlan::TSection& section : plan.sections) {
        FUZZ_CHECK(!section.serialNumber.isEmpty());
        FUZZ_CHECK(!seen.contains(section.serialNumber));
        seen.insert(section.serialNumber);
        FUZZ_CHECK(section.line >= 1);
        const TPlanSettings wanted = plan.wantedFor(section.serialNumber);
        if (section.settings.name)
            FUZZ_CHECK(wanted.name == section.settings.name);
        if (section.settings.talkRange)
            FUZZ_CHECK(wanted.talkRange == section.settings.talkRange);
        FUZZ_CHECK(!wanted.channel1 || wanted.channel1 != wanted.channel2);
    }
    // Read again, the same text gives the same plan.
    TPlan again;
    FUZZ_CHECK(parsePlan(fileName, content, true, again).isEmpty());
    FUZZ_CHECK(again.sections.size() == plan.sections.size());
    return 0;
}
