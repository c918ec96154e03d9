#include "catalog/NameTable.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quarrow {
namespace {

constexpr char kMagic[8] = {'Q', 'R', 'N', 'A', 'M', 'E', 'S', '\x01'};

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ULL;

uint64_t RotateLeft(uint64_t value, int bits) {
    return (value << bits) | (value >> (64 - bits));
}

uint64_t Round(uint64_t lane, uint64_t word) {
    return RotateLeft(lane + word * kPrime2, 31) * kPrime1;
}

uint64_t Word(const unsigned char* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Whether [offset, offset + bytes) lies within size, without overflowing.
bool Within(uint64_t offset, uint64_t bytes, uint64_t size) {
    return offset <= size && bytes <= size - offset;
}

} // namespace

std::string NameTable::FileFor(const std::string& catalogFile) {
    return catalogFile + "-names";
}

uint64_t NameTable::Sum(const void* data, size_t bytes) {
    // Sums of the words and sums of those sums (each word counts by where it lies), in four
    // lanes: additions only, which the compiler spreads over vector registers, so that summing
    // costs little beside reading. Any changed byte changes a lane's sum; the mixing at the
    // end spreads every lane over the result.
    const auto* at = static_cast<const unsigned char*>(data);
    uint64_t sums[4] = {1, 2, 3, 4};
    uint64_t weighted[4] = {0, 0, 0, 0};
    size_t left = bytes;
    for (; left >= 32; left -= 32, at += 32)
        for (int i = 0; i < 4; ++i) {
            sums[i] += Word(at + 8 * i);
            weighted[i] += sums[i];
        }
    unsigned char last[32] = {};
    if (left > 0) // an empty piece may come without any memory at all
        std::memcpy(last, at, left);
    uint64_t sum = kPrime3 ^ bytes;
    for (int i = 0; i < 4; ++i) {
        sum = Round(sum, sums[i] + Word(last + 8 * i));
        sum = Round(sum, weighted[i]);
    }
    sum ^= sum >> 33;
    sum *= kPrime2;
    sum ^= sum >> 29;
    return sum;
}

std::unique_ptr<NameTable> NameTable::Open(const std::string& file, std::string& why) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        why = "no name table was made";
        return nullptr;
    }
    struct stat status {};
    std::unique_ptr<NameTable> table(new NameTable());
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<uint64_t>(status.st_size) < sizeof(Header)) {
        ::close(fd);
        why = "the name table is damaged";
        return nullptr;
    }
    table->bytes_ = static_cast<size_t>(status.st_size);
    void* map = ::mmap(nullptr, table->bytes_, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) {
        why = "the name table cannot be mapped";
        return nullptr;
    }
    table->map_ = static_cast<const unsigned char*>(map);
    // Only what is read is brought in: a lookup reads a small part of the table, and the
    // kernel would otherwise map the pages around each one it reads.
    ::madvise(map, table->bytes_, MADV_RANDOM);
    if (!table->Check(why))
        return nullptr;
    return table;
}

NameTable::~NameTable() {
    if (map_ != nullptr)
        ::munmap(const_cast<unsigned char*>(map_), bytes_);
}

