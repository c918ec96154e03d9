#include "platform/DnsSdLibrary.h"

#include <dlfcn.h>

namespace quarrow {
namespace {

constexpr const char* LibraryFile = "libavahi-client.so.3";

// Takes the address of name from library into slot; false when it has none.
template <typename Function> bool Take(void* library, const char* name, Function& slot) {
    slot = reinterpret_cast<Function>(::dlsym(library, name));
    return slot != nullptr;
}

const DnsSdLibrary* Load() {
    // The client library brings avahi's common one (the poll and the error texts) with it;
    // symbols are looked up through both.
    void* library = ::dlopen(LibraryFile, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;
    static DnsSdLibrary calls{};
    const bool complete = Take(library, "avahi_simple_poll_new", calls.simplePollNew) &&
                          Take(library, "avahi_simple_poll_free", calls.simplePollFree) &&
                          Take(library, "avahi_simple_poll_get", calls.simplePollGet) &&
                          Take(library, "avahi_simple_poll_iterate", calls.simplePollIterate) &&
                          Take(library, "avahi_client_new", calls.clientNew) &&
                          Take(library, "avahi_client_free", calls.clientFree) &&
                          Take(library, "avahi_client_errno", calls.clientErrno) &&
                          Take(library, "avahi_service_browser_new", calls.serviceBrowserNew) &&
                          Take(library, "avahi_service_resolver_new", calls.serviceResolverNew) &&
                          Take(library, "avahi_service_resolver_free", calls.serviceResolverFree) &&
                          Take(library, "avahi_strerror", calls.strerror);
    // A library without every call is some other one: it stays loaded (its threads, if any,
    // may still run) but is not used.
    return complete ? &calls : nullptr;
}

} // namespace

const DnsSdLibrary* LoadDnsSdLibrary() {
    static const DnsSdLibrary* const library = Load();
    return library;
}

} // namespace quarrow
