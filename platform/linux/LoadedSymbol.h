#pragma once

// Libraries the program uses only where the desktop has them are opened at run time, so
// neither program gains a link dependency on them.

#include <dlfcn.h>

namespace trq::platform {

// Looks `name` up in an opened library as the function type of `out`; false when missing.
template <typename Function>
bool FindSymbol(void* library, const char* name, Function& out) {
    out = reinterpret_cast<Function>(::dlsym(library, name));
    return out != nullptr;
}

}  // namespace trq::platform
