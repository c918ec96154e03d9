#pragma once

#include "platform/Credentials.h"
#include "platform/LocalSystem.h"
#include "platform/ServerDirectory.h"
#include "platform/SmbNetwork.h"
#include "resources/QuarrowDoc.h"

#include <chrono>
#include <memory>

namespace quarrow {

// What a session of either program browses with, joined once: the local machine, the logins
// the session was given, the SMB network that reaches servers with them, the servers that
// announce themselves (none when QUARROW_DISCOVERY=off), and the session's document, which
// lists all of these. Each program chooses the network's settings and how it asks for logins;
// this only joins the parts. A document made over Local() and Network() must go before this
// does. The parts are thread-safe; the object itself is made and destroyed on one thread.
class SessionServices {
public:
    // Network listings wait at most discoveryWait for the servers that announce themselves
    // (see MakeServerDirectory: a one-shot command waits for the whole run).
    explicit SessionServices(SmbSettings network,
                             std::chrono::milliseconds discoveryWait = std::chrono::hours(1));
    ~SessionServices();
    SessionServices(const SessionServices&) = delete;
    SessionServices& operator=(const SessionServices&) = delete;

    [[nodiscard]] const LocalSystem& Local() const { return local_; }
    // The logins the network hands to servers; the session fills it.
    [[nodiscard]] CredentialStore& Logins() { return *logins_; }
    [[nodiscard]] SmbNetwork& Network() { return *network_; }
    // Where the network learns of the servers that announce themselves; null when discovery
    // is off.
    [[nodiscard]] const std::shared_ptr<ServerDirectory>& Directory() const { return directory_; }
    // Finds the servers that announce themselves through directory (null: none) instead;
    // before the network is first listed.
    void UseServerDirectory(std::shared_ptr<ServerDirectory> directory);
    // The session's document; shared so that work in the background may keep it while it
    // runs, but it must end before this object goes.
    [[nodiscard]] const std::shared_ptr<CQuarrowDoc>& Document() const { return document_; }

private:
    LocalSystem local_;
    std::shared_ptr<CredentialStore> logins_;
    std::unique_ptr<SmbNetwork> network_;
    std::shared_ptr<ServerDirectory> directory_;
    std::shared_ptr<CQuarrowDoc> document_; // lists through local_ and network_
};

} // namespace quarrow
