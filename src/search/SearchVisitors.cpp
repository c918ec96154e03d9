/*
 * Two walk visitors list both files and folders: the name search continues only on names its
 * pattern matches, and the disk-usage one continues on every file.
 */
#include "search/SearchVisitors.h"

#include "resources/QuarrowDoc.h"

namespace quarrow {

uint32_t NameMatchVisitor::ListMode() const {
    return ListFiles | ListDirectories;
}

VisitAction NameMatchVisitor::File(std::string_view name) {
    return pattern_.Matches(name) ? VisitAction::Continue : VisitAction::Skip;
}

uint32_t DiskUsageVisitor::ListMode() const {
    return ListFiles | ListDirectories;
}

VisitAction DiskUsageVisitor::File(std::string_view) {
    return VisitAction::Continue;
}

} // namespace quarrow
