#include "search/OverlappingStarts.h"

#include "resources/ResourceNode.h"
#include "resources/TextCompare.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <utility>

namespace quarrow {
namespace {

// A file or folder of the local file systems, by what it is rather than what it is called.
using Identity = std::pair<uint64_t, uint64_t>; // device, inode

// Where a local start lies: itself, and the folders above it as the file system has them (not
// as its path names them: a start through a symbolic link lies where the link leads).
struct Place {
    bool known = false; // false for network nodes and paths that cannot be read
    Identity identity;
    std::vector<Identity> above; // nearest first
};

bool IsLocalPath(const std::string& path) {
    return path.starts_with('/') && !path.starts_with("//");
}

bool IdentityOf(const std::string& path, Identity& identity) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return false;
    identity = {status.st_dev, status.st_ino};
    return true;
}

Place PlaceOf(const ResourceNode& node) {
    Place place;
    if (!IsLocalPath(node.path))
        return place;
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(node.path.c_str(), nullptr),
                                                           &std::free);
    if (!real || !IdentityOf(real.get(), place.identity))
        return place;
    std::string folder = real.get();
    while (folder.size() > 1) {
        folder.resize(std::max<size_t>(folder.rfind('/'), 1));
        Identity identity;
        if (!IdentityOf(folder, identity))
            return place;
        place.above.push_back(identity);
    }
    place.known = true;
    return place;
}

bool SamePath(const ResourceNode& a, const ResourceNode& b) {
    if (a.path.starts_with("//") != b.path.starts_with("//"))
        return false;
    return a.path.starts_with("//") ? EqualsNoCase(a.path, b.path) : a.path == b.path;
}

// Whether outer is inner or one of the nodes above it, by the chain of inner's parents.
bool CoversByChain(const ResourceNode& outer, const ResourceNode& inner) {
    for (const ResourceNode* node = &inner; node != nullptr; node = node->parent)
        if (SamePath(outer, *node))
            return true;
    return false;
}

} // namespace

std::vector<const ResourceNode*> WithoutOverlaps(const std::vector<const ResourceNode*>& starts) {
    std::vector<Place> places;
    for (const ResourceNode* start : starts)
        places.push_back(PlaceOf(*start));
    // Local starts compare as the file system has them; others by their chains and paths.
    const auto same = [&](size_t i, size_t j) {
        if (places[i].known && places[j].known)
            return places[i].identity == places[j].identity;
        return SamePath(*starts[i], *starts[j]);
    };
    const auto covers = [&](size_t outer, size_t inner) {
        if (places[outer].known && places[inner].known) {
            // The walk of outer reaches inner only while it stays on outer's file system.
            const Identity& top = places[outer].identity;
            if (places[inner].identity.first != top.first)
                return false;
            for (const Identity& folder : places[inner].above) {
                if (folder == top)
                    return true;
                if (folder.first != top.first)
                    return false;
            }
            return false;
        }
        return CoversByChain(*starts[outer], *starts[inner]);
    };
    std::vector<const ResourceNode*> kept;
    for (size_t i = 0; i < starts.size(); ++i) {
        bool covered = false;
        for (size_t j = 0; j < starts.size() && !covered; ++j) {
            if (i == j)
                continue;
            // Of two equal nodes the first is kept; a node below another one is dropped.
            covered = same(i, j) ? j < i : covers(j, i);
        }
        if (!covered)
            kept.push_back(starts[i]);
    }
    return kept;
}

} // namespace quarrow
