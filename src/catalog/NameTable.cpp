/*
 * Maps a name table file read-only, checks it, and answers lookups over it by reading the mapped
 * bytes in place. Open maps the file and hands it to Check, which tests the header's magic,
 * version and sum and every part's bounds, then sets the part pointers and the piece-sum lists.
 * After that, each read first calls SummedPieces::Sound, FoldersSound or PartSound for the bytes
 * it is about to use. These check a piece or part the first time it is read and keep the result in
 * shared atomic state flags, so later readers skip the work. Tops, Find and PathOf walk the folder
 * records, which list each folder after the folders inside it and keep a subtree count.
 */
#include "catalog/NameTable.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quarrow {
namespace {

// Check compares the header's first eight bytes with these and refuses any file that differs.
constexpr char kMagic[8] = {'Q', 'R', 'N', 'A', 'M', 'E', 'S', '\x01'};

// Sum's mixing constants: any table summed with other values would fail every sum check here and
// be refused as damaged.
constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ULL;

// bits must lie in 1..63, since a shift by 64 is undefined; the only caller passes 31.
uint64_t RotateLeft(uint64_t value, int bits) {
    return (value << bits) | (value >> (64 - bits));
}

uint64_t Round(uint64_t lane, uint64_t word) {
    return RotateLeft(lane + word * kPrime2, 31) * kPrime1;
}

// memcpy allows unaligned reads, and the word is taken in the machine's byte order, so a table's
// sums hold only on a machine with the same byte order.
uint64_t Word(const unsigned char* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Whether [offset, offset + bytes) lies within size, without overflowing.
bool Within(uint64_t offset, uint64_t bytes, uint64_t size) {
    // Testing offset <= size first keeps size - offset from wrapping; offset + bytes could itself
    // overflow. Example: offset 10, bytes 5, size 12: 5 <= 2 fails.
    return offset <= size && bytes <= size - offset;
}

} // namespace

// Example: "cat.db" gives "cat.db-names".
std::string NameTable::FileFor(const std::string& catalogFile) {
    return catalogFile + "-names";
}

uint64_t NameTable::Sum(const void* data, size_t bytes) {
    // Sums of the words and sums of those sums (each word counts by where it lies), in four
    // lanes: additions only, which the compiler spreads over vector registers, so that summing
    // costs little beside reading. Any changed byte changes a lane's sum; the mixing at the
    // end spreads every lane over the result.
    const auto* at = static_cast<const unsigned char*>(data);
    // Each 32-byte block adds one word to each lane. weighted adds the running sum after each
    // block, so a word counts once for its own block and once for every block after it. Example,
    // lane 0 over two blocks with words a then b: weighted = (1+a) + (1+a+b) = 2+2a+b; swapping
    // them gives 2+2b+a.
    uint64_t sums[4] = {1, 2, 3, 4};
    uint64_t weighted[4] = {0, 0, 0, 0};
    size_t left = bytes;
    for (; left >= 32; left -= 32, at += 32)
        for (int i = 0; i < 4; ++i) {
            sums[i] += Word(at + 8 * i);
            weighted[i] += sums[i];
        }
    // The last 0 to 31 bytes are zero-padded to a full block and go into the lanes without
    // weighting. Example: 40 bytes leave one block, then 8 bytes in last[0..7].
    unsigned char last[32] = {};
    if (left > 0) // an empty piece may come without any memory at all
        std::memcpy(last, at, left);
    // Starting from the length tells real trailing zeros from the padding: 33 zero bytes and 34
    // zero bytes sum differently.
    uint64_t sum = kPrime3 ^ bytes;
    for (int i = 0; i < 4; ++i) {
        sum = Round(sum, sums[i] + Word(last + 8 * i));
        sum = Round(sum, weighted[i]);
    }
    // Folds the high bits into the low ones so that every lane reaches every bit of the result.
    sum ^= sum >> 33;
    sum *= kPrime2;
    sum ^= sum >> 29;
    return sum;
}

std::unique_ptr<NameTable> NameTable::Open(const std::string& file, std::string& why) {
    // O_NOFOLLOW refuses a symbolic link as the file itself.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        why = "no name table was made";
        return nullptr;
    }
    struct stat status {};
    std::unique_ptr<NameTable> table(new NameTable());
    // The header is read straight from the mapping, so the file must hold at least a whole header
    // before it is mapped; a size of zero is refused here too.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<uint64_t>(status.st_size) < sizeof(Header)) {
        ::close(fd);
        why = "the name table is damaged";
        return nullptr;
    }
    // The descriptor is closed right after mmap: the mapping stays valid without it.
    table->bytes_ = static_cast<size_t>(status.st_size);
    void* map = ::mmap(nullptr, table->bytes_, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) {
        why = "the name table cannot be mapped";
        return nullptr;
    }
    // map_ is set before Check runs, so a table refused by Check is unmapped by its destructor
    // when the unique_ptr drops it.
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
    // The order matters: the magic and version come before the header sum, and the header sum
    // comes before any offset is trusted.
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
    // headerSum is the header's last field, so the sum covers every byte before it.
    if (Sum(&header, offsetof(Header, headerSum)) != header.headerSum) {
        why = "the name table is damaged";
        return false;
    }
    // folderCount + 1 records, counting the closing record. The count is widened first, so a
    // folderCount of UINT32_MAX cannot wrap.
    const uint64_t recordBytes = (uint64_t{header.folderCount} + 1) * sizeof(FolderRecord);
    constexpr uint64_t recordPiece = FoldersPerPiece * sizeof(FolderRecord);
    // Each count is bounded by the file's size before it is multiplied.
    const uint64_t exactBytes =
        header.bucketCount <= bytes_ && header.exactEntries <= bytes_ && header.oddCount <= bytes_
            ? (header.bucketCount + 1 + header.exactEntries + header.oddCount) * sizeof(uint32_t)
            : UINT64_MAX;
    const uint64_t timeBytes = uint64_t{header.folderCount} * sizeof(FolderTimes);
    // The number of pieces, rounded up, times one 64-bit sum each. Example: 40000 name bytes in
    // 16384-byte pieces make 3 pieces, so 24 bytes; 0 bytes make none.
    const auto pieceSums = [](uint64_t bytes, uint64_t pieceBytes) {
        return (bytes + pieceBytes - 1) / pieceBytes * sizeof(uint64_t);
    };
    const auto sumsWithin = [&](uint64_t offset, uint64_t bytes, uint64_t pieceBytes) {
        return offset % alignof(uint64_t) == 0 &&
               Within(offset, pieceSums(bytes, pieceBytes), bytes_);
    };
    // bucketCount must be a power of two, because ExactCandidates masks the hash with bucketCount
    // - 1. namesBytes and folderNamesBytes must fit 32 bits, since FolderRecord keeps their
    // offsets in uint32_t. fileCount is bounded by the file's size before it is multiplied.
    if (header.totalBytes != bytes_ || header.identityLength > sizeof header.identity ||
        header.foldersOffset % alignof(FolderRecord) != 0 ||
        header.timesOffset % alignof(FolderTimes) != 0 ||
        header.detailsOffset % alignof(FileDetails) != 0 || header.namesBytes > UINT32_MAX ||
        header.folderNamesBytes > UINT32_MAX || header.fileCount > bytes_ / sizeof(FileDetails) ||
        !Within(header.foldersOffset, recordBytes, bytes_) ||
        !Within(header.folderNamesOffset, header.folderNamesBytes, bytes_) ||
        !Within(header.namesOffset, header.namesBytes, bytes_) ||
        !Within(header.timesOffset, timeBytes, bytes_) ||
        !Within(header.detailsOffset, header.fileCount * sizeof(FileDetails), bytes_) ||
        header.exactOffset % alignof(uint32_t) != 0 || header.bucketCount == 0 ||
        (header.bucketCount & (header.bucketCount - 1)) != 0 ||
        header.bucketCount > header.fileCount + 1 || header.exactEntries > header.fileCount ||
        header.oddCount > header.fileCount ||
        !sumsWithin(header.folderPiecesOffset, recordBytes, recordPiece) ||
        !sumsWithin(header.folderNamePiecesOffset, header.folderNamesBytes, NamePiece) ||
        !sumsWithin(header.namePiecesOffset, header.namesBytes, NamePiece) ||
        !sumsWithin(header.timePiecesOffset, timeBytes, NamePiece) ||
        !sumsWithin(header.exactPiecesOffset, exactBytes, NamePiece) ||
        header.nameIdsOffset % alignof(uint32_t) != 0 ||
        !Within(header.nameIdsOffset, header.fileCount * sizeof(uint32_t), bytes_) ||
        !Within(header.distinctOffset, header.distinctBytes, bytes_) ||
        header.distinctCount > header.fileCount ||
        !Within(header.exactOffset, exactBytes, bytes_)) {
        why = "the name table is damaged";
        return false;
    }
    // The pointers are taken only after every bound above holds.
    folders_ = reinterpret_cast<const FolderRecord*>(map_ + header.foldersOffset);
    folderNames_ = reinterpret_cast<const char*>(map_ + header.folderNamesOffset);
    names_ = reinterpret_cast<const char*>(map_ + header.namesOffset);
    times_ = reinterpret_cast<const FolderTimes*>(map_ + header.timesOffset);
    details_ = reinterpret_cast<const FileDetails*>(map_ + header.detailsOffset);
    exact_ = reinterpret_cast<const uint32_t*>(map_ + header.exactOffset);
    distinct_ = reinterpret_cast<const char*>(map_ + header.distinctOffset);
    nameIds_ = reinterpret_cast<const uint32_t*>(map_ + header.nameIdsOffset);
    // The piece sums are small (one word for each piece): each list is checked whole here.
    const auto pieces = [&](SummedPieces& part, const void* data, uint64_t bytes,
                            uint64_t pieceBytes, uint64_t sumsOffset, uint64_t sum) {
        part.data = static_cast<const char*>(data);
        part.bytes = bytes;
        part.pieceBytes = pieceBytes;
        part.sums = reinterpret_cast<const uint64_t*>(map_ + sumsOffset);
        part.checked = std::make_unique<std::atomic<unsigned char>[]>(pieceSums(bytes, pieceBytes) /
                                                                      sizeof(uint64_t));
        return Sum(part.sums, pieceSums(bytes, pieceBytes)) == sum;
    };
    // Every part is set up, sound or not, so that none is left half made.
    const bool partsSound[] = {pieces(folderPieces_, folders_, recordBytes, recordPiece,
                                      header.folderPiecesOffset, header.folderPiecesSum),
                               pieces(folderNamePieces_, folderNames_, header.folderNamesBytes,
                                      NamePiece, header.folderNamePiecesOffset,
                                      header.folderNamePiecesSum),
                               pieces(namePieces_, names_, header.namesBytes, NamePiece,
                                      header.namePiecesOffset, header.namePiecesSum),
                               pieces(timePieces_, times_, timeBytes, NamePiece,
                                      header.timePiecesOffset, header.timePiecesSum),
                               pieces(exactPieces_, exact_, exactBytes, NamePiece,
                                      header.exactPiecesOffset, header.exactPiecesSum)};
    const bool sumsSound =
        std::all_of(std::begin(partsSound), std::end(partsSound), [](bool sound) { return sound; });
    // Separate from folderPieces_.checked: this state also covers the bounds RecordSound checks,
    // not only the piece sum.
    recordsChecked_ = std::make_unique<std::atomic<unsigned char>[]>(
        pieceSums(recordBytes, recordPiece) / sizeof(uint64_t));
    // The record past the last one ends the files and their names; each record is checked to
    // lie within them, and before the one after it, when its piece is first read.
    const uint32_t count = header.folderCount;
    // FoldersSound(count, count) checks the sum of the closing record's piece; its bounds are
    // checked here instead. It must end the files and the names exactly where the header says.
    if (!sumsSound || !FoldersSound(count, count) ||
        folders_[count].firstFile != header.fileCount ||
        folders_[count].fileNames != header.namesBytes) {
        why = "the name table is damaged";
        return false;
    }
    return true;
}

