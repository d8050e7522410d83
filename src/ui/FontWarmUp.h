#pragma once
// Reading the font configuration (every configuration file, then the font caches) is the largest single
// cost of the first text a window lays out: about a third of the main window's own start. An object of
// this class reads it on a thread of its own while the toolkit starts, and the first window waits for it
// before its first layout. Where the toolkit does not use fontconfig the class does nothing.

#include <thread>

class TFontWarmUp {
public:
    TFontWarmUp();
    ~TFontWarmUp();
    TFontWarmUp(const TFontWarmUp&) = delete;
    TFontWarmUp& operator=(const TFontWarmUp&) = delete;

    // Waits until the running warm-up, if any, has finished; immediate after that. GUI thread only. The
    // toolkit would otherwise read the whole configuration a second time on its own.
    static void wait();

private:
    std::thread reader;
};
