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

// What makes a typed network address one that no server can answer, found before any server
// is asked or any node is made for it.
enum class AddressProblem {
    None,
    WindowsLocalForm, // "\\?\C:\x" or "\\.\device": Windows' forms of local paths
    ServerTooLong,    // longer than any host name can be (253 bytes)
    ServerCharacter,  // a byte no server name holds: controls, \ * ? " < > | and stray ':'
    Ipv4Address,      // only digits and dots, but not four numbers from 0 to 255
    Ipv6Address,      // "[::1]" or "::1": the SMB library cannot reach IPv6 literals
    Port,             // "server:port" whose port is not a number from 1 to 65535
    DotLevel,         // a "." or ".." level: a network path names each level
    IpcShare,         // IPC$, the server's channel for remote calls, holds no files
};
struct AddressCheck {
    AddressProblem problem = AddressProblem::None;
    std::string part; // the server name or level at fault
};

// Checks a network path ("//server[:port]/share/dir", any login already taken out). A server
// is a name or an IPv4 address, either with a port after ':'.
AddressCheck CheckNetworkPath(std::string_view path);
// The problem in English words that name the part at fault; empty for None.
std::string AddressProblemText(const AddressCheck& check);

// The longest server name (a DNS name in its text form).
inline constexpr size_t MaxServerName = 253;

} // namespace quarrow
