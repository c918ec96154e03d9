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
// The file is never trusted: opening checks its header, the sums of the folders and every
// bound the reads rely on; the names are summed in pieces of NamePiece bytes, each checked as
// it is first read, and the other parts when they are first used. A table that is damaged, of
// another version or made from another state of the catalog is refused (then made again).
// Files are written whole under another name and renamed into place, so a reader sees the old
// table or the new one, never a mix.
class NameTable {
public:
    static constexpr uint32_t Version = 2;
    static constexpr uint32_t NoParent = UINT32_MAX;
    // A folder's flags.
    static constexpr uint16_t Complete = 1;    // every folder below it has its listing kept
    static constexpr uint16_t OtherDevice = 2; // another file system: not entered
    // A name's length byte.
    static constexpr unsigned char NotAscii = 0x80;
    static constexpr unsigned char LongName = 0x7f; // the length follows, two bytes
    static constexpr size_t LongestName = 0xffff;
    static constexpr size_t NamePiece = 16 << 10;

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
        uint64_t readAtsOffset, detailsOffset, totalBytes;
        // The index of whole names: bucketCount + 1 starts of the buckets' runs in the file
        // numbers that follow them (exactEntries), then the files whose names it leaves out
        // (oddCount: those with bytes outside ASCII).
        uint64_t exactOffset, bucketCount, exactEntries, oddCount;
        // The names and the index of whole names are summed piece by piece (NamePiece bytes
        // each), so that a reader checks the pieces it reads as it reads them.
        uint64_t namePiecesOffset, exactPiecesOffset;
        uint64_t foldersSum, folderNamesSum, namePiecesSum, readAtsSum, detailsSum, exactPiecesSum;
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
    [[nodiscard]] const FolderRecord& Folder(uint32_t index) const { return folders_[index]; }
    // A folder's name; a tree top's whole path.
    [[nodiscard]] std::string_view NameOf(uint32_t folder) const {
        return {folderNames_ + folders_[folder].nameOffset, folders_[folder].nameLength};
    }
    // A folder's whole path, ending with '/'.
    [[nodiscard]] std::string PathOf(uint32_t folder) const;
    // The names of folder's files, as stored: length bytes and names.
    [[nodiscard]] std::string_view NamesOf(uint32_t folder) const {
        return {names_ + folders_[folder].fileNames,
                folders_[folder + 1].fileNames - folders_[folder].fileNames};
    }
    // The folder whose path is path, when the table has it.
    [[nodiscard]] std::optional<uint32_t> Find(std::string_view path) const;
    // When the folder was read (seconds since 1970); 0 when that part is damaged.
    [[nodiscard]] int64_t ReadAt(uint32_t folder) const;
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
    // Checks a part's sum once; true when it holds.
    bool PartSound(std::atomic<int>& checked, const void* data, size_t bytes, uint64_t sum) const;

    const unsigned char* map_ = nullptr;
    size_t bytes_ = 0;
    const Header* header_ = nullptr;
    const FolderRecord* folders_ = nullptr;
    const char* folderNames_ = nullptr;
    const char* names_ = nullptr;
    const int64_t* readAts_ = nullptr;
    const uint32_t* exact_ = nullptr;
    const FileDetails* details_ = nullptr;
    const char* distinct_ = nullptr;
    const uint32_t* nameIds_ = nullptr;
    mutable std::atomic<int> distinctChecked_{0};
    mutable std::atomic<int> nameIdsChecked_{0};
    // The parts checked on first use: 0 not yet, 1 sound, -1 damaged.
    mutable std::atomic<int> readAtsChecked_{0};
    mutable std::atomic<int> detailsChecked_{0};
    // A part summed piece by piece, each piece checked when first read.
    struct SummedPieces {
        const char* data = nullptr;
        uint64_t bytes = 0;
        const uint64_t* sums = nullptr;
        // Each piece: 0 not checked yet, 1 sound, 2 damaged.
        std::unique_ptr<std::atomic<unsigned char>[]> checked;

        // Whether the sums of the pieces that hold [offset, offset + length) hold.
        [[nodiscard]] bool Sound(uint64_t offset, uint64_t length) const;
    };
    SummedPieces namePieces_;
    SummedPieces exactPieces_;
};

} // namespace quarrow
