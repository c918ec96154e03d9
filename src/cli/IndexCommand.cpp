#include "cli/IndexCommand.h"

#include "catalog/Catalog.h"
#include "catalog/CatalogLister.h"
#include "catalog/CatalogWatch.h"
#include "catalog/NameTableKeeper.h"
#include "cli/CatalogRun.h"
#include "cli/Messages.h"
#include "cli/Progress.h"
#include "cli/ResultOutput.h"
#include "cli/Session.h"
#include "cli/TerminalText.h"
#include "resources/Formatting.h"
#include "resources/NodeChain.h"
#include "search/SearchEngine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace quarrow::cli {
namespace {

// The path of the place an operand names, as its node carries it; empty (reason set) when it
// names nothing that can be indexed.
std::string PlacePath(Session& session, const std::string& operand, std::string& reason) {
    NodeChain chain;
    if (!ChainForAddress(session.Document(), session.TakeLogin(operand), chain, reason))
        return {};
    const ResourceNode& node = *chain.Target();
    if (!ListsAsFolder(node.kind) && node.kind != NodeKind::Server) {
        reason = operand + ": only folders, drives, shares and servers can be indexed";
        return {};
    }
    return node.path;
}

// Takes the files a reading run reports, and keeps nothing of them: the catalog keeps what the
// walk read. Asking for paths alone spares the walk a chain per file.
class DroppedResults : public ResultSink {
public:
    void AddSearchResult(ResultPathList list, bool expandOnFound) override {
        (void)list;
        (void)expandOnFound;
    }
    [[nodiscard]] bool WantsFileDetails() const override { return false; }
    [[nodiscard]] bool WantsPathsOnly() const override { return true; }
};

// Reads the place at path whole, on the options' workers, remembering every folder; false
// when some of it could not be read or the run could not start.
bool ReadPlace(Session& session, Catalog& catalog, const CliOptions& options,
               const std::string& path, std::FILE* out, std::FILE* err) {
    NodeChain chain;
    std::string reason;
    if (!ChainForAddress(session.Document(), path, chain, reason)) {
        PrintError(err, reason);
        return false;
    }
    DroppedResults dropped;
    SearchEngine engine(session.Document());
    // Only the catalog keeps what is read: the result tree is not needed.
    engine.SetResultSink(&dropped, false);
    const std::unique_ptr<CatalogLister> lister =
        catalog.Lister(session.Document().Network(), Catalog::Answers::Never);
    // The command ends once its places are read: nothing answers from the memory.
    lister->SetKeepsMemory(false);
    engine.SetFolderLister(lister.get());
    const bool progress = ::isatty(::fileno(err)) != 0;
    ReportSkippedPlaces(engine, err, progress);
    if (!engine.OnDiskUsage(*chain.Target(),
                            progress ? std::max(1, options.workers) : options.workers)) {
        PrintError(err, path + ": the place could not be read");
        return false;
    }
    while (!engine.WaitUntilIdleFor(200))
        if (progress)
            ShowProgress(engine, err);
    if (progress)
        ClearProgress(err);
    catalog.Flush();
    catalog.MarkFullRead(path);
    std::fprintf(out, "%s\t%llu folders read\n", ShownOnTerminal(path).c_str(),
                 static_cast<unsigned long long>(lister->FoldersRead()));
    if (const std::string problem = catalog.Problem(); !problem.empty()) {
        PrintError(err, problem);
        return false;
    }
    return engine.SkippedCount() == 0;
}

// How often the folders' times are compared with the catalog's, for what no change notice
// tells (changes on a server's own disk, a watch that was set up late).
constexpr std::chrono::hours kCheckInterval{1};

// Watches places until SIGINT or SIGTERM, noting at every beat which are live; the signals are
// blocked in every thread (RunIndex blocks them before any thread starts) and taken here.
ExitCode WatchPlaces(Session& session, const std::shared_ptr<Catalog>& catalog,
                     std::vector<std::string> places, const sigset_t& stopSignals, std::FILE* err) {
    {
        // Finds answer from the catalog's names, which follow every change the watches make.
        NameTableKeeper names(catalog->File());
        CatalogWatch watch(catalog, session.Document().Network(), std::move(places), kCheckInterval,
                           nullptr);
        // Ends: at SIGINT or SIGTERM; the watches end with watch.
        while (::sigwaitinfo(&stopSignals, nullptr) < 0 && errno == EINTR) {
        }
    }
    if (const std::string problem = catalog->Problem(); !problem.empty()) {
        PrintError(err, problem);
        return ExitTrouble;
    }
    return ExitOk;
}

// Whether the place is live, and why not, as the watches say.
std::string LiveText(Catalog& catalog, const std::vector<PlaceWatch>& watches,
                     const std::string& place) {
    const std::vector<std::string> live = catalog.LivePlaces();
    if (std::find(live.begin(), live.end(), place) != live.end())
        return "live";
    for (const PlaceWatch& watch : watches)
        if (watch.path == place && !watch.live && !watch.why.empty())
            return "not live: " + watch.why;
    return "not live: not watched (quarrow-cli index watch)";
}

void ListPlaces(Catalog& catalog, std::FILE* out) {
    const std::vector<PlaceWatch> watches = catalog.Watches();
    for (const CatalogPlaceState& state : catalog.Places()) {
        const std::string line = state.place.path + "\t" + std::to_string(state.totals.files) +
                                 " files\t" + FormatSize(state.totals.bytes) + "\t" +
                                 LocalMinute(state.place.lastFullRead) + "\t" +
                                 LiveText(catalog, watches, state.place.path);
        std::fprintf(out, "%s\n",
                     ShowsOnTerminal(out) ? ShownOnTerminal(line).c_str() : line.c_str());
    }
}

} // namespace