// Requires folder < folderCount, because it reads the next record.
bool NameTable::RecordSound(uint32_t folder) const {
    // Names within their part, each folder's tree made of the folders before it, parents after
    // their folders (so a path is made in a bounded number of steps), files and names in order
    // and within theirs. The names of a folder's files are read within its own part of the
    // names, so they need no more here.
    const Header& header = *header_;
    const FolderRecord& record = folders_[folder];
    const FolderRecord& next = folders_[folder + 1];
    if (!Within(record.nameOffset, record.nameLength, header.folderNamesBytes) ||
        record.nameLength == 0 || !folderNamePieces_.Sound(record.nameOffset, record.nameLength))
        return false;
    // A top's name is its whole path.
    const bool top = record.parent == NoParent;
    // & rather than && evaluates every test without branching. parent > folder means walking up
    // always moves to a later record, so PathOf ends within folderCount steps. subtree <= folder +
    // 1 keeps Find's at + 1 - subtree from wrapping below 0.
    return (top == (folderNames_[record.nameOffset] == '/')) &
           (top || (record.parent > folder && record.parent < header.folderCount)) &
           (record.subtree != 0) & (record.subtree <= folder + 1) &
           (record.firstFile <= next.firstFile) & (next.firstFile <= header.fileCount) &
           (record.fileNames <= next.fileNames) & (next.fileNames <= header.namesBytes);
}