bool NameTable::Check(std::string& why) {
    header_ = reinterpret_cast<const Header*>(map_);
    const Header& header = *header_;
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0) {
        why = "the file is not a name table";
        return false;
    }
    if (header.version != Version || header.headerBytes != sizeof(Header)) {
        why = "the name table was written by another version";
        return false;
    }
    if (Sum(&header, offsetof(Header, headerSum)) != header.headerSum) {
        why = "the name table is damaged";
        return false;
    }
    const uint64_t recordBytes = (uint64_t{header.folderCount} + 1) * sizeof(FolderRecord);
    // Each count is bounded by the file's size before it is multiplied.
    const uint64_t exactBytes =
        header.bucketCount <= bytes_ && header.exactEntries <= bytes_ && header.oddCount <= bytes_
            ? (header.bucketCount + 1 + header.exactEntries + header.oddCount) * sizeof(uint32_t)
            : UINT64_MAX;
    const uint64_t readAtBytes = uint64_t{header.folderCount} * sizeof(int64_t);
    if (header.totalBytes != bytes_ || header.identityLength > sizeof header.identity ||
        header.foldersOffset % alignof(FolderRecord) != 0 ||
        header.readAtsOffset % alignof(int64_t) != 0 ||
        header.detailsOffset % alignof(FileDetails) != 0 || header.namesBytes > UINT32_MAX ||
        header.folderNamesBytes > UINT32_MAX || header.fileCount > bytes_ / sizeof(FileDetails) ||
        !Within(header.foldersOffset, recordBytes, bytes_) ||
        !Within(header.folderNamesOffset, header.folderNamesBytes, bytes_) ||
        !Within(header.namesOffset, header.namesBytes, bytes_) ||
        !Within(header.readAtsOffset, readAtBytes, bytes_) ||
        !Within(header.detailsOffset, header.fileCount * sizeof(FileDetails), bytes_) ||
        header.exactOffset % alignof(uint32_t) != 0 || header.bucketCount == 0 ||
        (header.bucketCount & (header.bucketCount - 1)) != 0 ||
        header.bucketCount > header.fileCount + 1 || header.exactEntries > header.fileCount ||
        header.oddCount > header.fileCount || header.namePiecesOffset % alignof(uint64_t) != 0 ||
        !Within(header.namePiecesOffset,
                (header.namesBytes + NamePiece - 1) / NamePiece * sizeof(uint64_t), bytes_) ||
        header.exactPiecesOffset % alignof(uint64_t) != 0 ||
        !Within(header.exactPiecesOffset,
                (exactBytes + NamePiece - 1) / NamePiece * sizeof(uint64_t), bytes_) ||
        header.nameIdsOffset % alignof(uint32_t) != 0 ||
        !Within(header.nameIdsOffset, header.fileCount * sizeof(uint32_t), bytes_) ||
        !Within(header.distinctOffset, header.distinctBytes, bytes_) ||
        header.distinctCount > header.fileCount ||
        !Within(header.exactOffset, exactBytes, bytes_)) {
        why = "the name table is damaged";
        return false;
    }
    folders_ = reinterpret_cast<const FolderRecord*>(map_ + header.foldersOffset);
    folderNames_ = reinterpret_cast<const char*>(map_ + header.folderNamesOffset);
    names_ = reinterpret_cast<const char*>(map_ + header.namesOffset);
    readAts_ = reinterpret_cast<const int64_t*>(map_ + header.readAtsOffset);
    details_ = reinterpret_cast<const FileDetails*>(map_ + header.detailsOffset);
    exact_ = reinterpret_cast<const uint32_t*>(map_ + header.exactOffset);
    namePieces_.data = names_;
    namePieces_.bytes = header.namesBytes;
    namePieces_.sums = reinterpret_cast<const uint64_t*>(map_ + header.namePiecesOffset);
    exactPieces_.data = reinterpret_cast<const char*>(exact_);
    exactPieces_.bytes = exactBytes;
    exactPieces_.sums = reinterpret_cast<const uint64_t*>(map_ + header.exactPiecesOffset);
    distinct_ = reinterpret_cast<const char*>(map_ + header.distinctOffset);
    nameIds_ = reinterpret_cast<const uint32_t*>(map_ + header.nameIdsOffset);
    const uint64_t pieces = (header.namesBytes + NamePiece - 1) / NamePiece;
    const uint64_t exactPieces = (exactBytes + NamePiece - 1) / NamePiece;
    // The folders and their names are read whole below: mapped in one call rather than a
    // fault for each page (a kernel without the call faults them in as before).
    ::madvise(const_cast<unsigned char*>(map_),
              std::max(header.foldersOffset + recordBytes,
                       header.folderNamesOffset + header.folderNamesBytes),
              MADV_POPULATE_READ);
    // The names are summed as they are read (NamesSound), the index of whole names when it is
    // used.
    if (Sum(folders_, recordBytes) != header.foldersSum ||
        Sum(folderNames_, header.folderNamesBytes) != header.folderNamesSum ||
        Sum(namePieces_.sums, pieces * sizeof(uint64_t)) != header.namePiecesSum ||
        Sum(exactPieces_.sums, exactPieces * sizeof(uint64_t)) != header.exactPiecesSum) {
        why = "the name table is damaged";
        return false;
    }
    // Every bound a reader relies on: names within their part, each folder's tree made of the
    // folders before it, parents after their folders (so a path is made in a bounded number of
    // steps), files and names in order and within theirs. The names of a folder's files are
    // read within its own part of the names, so they need no more here.
    namePieces_.checked = std::make_unique<std::atomic<unsigned char>[]>(pieces);
    exactPieces_.checked = std::make_unique<std::atomic<unsigned char>[]>(exactPieces);
    // Every process that answers from the table checks every folder, so the checks are
    // gathered without a branch each: a sound table, the usual one, takes one pass.
    const uint32_t count = header.folderCount;
    bool damaged = header.folderNamesBytes == 0 && count > 0;
    for (uint32_t i = 0; i < count && !damaged; ++i) {
        const FolderRecord& record = folders_[i];
        const FolderRecord& next = folders_[i + 1];
        const bool nameWithin =
            Within(record.nameOffset, record.nameLength, header.folderNamesBytes) &
            (record.nameLength != 0);
        // A top's name is its whole path; read only within the names.
        const char lead = folderNames_[nameWithin ? record.nameOffset : 0];
        damaged =
            !nameWithin | (record.subtree == 0) | (record.subtree > i + 1) |
            ((record.parent != NoParent) & ((record.parent <= i) | (record.parent >= count))) |
            ((record.parent == NoParent) != (lead == '/')) | (next.firstFile < record.firstFile) |
            (next.fileNames < record.fileNames);
    }
    // The record past the last one ends the files and their names; the ones before it lie
    // within them, since each begins where the one before it does or later.
    const FolderRecord& past = folders_[count];
    if (damaged || !Within(past.nameOffset, past.nameLength, header.folderNamesBytes) ||
        past.firstFile != header.fileCount || past.fileNames != header.namesBytes) {
        why = "the name table is damaged";
        return false;
    }
    return true;
}

