#pragma once

#include <cstdint>

namespace quarrow {

// What a ResourceNode stands for. The values are fixed: they index KindImage and are stored by
// callers that keep kinds as plain numbers.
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

// Whether nodes of the kind are listed as folders are (drives, shares, folders), by path.
inline bool ListsAsFolder(NodeKind kind) {
    return kind == NodeKind::Drive || kind == NodeKind::NetShare || kind == NodeKind::Share ||
           kind == NodeKind::Directory;
}

// Index of the kind's picture in the 16- and 32-pixel image strips.
int KindImage(NodeKind kind);

} // namespace quarrow