bool NameTable::FoldersSound(uint32_t first, uint32_t last) const {
    const uint32_t count = header_->folderCount;
    if (first > last || last > count)
        return false;
    // Example with 682 records per piece: first = last = 700 lies in piece 1, whose records are
    // 682..1363. Only record 700's bounds are checked, beside the piece's sum. The piece stays at
    // 0, so a later call checks other records again, but folderPieces_ keeps the sum's result.
    for (uint32_t piece = first / FoldersPerPiece; piece <= last / FoldersPerPiece; ++piece) {
        unsigned char state = recordsChecked_[piece].load(std::memory_order_relaxed);
        if (state == 0) {
            const uint32_t begin = piece * static_cast<uint32_t>(FoldersPerPiece);
            const uint32_t end = std::min<uint32_t>(begin + FoldersPerPiece, count + 1);
            // A lookup reads a few records of a piece: only those are checked, beside the
            // piece's sum. A piece read whole is noted, so that the next reader checks none.
            const uint32_t from = std::max(first, begin);
            const uint32_t to = std::min(last + 1, end);
            bool sound = folderPieces_.Sound(uint64_t{begin} * sizeof(FolderRecord),
                                             uint64_t{end - begin} * sizeof(FolderRecord));
            // The record past the last folder has no next record; its bounds are checked in Check
            // against the header.
            for (uint32_t folder = from; folder < to && folder < count && sound; ++folder)
                sound = RecordSound(folder);
            // A damaged piece stays damaged. A piece is marked sound only when all of its records
            // were checked.
            if (!sound)
                recordsChecked_[piece].store(2, std::memory_order_relaxed);
            else if (from == begin && to == end)
                recordsChecked_[piece].store(1, std::memory_order_relaxed);
            state = sound ? 1 : 2;
        }
        if (state != 1) {
            // Makes Intact false for every later caller.
            damageFound_.store(true, std::memory_order_relaxed);
            return false;
        }
    }
    return true;
}