CatalogStamp NameTable::Stamp() const {
    return CatalogStamp{std::string(header_->identity, header_->identityLength),
                        static_cast<int64_t>(header_->changes)};
}

std::string NameTable::PathOf(uint32_t folder) const {
    std::vector<uint32_t> chain;
    for (uint32_t at = folder; at != NoParent; at = folders_[at].parent)
        chain.push_back(at);
    std::string path(NameOf(chain.back()));
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
        path += NameOf(*it);
        path += '/';
    }
    return path;
}

std::optional<uint32_t> NameTable::Find(std::string_view path) const {
    if (!path.ends_with('/'))
        return std::nullopt;
    // A folder's name is the last of path's names; a top's name is the whole path.
    const size_t slash = path.rfind('/', path.size() - 2);
    const std::string_view last =
        slash == std::string_view::npos ? path : path.substr(slash + 1, path.size() - slash - 2);
    for (uint32_t i = 0; i < header_->folderCount; ++i) {
        const std::string_view name = NameOf(i);
        if ((name == last || name == path) && PathOf(i) == path)
            return i;
    }
    return std::nullopt;
}

bool NameTable::PartSound(std::atomic<int>& checked, const void* data, size_t bytes,
                          uint64_t sum) const {
    int state = checked.load();
    if (state == 0) {
        state = Sum(data, bytes) == sum ? 1 : -1;
        checked.store(state);
    }
    return state == 1;
}

int64_t NameTable::ReadAt(uint32_t folder) const {
    if (!PartSound(readAtsChecked_, readAts_, header_->folderCount * sizeof(int64_t),
                   header_->readAtsSum))
        return 0;
    return readAts_[folder];
}

void NameTable::WillReadAllNames() const {
    const auto start = reinterpret_cast<uintptr_t>(names_) & ~uintptr_t{4095};
    ::madvise(reinterpret_cast<void*>(start),
              reinterpret_cast<uintptr_t>(names_) + header_->namesBytes - start, MADV_SEQUENTIAL);
}

bool NameTable::NamesSound(uint64_t offset, uint64_t bytes) const {
    return namePieces_.Sound(offset, bytes);
}

