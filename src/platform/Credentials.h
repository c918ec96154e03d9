#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace quarrow {

// A login for SMB servers. The password lives in memory only; nothing here ever writes it out.
struct Credentials {
    std::string user;
    std::string domain;
    std::string password;
};

// The logins the program was given: one for every server, or one per server (a server's own
// wins). Read by the network layer whenever a server asks; filled by the command line or the
// desktop program's login dialog. Thread-safe.
class CredentialStore {
public:
    void SetDefault(Credentials credentials);
    void SetForServer(const std::string& server, Credentials credentials);
    // The login for server: its own, else the default, else none (guest).
    [[nodiscard]] std::optional<Credentials> For(const std::string& server) const;

    // Asks for the login to try after server refused the login refused; none gives up. The
    // command line sets one when it asked the terminal for the password.
    using RefusalHandler = std::function<std::optional<Credentials>(const std::string& server,
                                                                    const Credentials& refused)>;
    void SetRefusalHandler(RefusalHandler handler);
    // After server refused the login refused: the login to try next, which becomes the server's
    // own; none when there is nothing more to try (no handler, or the user gave up on that
    // server, now or before). A login entered meanwhile for another call is tried without
    // asking again. Any thread; the handler runs on the calling thread, one call at a time.
    std::optional<Credentials> AfterRefusal(const std::string& server, const Credentials& refused);

private:
    mutable std::mutex lock_; // guards the two members below
    std::optional<Credentials> default_;
    std::map<std::string, Credentials> perServer_; // server names compare exactly

    std::mutex askLock_; // held while the handler asks; guards the two members below
    RefusalHandler handler_;
    std::set<std::string> givenUp_; // servers the user stopped trying
};

// Reads a file in smbclient's authentication-file format ("username = ...", "password = ...",
// "domain = ..."). False, with a reason, when it cannot be read or names no user.
bool ReadAuthenticationFile(const std::string& path, Credentials& credentials, std::string& reason);

} // namespace quarrow
