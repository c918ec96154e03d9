/*
 * Runs one search or disk-usage walk on the calling thread. Attach binds the document and
 * callbacks; RunSearch and RunDiskUsage each build a visitor and pass it to RunWalk. RunWalk holds
 * running set for the walk's length, and the context itself is the walk's share, so Stop from any
 * thread ends it.
 */
#include "search/SearchContext.h"

#include "search/SearchVisitors.h"

#include <memory>

namespace quarrow {

void SearchContext::Attach(CQuarrowDoc* doc, FoundCallback found, void* ownerOfCallbacks,
                           StatusCallback status) {
    document = doc;
    foundCallback = found;
    owner = ownerOfCallbacks;
    statusCallback = status;
    running = false;
}

void SearchContext::RunWalk(WalkVisitor& visitor, std::unique_ptr<ResourceNode> start) {
    const WalkOutput output{foundCallback, statusCallback, skipCallback, owner, fileDetails};
    running = true;
    Walk(*document, visitor, output, *this).Run(std::move(start));
    // Cleared afterwards, so Stopped reports true once the walk has returned.
    running = false;
}

bool SearchContext::RunSearch(const std::string& patternText, std::unique_ptr<ResourceNode> start) {
    // Cleared first, so a reason left from an earlier failure never outlives a pattern that
    // compiles.
    compileError.clear();
    FilePattern pattern;
    // A pattern that does not compile matches nothing: nothing is walked or reported.
    if (!pattern.Compile(ExpressionForPattern(patternText, regularExpression), matchCase,
                         compileError))
        return false;
    NameMatchVisitor visitor(pattern);
    RunWalk(visitor, std::move(start));
    return true;
}

void SearchContext::RunDiskUsage(std::unique_ptr<ResourceNode> start) {
    DiskUsageVisitor visitor;
    RunWalk(visitor, std::move(start));
}

} // namespace quarrow
