#include "cli/Session.h"

#include "cli/TerminalText.h"
#include "resources/AddressForms.h"
#include "resources/Translation.h"

#include <cstdio>
#include <cstdlib>
#include <termios.h>
#include <unistd.h>

namespace quarrow::cli {
namespace {

// Reads a password from the terminal without echoing it, after prompt. None when there is no
// terminal, or it ends (Ctrl-D) before a line does.
std::optional<std::string> AskPassword(const std::string& prompt) {
    std::FILE* terminal = std::fopen("/dev/tty", "r+");
    if (terminal == nullptr)
        return std::nullopt;
    const int fd = fileno(terminal);
    termios saved{};
    const bool canHide = tcgetattr(fd, &saved) == 0;
    if (canHide) {
        termios hidden = saved;
        hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(fd, TCSAFLUSH, &hidden);
    }
    std::fputs(Translated(prompt).c_str(), terminal);
    std::fflush(terminal);
    std::string password;
    int c = std::fgetc(terminal);
    for (; c != EOF && c != '\n'; c = std::fgetc(terminal))
        password += static_cast<char>(c);
    if (canHide)
        tcsetattr(fd, TCSAFLUSH, &saved);
    std::fputc('\n', terminal);
    std::fclose(terminal);
    if (c == EOF && password.empty())
        return std::nullopt;
    return password;
}

std::string FirstPassword(const std::string& user) {
    return AskPassword("Password for " + WithControlsEscaped(user) + ": ").value_or("");
}

} // namespace

void Session::AskAgainWhenRefused() {
    // A refused password typed at the terminal is asked for again, as often as the user tries;
    // an empty line (or the terminal's end) stops, and the refusal stands.
    services_->Logins().SetRefusalHandler(
        [](const std::string& server, const Credentials& refused) -> std::optional<Credentials> {
            const std::optional<std::string> password = AskPassword(
                WithControlsEscaped(server) + " refused the password of " +
                WithControlsEscaped(refused.user) + ". Password (an empty line stops): ");
            if (!password || password->empty())
                return std::nullopt;
            Credentials next = refused;
            next.password = *password;
            return next;
        });
}

std::string Session::TakeLogin(std::string typed) {
    std::optional<AddressLogin> written = TakeAddressLogin(typed);
    if (!written)
        return typed;
    Credentials login{written->user, written->domain, written->password};
    if (!written->hasPassword) {
        if (const char* password = std::getenv("QUARROW_PASSWORD")) {
            login.password = password;
        } else if (isatty(STDIN_FILENO)) {
            login.password = FirstPassword(login.user);
            AskAgainWhenRefused();
        }
    }
    services_->Logins().SetForServer(written->server, std::move(login));
    return typed;
}

bool Session::Open(const CliOptions& options, std::string& reason) {
    Credentials login;
    bool haveLogin = false;
    bool typed = false; // the password was typed at the terminal
    if (options.authenticationFile) {
        if (!ReadAuthenticationFile(*options.authenticationFile, login, reason))
            return false;
        haveLogin = true;
    }
    if (options.user) {
        if (!haveLogin || login.user != *options.user)
            login.password.clear();
        login.user = *options.user;
        if (options.domain)
            login.domain = *options.domain;
        if (login.password.empty()) {
            if (const char* password = std::getenv("QUARROW_PASSWORD")) {
                login.password = password;
            } else if (isatty(STDIN_FILENO)) {
                login.password = FirstPassword(login.user);
                typed = true;
            }
        }
        haveLogin = true;
    }

    SmbSettings settings;
    settings.port = options.port;
    settings.timeoutMilliseconds = options.timeoutSeconds * 1000;
    if (const char* config = std::getenv("QUARROW_SMB_CONF"))
        settings.configFile = config;
    // A one-shot command waits for the whole discovery run before it lists the network.
    services_ = std::make_unique<SessionServices>(std::move(settings));
    if (haveLogin)
        services_->Logins().SetDefault(std::move(login));
    if (typed)
        AskAgainWhenRefused();
    return true;
}

} // namespace quarrow::cli
