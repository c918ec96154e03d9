#include "search/ResultPathList.h"

namespace quarrow {

std::shared_ptr<const ChainLink> ResultPathList::Link(const ResourceNode& node,
                                                      std::shared_ptr<const ChainLink> above) {
    auto link = std::make_shared<ChainLink>();
    link->node = node;
    link->node.parent = above ? &above->node : nullptr;
    link->above = std::move(above);
    return link;
}

size_t ResultPathList::Size() const {
    size_t size = 0;
    for (const ChainLink* link = first_.get(); link != nullptr; link = link->above.get())
        ++size;
    return size;
}

} // namespace quarrow
