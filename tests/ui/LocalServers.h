#pragma once

// Servers for the window tests that reach the network: sockets of the test on addresses of
// 127.0.0.0/8, the program pointed at their port, and a client configuration that keeps the
// library off every other address.

#include "support/LocalSocket.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdint>

namespace quarrow::test {

// Points the program's network side at a port of the test (read when a session starts);
// the default comes back at the end of the scope.
struct PortOverride {
    explicit PortOverride(uint16_t port) { qputenv("QUARROW_SMB_PORT", QByteArray::number(port)); }
    ~PortOverride() { qunsetenv("QUARROW_SMB_PORT"); }
    PortOverride(const PortOverride&) = delete;
    PortOverride& operator=(const PortOverride&) = delete;
};

// Points the program at the private Samba server that ctest started (its state folder in
// QUARROW_SAMBA_DIR) for the rest of the process. False when the server is not running.
[[nodiscard]] inline bool UsePrivateSambaServer() {
    QFile port(qEnvironmentVariable("QUARROW_SAMBA_DIR") + "/port");
    if (!port.open(QIODevice::ReadOnly))
        return false;
    qputenv("QUARROW_SMB_PORT", port.readAll().trimmed());
    return true;
}

// The library reads $HOME/.smb/smb.conf instead of the machine's: no NetBIOS, names through
// the host's resolver only, its state in the test's HOME. False when it cannot be written.
[[nodiscard]] inline bool WriteClientConfiguration() {
    const QString home = qEnvironmentVariable("HOME");
    if (!QDir().mkpath(home + "/.smb/state"))
        return false;
    QFile config(home + "/.smb/smb.conf");
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return config.write(QString("[global]\n"
                                "    client min protocol = SMB2_02\n"
                                "    disable netbios = yes\n"
                                "    name resolve order = host\n"
                                "    lock directory = %1\n"
                                "    state directory = %1\n"
                                "    cache directory = %1\n"
                                "    private dir = %1\n"
                                "    log level = 0\n")
                            .arg(home + "/.smb/state")
                            .toUtf8()) > 0;
}

} // namespace quarrow::test
