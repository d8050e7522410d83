// The libcurl functions the update check calls, loaded from libcurl when the first check starts rather
// than when the program starts. Linked at load time, libcurl and what it pulls in (two TLS libraries,
// LDAP, SSH, RTMP) were a fifth of the program's memory and part of its start, although nothing uses
// them before the window is on screen. The check's code calls the usual names; these definitions
// stand in for them. When libcurl cannot be loaded, curl_global_init fails and curl_easy_init gives no
// handle, which the check reports as its HTTP client not being created.
#include <curl/curl.h>

#include <cstdarg>

#undef curl_easy_setopt
#undef curl_easy_getinfo
#include "RunTimeLibrary.h"

namespace {

struct TCurlFunctions {
    CURLcode (*globalInit)(long) = nullptr;
    CURL* (*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyPerform)(CURL*) = nullptr;
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easyCleanup)(CURL*) = nullptr;
    const char* (*easyStrerror)(CURLcode) = nullptr;
    curl_slist* (*slistAppend)(curl_slist*, const char*) = nullptr;
    void (*slistFreeAll)(curl_slist*) = nullptr;

    bool complete() const {
        return globalInit && easyInit && easySetopt && easyPerform && easyGetinfo && easyCleanup && easyStrerror &&
               slistAppend && slistFreeAll;
    }
};

// Loaded once, by whichever thread asks first; never unloaded (libcurl keeps global state).
const TCurlFunctions* curl() {
    static const TCurlFunctions* const loaded =
        RunTimeLibrary::load<TCurlFunctions>("libcurl.so.4", [](void* library, TCurlFunctions& f) {
            RunTimeLibrary::resolve(library, "curl_global_init", f.globalInit);
            RunTimeLibrary::resolve(library, "curl_easy_init", f.easyInit);
            RunTimeLibrary::resolve(library, "curl_easy_setopt", f.easySetopt);
            RunTimeLibrary::resolve(library, "curl_easy_perform", f.easyPerform);
            RunTimeLibrary::resolve(library, "curl_easy_getinfo", f.easyGetinfo);
            RunTimeLibrary::resolve(library, "curl_easy_cleanup", f.easyCleanup);
            RunTimeLibrary::resolve(library, "curl_easy_strerror", f.easyStrerror);
            RunTimeLibrary::resolve(library, "curl_slist_append", f.slistAppend);
            RunTimeLibrary::resolve(library, "curl_slist_free_all", f.slistFreeAll);
        });
    return loaded;
}

} // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
    const TCurlFunctions* f = curl();
    return f ? f->globalInit(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
    const TCurlFunctions* f = curl();
    return f ? f->easyInit() : nullptr;
}

// Every option takes one argument whose type the option's number range tells, as libcurl itself reads it.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
    const TCurlFunctions* f = curl();
    if (!f)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        const long value = va_arg(args, long);
        result = f->easySetopt(handle, option, value);
    } else if (option < CURLOPTTYPE_OFF_T || option >= CURLOPTTYPE_BLOB) {
        // Data, string, list, callback data and function pointers all travel as one pointer.
        void* const value = va_arg(args, void*);
        result = f->easySetopt(handle, option, value);
    } else {
        const curl_off_t value = va_arg(args, curl_off_t);
        result = f->easySetopt(handle, option, value);
    }
    va_end(args);
    return result;
}

CURLcode curl_easy_perform(CURL* handle) {
    const TCurlFunctions* f = curl();
    return f ? f->easyPerform(handle) : CURLE_FAILED_INIT;
}

// Every query gives one pointer to where the answer goes.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
    const TCurlFunctions* f = curl();
    if (!f)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    void* const out = va_arg(args, void*);
    va_end(args);
    return f->easyGetinfo(handle, info, out);
}

void curl_easy_cleanup(CURL* handle) {
    if (const TCurlFunctions* f = curl())
        f->easyCleanup(handle);
}

const char* curl_easy_strerror(CURLcode code) {
    const TCurlFunctions* f = curl();
    return f ? f->easyStrerror(code) : "libcurl could not be loaded";
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
    const TCurlFunctions* f = curl();
    return f ? f->slistAppend(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
    if (const TCurlFunctions* f = curl())
        f->slistFreeAll(list);
}

} // extern "C"
