#include "resources/AddressForms.h"

#include <algorithm>
#include <cstdlib>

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
    const size_t at = path->rfind('@', serverEnd - 1);
    if (at == std::string::npos || at < 2)
        return std::nullopt;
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

} // namespace quarrow
