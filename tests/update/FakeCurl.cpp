// Stands in for libcurl.so.4 in the option test (found first through LD_LIBRARY_PATH): every call goes
// to the real libcurl, except that the options numbered in PADMIST_REFUSED_CURL_OPTION are refused,
// as a libcurl too old to know them would refuse them.
#include <curl/curl.h>

#include <cstdarg>
#include <cstdlib>
#include <dlfcn.h>

#undef curl_easy_setopt
#undef curl_easy_getinfo

namespace {
// The library is opened on the first call and the handle kept in a static, so every lookup shares
// one copy. RTLD_LOCAL keeps its symbols out of the global scope, where they would share names
// with the functions exported below.
void* realCurl() {
    static void* const library = dlopen(REAL_CURL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    return library;
}

// The cast is unchecked: T must repeat the exact signature of the named function.
template <typename T>
T real(const char* name) {
    return reinterpret_cast<T>(dlsym(realCurl(), name));
}

// The variable is read anew on each call, so a test can change the refused option between two
// checks in one process. Only one leading number is parsed; unset or empty refuses nothing.
bool refused(CURLoption option) {
    const char* list = std::getenv("PADMIST_REFUSED_CURL_OPTION");
    return list && *list && std::atol(list) == static_cast<long>(option);
}
} // namespace

extern "C" {

__attribute__((visibility("default"))) CURLcode curl_global_init(long flags) {
    return real<CURLcode (*)(long)>("curl_global_init")(flags);
}
__attribute__((visibility("default"))) CURL* curl_easy_init() { return real<CURL* (*)()>("curl_easy_init")(); }
__attribute__((visibility("default"))) CURLcode curl_easy_perform(CURL* h) {
    return real<CURLcode (*)(CURL*)>("curl_easy_perform")(h);
}
__attribute__((visibility("default"))) void curl_easy_cleanup(CURL* h) { real<void (*)(CURL*)>("curl_easy_cleanup")(h); }
__attribute__((visibility("default"))) const char* curl_easy_strerror(CURLcode c) {
    return real<const char* (*)(CURLcode)>("curl_easy_strerror")(c);
}
__attribute__((visibility("default"))) curl_slist* curl_slist_append(curl_slist* l, const char* t) {
    return real<curl_slist* (*)(curl_slist*, const char*)>("curl_slist_append")(l, t);
}
__attribute__((visibility("default"))) void curl_slist_free_all(curl_slist* l) {
    real<void (*)(curl_slist*)>("curl_slist_free_all")(l);
}
// What follows info is a pointer to the result, whatever the result's type, so one void* can be
// passed on.
__attribute__((visibility("default"))) CURLcode curl_easy_getinfo(CURL* h, CURLINFO info, ...) {
    va_list args;
    va_start(args, info);
    void* const out = va_arg(args, void*);
    va_end(args);
    return real<CURLcode (*)(CURL*, CURLINFO, ...)>("curl_easy_getinfo")(h, info, out);
}
__attribute__((visibility("default"))) CURLcode curl_easy_setopt(CURL* h, CURLoption option, ...) {
    // Refusing before the real call leaves the handle's earlier value for this option in place.
    if (refused(option))
        return CURLE_UNKNOWN_OPTION;
    const auto setopt = real<CURLcode (*)(CURL*, CURLoption, ...)>("curl_easy_setopt");
    va_list args;
    va_start(args, option);
    CURLcode result;
    // The option's number tells its argument type, and va_arg must read exactly that type.
    // CURLOPT_SSL_VERIFYPEER, 64, is below 10000 and takes a long; CURLOPT_PROTOCOLS_STR, 10318,
    // takes a pointer.
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        result = setopt(h, option, va_arg(args, long));
    } else if (option < CURLOPTTYPE_OFF_T || option >= CURLOPTTYPE_BLOB) {
        result = setopt(h, option, va_arg(args, void*));
    } else {
        result = setopt(h, option, va_arg(args, curl_off_t));
    }
    va_end(args);
    return result;
}

} // extern "C"
