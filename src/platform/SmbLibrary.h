#pragma once

#include <libsmbclient.h>
#include <memory>
#include <string>

namespace quarrow {

// libsmbclient, opened the first time the network is used instead of being linked: the library
// and the Samba libraries behind it take tens of milliseconds to load and about 18 MB of
// memory, which a run that only looks at local disks should not pay. Holds the library's
// functions that SmbNetwork calls; every call still goes through SmbNetwork's library lock.
struct SmbLibrary {
    // The library every SmbNetwork shares, opened on the first call (from any thread); null,
    // with error saying why, when it cannot be opened or lacks a function.
    static const SmbLibrary* Shared(std::string& error);
    // Opens file (a shared-object name or path) on its own.
    static std::unique_ptr<SmbLibrary> Open(const char* file, std::string& error);

    static constexpr const char* FileName = "libsmbclient.so.0";

    decltype(&::smbc_new_context) newContext = nullptr;
    decltype(&::smbc_free_context) freeContext = nullptr;
    decltype(&::smbc_init_context) initContext = nullptr;
    decltype(&::smbc_setDebug) setDebug = nullptr;
    decltype(&::smbc_setOptionDebugToStderr) setOptionDebugToStderr = nullptr;
    decltype(&::smbc_setOptionUserData) setOptionUserData = nullptr;
    decltype(&::smbc_getOptionUserData) getOptionUserData = nullptr;
    decltype(&::smbc_setFunctionAuthDataWithContext) setFunctionAuthDataWithContext = nullptr;
    decltype(&::smbc_setOptionUseCCache) setOptionUseCCache = nullptr;
    decltype(&::smbc_setOptionNoAutoAnonymousLogin) setOptionNoAutoAnonymousLogin = nullptr;
    decltype(&::smbc_setPort) setPort = nullptr;
    decltype(&::smbc_setTimeout) setTimeout = nullptr;
    decltype(&::smbc_setConfiguration) setConfiguration = nullptr;
    decltype(&::smbc_getFunctionOpendir) getFunctionOpendir = nullptr;
    decltype(&::smbc_getFunctionReaddir) getFunctionReaddir = nullptr;
    decltype(&::smbc_getFunctionReaddirPlus2) getFunctionReaddirPlus2 = nullptr;
    decltype(&::smbc_getFunctionClosedir) getFunctionClosedir = nullptr;

    SmbLibrary() = default;
    ~SmbLibrary();
    SmbLibrary(const SmbLibrary&) = delete;
    SmbLibrary& operator=(const SmbLibrary&) = delete;

private:
    void* handle_ = nullptr;
};

} // namespace quarrow
