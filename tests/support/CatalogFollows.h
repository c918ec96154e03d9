#pragma once

// For the tests of the catalog's watchers: a place's disk-usage result tree as text, walked or
// answered from the catalog, and the wait until the catalog's answers have caught up with what
// changed on disk.

#include "catalog/Catalog.h"
#include "catalog/CatalogLister.h"
#include "resources/NodeChain.h"
#include "resources/QuarrowDoc.h"
#include "search/SearchEngine.h"
#include "support/Waits.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace quarrow::test {

// The result tree of a disk-usage run from place as "depth name size" lines in byte order (the
// workers report in any order): through lister (a catalog's answers), or walked when null.
inline std::vector<std::string> DiskUsageLines(CQuarrowDoc& document, const std::string& place,
                                               FolderLister* lister) {
    NodeChain chain;
    std::string reason;
    EXPECT_TRUE(ChainForAddress(document, place, chain, reason)) << reason;
    if (chain.Target() == nullptr)
        return {};
    SearchEngine engine(document);
    engine.SetFolderLister(lister);
    EXPECT_TRUE(engine.OnDiskUsage(*chain.Target(), 0));
    std::vector<std::string> lines;
    engine.Results().Visit([&](const ResultItemData& item, int depth) {
        lines.push_back(std::to_string(depth) + " " + item.name + " " + std::to_string(item.size));
    });
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Expects the catalog's answers for place to come to equal a fresh walk within bound: the
// watcher under test reads what changed there by itself.
inline void ExpectCatalogFollows(CQuarrowDoc& document, Catalog& catalog, NetworkServices& network,
                                 const std::string& place, std::chrono::milliseconds bound) {
    const std::vector<std::string> walked = DiskUsageLines(document, place, nullptr);
    const auto givenUp = std::chrono::steady_clock::now() + bound;
    std::vector<std::string> answered;
    while ((answered = DiskUsageLines(document, place,
                                      catalog.Lister(network, Catalog::Answers::Always).get())) !=
               walked &&
           std::chrono::steady_clock::now() < givenUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(answered, walked);
}

} // namespace quarrow::test
