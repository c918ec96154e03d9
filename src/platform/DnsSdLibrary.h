#pragma once

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/simple-watch.h>

namespace quarrow {

// The calls of avahi's client library that a DNS-SD browse makes. The library (with D-Bus and
// what that brings) is loaded when the first browse needs it, not when a program starts: most
// runs of the command line never browse, and pay nothing for it.
struct DnsSdLibrary {
    decltype(&avahi_simple_poll_new) simplePollNew;
    decltype(&avahi_simple_poll_free) simplePollFree;
    decltype(&avahi_simple_poll_get) simplePollGet;
    decltype(&avahi_simple_poll_iterate) simplePollIterate;
    decltype(&avahi_client_new) clientNew;
    decltype(&avahi_client_free) clientFree;
    decltype(&avahi_client_errno) clientErrno;
    decltype(&avahi_service_browser_new) serviceBrowserNew;
    decltype(&avahi_service_resolver_new) serviceResolverNew;
    decltype(&avahi_service_resolver_free) serviceResolverFree;
    decltype(&avahi_strerror) strerror;
};

// The library, loaded on the first call and kept for the process's life; null when it is
// missing or lacks a call (every later call says the same). Safe to call from any thread.
const DnsSdLibrary* LoadDnsSdLibrary();

} // namespace quarrow
