/*
 * Loads the SMB client shared library at run time and fills SmbLibrary's function pointers from it
 * with dlsym. Open loads one file and resolves every function in a fixed order. It returns null
 * with a reason at the first failure, so a library it returns has every pointer set. Shared does
 * this once per process for FileName and keeps the result, library or error, for every later
 * caller.
 */
#include "platform/SmbLibrary.h"

#include <dlfcn.h>

namespace quarrow {
namespace {

// Looks up symbol and stores it in function. A non-empty error is left alone, so error keeps the
// first name that was missing.
template <typename Function>
bool Resolve(void* handle, const char* symbol, Function& function, std::string& error) {
    function = reinterpret_cast<Function>(::dlsym(handle, symbol));
    if (function == nullptr && error.empty())
        error = std::string("the SMB client library has no ") + symbol;
    return function != nullptr;
}

} // namespace

SmbLibrary::~SmbLibrary() {
    if (handle_ != nullptr)
        ::dlclose(handle_);
}

std::unique_ptr<SmbLibrary> SmbLibrary::Open(const char* file, std::string& error) {
    // Cleared so that Resolve's empty check records this call's first missing function, not a
    // reason left from an earlier use of error.
    error.clear();
    auto library = std::make_unique<SmbLibrary>();
    // RTLD_NOW binds the library's own undefined symbols at load, so a broken install fails here
    // and not at a later call. RTLD_LOCAL keeps its symbols out of the global namespace.
    library->handle_ = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (library->handle_ == nullptr) {
        // dlerror may give null, in which case the file name stands in the message.
        const char* reason = ::dlerror();
        error = std::string("the SMB client library could not be loaded: ") +
                (reason != nullptr ? reason : file);
        return nullptr;
    }
    void* handle = library->handle_;
    SmbLibrary& l = *library;
    const bool complete =
        Resolve(handle, "smbc_new_context", l.newContext, error) &&
        Resolve(handle, "smbc_free_context", l.freeContext, error) &&
        Resolve(handle, "smbc_init_context", l.initContext, error) &&
        Resolve(handle, "smbc_setDebug", l.setDebug, error) &&
        Resolve(handle, "smbc_setOptionDebugToStderr", l.setOptionDebugToStderr, error) &&
        Resolve(handle, "smbc_setOptionUserData", l.setOptionUserData, error) &&
        Resolve(handle, "smbc_getOptionUserData", l.getOptionUserData, error) &&
        Resolve(handle, "smbc_setFunctionAuthDataWithContext", l.setFunctionAuthDataWithContext,
                error) &&
        Resolve(handle, "smbc_setOptionUseCCache", l.setOptionUseCCache, error) &&
        Resolve(handle, "smbc_setOptionNoAutoAnonymousLogin", l.setOptionNoAutoAnonymousLogin,
                error) &&
        Resolve(handle, "smbc_setPort", l.setPort, error) &&
        Resolve(handle, "smbc_setTimeout", l.setTimeout, error) &&
        Resolve(handle, "smbc_setConfiguration", l.setConfiguration, error) &&
        Resolve(handle, "smbc_getFunctionOpendir", l.getFunctionOpendir, error) &&
        Resolve(handle, "smbc_getFunctionReaddir", l.getFunctionReaddir, error) &&
        Resolve(handle, "smbc_getFunctionReaddirPlus2", l.getFunctionReaddirPlus2, error) &&
        Resolve(handle, "smbc_getFunctionClosedir", l.getFunctionClosedir, error);
    // The && chain stops at the first missing function. Dropping library here runs the destructor,
    // which closes the handle.
    if (!complete)
        return nullptr;
    return library;
}

const SmbLibrary* SmbLibrary::Shared(std::string& error) {
    struct Loaded {
        std::unique_ptr<SmbLibrary> library;
        std::string error;
    };
    // Opened once, whichever thread comes first; never closed, as contexts may live until exit.
    static const Loaded* const loaded = [] {
        auto* result = new Loaded;
        result->library = Open(FileName, result->error);
        return result;
    }();
    error = loaded->error;
    return loaded->library.get();
}

} // namespace quarrow
