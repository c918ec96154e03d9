#pragma once

#include <cstdint>

namespace quarrow {

// What a ResourceNode stands for. The values are fixed: they index the kind table and are
// stored by callers that keep kinds as plain numbers.
enum class NodeKind : int32_t {
    Desktop = 0,
    WorkArea = 1,
    Drive = 2,
    NetNeighborhood = 3,
    Network = 4,
    NetProtocol = 5,
    NetDirectory = 6,
    NetShare = 7,
    Domain = 8,
    Server = 9,
    Share = 10,
    Directory = 11,
    SelectedDirectory = 12, // only an image: the open folder the tree shows for a selected folder
    File = 13,
};

// Which members of a ResourceNode carry values.
enum NodeFlags : uint32_t {
    HasName = 0x01,
    HasPath = 0x02,
    HasComment = 0x04,
    HasSize = 0x08,
    HasTimes = 0x10,
    HasNetResource = 0x20,
    HasType = 0x80,
};

// The flag combinations the enumerators give.
inline constexpr uint32_t ContainerFlags = HasName | HasPath | HasComment;      // 7
inline constexpr uint32_t DriveFlags = HasName | HasPath;                       // 3
inline constexpr uint32_t FolderFlags = HasName | HasPath | HasSize | HasTimes; // 0x1B
inline constexpr uint32_t FileFlags = FolderFlags | HasType;                    // 0x9B

// The enumerator of CQuarrowDoc that lists the children of a node.
enum class Lister : uint8_t {
    None, // the kind has no children
    Desktop,
    WorkArea,
    Neighborhood,
    NetContainer,
    ServerShares,
    Folder, // by path, as a folder: sub-folders and files
};

// What every part of the program needs to know about a kind, kept in one table so that a new
// kind or a changed rule is written once.
struct KindFacts {
    const char* typeName; // as a result tree's Type column names it; empty for the Desktop
    int image;            // index of its picture in the 16- and 32-pixel image strips
    Lister lister;
    // The views show its children by name; otherwise in the enumerator's order (the Desktop's
    // fixed order, the mount table's order of the drives).
    bool sortsChildren;
    // Its children are the servers that announce themselves on the network, so they change
    // while the program runs.
    bool listsAnnouncedServers;
};

// The facts of a kind; a value outside the enumeration has no name, no picture (0) and no
// children.
const KindFacts& FactsOf(NodeKind kind);

// Whether nodes of the kind have children (every kind but files and the image-only kind).
inline bool IsContainer(NodeKind kind) {
    return FactsOf(kind).lister != Lister::None;
}

// Whether nodes of the kind are listed as folders are (drives, shares, folders), by path.
inline bool ListsAsFolder(NodeKind kind) {
    return FactsOf(kind).lister == Lister::Folder;
}

// Index of the kind's picture in the 16- and 32-pixel image strips.
inline int KindImage(NodeKind kind) {
    return FactsOf(kind).image;
}

} // namespace quarrow
