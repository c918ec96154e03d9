#include "resources/AddressForms.h"

#include <algorithm>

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

} // namespace quarrow
