#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarrow {

// The network path of a typed network address: "//server/share/dir", "\\server\share\dir" and
// "smb://server/share/dir" all become "//server/share/dir". None when the text is not a
// network address.
std::optional<std::string> NetworkPathOf(std::string_view typed);

} // namespace quarrow
