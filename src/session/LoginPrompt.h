#pragma once

#include "platform/Credentials.h"

#include <QString>
#include <functional>
#include <optional>
#include <string>

namespace quarrow {

// What the session asks for a login with: the server, the login it refused when there was one
// (its user and domain are offered again, never its password), and whether the desktop's
// keyring can keep the new login.
struct LoginRequest {
    std::string server;
    std::string refusedUser;
    std::string refusedDomain;
    bool keyringUsable = false;
    QString keyringProblem; // why the keyring cannot keep it, when it cannot
    // Offered ticked: the refused login came from the keyring, or was typed to be kept there.
    bool remember = false;
};

// The login entered, and whether the user wants it kept in the keyring.
struct LoginReply {
    Credentials login;
    bool remember = false;
};

// Asks the user for a login on the user-interface thread (the program gives its login dialog);
// none when they decline.
using LoginPrompt = std::function<std::optional<LoginReply>(const LoginRequest&)>;

} // namespace quarrow
