#include "cli/TreeCommands.h"

#include "cli/Messages.h"
#include "cli/ResultOutput.h"
#include "cli/Session.h"
#include "resources/NodeChain.h"
#include "resources/Translation.h"
#include "search/SearchEngine.h"

#include <algorithm>
#include <sys/ioctl.h>
#include <unistd.h>

namespace quarrow::cli {
namespace {

// Rewrites one line of a terminal with the run's progress, cut to the terminal's width.
void ShowProgress(const SearchEngine& engine, std::FILE* err) {
    winsize size{};
    const size_t width =
        ::ioctl(::fileno(err), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
    std::string line =
        Translated(std::to_string(engine.FoldersEntered()) + " folders, " +
                   std::to_string(engine.FilesReported()) + " files: " + engine.StatusText());
    if (line.size() >= width)
        line.resize(width - 1);
    std::fprintf(err, "\r\033[K%s", line.c_str());
    std::fflush(err);
}

} // namespace

ExitCode RunDu(const CliOptions& options, std::FILE* out, std::FILE* err) {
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
    for (const ResourceNode* node = start.Target(); node->parent != nullptr; node = node->parent)
        ++startDepth;

    SearchEngine engine(session.Document());
    const bool progress = ::isatty(::fileno(err)) != 0;
    ReportSkippedPlaces(engine, err, progress);
    // A terminal gets progress while workers measure, so at least one runs beside this thread.
    engine.OnDiskUsage(*start.Target(), progress ? std::max(1, options.workers) : options.workers);
    while (!engine.WaitUntilIdleFor(200))
        if (progress)
            ShowProgress(engine, err);
    if (progress)
        std::fputs("\r\033[K", err);
    if (!FinishResults(options, engine.Results(), startDepth + options.depth, out, err))
        return ExitTrouble;
    return engine.SkippedCount() > 0 ? ExitTrouble : ExitOk;
}

} // namespace quarrow::cli
