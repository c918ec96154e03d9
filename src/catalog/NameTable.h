#pragma once

#include "catalog/CatalogChanges.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarrow {

// The names of the catalog's files laid out for a search that reads them without a walk: one
// file beside the catalog's, mapped read-only by every program that searches, and made again
// from the catalog when it changes (NameTableBuilder).
//
// Folders come in the order a one-worker walk finishes them (a folder after the folders in it),
// and each folder's files follow those of the folder before it, in the order the walk visits
// them; so the files below any folder are one run of the table, in the order a walk reports
// them. A folder keeps its name and its parent (a tree's top keeps its whole path); a file its
// name, after a length byte (the top bit set when the name has a byte outside ASCII; 0x7f: the
// length follows in two bytes). What only some readers need lies in parts of its own, read
// only by them: when each folder was read, and each file's size, modification time and
// attributes. An index of whole names (a hash of each ASCII name in lower case, leading to the
// files of that name in walk order) answers a pattern without wildcards without reading every
// name; names with other bytes are listed apart and always tried, since letters outside ASCII
// may fold to ASCII ones. Each name is also kept once, with the place of every file's name
// among them, so that a pattern that costs much to try is tried once on each name.
//
// The file is never trusted: opening checks its header and the bounds of its parts. The folder
// records, the folders' names, their times and the names of the files are summed in pieces,
// each piece checked as it is first read (a folder record also for every bound the reads rely
// on), so that an answer reads and checks only what it uses: a name looked up in the index
// touches a few pieces of a large table. The other parts are checked whole when first used. A
// table that is damaged, of another version or made from another state of the catalog is
// refused (then made again).
// Files are written whole under another name and renamed into place, so a reader sees the old
// table or the new one, never a mix.
class NameTable {
public:
    static constexpr uint32_t Version = 3;
    static constexpr uint32_t NoParent = UINT32_MAX;
    // A folder's flags.
    static constexpr uint16_t Complete = 1;    // every folder below it has its listing kept
    static constexpr uint16_t OtherDevice = 2; // another file system: not entered
    // A name's length byte.
    static constexpr unsigned char NotAscii = 0x80;
    static constexpr unsigned char LongName = 0x7f; // the length follows, two bytes
    static constexpr size_t LongestName = 0xffff;
    static constexpr size_t NamePiece = 16 << 10;
    // The folder records are summed in pieces of whole records.
    static constexpr size_t FoldersPerPiece = 682;

    struct FolderRecord {
        uint32_t parent;     // a later record; NoParent for a tree's top
        uint32_t nameOffset; // in the folder names
        uint16_t nameLength;
        uint16_t flags;
        uint32_t subtree;   // folders in its tree, itself included: the ones just before it
        uint32_t firstFile; // its files are [firstFile, the next folder's firstFile)
        uint32_t fileNames; // where its first file's name begins
    };
    static_assert(sizeof(FolderRecord) == 24);
    static_assert(FoldersPerPiece * sizeof(FolderRecord) <= NamePiece);

    // When a folder was read, and when the folder of its tree read longest ago was (seconds
    // since 1970): an answer over a tree tells its age without reading every folder's time.
    struct FolderTimes {
        int64_t readAt;
        int64_t oldestBelow;
    };
    static_assert(sizeof(FolderTimes) == 16);

    struct FileDetails {
        uint64_t size;
        int64_t modified; // seconds since 1970
        uint32_t modifiedNanoseconds;
        uint32_t attributes;
    };
    static_assert(sizeof(FileDetails) == 24);

