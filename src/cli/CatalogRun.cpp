/*
 * Opens the user's catalog for one find or du run and gives the run a lister that answers from it
 * as the options allow. Finish then flushes what the run read, prints any problem the catalog
 * kept, and says how old the answers were. AgeOf and LocalMinute turn a time in seconds into the
 * words of that notice.
 */
#include "cli/CatalogRun.h"

#include "catalog/Catalog.h"
#include "catalog/CatalogLister.h"
#include "cli/Messages.h"

#include <ctime>
#include <sys/stat.h>

namespace quarrow::cli {

CatalogRun::CatalogRun(const CliOptions& options, NetworkServices& network, std::FILE* err) {
    const std::string file = CatalogStore::DefaultFile();
    struct stat status {};
    // Without a catalog file the run walks with no catalog, and Open is never reached, so a run
    // makes no file.
    if (::stat(file.c_str(), &status) != 0)
        return;
    std::string message;
    catalog_ = Catalog::Open(file, Catalog::DefaultMaxBytes, message);
    // A message can come with an opened catalog as well as with a failure, so it is printed before
    // catalog_ is checked.
    if (!message.empty())
        PrintError(err, message);
    if (!catalog_)
        return;
    // Always and Never map to the same answers; any other choice answers only where places are
    // kept live.
    const Catalog::Answers answers =
        options.catalogUse == CatalogUse::Always  ? Catalog::Answers::Always
        : options.catalogUse == CatalogUse::Never ? Catalog::Answers::Never
                                                  : Catalog::Answers::WhereLive;
    lister_ = catalog_->Lister(network, answers);
}

CatalogRun::~CatalogRun() = default;

FolderLister* CatalogRun::Lister() {
    return lister_.get();
}

void CatalogRun::Finish(std::FILE* err) {
    if (!catalog_)
        return;
    catalog_->Flush();
    if (const std::string problem = catalog_->Problem(); !problem.empty())
        PrintError(err, problem);
    SayCatalogAge(err, lister_->OldestAnswer());
}

void SayCatalogAge(std::FILE* err, int64_t oldest) {
    if (oldest != 0)
        PrintError(err, "answered from the catalog as read " + LocalMinute(oldest) + " (" +
                            AgeOf(oldest, std::time(nullptr)) + "; not kept live)");
}

std::string AgeOf(int64_t time, int64_t now) {
    // A time after now counts as zero seconds, giving "just now".
    const int64_t seconds = now > time ? now - time : 0;
    const auto counted = [](int64_t count, const char* unit) {
        return std::to_string(count) + " " + unit + (count == 1 ? "" : "s") + " ago";
    };
    // Worked values: 90 s gives "1 minute ago", 7200 s gives "2 hours ago", 90000 s (25 h, under
    // two days) gives "25 hours ago", and 172800 s gives "2 days ago".
    if (seconds < 60)
        return "just now";
    if (seconds < 3600)
        return counted(seconds / 60, "minute");
    if (seconds < 2 * 86400)
        return counted(seconds / 3600, "hour");
    return counted(seconds / 86400, "day");
}

std::string LocalMinute(int64_t time) {
    if (time == 0)
        return "never";
    const std::time_t moment = static_cast<std::time_t>(time);
    std::tm fields{};
    ::localtime_r(&moment, &fields);
    // "%Y-%m-%d %H:%M" fills 16 characters for a four-digit year, well inside 32.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &fields);
    return text;
}

} // namespace quarrow::cli
