# Build settings shared by every target of the project. Each target links padmist_options.
#
# Options (all of them, documented here):
#   WARNINGS_AS_ERRORS  treat compiler warnings as errors (the test command turns it on)       default OFF
#   PADMIST_SANITIZE    build with AddressSanitizer and UndefinedBehaviorSanitizer               default OFF
#   PADMIST_SANITIZE_THREAD  build with ThreadSanitizer (scripts/tsan.sh; not with the above)     default OFF
#   PADMIST_BUILD_TESTS build the GoogleTest suites and register them with CTest                  default ON
#   PADMIST_BUILD_BENCH build the Google Benchmark programs under bench/                          default ON
#   PADMIST_BUILD_FUZZ  build the libFuzzer targets (needs clang as the C++ compiler)             default OFF
#   PADMIST_VENDOR_FIRMWARE_DIR  folder with Harlune's keyset1.txt and 5081T.BIN.uld for beside the
#                       program; empty makes a demonstration build with the sample files
#                       (cmake/Packaging.cmake, scripts/package.sh --firmware)                    default empty

option(WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
option(PADMIST_SANITIZE "Build with ASan and UBSan" OFF)
option(PADMIST_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)
if(PADMIST_SANITIZE AND PADMIST_SANITIZE_THREAD)
    message(FATAL_ERROR "PADMIST_SANITIZE and PADMIST_SANITIZE_THREAD cannot be combined")
endif()
option(PADMIST_BUILD_TESTS "Build the tests" ON)
option(PADMIST_BUILD_BENCH "Build the benchmarks" ON)
option(PADMIST_BUILD_FUZZ "Build the libFuzzer targets (clang only)" OFF)
set(PADMIST_VENDOR_FIRMWARE_DIR "" CACHE PATH "Folder with the vendor's keyset1.txt and 5081T.BIN.uld")

# Every binary is position independent (PIE for programs).
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)

add_library(padmist_options INTERFACE)

# Hardening of everything built here, the shipped program and flashing library included: stack
# protector, stack clash protection, control-flow protection, read-only relocations bound at start.
# _FORTIFY_SOURCE only works with optimisation (without it glibc warns, which -Werror turns into a
# failed Debug build), and it would hide the sanitizers' own checks of the same calls, so it is left
# out of Debug and sanitizer builds.
include(CheckCXXCompilerFlag)
function(padmist_harden)
    foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
        string(MAKE_C_IDENTIFIER "PADMIST_HAS${flag}" var)
        check_cxx_compiler_flag(${flag} ${var})
        if(${var})
            target_compile_options(padmist_options INTERFACE ${flag})
        endif()
    endforeach()
    if(NOT PADMIST_SANITIZE AND NOT PADMIST_SANITIZE_THREAD)
        target_compile_options(padmist_options INTERFACE
            $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
    endif()
    if(UNIX AND NOT APPLE)
        target_link_options(padmist_options INTERFACE LINKER:-z,relro,-z,now)
    endif()
endfunction()
target_compile_features(padmist_options INTERFACE cxx_std_20)
target_compile_definitions(padmist_options INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_URL_CAST_FROM_STRING
    QT_USE_QSTRINGBUILDER
    QT_DISABLE_DEPRECATED_BEFORE=0x060000
    $<$<CONFIG:Debug>:_GLIBCXX_ASSERTIONS>)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(padmist_options INTERFACE
        -Wall -Wextra -Wpedantic -Wnon-virtual-dtor
        $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>)
    if(WARNINGS_AS_ERRORS)
        target_compile_options(padmist_options INTERFACE -Werror)
    endif()
    if(PADMIST_SANITIZE)
        target_compile_options(padmist_options INTERFACE
            -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
        target_link_options(padmist_options INTERFACE -fsanitize=address,undefined)
    endif()
    if(PADMIST_SANITIZE_THREAD)
        target_compile_options(padmist_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
        target_link_options(padmist_options INTERFACE -fsanitize=thread)
    endif()
    padmist_harden()
elseif(MSVC)
    target_compile_options(padmist_options INTERFACE /W4 /permissive- /utf-8)
    if(WARNINGS_AS_ERRORS)
        target_compile_options(padmist_options INTERFACE /WX)
    endif()
endif()
