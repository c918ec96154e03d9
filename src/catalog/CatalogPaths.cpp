#include "catalog/CatalogPaths.h"

namespace quarrow {
namespace {

// The first path after every path that begins with prefix: prefix with its last byte raised by
// one (the last byte of a container's path is '/', never 0xff).
std::string PastPrefix(std::string_view prefix) {
    std::string end(prefix);
    while (!end.empty() && static_cast<unsigned char>(end.back()) == 0xff)
        end.pop_back();
    if (!end.empty())
        end.back() = static_cast<char>(static_cast<unsigned char>(end.back()) + 1);
    return end;
}

} // namespace

bool InTree(std::string_view path, std::string_view top) {
    return path.starts_with(top) && !(top == "/" && path.starts_with("//"));
}

std::vector<std::pair<std::string, std::string>> TreeRanges(std::string_view top) {
    if (top == "/")
        return {{"/", "//"}, {PastPrefix("//"), PastPrefix("/")}};
    return {{std::string(top), PastPrefix(top)}};
}

} // namespace quarrow
