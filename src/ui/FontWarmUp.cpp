#include "FontWarmUp.h"

#ifdef PADMIST_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace {
// The warm-up the next window waits for; one at a time.
TFontWarmUp* running = nullptr;
} // namespace

TFontWarmUp::TFontWarmUp() {
#ifdef PADMIST_HAVE_FONTCONFIG
    // FcInit installs the configuration as fontconfig's current one, which the toolkit's own FcInit then
    // finds in place.
    reader = std::thread([] { FcInit(); });
    running = this;
#endif
}

TFontWarmUp::~TFontWarmUp() {
    if (reader.joinable())
        reader.join();
    if (running == this)
        running = nullptr;
}

void TFontWarmUp::wait() {
    if (running && running->reader.joinable())
        running->reader.join();
}