bool NameTable::SummedPieces::Sound(uint64_t offset, uint64_t length) const {
    if (length == 0)
        return true;
    for (uint64_t piece = offset / NamePiece; piece <= (offset + length - 1) / NamePiece; ++piece) {
        unsigned char state = checked[piece].load(std::memory_order_relaxed);
        if (state == 0) {
            const uint64_t start = piece * NamePiece;
            state = Sum(data + start, std::min<uint64_t>(NamePiece, bytes - start)) == sums[piece]
                        ? 1
                        : 2;
            checked[piece].store(state, std::memory_order_relaxed);
        }
        if (state != 1)
            return false;
    }
    return true;
}

uint64_t NameTable::NameHash(std::string_view name) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        hash *= 0x100000001b3ULL;
    }
    return hash == 0 ? 1 : hash; // 0 stands for "not ASCII" while the table is made
}

bool NameTable::ExactCandidates(std::string_view name, std::vector<uint32_t>& files) const {
    const Header& header = *header_;
    const uint64_t bucket = NameHash(name) & (header.bucketCount - 1);
    if (!exactPieces_.Sound(bucket * sizeof(uint32_t), 2 * sizeof(uint32_t)))
        return false;
    const uint32_t first = exact_[bucket];
    const uint32_t past = exact_[bucket + 1];
    if (first > past || past > header.exactEntries ||
        !exactPieces_.Sound((header.bucketCount + 1 + first) * sizeof(uint32_t),
                            (past - first) * sizeof(uint32_t)))
        return false;
    const uint32_t* entries = exact_ + header.bucketCount + 1;
    for (uint32_t i = first; i < past; ++i) {
        if (entries[i] >= header.fileCount)
            return false;
        files.push_back(entries[i]);
    }
    return true;
}

const uint32_t* NameTable::OddNames() const {
    const uint64_t start = header_->bucketCount + 1 + header_->exactEntries;
    if (!exactPieces_.Sound(start * sizeof(uint32_t), header_->oddCount * sizeof(uint32_t)))
        return nullptr;
    return exact_ + start;
}

uint32_t NameTable::FolderOfFile(uint64_t file) const {
    // The last folder whose files begin at or before file: the empty ones before it begin
    // there too, and hold none.
    uint32_t low = 0;
    uint32_t high = header_->folderCount;
    while (low < high) {
        const uint32_t middle = low + (high - low) / 2;
        if (folders_[middle].firstFile <= file)
            low = middle + 1;
        else
            high = middle;
    }
    return low == 0 ? 0 : low - 1;
}

std::optional<std::pair<std::string_view, bool>> NameTable::FileName(uint32_t folder,
                                                                     uint64_t file) const {
    const std::string_view names = NamesOf(folder);
    const auto* bytes = reinterpret_cast<const unsigned char*>(names.data());
    size_t at = 0;
    for (uint64_t i = folders_[folder].firstFile;; ++i) {
        if (at >= names.size())
            return std::nullopt;
        const unsigned char lead = bytes[at++];
        size_t length = lead & ~NotAscii;
        if (length == LongName) {
            if (names.size() - at < 2)
                return std::nullopt;
            uint16_t word;
            std::memcpy(&word, bytes + at, sizeof word);
            at += 2;
            length = word;
        }
        if (length == 0 || names.size() - at < length)
            return std::nullopt;
        if (i == file) {
            const uint64_t start = folders_[folder].fileNames + at;
            if (!NamesSound(start, length))
                return std::nullopt;
            return std::pair{names.substr(at, length), (lead & NotAscii) == 0};
        }
        at += length;
    }
}

bool NameTable::DistinctUsable() const {
    return PartSound(distinctChecked_, distinct_, header_->distinctBytes, header_->distinctSum) &&
           PartSound(nameIdsChecked_, nameIds_, header_->fileCount * sizeof(uint32_t),
                     header_->nameIdsSum);
}

bool NameTable::DetailsUsable() const {
    return PartSound(detailsChecked_, details_, header_->fileCount * sizeof(FileDetails),
                     header_->detailsSum);
}

} // namespace quarrow
