#pragma once
// Readable stack frames for the crash reports: function names (demangled) and, where the module carries
// debug information, file and line, as "  #3 TMainForm::setNameBttnClick() at MainFrm.cpp:412
// (padmist+0x5a2c1)". The names and lines come from addr2line (binutils) run on each module once; without
// it, from the modules' dynamic symbol tables. The frame's module and offset are always there.
//
// It allocates and starts processes: in a signal handler call it only in a process of its own (a fork
// of the crashed one), which the crashed process waits for with a deadline.

#include <string>

namespace StackSymbols {

// frames as backtrace() gives them. faultAddress, when given, is the one frame that is the address of an
// instruction rather than a return address, and the trace starts there (the frames before it are the
// signal handler's own). waitMs bounds the wait for addr2line.
std::string describe(void* const* frames, int count, const void* faultAddress = nullptr, int waitMs = 8000);

} // namespace StackSymbols
