#include "cli/CatalogScan.h"

#include "catalog/CatalogPaths.h"
#include "catalog/CatalogStore.h"
#include "catalog/NameScan.h"
#include "catalog/NameTableBuilder.h"
#include "cli/CatalogRun.h"
#include "cli/Messages.h"
#include "cli/ResultOutput.h"
#include "cli/TerminalText.h"

#include <unistd.h>

namespace quarrow::cli {
namespace {

bool InAnyTree(std::string_view path, const std::vector<std::string>& tops) {
    for (const std::string& top : tops)
        if (InTree(path, top))
            return true;
    return false;
}

// The table of the catalog at file as it is now: the one in place when it was made from this
// state of the catalog, else one made afresh. Null when none can be had.
std::unique_ptr<NameTable> CurrentTable(const std::string& file, const CatalogStamp& stamp) {
    const std::string tableFile = NameTable::FileFor(file);
    std::string why;
    if (std::unique_ptr<NameTable> table = NameTable::Open(tableFile, why);
        table && table->Stamp() == stamp)
        return table;
    CatalogStamp built;
    if (!BuildNameTable(file, built, why))
        return nullptr;
    return NameTable::Open(tableFile, why);
}

// The paths go out in large writes; on a terminal control characters show as '?'.
class PathWriter {
public:
    PathWriter(std::FILE* out, char terminator)
        : out_(out), terminator_(terminator), escape_(terminator != '\0' && ShowsOnTerminal(out)) {}
    ~PathWriter() { Flush(); }
    PathWriter(const PathWriter&) = delete;
    PathWriter& operator=(const PathWriter&) = delete;

    void Write(std::string_view folder, std::string_view name) {
        if (escape_) {
            std::string path(folder);
            path += name;
            buffer_ += ShownOnTerminal(path);
        } else {
            buffer_ += folder;
            buffer_ += name;
        }
        buffer_ += terminator_;
        if (buffer_.size() >= (1 << 16))
            Flush();
    }
    void Flush() {
        fwrite_unlocked(buffer_.data(), 1, buffer_.size(), out_);
        buffer_.clear();
    }

private:
    std::FILE* out_;
    char terminator_;
    bool escape_;
    std::string buffer_;
};

// Prints the paths of the files below top whose names match; false when the table turned out
// damaged (found says whether something was printed before).
bool Scan(const NameTable& table, uint32_t top, const NameMatcher& matcher,
          const CliOptions& options, std::FILE* out, uint64_t& found) {
    PathWriter writer(out, options.nulTerminated ? '\0' : '\n');
    // A folder's path is made once, at its first match.
    uint32_t folder = NameTable::NoParent;
    std::optional<std::string> path = std::string();
    bool pathsSound = true;
    const bool whole = ScanNames(table, {&top, 1}, matcher, [&](const NameHit& hit) {
        if (hit.folder != folder) {
            folder = hit.folder;
            path = table.PathOf(folder);
            pathsSound = pathsSound && path.has_value();
        }
        if (path) {
            writer.Write(*path, hit.name);
            ++found;
        }
    });
    writer.Flush();
    std::fflush(out);
    return whole && pathsSound;
}

} // namespace

std::optional<ExitCode> FindByNameTable(const CliOptions& options, const std::string& startPath,
                                        std::FILE* out, std::FILE* err) {
    const CliOptions defaults;
    if (options.tree || options.saveFile || options.catalogUse == CatalogUse::Never ||
        options.nestingLimit != defaults.nestingLimit ||
        options.listingLimit != defaults.listingLimit || !startPath.ends_with('/'))
        return std::nullopt;
    const std::string file = CatalogStore::DefaultFile();
    CatalogSnapshot snapshot;
    if (!ReadCatalogSnapshot(file, snapshot) ||
        !InAnyTree(startPath, options.catalogUse == CatalogUse::Always ? snapshot.places
                                                                       : snapshot.livePlaces))
        return std::nullopt;
    std::unique_ptr<NameTable> table = CurrentTable(file, snapshot.stamp);
    if (!table)
        return std::nullopt;
    NameMatcher matcher;
    std::string reason;
    const std::string& pattern = options.operands.front();
    if (!matcher.Compile(pattern, options.regularExpression, options.matchCase, reason)) {
        PrintError(err, "invalid pattern '" + pattern + "': " + reason);
        return ExitBadInput;
    }
    uint64_t found = 0;
    std::optional<int64_t> oldest;
    // A table found damaged before anything was printed is made again, and read once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::optional<uint32_t> top = table->Find(startPath);
        if (top && (table->Folder(*top).flags & NameTable::Complete) == 0)
            return std::nullopt;
        // A path the table does not have is looked for again in a table made afresh only when
        // the table turned out damaged on the way.
        if (top && (oldest = OldestListing(*table, *top, snapshot.livePlaces)) &&
            Scan(*table, *top, matcher, options, out, found))
            break;
        if (!top && table->Intact())
            return std::nullopt;
        if (found > 0 || attempt == 1) {
            // The next run makes it again.
            ::unlink(NameTable::FileFor(file).c_str());
            PrintError(err, "the catalog's name table " + NameTable::FileFor(file) +
                                " is damaged: the answer may be incomplete");
            return ExitTrouble;
        }
        CatalogStamp built;
        std::string why;
        table.reset();
        if (!BuildNameTable(file, built, why) ||
            !(table = NameTable::Open(NameTable::FileFor(file), why)))
            return std::nullopt;
    }
    SayCatalogAge(err, *oldest);
    return found > 0 ? ExitOk : ExitNoMatch;
}

} // namespace quarrow::cli