CatalogStamp NameTable::Stamp() const {
    // identityLength is at most 16, as Check ensured.
    return CatalogStamp{std::string(header_->identity, header_->identityLength),
                        static_cast<int64_t>(header_->changes)};
}

// Climbs from folder to its top, checking each record before its parent field is followed. It then
// writes the top's whole path and appends each lower name with '/', from the top down.
std::optional<std::string> NameTable::PathOf(uint32_t folder) const {
    std::vector<uint32_t> chain;
    for (uint32_t at = folder; at != NoParent; at = folders_[at].parent) {
        if (!FoldersSound(at, at))
            return std::nullopt;
        chain.push_back(at);
    }
    std::string path(NameOf(chain.back()));
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
        path += NameOf(*it);
        path += '/';
    }
    return path;
}

bool NameTable::Tops(std::vector<uint32_t>& tops) const {
    // The trees lie one after the other, each ending with its top.
    for (uint32_t past = header_->folderCount; past > 0;) {
        const uint32_t top = past - 1;
        if (!FoldersSound(top, top) || folders_[top].parent != NoParent)
            return false;
        tops.push_back(top);
        past -= folders_[top].subtree;
    }
    return true;
}

std::optional<uint32_t> NameTable::Find(std::string_view path) const {
    // Only folder paths ending in '/' are looked up, so each name on the way ends at a slash.
    if (!path.ends_with('/'))
        return std::nullopt;
    std::vector<uint32_t> tops;
    if (!Tops(tops))
        return std::nullopt;
    // Down from the top whose path begins path, one name at a time: a folder's children are
    // the trees just before it, the last of them first.
    for (const uint32_t top : tops) {
        if (!path.starts_with(NameOf(top)))
            continue;
        uint32_t at = top;
        std::string_view rest = path.substr(NameOf(top).size());
        while (!rest.empty()) {
            const size_t slash = rest.find('/');
            const std::string_view name = rest.substr(0, slash);
            // first is the lowest record of at's tree. Children are found walking down from at -
            // 1, skipping each child's whole tree to reach the next child.
            const uint32_t first = at + 1 - folders_[at].subtree;
            std::optional<uint32_t> found;
            for (uint32_t child = at; child > first;) {
                --child;
                // A child whose tree would reach below first is taken as damage, so the walk never
                // leaves at's tree.
                if (!FoldersSound(child, child) || folders_[child].subtree > child + 1 - first)
                    return std::nullopt;
                if (NameOf(child) == name) {
                    found = child;
                    break;
                }
                child -= folders_[child].subtree - 1;
            }
            // A match that is not a direct child, or no match at all, ends this top: rest is then
            // non-empty, so the next top is tried.
            if (!found || folders_[*found].parent != at)
                break;
            at = *found;
            rest = rest.substr(slash + 1);
        }
        if (rest.empty())
            return at;
    }
    return std::nullopt;
}