    struct Header {
        char magic[8];
        uint32_t version;
        uint32_t headerBytes;
        char identity[16]; // the catalog's (CatalogStamp), padded with zeros
        uint32_t identityLength;
        uint32_t folderCount; // the records; one more follows them, past the last
        uint64_t changes;
        uint64_t fileCount;
        uint64_t foldersOffset, folderNamesOffset, folderNamesBytes, namesOffset, namesBytes;
        uint64_t timesOffset, detailsOffset, totalBytes;
        // The index of whole names: bucketCount + 1 starts of the buckets' runs in the file
        // numbers that follow them (exactEntries), then the files whose names it leaves out
        // (oddCount: those with bytes outside ASCII).
        uint64_t exactOffset, bucketCount, exactEntries, oddCount;
        // The parts summed piece by piece (NamePiece bytes each; FoldersPerPiece records for
        // the folders), so that a reader checks the pieces it reads as it reads them: where
        // the sums of the pieces lie, and the sum of those sums.
        uint64_t folderPiecesOffset, folderNamePiecesOffset, namePiecesOffset, timePiecesOffset;
        uint64_t exactPiecesOffset;
        uint64_t folderPiecesSum, folderNamePiecesSum, namePiecesSum, timePiecesSum;
        uint64_t exactPiecesSum, detailsSum;
        // Each name once (distinctCount of them, kept as the names are), and for each file
        // the place of its name among them.
        uint64_t distinctOffset, distinctBytes, distinctCount, nameIdsOffset;
        uint64_t distinctSum, nameIdsSum;
        uint64_t headerSum; // of everything above
    };

    // Where the table of the catalog at catalogFile lives.
    static std::string FileFor(const std::string& catalogFile);

    // Maps and checks the table at file; null with why set when it is missing or refused.
    static std::unique_ptr<NameTable> Open(const std::string& file, std::string& why);
    ~NameTable();
    NameTable(const NameTable&) = delete;
    NameTable& operator=(const NameTable&) = delete;

    [[nodiscard]] CatalogStamp Stamp() const;
    [[nodiscard]] uint32_t FolderCount() const { return header_->folderCount; }
    [[nodiscard]] uint64_t FileCount() const { return header_->fileCount; }
    // How many files OddNames lists.
    [[nodiscard]] uint64_t OddCount() const { return header_->oddCount; }
    // Whether the records of the folders first to last (the record past the last folder may be
    // among them) are sound: their pieces' sums, their names' and every bound a reader relies
    // on. Folder, NameOf and NamesOf read only records found sound; Find, Tops and PathOf
    // check the ones they read themselves.
    [[nodiscard]] bool FoldersSound(uint32_t first, uint32_t last) const;
    // Whether no folder record read so far was found damaged: Find finds nothing in a damaged
    // table too.
    [[nodiscard]] bool Intact() const { return !damageFound_.load(std::memory_order_relaxed); }
    [[nodiscard]] const FolderRecord& Folder(uint32_t index) const { return folders_[index]; }
    // A folder's name; a tree top's whole path.
    [[nodiscard]] std::string_view NameOf(uint32_t folder) const {
        return {folderNames_ + folders_[folder].nameOffset, folders_[folder].nameLength};
    }
    // A folder's whole path, ending with '/'; none when a record on the way is damaged.
    [[nodiscard]] std::optional<std::string> PathOf(uint32_t folder) const;
    // The tops of the trees the table holds, last first; false when a record is damaged.
    bool Tops(std::vector<uint32_t>& tops) const;
    // The names of folder's files, as stored: length bytes and names.
    [[nodiscard]] std::string_view NamesOf(uint32_t folder) const {
        return {names_ + folders_[folder].fileNames,
                folders_[folder + 1].fileNames - folders_[folder].fileNames};
    }
    // The folder whose path is path, when the table has it.
    [[nodiscard]] std::optional<uint32_t> Find(std::string_view path) const;
    // When the folder was read and the oldest time of its tree; none when they are damaged.
    [[nodiscard]] std::optional<FolderTimes> TimesOf(uint32_t folder) const;
    // Checks the details' sum on first use; false when they are damaged.
    [[nodiscard]] bool DetailsUsable() const;
    [[nodiscard]] const FileDetails& Details(uint64_t file) const { return details_[file]; }

