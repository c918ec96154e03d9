#include "cli/FindCommand.h"

#include "cli/CatalogRun.h"
#include "cli/CatalogScan.h"
#include "cli/Messages.h"
#include "cli/ResultOutput.h"
#include "cli/Session.h"
#include "cli/TerminalText.h"
#include "platform/DirectoryListing.h"
#include "resources/AddressForms.h"
#include "resources/NodeChain.h"
#include "search/AddressLookup.h"
#include "search/SearchEngine.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

namespace quarrow::cli {
namespace {

// Writes each reported path as it arrives; the workers share the output.
class PathPrinter : public ResultSink {
public:
    // On a terminal, control characters in paths show as '?'; piped paths and NUL-ended ones
    // go out byte for byte.
    PathPrinter(std::FILE* out, char terminator)
        : out_(out), terminator_(terminator), terminal_(ShowsOnTerminal(out)),
          escape_(terminator != '\0' && terminal_) {}
    ~PathPrinter() override { Flush(); }
    PathPrinter(const PathPrinter&) = delete;
    PathPrinter& operator=(const PathPrinter&) = delete;

    void AddSearchResult(ResultPathList list, bool) override { Print(list.Front().path); }
    // A worker's batch goes out whole, under one lock.
    void AddSearchResults(std::vector<ResultPathList>& lists, bool) override {
        std::lock_guard guard(lock_);
        for (const ResultPathList& list : lists)
            PrintLocked(list.Front().path);
        FlushLockedIfDue();
    }
    void AddPaths(const PathBatch& paths) override {
        if (terminal_) {
            std::lock_guard guard(lock_);
            for (size_t i = 0; i < paths.Size(); ++i)
                PrintLocked(paths[i]);
            FlushLockedIfDue();
            return;
        }
        // The lines are made before any lock is taken and written after the held ones are
        // taken out, so that workers reporting side by side hold lock_ only to add theirs.
        std::string lines;
        lines.reserve(paths.Bytes() + paths.Size());
        for (size_t i = 0; i < paths.Size(); ++i) {
            lines.append(paths[i]);
            lines.push_back(terminator_);
        }
        count_ += paths.Size();
        {
            std::lock_guard guard(lock_);
            held_.append(lines);
            if (!DueLocked())
                return;
            lines.swap(held_);
            held_.clear();
            lastFlush_ = std::chrono::steady_clock::now();
        }
        Write(lines);
    }
    [[nodiscard]] bool WantsFileDetails() const override { return false; }
    [[nodiscard]] bool WantsPathsOnly() const override { return true; }

    void Print(const std::string& path) {
        std::lock_guard guard(lock_);
        PrintLocked(path);
        FlushLockedIfDue();
    }
    [[nodiscard]] uint64_t Count() const { return count_; }
    // Hands what is held back to the stream.
    void Flush() {
        std::lock_guard guard(lock_);
        FlushLocked();
    }

private:
    // Piped paths go to the stream in large pieces rather than in pieces of the stream's own
    // size, but a slow walk's paths are not held for long; a terminal gets each line as it
    // comes.
    static constexpr size_t HeldBytes = 64 * 1024;
    static constexpr std::chrono::milliseconds HeldTime{100};

    // Under lock_, which already keeps the lines whole: the stream's own lock is not taken.
    void PrintLocked(std::string_view path) {
        ++count_;
        if (!terminal_) {
            held_.append(path);
            held_.push_back(terminator_);
            return;
        }
        if (escape_) {
            const std::string shown = ShownOnTerminal(path);
            fwrite_unlocked(shown.data(), 1, shown.size(), out_);
        } else {
            fwrite_unlocked(path.data(), 1, path.size(), out_);
        }
        fputc_unlocked(terminator_, out_);
    }
    [[nodiscard]] bool DueLocked() const {
        return held_.size() >= HeldBytes ||
               (!held_.empty() && std::chrono::steady_clock::now() - lastFlush_ >= HeldTime);
    }
    void FlushLockedIfDue() {
        if (DueLocked())
            FlushLocked();
    }
    void FlushLocked() {
        if (held_.empty())
            return;
        Write(held_);
        held_.clear();
        lastFlush_ = std::chrono::steady_clock::now();
    }
    // Whole pieces of lines, one at a time.
    void Write(const std::string& text) {
        std::lock_guard guard(writeLock_);
        fwrite_unlocked(text.data(), 1, text.size(), out_);
        fflush_unlocked(out_);
    }

