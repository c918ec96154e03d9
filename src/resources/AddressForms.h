#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarrow {

// The network path of a typed network address: "//server/share/dir", "\\server\share\dir" and
// "smb://server/share/dir" all become "//server/share/dir". None when the text is not a
// network address.
std::optional<std::string> NetworkPathOf(std::string_view typed);

// The local path of "~" or "~/..." (the user's home folder, $HOME, and below it); none for any
// other text, and when no home folder is known.
std::optional<std::string> HomePathOf(std::string_view typed);

// A login written into a network address: "//[DOMAIN;]USER[:PASSWORD]@server/...".
struct AddressLogin {
    std::string server;
    std::string user;
    std::string domain;
    std::string password;
    bool hasPassword = false;
};

// Takes a login out of a typed network address, which then holds its network path without it
// ("//server/share/..."), so that the password is never shown, logged or listed again. In the
// smb:// form the login is percent-decoded. None, with address unchanged, when it holds none.
std::optional<AddressLogin> TakeAddressLogin(std::string& address);

} // namespace quarrow
