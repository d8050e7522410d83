#pragma once
// The fuzz targets' property check: names the failed condition and its line, so a finding says which
// property broke, then aborts for libFuzzer to keep the input.

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "Property failed, line %d: %s\n", __LINE__, #condition);                    \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)
