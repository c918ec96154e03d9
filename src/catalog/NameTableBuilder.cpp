#include "catalog/NameTableBuilder.h"

#include "catalog/CatalogFolder.h"
#include "catalog/NameTable.h"
#include "platform/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>
#include <unordered_map>

namespace quarrow {
namespace {

// A folder as the catalog's file keeps it, its entries still packed.
struct Row {
    std::string path;
    int64_t readAt = 0;
    bool otherDevice = false;
    std::string entries;
    bool emitted = false;
};

// The folders of the catalog at file, in order of their paths, read in one transaction with
// the stamp of that state.
bool ReadRows(const std::string& file, std::vector<Row>& rows, CatalogStamp& stamp,
              std::string& error) {
    sqlite3* db = nullptr;
    bool read = false;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 10000);
        sqlite3_stmt* select = nullptr;
        if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
            ReadStamp(db, stamp) &&
            sqlite3_prepare_v2(db,
                               "SELECT path, read_at, other_device, entries FROM folders "
                               "ORDER BY path",
                               -1, &select, nullptr) == SQLITE_OK) {
            int code = SQLITE_ROW;
            while ((code = sqlite3_step(select)) == SQLITE_ROW) {
                Row row;
                const auto text = [select](int column) {
                    const void* data = sqlite3_column_blob(select, column);
                    return data == nullptr ? std::string()
                                           : std::string(static_cast<const char*>(data),
                                                         static_cast<size_t>(
                                                             sqlite3_column_bytes(select, column)));
                };
                row.path = text(0);
                row.readAt = sqlite3_column_int64(select, 1);
                row.otherDevice = sqlite3_column_int64(select, 2) != 0;
                row.entries = text(3);
                rows.push_back(std::move(row));
            }
            read = code == SQLITE_DONE;
        }
        sqlite3_finalize(select);
        if (!read)
            error = std::string("reading the catalog: ") + sqlite3_errmsg(db);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    } else {
        error = std::string("opening the catalog: ") + sqlite3_errmsg(db);
    }
    sqlite3_close_v2(db);
    return read;
}

// The parts of the table as they are made.
struct Parts {
    std::vector<NameTable::FolderRecord> folders;
    std::string folderNames;
    std::string names;
    std::vector<NameTable::FolderTimes> times;
    std::vector<NameTable::FileDetails> details;
    std::vector<uint64_t> hashes; // of each file's name; 0 marks one that is not ASCII
    // Each name once, as the names are kept, and each file's place among them.
    std::string distinct;
    uint32_t distinctCount = 0;
    std::unordered_map<std::string, uint32_t> distinctIds;
    std::vector<uint32_t> nameIds;
};

// A name as the table keeps it: its length byte (and two more for a long one), then its bytes.
void AppendName(std::string& out, std::string_view name, unsigned char ascii) {
    if (name.size() < NameTable::LongName) {
        out.push_back(static_cast<char>(name.size() | ascii));
    } else {
        const auto length = static_cast<uint16_t>(name.size());
        out.push_back(static_cast<char>(NameTable::LongName | ascii));
        out.append(reinterpret_cast<const char*>(&length), sizeof length);
    }
    out += name;
}

// The index of whole names: the bucket starts, the files of each bucket in walk order, then
// the files whose names are not ASCII.
std::vector<uint32_t> WholeNameIndex(const Parts& parts, uint64_t& bucketCount, uint64_t& entries,
                                     uint64_t& odd) {
    uint64_t ascii = 0;
    for (const uint64_t hash : parts.hashes)
        ascii += hash != 0 ? 1 : 0;
    bucketCount = 1;
    while (bucketCount * 2 <= ascii)
        bucketCount *= 2;
    entries = ascii;
    odd = parts.hashes.size() - ascii;
    std::vector<uint32_t> index(bucketCount + 1 + entries + odd, 0);
    for (const uint64_t hash : parts.hashes)
        if (hash != 0)
            ++index[(hash & (bucketCount - 1)) + 1];
    for (uint64_t b = 1; b <= bucketCount; ++b)
        index[b] += index[b - 1];
    std::vector<uint32_t> next(index.begin(), index.begin() + static_cast<ptrdiff_t>(bucketCount));
    uint64_t oddAt = bucketCount + 1 + entries;
    for (uint64_t file = 0; file < parts.hashes.size(); ++file) {
        const uint64_t hash = parts.hashes[file];
        if (hash == 0)
            index[oddAt++] = static_cast<uint32_t>(file);
        else
            index[bucketCount + 1 + next[hash & (bucketCount - 1)]++] = static_cast<uint32_t>(file);
    }
    return index;
}

