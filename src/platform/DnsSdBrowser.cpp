#include "platform/DnsSdBrowser.h"

#include "platform/DnsSdAnswers.h"
#include "platform/DnsSdLibrary.h"
#include "platform/EngineLog.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace quarrow {
namespace {

using Clock = std::chrono::steady_clock;

// Everything one browse owns; the avahi callbacks reach it through their userdata pointer.
// The browse runs on a thread of its own, because avahi-client makes blocking D-Bus calls
// (creating the client, each browser and resolver) that wait up to D-Bus's own timeout of
// about 25 s for a daemon that accepts the connection but does not answer. The caller takes
// what was found by its deadline and leaves the thread to finish; the state outlives both.
struct BrowseState {
    BrowseState(const DnsSdLibrary& library, const DnsSdBrowseOptions& browse)
        : avahi(library), options(browse), deadline(Clock::now() + browse.timeout),
          answers(browse.maxServers) {}

    const DnsSdLibrary& avahi;
    DnsSdBrowseOptions options;
    Clock::time_point deadline;
    AvahiClient* client = nullptr; // browse thread only
    bool failed = false;           // browse thread only

    std::mutex lock;
    std::condition_variable doneChanged;
    DnsSdAnswers answers;    // guarded by lock
    bool done = false;       // guarded by lock
    bool callerGone = false; // guarded by lock: nothing more is handed on
};

void OnResolved(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol,
                AvahiResolverEvent event, const char* name, const char*, const char*, const char*,
                const AvahiAddress* address, uint16_t, AvahiStringList*, AvahiLookupResultFlags,
                void* userdata) {
    auto& state = *static_cast<BrowseState*>(userdata);
    if (event == AVAHI_RESOLVER_FOUND && name != nullptr && address != nullptr) {
        std::lock_guard guard(state.lock);
        const std::optional<DiscoveredServer> server = state.answers.Resolve(name, *address);
        // Under the lock, so that nothing reaches a caller that has returned.
        if (server && !state.callerGone)
            state.options.progress.Found(*server);
    }
    // A resolver answers once (found or failed) for what it was asked; its result is kept.
    state.avahi.serviceResolverFree(resolver);
}

void OnBrowse(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
              AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
              AvahiLookupResultFlags, void* userdata) {
    auto& state = *static_cast<BrowseState*>(userdata);
    switch (event) {
    case AVAHI_BROWSER_NEW: {
        if (name == nullptr) {
            return;
        }
        {
            std::lock_guard guard(state.lock);
            if (!state.answers.Announce(name)) {
                return;
            }
        }
        // Each interface and protocol the service shows up on is resolved: together they give
        // every address it can be reached at. A resolver that cannot be made only costs that
        // address; the name stays listed.
        (void)state.avahi.serviceResolverNew(state.client, interface, protocol, name, type, domain,
                                             AVAHI_PROTO_UNSPEC, AvahiLookupFlags{}, OnResolved,
                                             &state);
        break;
    }
    case AVAHI_BROWSER_FAILURE:
        state.failed = true;
        break;
    case AVAHI_BROWSER_ALL_FOR_NOW:
    case AVAHI_BROWSER_REMOVE:
    case AVAHI_BROWSER_CACHE_EXHAUSTED:
        break;
    }
}

void OnClientState(AvahiClient*, AvahiClientState clientState, void* userdata) {
    if (clientState == AVAHI_CLIENT_FAILURE) {
        static_cast<BrowseState*>(userdata)->failed = true;
    }
}

void SayUnavailableOnce(const std::string& message) {
    static std::atomic<bool> said{false};
    if (!said.exchange(true))
        LogMessage(message);
}

void SayUnavailableOnce(const DnsSdLibrary& avahi, int error) {
    if (error == AVAHI_ERR_NO_DAEMON)
        SayUnavailableOnce("DNS-SD is not available: no avahi-daemon is running");
    else
        SayUnavailableOnce(std::string("DNS-SD is not available: ") + avahi.strerror(error));
}

struct PollDeleter {
    const DnsSdLibrary* avahi;
    void operator()(AvahiSimplePoll* poll) const { avahi->simplePollFree(poll); }
};
struct ClientDeleter {
    const DnsSdLibrary* avahi;
    void operator()(AvahiClient* client) const { avahi->clientFree(client); }
};

void RunBrowse(BrowseState& state) {
    const DnsSdLibrary& avahi = state.avahi;
    std::unique_ptr<AvahiSimplePoll, PollDeleter> poll(avahi.simplePollNew(), PollDeleter{&avahi});
    if (!poll) {
        LogMessage("DNS-SD browse failed: out of memory");
        return;
    }
    int error = 0;
    // Without AVAHI_CLIENT_NO_FAIL, creation fails at once when the bus or the daemon is
    // missing, rather than waiting for one to appear.
    std::unique_ptr<AvahiClient, ClientDeleter> client(
        avahi.clientNew(avahi.simplePollGet(poll.get()), AvahiClientFlags{}, OnClientState, &state,
                        &error),
        ClientDeleter{&avahi});
    if (!client) {
        SayUnavailableOnce(avahi, error);
        return;
    }
    state.client = client.get();
    if (avahi.serviceBrowserNew(client.get(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, "_smb._tcp",
                                nullptr, AvahiLookupFlags{}, OnBrowse, &state) == nullptr) {
        LogMessage(std::string("DNS-SD browse failed: ") +
                   avahi.strerror(avahi.clientErrno(client.get())));
        return;
    }
    // The browse runs its full time even after "all for now": that only means the daemon's
    // cache was read out, and a server that started a moment ago may still be probing its name.
    while (!state.failed) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(state.deadline - Clock::now());
        if (left.count() <= 0) {
            break;
        }
        int slice = static_cast<int>(std::min<long long>(left.count(), 100));
        if (avahi.simplePollIterate(poll.get(), slice) != 0) {
            break;
        }
    }
    // Freeing the client frees the browser and the resolvers still running.
}

// Browse threads that outlived their caller stay until libdbus gives up, which for a bus that
// accepts and then says nothing is never. A few are let be; past that, browsing stops until
// one of them ends, so that a hung daemon costs a bounded number of threads.
constexpr int kMaxBrowseThreads = 4;
std::atomic<int> browseThreads{0};

} // namespace