ExitCode RunIndex(const CliOptions& options, std::FILE* out, std::FILE* err) {
    const std::string& action = options.operands.front();
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    if (action == "watch")
        ::pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    Session session;
    std::string reason;
    if (!session.Open(options, reason)) {
        PrintError(err, reason);
        return ExitBadInput;
    }
    std::string message;
    const std::shared_ptr<Catalog> catalog =
        Catalog::Open(CatalogStore::DefaultFile(), Catalog::DefaultMaxBytes, message);
    if (!message.empty())
        PrintError(err, message);
    if (!catalog)
        return ExitTrouble;

    if (action == "list") {
        ListPlaces(*catalog, out);
        return ExitOk;
    }
    // The places named, as the catalog keeps them; update without any takes every place.
    std::vector<std::string> places;
    for (size_t i = 1; i < options.operands.size(); ++i) {
        places.push_back(PlacePath(session, options.operands[i], reason));
        if (places.back().empty()) {
            PrintError(err, reason);
            return ExitBadInput;
        }
    }
    std::vector<std::string> indexed;
    for (const CatalogPlaceState& state : catalog->Places())
        indexed.push_back(state.place.path);
    if (action != "add")
        for (const std::string& place : places)
            if (std::find(indexed.begin(), indexed.end(), place) == indexed.end()) {
                PrintError(err, place + ": not an indexed place (see quarrow-cli index list)");
                return ExitBadInput;
            }
    if ((action == "update" || action == "watch") && places.empty())
        places = indexed;
    if (action == "watch")
        return WatchPlaces(session, catalog, std::move(places), stopSignals, err);

    bool whole = true;
    for (const std::string& place : places) {
        if (action == "remove") {
            if (!catalog->RemovePlace(place, reason)) {
                PrintError(err, place + ": " + reason);
                return ExitTrouble;
            }
            continue;
        }
        if (action == "add" && !catalog->AddPlace(place, reason)) {
            PrintError(err, place + ": " + reason);
            return ExitTrouble;
        }
        whole = ReadPlace(session, *catalog, options, place, out, err) && whole;
    }
    return whole ? ExitOk : ExitTrouble;
}

} // namespace quarrow::cli
