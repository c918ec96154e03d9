#include "search/SearchVisitors.h"

#include "resources/QuarrowDoc.h"

namespace quarrow {

uint32_t NameMatchVisitor::ListMode() const {
    return ListFiles | ListDirectories;
}

VisitAction NameMatchVisitor::File(const std::string& name) {
    return pattern_.Matches(name) ? VisitAction::Continue : VisitAction::Skip;
}

uint32_t DiskUsageVisitor::ListMode() const {
    return ListFiles | ListDirectories;
}

VisitAction DiskUsageVisitor::File(const std::string&) {
    return VisitAction::Continue;
}

} // namespace quarrow
