#pragma once

#include "resources/QuarrowDoc.h"

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace quarrow::test {

// A visitor's user value: keeps every node it is handed and refuses the one that reaches the
// limit (which it still owns).
struct Collector {
    std::vector<std::unique_ptr<ResourceNode>> nodes;
    std::vector<ResourceNode*> parents;
    size_t limit = SIZE_MAX;

    static bool Visit(ResourceNode* child, ResourceNode* parent, void* userValue) {
        auto* self = static_cast<Collector*>(userValue);
        self->nodes.emplace_back(child);
        self->parents.push_back(parent);
        return self->nodes.size() < self->limit;
    }

    [[nodiscard]] std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& node : nodes)
            names.push_back(node->name);
        return names;
    }
    [[nodiscard]] const ResourceNode* Find(const std::string& name) const {
        for (const auto& node : nodes)
            if (node->name == name)
                return node.get();
        return nullptr;
    }
};

} // namespace quarrow::test
