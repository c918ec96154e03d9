/*
 * Reads the messages of a share watch's helper process one at a time and turns them into watch
 * events. The helper must first say Watching with this watch's id; after that, Changes batches
 * with that id go to the caller, and a Done with that id ends the watch with the reported errno. A
 * timeout, a closed socket or any message out of turn kills the helper, after which Fd, Pid and
 * Read all report the watch as ended.
 */
#include "platform/ShareWatch.h"

#include "platform/NetworkServices.h"
#include "platform/SmbHelper.h"

#include <cerrno>
#include <cstring>

namespace quarrow {

// On this platform every request for a watch fails: the caller gets null and the problem text, and
// no helper is started.
std::unique_ptr<ShareWatch> NetworkServices::WatchShare(const std::string&, std::string& problem) {
    problem = "this network reports no changes";
    return nullptr;
}

ShareWatch::ShareWatch(std::unique_ptr<SmbHelper> helper, uint32_t id)
    : helper_(std::move(helper)), id_(id) {
}

ShareWatch::~ShareWatch() {
    if (helper_ && helper_->Usable())
        helper_->Kill(); // a watching helper looks at its socket only now and then
}

int ShareWatch::Fd() const {
    return helper_ && helper_->Usable() ? helper_->Socket() : -1;
}

pid_t ShareWatch::Pid() const {
    return helper_ && helper_->Usable() ? helper_->Pid() : -1;
}

ShareWatch::Event ShareWatch::Read(int waitMilliseconds, std::vector<helper::Change>& changes,
                                   int& error, std::string& problem) {
    using helper::ReadResult;
    if (!helper_ || !helper_->Usable()) {
        error = ECONNABORTED;
        problem = "the watch ended before";
        return Event::Ended;
    }
    // Built before any Kill below, because once the helper is killed Pid returns -1 and the
    // message would lose the number.
    const std::string who = "the network helper watching (pid " + std::to_string(Pid()) + ")";
    std::string payload;
    const ReadResult read = helper::ReadFrame(helper_->Socket(), payload, waitMilliseconds);
    if (read == ReadResult::TimedOut) {
        helper_->Kill();
        error = ETIMEDOUT;
        problem = who + " did not answer in time and was ended";
        return Event::Ended;
    }
    if (read == ReadResult::Closed || read == ReadResult::Failed) {
        problem = who + " " + helper_->Kill();
        error = ECONNABORTED;
        return Event::Ended;
    }
    uint32_t id = 0;
    if (read == ReadResult::Frame) {
        // A payload of unknown type maps to Configure, which no case takes, so it falls through to
        // the malformed branch below.
        switch (helper::TypeOf(payload).value_or(helper::MessageType::Configure)) {
        case helper::MessageType::Watching:
            // Once, before any change: a helper that says it again would have every folder
            // read again each time.
            if (helper::DecodeWatching(payload, id) && id == id_ && !watching_) {
                watching_ = true;
                return Event::Watching;
            }
            break;
        case helper::MessageType::Changes: {
            std::vector<helper::Change> batch;
            if (helper::DecodeChanges(payload, id, batch) && id == id_ && watching_) {
                changes = std::move(batch);
                return Event::Changes;
            }
            break;
        }
        case helper::MessageType::Done: {
            helper::Done done;
            if (helper::DecodeDone(payload, done) && done.id == id_) {
                helper_->Kill();
                // A Done carrying error 0 still ends the watch, so it is reported as ECONNRESET
                // rather than as success.
                error = done.error != 0 ? done.error : ECONNRESET;
                problem = std::strerror(error);
                return Event::Ended;
            }
            break;
        }
        default:
            break;
        }
    }
    // Reached by a frame that failed to decode, carried another id or came out of turn, and by any
    // read result other than Frame, TimedOut, Closed or Failed.
    helper_->Kill();
    error = EPROTO;
    problem = who + " sent a malformed answer and was stopped";
    return Event::Ended;
}

} // namespace quarrow