bool NameTable::PartSound(std::atomic<int>& checked, const void* data, size_t bytes,
                          uint64_t sum) const {
    // Two readers may both compute the sum at first use; they store the same state.
    int state = checked.load();
    if (state == 0) {
        state = Sum(data, bytes) == sum ? 1 : -1;
        checked.store(state);
    }
    return state == 1;
}

std::optional<NameTable::FolderTimes> NameTable::TimesOf(uint32_t folder) const {
    // Refuses folders out of range before the piece holding this one pair of times is checked.
    if (folder >= header_->folderCount ||
        !timePieces_.Sound(uint64_t{folder} * sizeof(FolderTimes), sizeof(FolderTimes)))
        return std::nullopt;
    return times_[folder];
}

void NameTable::WillReadAllNames() const {
    // Rounds the start down to a 4096-byte boundary because madvise takes an aligned address. The
    // length still runs to the end of the names.
    const auto start = reinterpret_cast<uintptr_t>(names_) & ~uintptr_t{4095};
    ::madvise(reinterpret_cast<void*>(start),
              reinterpret_cast<uintptr_t>(names_) + header_->namesBytes - start, MADV_SEQUENTIAL);
}

bool NameTable::NamesSound(uint64_t offset, uint64_t bytes) const {
    return namePieces_.Sound(offset, bytes);
}