    // Each name once, kept as the names of a folder's files are, and the place of each file's
    // name among them: a pattern that costs much to try on a name is tried once on each (a
    // tree holds the same names many times over). Checks both parts' sums on first use; false
    // when they are damaged.
    [[nodiscard]] bool DistinctUsable() const;
    [[nodiscard]] uint64_t DistinctCount() const { return header_->distinctCount; }
    [[nodiscard]] std::string_view DistinctNames() const {
        return {distinct_, header_->distinctBytes};
    }
    [[nodiscard]] const uint32_t* NameIds() const { return nameIds_; }

    // The files whose whole name may be name when case is ignored (a superset, in walk order,
    // of the ASCII names among them, and every name that is not ASCII); false when the index
    // is damaged.
    bool ExactCandidates(std::string_view name, std::vector<uint32_t>& files) const;
    // The files the index leaves out (OddCount of them); null when that part is damaged.
    [[nodiscard]] const uint32_t* OddNames() const;
    // The hash the index keeps of a name: of its ASCII letters in lower case.
    static uint64_t NameHash(std::string_view name);
    // The name of file, which must be one of folder's.
    [[nodiscard]] std::optional<std::pair<std::string_view, bool>> FileName(uint32_t folder,
                                                                            uint64_t file) const;
    // The folder holding file.
    [[nodiscard]] uint32_t FolderOfFile(uint64_t file) const;
    // Whether the sums of the names in [offset, offset + bytes) of the names hold; each piece
    // is checked once, when first read.
    [[nodiscard]] bool NamesSound(uint64_t offset, uint64_t bytes) const;
    // Says that every name is about to be read, in order: the kernel then brings them in ahead.
    void WillReadAllNames() const;
    // The same for the names of folder's files.
    [[nodiscard]] bool NamesSound(uint32_t folder) const {
        return NamesSound(folders_[folder].fileNames,
                          folders_[folder + 1].fileNames - folders_[folder].fileNames);
    }

    // The sum the table keeps of each of its parts.
    static uint64_t Sum(const void* data, size_t bytes);

private:
    NameTable() = default;
    bool Check(std::string& why);
    // Whether folder's record keeps within every bound (its piece's sum is checked apart).
    [[nodiscard]] bool RecordSound(uint32_t folder) const;
    // Checks a part's sum once; true when it holds.
    bool PartSound(std::atomic<int>& checked, const void* data, size_t bytes, uint64_t sum) const;

    const unsigned char* map_ = nullptr;
    size_t bytes_ = 0;
    const Header* header_ = nullptr;
    const FolderRecord* folders_ = nullptr;
    const char* folderNames_ = nullptr;
    const char* names_ = nullptr;
    const FolderTimes* times_ = nullptr;
    const uint32_t* exact_ = nullptr;
    const FileDetails* details_ = nullptr;
    const char* distinct_ = nullptr;
    const uint32_t* nameIds_ = nullptr;
    mutable std::atomic<int> distinctChecked_{0};
    mutable std::atomic<int> nameIdsChecked_{0};
    // The parts checked on first use: 0 not yet, 1 sound, -1 damaged.
    mutable std::atomic<int> detailsChecked_{0};
    // A part summed piece by piece, each piece checked when first read.
    struct SummedPieces {
        const char* data = nullptr;
        uint64_t bytes = 0;
        uint64_t pieceBytes = NamePiece;
        const uint64_t* sums = nullptr;
        // Each piece: 0 not checked yet, 1 sound, 2 damaged.
        std::unique_ptr<std::atomic<unsigned char>[]> checked;

        // Whether the sums of the pieces that hold [offset, offset + length) hold.
        [[nodiscard]] bool Sound(uint64_t offset, uint64_t length) const;
    };
    SummedPieces namePieces_;
    SummedPieces exactPieces_;
    SummedPieces folderPieces_;
    SummedPieces folderNamePieces_;
    SummedPieces timePieces_;
    // Each piece of the folder records: 0 not checked yet, 1 sound, 2 damaged (its sum, and
    // the bounds of its records).
    std::unique_ptr<std::atomic<unsigned char>[]> recordsChecked_;
    mutable std::atomic<bool> damageFound_{false};
};

} // namespace quarrow
