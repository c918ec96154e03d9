#pragma once

#include "platform/Credentials.h"

#include <QCoreApplication>
#include <QString>
#include <chrono>
#include <optional>
#include <string>

namespace QKeychain {
class Job;
}

namespace quarrow {

// The logins the user chose to keep across sessions, one per server, in the desktop's secret
// store (the Secret Service, through QtKeychain): never in the settings file, never logged.
// An entry's key is the server name in lower case (server names ignore ASCII case); its secret
// holds user, domain and password together. Every call waits for the store in a local event
// loop, bounded by the wait given: a store that fails or does not answer in time is treated as
// absent for the rest of the object's life, said once in the log. User-interface thread only.
class KeyringLogins {
    Q_DECLARE_TR_FUNCTIONS(KeyringLogins)

public:
    // Long enough to type the keyring's own password when the store asks to unlock it.
    static constexpr std::chrono::milliseconds DefaultWait{20000};

    explicit KeyringLogins(QString service = QStringLiteral("Quarrow"),
                           std::chrono::milliseconds wait = DefaultWait);
    KeyringLogins(const KeyringLogins&) = delete;
    KeyringLogins& operator=(const KeyringLogins&) = delete;

    // The login kept for server; none when there is none or no store can be reached.
    [[nodiscard]] std::optional<Credentials> Read(const std::string& server);
    // Keeps login for server, replacing any earlier one; false when it could not (Problem()
    // says why).
    [[nodiscard]] bool Write(const std::string& server, const Credentials& login);
    // Forgets the login kept for server; true when none is kept any more.
    bool Remove(const std::string& server);

    // Whether the store can be reached; asks it once when no call has found out yet.
    [[nodiscard]] bool Usable();
    // Why the store cannot be used; empty while it can.
    [[nodiscard]] QString Problem() const { return problem_; }

    // The key of server's entry.
    [[nodiscard]] static QString KeyOf(const std::string& server);

private:
    enum class State { Unknown, Usable, Unusable };
    struct JobResult;

    // The secret kept under key; none when there is none or the store cannot be used.
    [[nodiscard]] std::optional<QByteArray> ReadEntry(const QString& key);
    // Starts job and waits for it at most wait_; a job still running then is left to end (and
    // delete itself) on its own, since the store's callback still points at it.
    [[nodiscard]] JobResult Run(QKeychain::Job* job);
    // Whether result came from a store that works (a missing entry is an answer too); the store
    // is given up otherwise.
    [[nodiscard]] bool Settled(const JobResult& result);
    // Marks the store unusable after an error of the store itself, logging it the first time.
    void GiveUp(const QString& why);

    QString service_;
    std::chrono::milliseconds wait_;
    State state_ = State::Unknown;
    QString problem_;
};

} // namespace quarrow