bool IsAscii(std::string_view name) {
    for (const char c : name)
        if ((static_cast<unsigned char>(c) & 0x80) != 0)
            return false;
    return true;
}

// A folder being laid out: its listing, and which of its sub-folders is next.
struct Frame {
    size_t row;
    std::vector<DirectoryEntry> entries;
    std::vector<size_t> children; // rows of the sub-folders a walk enters
    size_t next = 0;
    size_t firstFolder = 0; // records made before this folder's tree
    bool complete = true;
    std::vector<size_t> childRecords; // made already; they learn their parent's at the end
};

class Layout {
public:
    Layout(std::vector<Row>& rows, Parts& parts) : rows_(rows), parts_(parts) {
        for (size_t i = 0; i < rows_.size(); ++i)
            byPath_.emplace(rows_[i].path, i);
    }

    // Lays out the tree at rows_[top], depth first, each folder after the folders in it, as
    // a walk that answers from the catalog visits them.
    void Tree(size_t top) {
        std::vector<Frame> stack;
        stack.push_back(Open(top));
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next < frame.children.size()) {
                const size_t child = frame.children[frame.next++];
                stack.push_back(Open(child));
                continue;
            }
            const bool complete = Close(frame, stack.size() == 1);
            stack.pop_back();
            if (!stack.empty()) {
                stack.back().complete = stack.back().complete && complete;
                stack.back().childRecords.push_back(parts_.folders.size() - 1);
            }
        }
    }

private:
    Frame Open(size_t index) {
        Row& row = rows_[index];
        row.emitted = true;
        Frame frame{index, {}, {}, 0, parts_.folders.size(), true, {}};
        if (row.otherDevice)
            return frame;
        std::optional<std::vector<DirectoryEntry>> entries = UnpackEntries(row.entries);
        row.entries = std::string(); // unpacked now; its memory goes back
        if (!entries) {
            frame.complete = false; // a walk lists it again
            return frame;
        }
        frame.entries = std::move(*entries);
        std::string childPath;
        for (const DirectoryEntry& entry : frame.entries) {
            if ((entry.attributes & AttrDirectory) == 0 ||
                (entry.attributes & AttrReparsePoint) != 0)
                continue;
            childPath = row.path;
            childPath += entry.name;
            childPath += '/';
            const auto found = byPath_.find(childPath);
            if (found == byPath_.end() || rows_[found->second].emitted)
                frame.complete = false; // not kept: a walk lists it itself
            else
                frame.children.push_back(found->second);
        }
        return frame;
    }

    bool Close(Frame& frame, bool top) {
        const Row& row = rows_[frame.row];
        // A top keeps its whole path, any other folder its name.
        std::string_view name = row.path;
        if (!top) {
            const size_t slash = name.rfind('/', name.size() - 2);
            name = name.substr(slash + 1, name.size() - slash - 2);
        }
        NameTable::FolderRecord record{};
        record.parent = NameTable::NoParent;
        record.nameOffset = static_cast<uint32_t>(parts_.folderNames.size());
        record.nameLength = static_cast<uint16_t>(std::min(name.size(), NameTable::LongestName));
        parts_.folderNames.append(name.substr(0, record.nameLength));
        record.firstFile = static_cast<uint32_t>(parts_.details.size());
        record.fileNames = static_cast<uint32_t>(parts_.names.size());
        for (const DirectoryEntry& entry : frame.entries) {
            if ((entry.attributes & AttrDirectory) != 0)
                continue;
            if (entry.name.size() > NameTable::LongestName) {
                frame.complete = false;
                continue;
            }
            const unsigned char ascii = IsAscii(entry.name) ? 0 : NameTable::NotAscii;
            AppendName(parts_.names, entry.name, ascii);
            const auto [id, added] =
                parts_.distinctIds.try_emplace(entry.name, parts_.distinctCount);
            if (added) {
                AppendName(parts_.distinct, entry.name, ascii);
                ++parts_.distinctCount;
            }
            parts_.nameIds.push_back(id->second);
            parts_.hashes.push_back(ascii != 0 ? 0 : NameTable::NameHash(entry.name));
            parts_.details.push_back(NameTable::FileDetails{
                entry.size, entry.modified.tv_sec, static_cast<uint32_t>(entry.modified.tv_nsec),
                entry.attributes});
        }
        if (name.size() > NameTable::LongestName)
            frame.complete = false;
        record.flags = static_cast<uint16_t>((frame.complete ? NameTable::Complete : 0) |
                                             (row.otherDevice ? NameTable::OtherDevice : 0));
        record.subtree = static_cast<uint32_t>(parts_.folders.size() - frame.firstFolder + 1);
        for (const size_t child : frame.childRecords)
            parts_.folders[child].parent = static_cast<uint32_t>(parts_.folders.size());
        parts_.folders.push_back(record);
        parts_.times.push_back(NameTable::FolderTimes{row.readAt, row.readAt});
        return frame.complete;
    }

    std::vector<Row>& rows_;
    Parts& parts_;
    std::unordered_map<std::string, size_t> byPath_;
};

