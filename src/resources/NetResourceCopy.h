#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quarrow {

// Display types and usage bits of a network resource description.
enum NetDisplayType : uint32_t {
    DisplayDomain = 1,
    DisplayServer = 2,
    DisplayShare = 3,
    DisplayNetwork = 6,
    DisplayDirectory = 9,
};
inline constexpr uint32_t UsageContainer = 0x02;

// A deep copy of one network resource description as a provider returned it. The document
// that made it owns it (CQuarrowDoc::netResources) and keeps it for its whole life, because
// nodes anywhere may point at it.
struct NetResourceCopy {
    uint32_t scope = 0;
    uint32_t type = 0;
    uint32_t displayType = 0;
    uint32_t usage = 0;
    std::optional<std::string> localName;
    std::optional<std::string> remoteName;
    std::optional<std::string> comment;
    std::optional<std::string> provider;
};

} // namespace quarrow
