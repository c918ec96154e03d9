#include "catalog/NameScan.h"

#include "catalog/CatalogPaths.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace quarrow {

namespace {

// Reads the name at bytes[at] as the table keeps it (a length byte, two more for a long name,
// then its bytes), within size bytes; moves at past it. False when it does not fit.
bool NextName(const unsigned char* bytes, size_t size, size_t& at, std::string_view& name,
              bool& ascii) {
    if (at >= size)
        return false;
    const unsigned char lead = bytes[at++];
    size_t length = lead & ~NameTable::NotAscii;
    if (length == NameTable::LongName) {
        if (size - at < 2)
            return false;
        uint16_t word;
        std::memcpy(&word, bytes + at, sizeof word);
        at += 2;
        length = word;
    }
    if (length == 0 || size - at < length)
        return false;
    name = std::string_view(reinterpret_cast<const char*>(bytes) + at, length);
    ascii = (lead & NameTable::NotAscii) == 0;
    at += length;
    return true;
}

// The matcher's answer for each distinct name of the table, when trying each name once costs
// less than trying the scan's names one by one: a pattern that goes to the regular-expression
// engine, over more files than the table has distinct names. Empty when the names are tried
// one by one; false when the table is found damaged.
bool AnswerDistinctNames(const NameTable& table, const NameMatcher& matcher, uint64_t files,
                         std::vector<unsigned char>& answers, const std::atomic<bool>* cancel) {
    if (!matcher.UsesEngine() || files <= table.DistinctCount())
        return true;
    if (!table.DistinctUsable())
        return false;
    const std::string_view names = table.DistinctNames();
    const auto* bytes = reinterpret_cast<const unsigned char*>(names.data());
    answers.resize(table.DistinctCount());
    size_t at = 0;
    for (uint64_t id = 0; id < answers.size(); ++id) {
        if ((id & 0xfff) == 0 && cancel != nullptr && cancel->load(std::memory_order_relaxed))
            return true;
        std::string_view name;
        bool ascii = false;
        if (!NextName(bytes, names.size(), at, name, ascii))
            return false;
        answers[id] = matcher.Matches(name, ascii) ? 1 : 0;
    }
    return at == names.size();
}

// Whole names are looked up in the table's index: only the files that may bear them are read,
// in walk order.
bool FindWholeNames(const NameTable& table, uint32_t top, const NameMatcher& matcher,
                    const std::vector<std::string>& wholeNames,
                    const std::function<void(const NameHit&)>& take,
                    const std::atomic<bool>* cancel) {
    // Only the records read are checked: the tree's ends, and the folders of the files found.
    if (!table.FoldersSound(top, top + 1))
        return false;
    const uint32_t first = top + 1 - table.Folder(top).subtree;
    if (!table.FoldersSound(first, first))
        return false;
    const uint64_t firstFile = table.Folder(first).firstFile;
    const uint64_t pastFile = table.Folder(top + 1).firstFile;
    std::vector<uint32_t> files;
    for (const std::string& name : wholeNames)
        if (!table.ExactCandidates(name, files))
            return false;
    const uint32_t* odd = table.OddNames();
    if (odd == nullptr)
        return false;
    for (uint64_t i = 0; i < table.OddCount(); ++i) {
        if (odd[i] >= table.FileCount())
            return false;
        files.push_back(odd[i]);
    }
    std::erase_if(files, [&](uint32_t file) { return file < firstFile || file >= pastFile; });
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    // Every record and name is checked before the first is reported.
    std::vector<std::pair<uint32_t, std::pair<std::string_view, bool>>> named;
    named.reserve(files.size());
    for (const uint32_t file : files) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed))
            return true;
        const uint32_t folder = table.FolderOfFile(file);
        if (!table.FoldersSound(folder, folder + 1) || table.Folder(folder).firstFile > file ||
            table.Folder(folder + 1).firstFile <= file)
            return false;
        const auto name = table.FileName(folder, file);
        if (!name)
            return false;
        named.emplace_back(folder, *name);
    }
    for (size_t i = 0; i < files.size(); ++i) {
        const auto& [folder, name] = named[i];
        if (matcher.Matches(name.first, name.second))
            take(NameHit{folder, files[i], name.first});
    }
    return true;
}

} // namespace

