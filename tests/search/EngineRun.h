#pragma once

// Runs one search through the engine, as the window's Find From does, and collects the paths
// it reports.

#include "SearchTestSupport.h"
#include "search/SearchEngine.h"

namespace quarrow::test {

class PathSink : public ResultSink {
public:
    void AddSearchResult(ResultPathList list, bool) override { paths.Add(list.Front().path); }
    FoundPaths paths;
};

// The sorted paths that a search from the start paths reports on threads workers; fails the
// test when the pattern is refused or the search does not end.
inline std::vector<std::string> EngineSearch(CQuarrowDoc& document, const SearchRequest& request,
                                             const std::vector<std::string>& starts, int threads) {
    std::vector<NodeChain> chains;
    std::vector<const ResourceNode*> selection;
    for (const std::string& start : starts)
        chains.push_back(ChainFor(document, start));
    for (const NodeChain& chain : chains)
        selection.push_back(chain.Target());
    PathSink sink;
    SearchEngine engine(document);
    engine.SetResultSink(&sink, false);
    std::string error;
    SearchRequest run = request;
    run.workers = threads;
    EXPECT_TRUE(engine.OnFindFrom(run, selection, error)) << error;
    EXPECT_TRUE(engine.WaitUntilIdleFor(static_cast<int>(WaitLimit.count() * 1000)));
    EXPECT_EQ(engine.StatusText(), "Search complete");
    return sink.paths.Sorted();
}

} // namespace quarrow::test