void Append(std::string& out, const void* data, size_t bytes) {
    out.append(static_cast<const char*>(data), bytes);
}

// The sum of each piece of NamePiece bytes of a part summed piece by piece.
std::vector<uint64_t> PieceSums(const void* data, size_t bytes,
                                size_t pieceBytes = NameTable::NamePiece) {
    std::vector<uint64_t> sums;
    for (size_t start = 0; start < bytes; start += pieceBytes)
        sums.push_back(NameTable::Sum(static_cast<const char*>(data) + start,
                                      std::min(pieceBytes, bytes - start)));
    return sums;
}

// Appends the sums of a part's pieces; their own sum goes to sum.
void AppendPieceSums(std::string& out, uint64_t& offset, uint64_t& sum,
                     const std::vector<uint64_t>& sums) {
    offset = out.size();
    out.append(reinterpret_cast<const char*>(sums.data()), sums.size() * sizeof(uint64_t));
    sum = NameTable::Sum(sums.data(), sums.size() * sizeof(uint64_t));
}

void PadTo8(std::string& out) {
    out.resize((out.size() + 7) / 8 * 8, '\0');
}

// The table's bytes: the header, then its parts, each record part at a multiple of 8.
std::string Serialise(Parts& parts, const CatalogStamp& stamp) {
    NameTable::Header header{};
    static_assert(sizeof header % 8 == 0);
    std::memcpy(header.magic, "QRNAMES\x01", 8);
    header.version = NameTable::Version;
    header.headerBytes = sizeof header;
    header.identityLength =
        static_cast<uint32_t>(std::min(stamp.identity.size(), sizeof header.identity));
    std::memcpy(header.identity, stamp.identity.data(), header.identityLength);
    header.changes = static_cast<uint64_t>(stamp.changes);
    header.folderCount = static_cast<uint32_t>(parts.folders.size());
    header.fileCount = parts.details.size();
    // The record past the last: where the last folder's files end.
    NameTable::FolderRecord past{};
    past.firstFile = static_cast<uint32_t>(parts.details.size());
    past.fileNames = static_cast<uint32_t>(parts.names.size());
    parts.folders.push_back(past);

    // Each folder's tree lies before it and its parent after it: the oldest time of every
    // tree follows in one pass.
    for (size_t i = 0; i < parts.times.size(); ++i)
        if (const uint32_t parent = parts.folders[i].parent; parent != NameTable::NoParent) {
            int64_t& oldest = parts.times[parent].oldestBelow;
            oldest = std::min(oldest, parts.times[i].oldestBelow);
        }

    std::string out(sizeof header, '\0');
    header.foldersOffset = out.size();
    Append(out, parts.folders.data(), parts.folders.size() * sizeof(NameTable::FolderRecord));
    header.folderNamesOffset = out.size();
    header.folderNamesBytes = parts.folderNames.size();
    out += parts.folderNames;
    header.namesOffset = out.size();
    header.namesBytes = parts.names.size();
    out += parts.names;
    PadTo8(out);
    const std::vector<uint32_t> index =
        WholeNameIndex(parts, header.bucketCount, header.exactEntries, header.oddCount);
    header.exactOffset = out.size();
    Append(out, index.data(), index.size() * sizeof(uint32_t));
    PadTo8(out);
    header.timesOffset = out.size();
    Append(out, parts.times.data(), parts.times.size() * sizeof(NameTable::FolderTimes));
    header.detailsOffset = out.size();
    Append(out, parts.details.data(), parts.details.size() * sizeof(NameTable::FileDetails));
    AppendPieceSums(out, header.folderPiecesOffset, header.folderPiecesSum,
                    PieceSums(parts.folders.data(),
                              parts.folders.size() * sizeof(NameTable::FolderRecord),
                              NameTable::FoldersPerPiece * sizeof(NameTable::FolderRecord)));
    AppendPieceSums(out, header.folderNamePiecesOffset, header.folderNamePiecesSum,
                    PieceSums(parts.folderNames.data(), parts.folderNames.size()));
    AppendPieceSums(out, header.namePiecesOffset, header.namePiecesSum,
                    PieceSums(parts.names.data(), parts.names.size()));
    AppendPieceSums(
        out, header.timePiecesOffset, header.timePiecesSum,
        PieceSums(parts.times.data(), parts.times.size() * sizeof(NameTable::FolderTimes)));
    AppendPieceSums(out, header.exactPiecesOffset, header.exactPiecesSum,
                    PieceSums(index.data(), index.size() * sizeof(uint32_t)));
    PadTo8(out);
    header.nameIdsOffset = out.size();
    Append(out, parts.nameIds.data(), parts.nameIds.size() * sizeof(uint32_t));
    header.nameIdsSum =
        NameTable::Sum(parts.nameIds.data(), parts.nameIds.size() * sizeof(uint32_t));
    header.distinctOffset = out.size();
    header.distinctBytes = parts.distinct.size();
    header.distinctCount = parts.distinctCount;
    out += parts.distinct;
    header.distinctSum = NameTable::Sum(parts.distinct.data(), parts.distinct.size());
    header.totalBytes = out.size();
    header.detailsSum =
        NameTable::Sum(parts.details.data(), parts.details.size() * sizeof(NameTable::FileDetails));
    header.headerSum = NameTable::Sum(&header, offsetof(NameTable::Header, headerSum));
    std::memcpy(out.data(), &header, sizeof header);
    return out;
}

