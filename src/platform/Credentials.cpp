/*
 * Holds logins for SMB servers and reads them from smbclient-style files. CredentialStore keeps a
 * default login and per-server logins under lock_; For prefers the server's own login.
 * AfterRefusal, under a separate askLock_, picks the next login after a refusal. It reuses a
 * stored login that differs from the refused one, otherwise asks the handler, then stores its
 * answer as the server's own or marks the server given up. ReadAuthenticationFile parses key=value
 * lines into a Credentials.
 */
#include "platform/Credentials.h"

#include "platform/RegularFile.h"

#include <sstream>

namespace quarrow {

void CredentialStore::SetDefault(Credentials credentials) {
    std::lock_guard guard(lock_);
    default_ = std::move(credentials);
}

void CredentialStore::SetForServer(const std::string& server, Credentials credentials) {
    std::lock_guard guard(lock_);
    perServer_[server] = std::move(credentials);
}

std::optional<Credentials> CredentialStore::For(const std::string& server) const {
    std::lock_guard guard(lock_);
    // A login stored for the server wins over the default; the result is empty when neither was
    // set.
    if (const auto found = perServer_.find(server); found != perServer_.end())
        return found->second;
    return default_;
}

void CredentialStore::SetRefusalHandler(RefusalHandler handler) {
    std::lock_guard guard(askLock_);
    handler_ = std::move(handler);
}

std::optional<Credentials> CredentialStore::AfterRefusal(const std::string& server,
                                                         const Credentials& refused) {
    // askLock_ is held through the handler call, so refusals of the same server are handled one at
    // a time. A second caller then finds the login the first one stored and returns it without
    // asking. Only askLock_ then lock_ is taken, never the reverse.
    std::lock_guard guard(askLock_);
    if (!handler_ || givenUp_.contains(server))
        return std::nullopt;
    // All three fields are compared. For example, if "alice" was refused but the store now holds
    // "bob" for this server, "bob" is returned at once.
    if (std::optional<Credentials> current = For(server)) {
        if (current->user != refused.user || current->domain != refused.domain ||
            current->password != refused.password)
            return current;
    }
    std::optional<Credentials> next = handler_(server, refused);
    if (!next) {
        // After a refusal to answer, every later call for this server returns none without calling
        // the handler.
        givenUp_.insert(server);
        return std::nullopt;
    }
    SetForServer(server, *next);
    return next;
}

namespace {

// Far more than a user name, a password and a domain take.
constexpr size_t LargestAuthenticationFile = 64 * 1024;

// Strips spaces, tabs and carriage returns from both ends; "  user \r" gives "user", and an
// all-blank text gives an empty string.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

bool ReadAuthenticationFile(const std::string& path, Credentials& credentials,
                            std::string& reason) {
    std::string content;
    if (!ReadRegularFile(path, LargestAuthenticationFile, content, reason))
        return false;
    std::istringstream in(content);
    std::string line;
    while (std::getline(in, line)) {
        const size_t equals = line.find('=');
        // Lines without '=' are skipped; splitting at the first '=' keeps any later '=' in the
        // value, so "password = a=b" gives "a=b".
        if (equals == std::string::npos)
            continue;
        const std::string key = Trimmed(line.substr(0, equals));
        const std::string value = Trimmed(line.substr(equals + 1));
        // Unknown keys are ignored, and a repeated key keeps its last value. Fields the file does
        // not name keep whatever the caller passed in.
        if (key == "username")
            credentials.user = value;
        else if (key == "password")
            credentials.password = value;
        else if (key == "domain")
            credentials.domain = value;
    }
    // A file whose username line has an empty value fails here too.
    if (credentials.user.empty()) {
        reason = path + ": no username in the authentication file";
        return false;
    }
    return true;
}

} // namespace quarrow
