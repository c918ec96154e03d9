#include "search/ResultPathList.h"

#include <vector>

namespace quarrow {

ChainLink::~ChainLink() {
    // The links above that this one alone keeps go one at a time: each is emptied of its own
    // link above before it is freed, so no destructor reaches further than one level.
    std::shared_ptr<const ChainLink> next = std::move(above);
    while (next && next.use_count() == 1) {
        // The only owner: nothing else can read or copy it any more.
        std::shared_ptr<const ChainLink> after = std::move(const_cast<ChainLink&>(*next).above);
        next = std::move(after);
    }
}

std::string PathOf(const ChainLink& link) {
    std::vector<const ChainLink*> below; // the links without a path of their own, bottom first
    const ChainLink* at = &link;
    for (; at->node.path.empty() && at->above; at = at->above.get())
        below.push_back(at);
    std::string path = at->node.path;
    for (auto it = below.rbegin(); it != below.rend(); ++it) {
        path += (*it)->node.name;
        if ((*it)->node.kind != NodeKind::File)
            path += '/';
    }
    return path;
}

std::shared_ptr<const ChainLink> ResultPathList::Link(const ResourceNode& node,
                                                      std::shared_ptr<const ChainLink> above) {
    auto link = std::make_shared<ChainLink>();
    link->node = node;
    link->node.parent = above ? &above->node : nullptr;
    link->level = above ? above->level + 1 : 0;
    link->above = std::move(above);
    return link;
}

} // namespace quarrow