// Removes the temporary files that makers killed on the way left behind.
void RemoveLeftovers(const std::string& table) {
    const size_t slash = table.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : table.substr(0, slash);
    const std::string prefix = table.substr(slash + 1) + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix) || !name.ends_with(".tmp"))
            continue;
        const std::string pid(name.substr(prefix.size(), name.size() - prefix.size() - 4));
        char* end = nullptr;
        const long value = std::strtol(pid.c_str(), &end, 10);
        if (!pid.empty() && *end == '\0' && value > 0 &&
            ::kill(static_cast<pid_t>(value), 0) != 0 && errno == ESRCH)
            ::unlink((folder + "/" + std::string(name)).c_str());
    }
    ::closedir(dir);
}

} // namespace

bool BuildNameTable(const std::string& catalogFile, CatalogStamp& stamp, std::string& error) {
    std::vector<Row> rows;
    if (!ReadRows(catalogFile, rows, stamp, error))
        return false;
    Parts parts;
    {
        Layout layout(rows, parts);
        // In order of their paths, a folder comes before the folders below it: each tree is
        // laid out from its top, and a folder no listing leads to stands as a top of its own.
        for (size_t i = 0; i < rows.size(); ++i)
            if (!rows[i].emitted)
                layout.Tree(i);
    }
    if (parts.names.size() > UINT32_MAX || parts.folderNames.size() > UINT32_MAX ||
        parts.details.size() >= UINT32_MAX) {
        error = "the catalog holds too many names for a name table";
        return false;
    }
    const std::string bytes = Serialise(parts, stamp);
    const std::string table = NameTable::FileFor(catalogFile);
    RemoveLeftovers(table);
    const std::string temporary = table + "." + std::to_string(::getpid()) + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "writing the name table: " + std::string(std::strerror(errno));
        return false;
    }
    const bool written = WriteWhole(fd, bytes);
    const int writeError = errno;
    if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), table.c_str()) != 0) {
        error =
            "writing the name table: " + std::string(std::strerror(written ? errno : writeError));
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace quarrow
