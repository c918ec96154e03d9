#pragma once

#include "search/DiskUsageMeasure.h"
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

// Disk usage: reports every file, with its size read while its folder is listed and counted
// as measure says. The measure is the run's, shared by every worker.
class DiskUsageVisitor : public WalkVisitor {
public:
    explicit DiskUsageVisitor(const DiskUsageMeasure& measure) : measure_(measure) {}
    [[nodiscard]] uint32_t ListMode() const override;
    [[nodiscard]] bool ReportsEveryFile() const override { return true; }
    [[nodiscard]] const DiskUsageMeasure* Measure() const override { return &measure_; }
    VisitAction File(std::string_view name) override;

private:
    const DiskUsageMeasure& measure_;
};

} // namespace quarrow