bool NameTable::SummedPieces::Sound(uint64_t offset, uint64_t length) const {
    // Returning early for length 0 keeps offset + length - 1 from wrapping when offset is 0.
    if (length == 0)
        return true;
    // Example with 16384-byte pieces: offset 16000, length 1000 covers pieces 0 and 1. The last
    // piece of a part may be shorter, hence the min.
    for (uint64_t piece = offset / pieceBytes; piece <= (offset + length - 1) / pieceBytes;
         ++piece) {
        unsigned char state = checked[piece].load(std::memory_order_relaxed);
        if (state == 0) {
            const uint64_t start = piece * pieceBytes;
            state = Sum(data + start, std::min<uint64_t>(pieceBytes, bytes - start)) == sums[piece]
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
        // Only ASCII letters are folded, so "ABC" and "abc" hash alike. Bytes above 127 are hashed
        // as they are.
        hash ^= static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        hash *= 0x100000001b3ULL;
    }
    return hash == 0 ? 1 : hash; // 0 stands for "not ASCII" while the table is made
}

bool NameTable::ExactCandidates(std::string_view name, std::vector<uint32_t>& files) const {
    const Header& header = *header_;
    // bucketCount is a power of two, so the mask picks the low bits. Example: 8 buckets take hash
    // & 7.
    const uint64_t bucket = NameHash(name) & (header.bucketCount - 1);
    // Checks the two run starts, bucket and bucket + 1, whose gap is the bucket's entries.
    if (!exactPieces_.Sound(bucket * sizeof(uint32_t), 2 * sizeof(uint32_t)))
        return false;
    const uint32_t first = exact_[bucket];
    const uint32_t past = exact_[bucket + 1];
    if (first > past || past > header.exactEntries ||
        !exactPieces_.Sound((header.bucketCount + 1 + first) * sizeof(uint32_t),
                            (past - first) * sizeof(uint32_t)))
        return false;
    const uint32_t* entries = exact_ + header.bucketCount + 1;
    // Appends to files without clearing it. Any entry outside the file range marks the index
    // damaged, even after earlier entries were appended.
    for (uint32_t i = first; i < past; ++i) {
        if (entries[i] >= header.fileCount)
            return false;
        files.push_back(entries[i]);
    }
    return true;
}

const uint32_t* NameTable::OddNames() const {
    // The odd list follows the run starts and the entries.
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
    // Reads the names in order, counting from the folder's first file, until it reaches file;
    // running out of names gives none.
    for (uint64_t i = folders_[folder].firstFile;; ++i) {
        if (at >= names.size())
            return std::nullopt;
        const unsigned char lead = bytes[at++];
        // The low seven bits give the length; 0x7f means the length follows in two bytes in
        // machine order. Example: 0x83 is a three-byte name with a byte outside ASCII.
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
            // The bool is true when the name is all ASCII.
            return std::pair{names.substr(at, length), (lead & NotAscii) == 0};
        }
        at += length;
    }
}

bool NameTable::DistinctUsable() const {
    // && skips the name ids when the names themselves are damaged.
    return PartSound(distinctChecked_, distinct_, header_->distinctBytes, header_->distinctSum) &&
           PartSound(nameIdsChecked_, nameIds_, header_->fileCount * sizeof(uint32_t),
                     header_->nameIdsSum);
}

bool NameTable::DetailsUsable() const {
    // Checked whole on first use, since each detail is read at an arbitrary file index.
    return PartSound(detailsChecked_, details_, header_->fileCount * sizeof(FileDetails),
                     header_->detailsSum);
}

} // namespace quarrow
