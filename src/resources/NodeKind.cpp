#include "resources/NodeKind.h"

#include <array>
#include <cstddef>

namespace quarrow {
namespace {

// In the order of NodeKind's values: type name, image, lister, sorts children, lists announced
// servers.
constexpr std::array<KindFacts, 14> Facts = {{
    {"", 11, Lister::Desktop, false, false},                  // Desktop
    {"WorkArea", 10, Lister::WorkArea, false, false},         // WorkArea
    {"Drive", 12, Lister::Folder, true, false},               // Drive
    {"NetNeighborhood", 1, Lister::Neighborhood, true, true}, // NetNeighborhood
    {"Network", 2, Lister::NetContainer, true, false},        // Network
    {"NetProtocol", 3, Lister::NetContainer, true, true},     // NetProtocol
    {"NetDirectory", 6, Lister::NetContainer, true, false},   // NetDirectory
    {"NetShare", 14, Lister::Folder, true, false},            // NetShare
    {"Domain", 4, Lister::NetContainer, true, true},          // Domain
    {"Server", 5, Lister::ServerShares, true, false},         // Server
    {"Share", 14, Lister::Folder, true, false},               // Share
    {"Directory", 6, Lister::Folder, true, false},            // Directory
    {"SelectedDirectory", 7, Lister::None, true, false},      // SelectedDirectory
    {"File", 9, Lister::None, true, false},                   // File
}};

// A number that names no kind (a stored value from elsewhere): no picture, no children.
constexpr KindFacts Unknown = {"", 0, Lister::None, true, false};

} // namespace

const KindFacts& FactsOf(NodeKind kind) {
    const auto index = static_cast<size_t>(kind);
    return index < Facts.size() ? Facts[index] : Unknown;
}

} // namespace quarrow