bool ScanNames(const NameTable& table, std::span<const uint32_t> tops, const NameMatcher& matcher,
               const std::function<void(const NameHit&)>& take, const std::atomic<bool>* cancel) {
    if (const std::optional<std::vector<std::string>> whole = matcher.WholeNames()) {
        for (const uint32_t top : tops)
            if (!FindWholeNames(table, top, matcher, *whole, take, cancel))
                return false;
        return true;
    }
    uint64_t files = 0;
    for (const uint32_t top : tops) {
        // Every folder of the trees is read.
        if (!table.FoldersSound(top, top) ||
            !table.FoldersSound(top + 1 - table.Folder(top).subtree, top + 1))
            return false;
        files += table.Folder(top + 1).firstFile -
                 table.Folder(top + 1 - table.Folder(top).subtree).firstFile;
    }
    std::vector<unsigned char> answers;
    if (!AnswerDistinctNames(table, matcher, files, answers, cancel))
        return false;
    const uint32_t* nameIds = table.NameIds();
    table.WillReadAllNames();
    for (const uint32_t top : tops) {
        const uint32_t first = top + 1 - table.Folder(top).subtree;
        // The folders' names follow one another: the pieces up to soundTo are checked, and
        // most folders need no look at them.
        uint64_t soundTo = 0;
        for (uint32_t folder = first; folder <= top; ++folder) {
            if (cancel != nullptr && cancel->load(std::memory_order_relaxed))
                return true;
            if (const uint64_t end = table.Folder(folder + 1).fileNames; end > soundTo) {
                if (!table.NamesSound(folder))
                    return false;
                soundTo =
                    (end + NameTable::NamePiece - 1) / NameTable::NamePiece * NameTable::NamePiece;
            }
            const std::string_view names = table.NamesOf(folder);
            uint64_t file = table.Folder(folder).firstFile;
            const uint64_t pastFile = table.Folder(folder + 1).firstFile;
            const auto* bytes = reinterpret_cast<const unsigned char*>(names.data());
            size_t at = 0;
            while (at < names.size()) {
                std::string_view name;
                bool ascii = false;
                if (file >= pastFile || !NextName(bytes, names.size(), at, name, ascii))
                    return false;
                bool matches = false;
                if (answers.empty()) {
                    matches = matcher.Matches(name, ascii);
                } else {
                    const uint32_t id = nameIds[file];
                    if (id >= answers.size())
                        return false;
                    matches = answers[id] != 0;
                }
                if (matches)
                    take(NameHit{folder, file, name});
                ++file;
            }
            if (file != pastFile)
                return false;
        }
    }
    return true;
}

std::optional<int64_t> OldestListing(const NameTable& table, uint32_t top,
                                     const std::vector<std::string>& live) {
    // A tree in a live place is live all through; live places inside it make only their own
    // trees live.
    const std::optional<std::string> topPath = table.PathOf(top);
    if (!topPath)
        return std::nullopt;
    std::vector<std::string> inside;
    for (const std::string& place : live) {
        if (InTree(*topPath, place))
            return 0;
        if (InTree(place, *topPath))
            inside.push_back(place);
    }
    if (inside.empty()) {
        const std::optional<NameTable::FolderTimes> times = table.TimesOf(top);
        return times ? std::optional<int64_t>(times->oldestBelow) : std::nullopt;
    }
    const uint32_t first = top + 1 - table.Folder(top).subtree;
    if (!table.FoldersSound(first, top))
        return std::nullopt;
    int64_t oldest = 0;
    for (uint32_t folder = first; folder <= top; ++folder) {
        const std::optional<NameTable::FolderTimes> times = table.TimesOf(folder);
        if (!times)
            return std::nullopt;
        if (oldest != 0 && times->readAt >= oldest)
            continue;
        const std::optional<std::string> path = table.PathOf(folder);
        if (!path)
            return std::nullopt;
        bool inLive = false;
        for (const std::string& place : inside)
            inLive = inLive || InTree(*path, place);
        if (!inLive)
            oldest = times->readAt;
    }
    return oldest;
}

} // namespace quarrow
