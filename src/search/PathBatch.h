#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

// Full paths kept in one text with the end of each, so that a batch of thousands of paths
// costs a few allocations rather than one per path.
class PathBatch {
public:
    void Add(std::string_view folder, std::string_view name) {
        text_.append(folder);
        text_.append(name);
        ends_.push_back(text_.size());
    }
    [[nodiscard]] size_t Size() const { return ends_.size(); }
    [[nodiscard]] bool Empty() const { return ends_.empty(); }
    // The bytes of every path together.
    [[nodiscard]] size_t Bytes() const { return text_.size(); }
    [[nodiscard]] std::string_view operator[](size_t index) const {
        const size_t start = index == 0 ? 0 : ends_[index - 1];
        return std::string_view(text_).substr(start, ends_[index] - start);
    }
    void Clear() {
        text_.clear();
        ends_.clear();
    }

private:
    std::string text_;
    std::vector<size_t> ends_;
};

} // namespace quarrow
