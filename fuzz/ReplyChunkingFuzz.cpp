// Differential fuzzing of the reply handling: the same received bytes, split into chunks in two ways,
// must leave the same values and the same listener calls (tests/device/ReplyChunkingHarness.h).
#include "ReplyChunkingHarness.h"

#include <cstdio>
#include <cstdlib>

namespace {

int argc = 1;
char arg0[] = "fuzz_reply_chunking";
char* argv[] = {arg0, nullptr};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QCoreApplication app(argc, argv);
    static replychunking::Rig first;
    static replychunking::Rig second;
    const replychunking::Outcome outcome = replychunking::compareChunkings(first, second, data, size);
    if (!outcome.same()) {
        std::fprintf(stderr, "chunkings differ:\n  %s\n  %s\n", qPrintable(outcome.first), qPrintable(outcome.second));
        std::abort();
    }
    return 0;
}
