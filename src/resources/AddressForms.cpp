#include "resources/AddressForms.h"

#include "resources/TextCompare.h"

#include <algorithm>
#include <arpa/inet.h>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace quarrow {

std::optional<std::string> NetworkPathOf(std::string_view typed) {
    if (typed.starts_with("smb://"))
        return "//" + std::string(typed.substr(6));
    if (typed.starts_with("\\\\")) {
        std::string path(typed);
        std::replace(path.begin(), path.end(), '\\', '/');
        return path;
    }
    if (typed.starts_with("//"))
        return std::string(typed);
    return std::nullopt;
}

// "~/x" with HOME "/home/ann" gives "/home/ann/x"; "~ann/x" is not expanded, and an unset or
// relative HOME gives nullopt.
std::optional<std::string> HomePathOf(std::string_view typed) {
    if (typed != "~" && !typed.starts_with("~/"))
        return std::nullopt;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/')
        return std::nullopt;
    return std::string(home) + std::string(typed.substr(1));
}

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "%41" becomes one byte; a '%' without two hex digits after it stays literal, so "50%" is
// unchanged. A decoded byte may be any value.
std::string PercentDecoded(std::string_view text) {
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

} // namespace

std::optional<AddressLogin> TakeAddressLogin(std::string& address) {
    std::optional<std::string> path = NetworkPathOf(address);
    if (!path)
        return std::nullopt;
    const size_t serverEnd = std::min(path->find('/', 2), path->size());
    // Searching back from the server level's end finds its last '@', so in UNC form a literal '@'
    // in the password stays in the login part.
    const size_t at = path->rfind('@', serverEnd - 1);
    if (at == std::string::npos || at < 2)
        return std::nullopt;
    // Only the URL form is percent-decoded; a UNC login is taken literally.
    const bool urlForm = address.starts_with("smb://");
    const auto decode = [&](std::string_view text) {
        return urlForm ? PercentDecoded(text) : std::string(text);
    };
    AddressLogin login;
    std::string_view userInfo = std::string_view(*path).substr(2, at - 2);
    if (const size_t semicolon = userInfo.find(';'); semicolon != std::string_view::npos) {
        login.domain = decode(userInfo.substr(0, semicolon));
        userInfo.remove_prefix(semicolon + 1);
    }
    // The first ':' splits user from password, so a password may hold ':' but a user cannot.
    // hasPassword tells "ann:" (an empty password) from "ann" (none).
    if (const size_t colon = userInfo.find(':'); colon != std::string_view::npos) {
        login.password = decode(userInfo.substr(colon + 1));
        login.hasPassword = true;
        userInfo = userInfo.substr(0, colon);
    }
    login.user = decode(userInfo);
    login.server = path->substr(at + 1, serverEnd - at - 1);
    address = "//" + path->substr(at + 1);
    return login;
}

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Checks run in a fixed order and the first failure wins. The reported part is the whole server
// text, except for Ipv4Address, which reports the host without its port.
AddressCheck CheckServer(std::string_view server) {
    const auto fault = [&](AddressProblem problem) {
        return AddressCheck{problem, std::string(server)};
    };
    if (server == "?" || server == ".")
        return fault(AddressProblem::WindowsLocalForm);
    if (server.size() > MaxServerName)
        return fault(AddressProblem::ServerTooLong);
    // A '[' or more than one colon means IPv6; a single colon is read as host:port.
    if (server.front() == '[' || std::count(server.begin(), server.end(), ':') > 1)
        return fault(AddressProblem::Ipv6Address);
    std::string_view host = server;
    if (const size_t colon = server.find(':'); colon != std::string_view::npos) {
        host = server.substr(0, colon);
        const std::string_view port = server.substr(colon + 1);
        unsigned value = 0;
        const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
        // "99999" fails the range test, "8a" leaves end short of the port's end, and an empty port
        // fails outright.
        if (port.empty() || error != std::errc() || end != port.data() + port.size() ||
            value == 0 || value > 65535 || !IsDigit(port.front()))
            return fault(AddressProblem::Port);
        if (host.empty())
            return fault(AddressProblem::ServerCharacter);
    }
    for (const char c : host)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || std::strchr("\\*?\"<>|", c))
            return fault(AddressProblem::ServerCharacter);
    // Only digits and dots is no host name (no top-level domain is numeric): an IPv4 address.
    const bool numeric =
        std::all_of(host.begin(), host.end(), [](char c) { return c == '.' || IsDigit(c); }) &&
        host.find('.') != std::string_view::npos;
    in_addr unused{};
    if (numeric && inet_pton(AF_INET, std::string(host).c_str(), &unused) != 1)
        return {AddressProblem::Ipv4Address, std::string(host)};
    return {};
}

} // namespace

// The leading "//" is optional, and an empty server counts as no problem. "." or ".." at any level
// is refused; IPC$ is refused only as the share level.
AddressCheck CheckNetworkPath(std::string_view path) {
    std::string_view rest = path.substr(path.starts_with("//") ? 2 : 0);
    const size_t serverEnd = std::min(rest.find('/'), rest.size());
    std::string_view server = rest.substr(0, serverEnd);
    if (const size_t at = server.rfind('@'); at != std::string_view::npos)
        server.remove_prefix(at + 1); // a login is no part of the server's name
    if (server.empty())
        return {};
    if (AddressCheck check = CheckServer(server); check.problem != AddressProblem::None)
        return check;
    rest.remove_prefix(serverEnd);
    bool first = true; // the share's level
    while (!rest.empty()) {
        rest.remove_prefix(1);
        const std::string_view level = rest.substr(0, rest.find('/'));
        rest.remove_prefix(level.size());
        if (level == "." || level == "..")
            return {AddressProblem::DotLevel, std::string(level)};
        if (first && !level.empty() && EqualsNoCase(level, "IPC$"))
            return {AddressProblem::IpcShare, std::string(level)};
        // Empty levels from doubled slashes do not use up the share level: in "//srv//IPC$" the
        // first level is "", so IPC$ is still read as the share and refused.
        first = first && level.empty();
    }
    return {};
}

// None gives an empty string; ServerTooLong reports the length of the part it holds.
std::string AddressProblemText(const AddressCheck& check) {
    const std::string& part = check.part;
    switch (check.problem) {
    case AddressProblem::None:
        return {};
    case AddressProblem::WindowsLocalForm:
        return "\\\\" + part + "\\ is Windows' form of a local path, not a network address";
    case AddressProblem::ServerTooLong:
        return "the server name is " + std::to_string(part.size()) +
               " characters long; a server name has at most " + std::to_string(MaxServerName);
    case AddressProblem::ServerCharacter:
        return "\"" + part + "\" is not a server name: it holds a character no server name can";
    case AddressProblem::Ipv4Address:
        return part + " is not an IPv4 address: that is four numbers from 0 to 255";
    case AddressProblem::Ipv6Address:
        return part + ": IPv6 addresses cannot be reached here; type the server's name or its "
                      "IPv4 address";
    case AddressProblem::Port:
        return part + ": the port after ':' must be a number from 1 to 65535";
    case AddressProblem::DotLevel:
        return "a network address cannot hold a \"" + part + "\" level; type the path without it";
    case AddressProblem::IpcShare:
        return part + " is the server's channel for remote calls, not a share with files";
    }
    return {};
}

} // namespace quarrow
