#pragma once
// Hand-overs that ThreadSanitizer cannot see: Qt's event queue, a blocking queued call and
// QThread::wait() synchronise through futexes inside the Qt libraries, which are not built with the
// sanitizer, so everything handed over that way would be reported as a race. The code that relies on
// such a hand-over marks both ends: tsanRelease(tag) before it, tsanAcquire(tag) after it, with the
// same tag. Nothing in builds without the sanitizer (scripts/tsan.sh).

#if defined(__SANITIZE_THREAD__)
#define PADMIST_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PADMIST_TSAN 1
#endif
#endif

#ifdef PADMIST_TSAN
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

inline void tsanRelease([[maybe_unused]] const void* tag) {
#ifdef PADMIST_TSAN
    __tsan_release(const_cast<void*>(tag));
#endif
}

inline void tsanAcquire([[maybe_unused]] const void* tag) {
#ifdef PADMIST_TSAN
    __tsan_acquire(const_cast<void*>(tag));
#endif
}