    std::FILE* out_;
    char terminator_;
    bool terminal_;
    bool escape_;
    std::mutex lock_;      // guards held_ and lastFlush_, and out_ on a terminal
    std::mutex writeLock_; // guards out_ for pieces of piped lines; taken after lock_
    std::string held_;     // paths for a piped stream, not yet written
    std::chrono::steady_clock::time_point lastFlush_;
    std::atomic<uint64_t> count_{0};
};

// Prints every level an address lookup reaches.
class LevelPrinter : public WalkReporter {
public:
    explicit LevelPrinter(PathPrinter& printer) : printer_(printer) {}
    void Found(ResultPathList list) override { printer_.Print(list.Front().path); }

private:
    PathPrinter& printer_;
};

// The address resolve follows: a local one written as ls takes it ("~", ".", "..", a path
// relative to the working folder, a name in it) becomes the clean absolute path it names, so
// that the levels print as the views name them.
std::string LookupAddress(Session& session, const std::string& address) {
    if (address.empty() || NetworkPathOf(address))
        return address;
    if (const std::optional<std::string> home = HomePathOf(address))
        return LocalPath(*home);
    if (address.front() == '.' || address.find('/') != std::string::npos)
        return LocalPath(address);
    // A bare name is one of the Desktop's ("Work Area"), or one in the working folder.
    NodeChain chain;
    std::string reason;
    const std::string path = LocalPath(address);
    if (ChainForAddress(session.Document(), address, chain, reason) &&
        chain.Target()->path.starts_with('/') && LocalPath(chain.Target()->path) == path)
        return path;
    return address;
}

// The folder path a start typed as a local path ("/...", "./...", "~/...", "dir/sub") names,
// ending with '/', as its chain names it: the drive above it is only a prefix of that path, so
// the path is known without listing the drives. None for any other start (a network address, a
// bare name that may be one of the Desktop's, a file, a path that cannot be read).
std::optional<std::string> LocalFolderOf(const std::string& address) {
    std::string path;
    if (const std::optional<std::string> home = HomePathOf(address))
        path = LocalPath(*home);
    else if (!address.empty() && !NetworkPathOf(address) &&
             (address.front() == '/' || address.front() == '.' ||
              address.find('/') != std::string::npos))
        path = LocalPath(address);
    else
        return std::nullopt;
    DirectoryEntry entry;
    int error = 0;
    if (!StatPath(path, entry, error) || (entry.attributes & AttrDirectory) == 0)
        return std::nullopt;
    return path == "/" ? path : path + "/";
}

} // namespace

ExitCode RunFind(const CliOptions& options, std::FILE* out, std::FILE* err) {
    if (!CheckSaveFile(options, err))
        return ExitBadInput;
    // One local folder in an indexed place is answered from the catalog's names before the
    // session is set up: such an answer needs no login, no drive list and no network, and
    // starts in a few milliseconds. A login given on the command line is read first, as always.
    std::optional<std::string> localStart;
    if (options.operands.size() == 2 && !options.authenticationFile && !options.user) {
        localStart = LocalFolderOf(options.operands[1]);
        if (localStart)
            if (const std::optional<ExitCode> answered =
                    FindByNameTable(options, *localStart, out, err))
                return *answered;
    }
    Session session;
    std::string reason;
    if (!session.Open(options, reason)) {
        PrintError(err, reason);
        return ExitBadInput;
    }
    const std::string& pattern = options.operands.front();
    std::vector<NodeChain> starts(options.operands.size() - 1);
    std::vector<const ResourceNode*> selection;
    for (size_t i = 1; i < options.operands.size(); ++i) {
        const std::string address = session.TakeLogin(options.operands[i]);
        if (!ChainForAddress(session.Document(), address, starts[i - 1], reason)) {
            PrintError(err, reason);
            return ExitBadInput;
        }
        selection.push_back(starts[i - 1].Target());
    }

    // One start in an indexed place is answered from the catalog's names at once (a local
    // folder was tried above).
    if (selection.size() == 1 && selection.front()->path != localStart)
        if (const std::optional<ExitCode> answered =
                FindByNameTable(options, selection.front()->path, out, err))
            return *answered;

    PathPrinter printer(out, options.nulTerminated ? '\0' : '\n');
    SearchEngine engine(session.Document());
    CatalogRun catalog(options, session.Document().Network(), err);
    engine.SetFolderLister(catalog.Lister());
    ReportSkippedPlaces(engine, err);
    // Paths stream out as they are found; the tree is kept only when it is printed or saved.
    engine.SetResultSink(options.tree ? nullptr : &printer, options.tree || options.saveFile);
    SearchRequest request;
    request.pattern = pattern;
    request.regularExpression = options.regularExpression;
    request.matchCase = options.matchCase;
    request.workers = options.workers;
    if (!engine.OnFindFrom(request, selection, reason)) {
        PrintError(err, "invalid pattern '" + pattern + "': " + reason);
        return ExitBadInput;
    }
    engine.WaitUntilIdle();
    printer.Flush();
    std::fflush(out);
    catalog.Finish(err);
    if ((options.tree || options.saveFile) &&
        !FinishResults(options, engine.Results(), options.tree ? -1 : -2, out, err))
        return ExitTrouble;
    // As grep: a place skipped makes the answer incomplete, whatever was found.
    if (engine.SkippedCount() > 0)
        return ExitTrouble;
    return engine.FilesReported() > 0 ? ExitOk : ExitNoMatch;
}

ExitCode RunResolve(const CliOptions& options, std::FILE* out, std::FILE* err) {
    Session session;
    std::string reason;
    if (!session.Open(options, reason)) {
        PrintError(err, reason);
        return ExitBadInput;
    }
    PathPrinter printer(out, '\n');
    LevelPrinter levels(printer);
    const std::string address = session.TakeLogin(options.operands.front());
    if (const std::optional<std::string> networkPath = NetworkPathOf(address)) {
        if (const AddressCheck check = CheckNetworkPath(*networkPath);
            check.problem != AddressProblem::None) {
            PrintError(err, address + ": " + AddressProblemText(check));
            return ExitBadInput;
        }
    }
    const bool reached =
        AddressLookup(session.Document()).Resolve(LookupAddress(session, address), levels);
    printer.Flush();
    std::fflush(out);
    if (printer.Count() == 0) {
        PrintError(err, address + ": no level of this address could be reached");
        return ExitBadInput;
    }
    if (!reached) {
        PrintError(err, address + ": the levels above could be reached, not the address itself");
        return ExitTrouble;
    }
    return ExitOk;
}

} // namespace quarrow::cli
