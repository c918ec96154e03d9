#include "catalog/QuickSearch.h"

#include "catalog/CatalogChanges.h"
#include "catalog/NameScan.h"
#include "catalog/NameTableBuilder.h"

#include <algorithm>

namespace quarrow {

QuickSearch::QuickSearch(std::string catalogFile, size_t limit, Answered answered)
    : catalogFile_(std::move(catalogFile)), limit_(limit), answered_(std::move(answered)),
      worker_([this] { Work(); }) {
}

QuickSearch::~QuickSearch() {
    {
        std::lock_guard guard(lock_);
        ending_ = true;
        waiting_.reset();
    }
    cancel_ = true;
    wake_.notify_one();
    worker_.join();
}

uint64_t QuickSearch::Search(std::string pattern, bool regularExpression, bool matchCase) {
    uint64_t number = 0;
    {
        std::lock_guard guard(lock_);
        number = ++next_;
        waiting_ = Request{number, std::move(pattern), regularExpression, matchCase};
        cancel_ = true; // the scan under way is of an older pattern
    }
    wake_.notify_one();
    return number;
}

void QuickSearch::Cancel() {
    std::lock_guard guard(lock_);
    waiting_.reset();
    ++next_;
    cancel_ = true;
}

void QuickSearch::Work() {
    {
        // The table is made ready before the first keystroke needs it.
        CatalogSnapshot snapshot;
        std::string why;
        if (ReadCatalogSnapshot(catalogFile_, snapshot))
            CurrentTable(snapshot.stamp, why);
    }
    while (true) {
        Request request;
        {
            std::unique_lock guard(lock_);
            // While the user does not type, the table follows the catalog's changes, so that
            // the next keystroke finds it made.
            while (!wake_.wait_for(guard, IdleCheck,
                                   [this] { return ending_ || waiting_.has_value(); })) {
                guard.unlock();
                CatalogSnapshot snapshot;
                std::string why;
                if (table_ && ReadCatalogSnapshot(catalogFile_, snapshot))
                    CurrentTable(snapshot.stamp, why);
                guard.lock();
            }
            if (ending_)
                return;
            request = std::move(*waiting_);
            waiting_.reset();
            cancel_ = false;
        }
        QuickAnswer answer = Answer(request);
        // An answer overtaken by a newer request, or by Cancel, is dropped.
        std::unique_lock guard(lock_);
        if (cancel_ || ending_ || request.number != next_)
            continue;
        guard.unlock();
        answered_(std::move(answer));
    }
}

bool QuickSearch::CurrentTable(const CatalogStamp& stamp, std::string& why) {
    if (table_ && table_->Stamp() == stamp)
        return true;
    table_.reset();
    std::unique_ptr<NameTable> opened = NameTable::Open(NameTable::FileFor(catalogFile_), why);
    // The table serves every keystroke from now on: its folders are all checked at once, and
    // a damaged one is made again rather than found damaged while the user types.
    CatalogStamp built;
    if ((!opened || opened->Stamp() != stamp || !opened->FoldersSound(0, opened->FolderCount())) &&
        BuildNameTable(catalogFile_, built, why))
        opened = NameTable::Open(NameTable::FileFor(catalogFile_), why);
    table_ = std::move(opened);
    return table_ != nullptr;
}

QuickAnswer QuickSearch::Answer(const Request& request) {
    QuickAnswer answer;
    answer.request = request.number;
    NameMatcher matcher;
    if (!matcher.Compile(request.pattern, request.regularExpression, request.matchCase,
                         answer.error))
        return answer;
    CatalogSnapshot snapshot;
    if (!ReadCatalogSnapshot(catalogFile_, snapshot))
        return answer; // no catalog yet: nothing is indexed
    answer.places = snapshot.places;
    std::string why;
    if (!CurrentTable(snapshot.stamp, why)) {
        answer.error = "the catalog's names cannot be read: " + why;
        return answer;
    }
    const NameTable& table = *table_;
    const bool details = table.DetailsUsable();
    uint32_t folder = NameTable::NoParent;
    std::string path;
    // Every tree the table holds lies in an indexed place; they are answered in the order they
    // lie in the table.
    std::vector<uint32_t> tops;
    if (!table.Tops(tops)) {
        answer.error = "the catalog's names cannot be read: the name table is damaged";
        return answer;
    }
    std::reverse(tops.begin(), tops.end());
    ScanNames(
        table, tops, matcher,
        [&](const NameHit& hit) {
            ++answer.found;
            if (answer.hits.size() >= limit_)
                return;
            if (hit.folder != folder) {
                folder = hit.folder;
                path = table.PathOf(folder).value_or(std::string());
            }
            QuickHit shown{path, std::string(hit.name)};
            if (details) {
                const NameTable::FileDetails& file = table.Details(hit.file);
                shown.size = file.size;
                shown.modified = file.modified;
                shown.attributes = file.attributes;
            }
            answer.hits.push_back(std::move(shown));
        },
        &cancel_);
    return answer;
}

} // namespace quarrow
