#pragma once

#include <dlfcn.h>

namespace quarrow {

// Takes the address of the call named name from a library opened with dlopen into slot; false
// when the library has no such call. Libraries only some commands need are loaded this way,
// when first used, so that every other command starts without them.
template <typename Function> bool TakeCall(void* library, const char* name, Function& slot) {
    slot = reinterpret_cast<Function>(::dlsym(library, name));
    return slot != nullptr;
}

} // namespace quarrow
