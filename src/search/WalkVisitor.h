#pragma once

#include "platform/DirectoryListing.h"
#include "resources/ResourceNode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

struct DiskUsageMeasure;

// What a visitor tells the walk about the entry it was shown.
enum class VisitAction {
    Continue, // a container is listed and walked; a file is reported
    Skip,     // the entry is left alone
    Stop,     // a file is reported, then the walk ends; a container ends the walk unlisted
};

// A container the walk has entered, before it is listed.
class ContainerVisit {
public:
    virtual ~ContainerVisit() = default;
    // The container; a folder the walk listed carries no path of its own (see Path).
    [[nodiscard]] virtual const ResourceNode& Node() const = 0;
    // The container's whole path.
    [[nodiscard]] virtual const std::string& Path() const = 0;
    // Reports the container itself, with the chain above it.
    virtual void Report() = 0;
    // The container is not listed: the walk goes on with this one folder below it alone.
    virtual void GoStraightTo(DirectoryEntry folder) = 0;
};

// Decides, entry by entry, what a walk does: match names (a search), measure (disk usage), or
// follow an address. The walk itself knows nothing of these modes. One visitor serves one walk
// at a time, on the walking thread.
class WalkVisitor {
public:
    virtual ~WalkVisitor() = default;
    // What each container's listing holds: ListFiles and ListDirectories bits.
    [[nodiscard]] virtual uint32_t ListMode() const = 0;
    // Whether the listing reads every file's size and times with its name, since every file
    // will be reported.
    [[nodiscard]] virtual bool ReportsEveryFile() const { return false; }
    // Disk usage: how the files the listing reads with their details are sized; null to keep
    // their apparent sizes.
    [[nodiscard]] virtual const DiskUsageMeasure* Measure() const { return nullptr; }
    // Whether links to folders are left out and a folder on another file system is not
    // entered.
    [[nodiscard]] virtual bool Confined() const { return true; }
    // A container about to be listed.
    virtual VisitAction Container(ContainerVisit& visit) {
        (void)visit;
        return VisitAction::Continue;
    }
    // The sub-containers a listing gave, before any is walked; the visitor may drop some.
    virtual void Listed(const ResourceNode& container,
                        std::vector<std::unique_ptr<ResourceNode>>& folders) {
        (void)container;
        (void)folders;
    }
    // A file, by name.
    virtual VisitAction File(std::string_view name) = 0;
};

} // namespace quarrow
