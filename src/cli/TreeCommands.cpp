/*
 * Measures disk usage below the address in the first operand and prints the result tree. It opens
 * a session, resolves the address to a node chain, and has the search engine measure below the
 * chain's target. It polls the engine in 200 ms slices and draws progress while standard error is
 * a terminal. Results print to a depth counted from the start's own level, and any skipped place
 * makes the exit code ExitTrouble.
 */
#include "cli/TreeCommands.h"

#include "cli/CatalogRun.h"
#include "cli/Messages.h"
#include "cli/Progress.h"
#include "cli/ResultOutput.h"
#include "cli/Session.h"
#include "resources/NodeChain.h"
#include "resources/Translation.h"
#include "search/SearchEngine.h"

#include <algorithm>
#include <unistd.h>

namespace quarrow::cli {

ExitCode RunDu(const CliOptions& options, std::FILE* out, std::FILE* err) {
    if (!CheckSaveFile(options, err))
        return ExitBadInput;
    Session session;
    std::string reason;
    if (!session.Open(options, reason)) {
        PrintError(err, reason);
        return ExitBadInput;
    }
    NodeChain start;
    const std::string address = session.TakeLogin(options.operands.front());
    if (!ChainForAddress(session.Document(), address, start, reason)) {
        PrintError(err, reason);
        return ExitBadInput;
    }
    // The start's level in the tree: its chain below the Desktop.
    int startDepth = -1;
    // Counts the links above the target, minus one: a target two levels below the root (root, A,
    // B) gives 1, and the root itself gives -1.
    for (const ResourceNode* node = start.Target(); node->parent != nullptr; node = node->parent)
        ++startDepth;

    SearchEngine engine(session.Document());
    CatalogRun catalog(options, session.Document().Network(), err);
    engine.SetFolderLister(catalog.Lister());
    const bool progress = ::isatty(::fileno(err)) != 0;
    ReportSkippedPlaces(engine, err, progress);
    // A terminal gets progress while workers measure, so at least one runs beside this thread.
    engine.OnDiskUsage(*start.Target(), progress ? std::max(1, options.workers) : options.workers,
                       options.allocated ? DiskUsageSize::Allocated : DiskUsageSize::Apparent);
    while (!engine.WaitUntilIdleFor(200))
        if (progress)
            ShowProgress(engine, err);
    if (progress)
        ClearProgress(err);
    catalog.Finish(err);
    // The depth limit is absolute: with startDepth 1 and options.depth 2, levels down to 3 are
    // printed.
    if (!FinishResults(options, engine.Results(), startDepth + options.depth, out, err))
        return ExitTrouble;
    return engine.SkippedCount() > 0 ? ExitTrouble : ExitOk;
}

} // namespace quarrow::cli
