#pragma once
// A library opened when its first function is called rather than with the program (LazyCurl.cpp,
// LazyArchive.cpp). Unix only: Windows links them as usual.

#include <dlfcn.h>

#include <memory>

namespace RunTimeLibrary {

template <typename T> void resolve(void* library, const char* name, T& function) {
    function = reinterpret_cast<T>(dlsym(library, name));
}

// Opens `soname` and has fill(library, table) resolve a table of its functions. The table, or nullptr when
// the library or one of the functions (TTable::complete) is missing. Never unloaded: the libraries keep
// global state, and the table lives as long as the program.
template <typename TTable, typename TFill> const TTable* load(const char* soname, TFill fill) {
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    auto table = std::make_unique<TTable>();
    fill(library, *table);
    return table->complete() ? table.release() : nullptr;
}

} // namespace RunTimeLibrary
