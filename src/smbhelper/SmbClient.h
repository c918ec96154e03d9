#pragma once

#include "platform/HelperProtocol.h"

#include <functional>
#include <libsmbclient.h>
#include <memory>
#include <string>
#include <vector>

namespace quarrow::helper {

// The SMB helper's one libsmbclient context, used by one thread: the calls below run one at a
// time and each returns an errno value (0 on success). Entries are handed to the callbacks as
// they are read; "." and ".." and names the program could not use as a path step are left out.
class SmbClient {
public:
    // False when the library cannot make or set up a context.
    bool Open(const Configure& configure);
    ~SmbClient();

    // What the next call, on url, logs in with (none: as a guest) and how long each round trip
    // may take.
    void Prepare(const std::optional<Login>& login, uint32_t timeoutMilliseconds,
                 const std::string& url);

    int ListEntries(const std::string& url, const std::function<void(BrowseEntry)>& take);
    int ReadFolder(const std::string& url, const std::function<void(DirectoryEntry)>& take);
    int Stat(const std::string& url, DirectoryEntry& details);
    int OpenFolder(const std::string& url);

    // Watches the share of url (its root and everything below it) until the library fails
    // (its errno value) or ended() says to stop (0). watching is called once the watch is in
    // place; take with each batch of changes the server reports. ended is asked every
    // WatchPollMilliseconds and after each batch.
    struct WatchCalls {
        std::function<void()> watching;
        std::function<void(std::vector<Change>)> take;
        std::function<bool()> ended;
    };
    int WatchShare(const std::string& url, const WatchCalls& calls);

private:
    SMBCCTX* context_ = nullptr;
    std::string port_; // the port the last call's URL gave after its host; empty: the default
};

} // namespace quarrow::helper
