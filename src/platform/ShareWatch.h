#pragma once

#include "platform/HelperProtocol.h"

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quarrow {

class SmbHelper;

// The watch of one share's changes by the server's change notifications, in an SMB helper
// process of its own: a watch holds its helper for as long as it lasts (see WatchShare in
// HelperProtocol.h), so it never takes one of the pool's. Made by NetworkServices::WatchShare;
// used by one thread. The helper is killed when the watch goes.
class ShareWatch {
public:
    ShareWatch(std::unique_ptr<SmbHelper> helper, uint32_t id);
    ~ShareWatch();
    ShareWatch(const ShareWatch&) = delete;
    ShareWatch& operator=(const ShareWatch&) = delete;

    enum class Event {
        Watching, // the watch is in place: every change from now on is reported
        Changes,  // the server reported changes
        Ended,    // the watch failed or stopped; the watch must be dropped
    };
    // Reads the helper's next message, waiting for it at most waitMilliseconds (< 0: no bound).
    // Ended comes with an errno value and the words for it: the library's reason, ETIMEDOUT
    // when nothing came in time, ECONNABORTED when the helper died, EPROTO when it sent
    // anything malformed or out of turn (changes before Watching, Watching twice; it is then
    // killed).
    Event Read(int waitMilliseconds, std::vector<helper::Change>& changes, int& error,
               std::string& problem);

    // A descriptor that is readable when Read has something to read; -1 once the watch ended.
    [[nodiscard]] int Fd() const;
    // The helper's process id (for tests); -1 once the watch ended.
    [[nodiscard]] pid_t Pid() const;

private:
    std::unique_ptr<SmbHelper> helper_;
    const uint32_t id_;
    bool watching_ = false; // the helper said Watching
};

} // namespace quarrow
