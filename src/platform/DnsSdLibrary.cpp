#include "platform/DnsSdLibrary.h"

#include "platform/LibraryCall.h"

#include <dlfcn.h>

namespace quarrow {
namespace {

constexpr const char* LibraryFile = "libavahi-client.so.3";

const DnsSdLibrary* Load() {
    // The client library brings avahi's common one (the poll and the error texts) with it;
    // symbols are looked up through both.
    void* library = ::dlopen(LibraryFile, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;
    static DnsSdLibrary calls{};
    const bool complete =
        TakeCall(library, "avahi_simple_poll_new", calls.simplePollNew) &&
        TakeCall(library, "avahi_simple_poll_free", calls.simplePollFree) &&
        TakeCall(library, "avahi_simple_poll_get", calls.simplePollGet) &&
        TakeCall(library, "avahi_simple_poll_iterate", calls.simplePollIterate) &&
        TakeCall(library, "avahi_client_new", calls.clientNew) &&
        TakeCall(library, "avahi_client_free", calls.clientFree) &&
        TakeCall(library, "avahi_client_errno", calls.clientErrno) &&
        TakeCall(library, "avahi_service_browser_new", calls.serviceBrowserNew) &&
        TakeCall(library, "avahi_service_resolver_new", calls.serviceResolverNew) &&
        TakeCall(library, "avahi_service_resolver_free", calls.serviceResolverFree) &&
        TakeCall(library, "avahi_strerror", calls.strerror);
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
