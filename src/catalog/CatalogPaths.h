#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarrow {

// Paths of containers end with '/', so a tree is every path that begins with its top's path,
// kept together in byte order. The one exception is the local root "/", whose tree leaves out
// the network: network paths begin with "//".

// Whether path lies in the tree whose top is top (top itself included).
bool InTree(std::string_view path, std::string_view top);

// The ranges [first, past) of paths, in byte order, that make up the tree at top.
std::vector<std::pair<std::string, std::string>> TreeRanges(std::string_view top);

} // namespace quarrow
