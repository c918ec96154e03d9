#include "search/SearchContext.h"

#include "resources/ResourceNode.h"

#include <memory>

namespace quarrow {

void SearchContext::Attach(CQuarrowDoc* doc, FoundCallback found, void* ownerOfCallbacks,
                           StatusCallback status) {
    document = doc;
    foundCallback = found;
    owner = ownerOfCallbacks;
    statusCallback = status;
    stopAtFirstMatch = true;
    running = false;
}

bool SearchContext::RunSearch(const std::string& patternText, ResourceNode* startNode) {
    std::unique_ptr<ResourceNode> start(startNode);
    diskUsage = false;
    addressMode = false;
    stopAtFirstMatch = false;
    running = true;
    start->searchContext = this;
    pattern = ExpressionForPattern(patternText, regularExpression);
    compileError.clear();
    // A pattern that does not compile matches nothing: nothing is walked or reported.
    if (!expression.Compile(pattern, matchCase, compileError))
        return false;
    ResourceNode* parent = start->parent;
    SearchVisit(start.release(), parent, nullptr);
    expression.Release();
    return true;
}

bool SearchContext::RunDiskUsage(ResourceNode* startNode) {
    diskUsage = true;
    addressMode = false;
    stopAtFirstMatch = false;
    running = true;
    startNode->searchContext = this;
    const bool result = SearchVisit(startNode, startNode->parent, nullptr);
    running = false;
    return result;
}

} // namespace quarrow