std::vector<DiscoveredServer> BrowseDnsSd(const DnsSdBrowseOptions& options) {
    const DnsSdLibrary* avahi = LoadDnsSdLibrary();
    if (avahi == nullptr) {
        SayUnavailableOnce("DNS-SD is not available: the avahi client library "
                           "(libavahi-client.so.3) cannot be loaded");
        return {};
    }
    if (browseThreads.fetch_add(1) >= kMaxBrowseThreads) {
        browseThreads.fetch_sub(1);
        LogMessage("DNS-SD browse skipped: earlier browses still wait for the avahi-daemon");
        return {};
    }
    auto state = std::make_shared<BrowseState>(*avahi, options);
    try {
        std::thread([state] {
            RunBrowse(*state);
            browseThreads.fetch_sub(1);
            std::lock_guard guard(state->lock);
            state->done = true;
            state->doneChanged.notify_all();
        }).detach();
    } catch (const std::system_error& error) {
        browseThreads.fetch_sub(1);
        LogMessage(std::string("DNS-SD browse failed: no thread to run it: ") + error.what());
        return {};
    }

    // A little past the browse's own deadline, for it to free the client and finish cleanly;
    // a thread stuck in a D-Bus call is not waited for, nor one the caller cancelled.
    const auto waitEnd = state->deadline + std::chrono::milliseconds(250);
    std::unique_lock guard(state->lock);
    while (!state->done && Clock::now() < waitEnd && !options.progress.Cancelled())
        state->doneChanged.wait_until(
            guard, std::min(waitEnd, Clock::now() + std::chrono::milliseconds(100)));
    state->callerGone = true;
    return state->answers.Servers();
}

} // namespace quarrow
