#pragma once

#include <map>
#include <mutex>
#include <optional>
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

private:
    mutable std::mutex lock_; // guards the two members below
    std::optional<Credentials> default_;
    std::map<std::string, Credentials> perServer_; // server names compare exactly
};

// Reads a file in smbclient's authentication-file format ("username = ...", "password = ...",
// "domain = ..."). False, with a reason, when it cannot be read or names no user.
bool ReadAuthenticationFile(const std::string& path, Credentials& credentials, std::string& reason);

} // namespace quarrow
