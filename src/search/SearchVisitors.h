#pragma once

#include "search/FilePattern.h"
#include "search/WalkVisitor.h"

namespace quarrow {

// A search: reports every file whose name matches the pattern. The pattern is compiled once
// for the whole search and only read here, by every worker at once.
class NameMatchVisitor : public WalkVisitor {
public:
    explicit NameMatchVisitor(const FilePattern& pattern) : pattern_(pattern) {}
    [[nodiscard]] uint32_t ListMode() const override;
    VisitAction File(std::string_view name) override;

private:
    const FilePattern& pattern_;
};

// Disk usage: reports every file, with its size read while its folder is listed.
class DiskUsageVisitor : public WalkVisitor {
public:
    [[nodiscard]] uint32_t ListMode() const override;
    [[nodiscard]] bool ReportsEveryFile() const override { return true; }
    VisitAction File(std::string_view name) override;
};

} // namespace quarrow
