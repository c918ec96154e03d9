#pragma once

#include "resources/NodeTime.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace quarrow {

// What the result tree keeps of a file, as its record holds it.
struct FileFields {
    std::string_view name; // in the record: valid until the records are cleared
    uint32_t parent = 0;   // the container the file is listed in
    uint32_t attributes = 0;
    NodeTime modified;
    uint64_t size = 0;
};

// Seven bits a byte, low bits first; the high bit says that more follow.
namespace varint {

inline size_t Size(uint64_t value) {
    size_t size = 1;
    for (; value >= 0x80; value >>= 7)
        ++size;
    return size;
}

inline char* Put(char* at, uint64_t value) {
    for (; value >= 0x80; value >>= 7)
        *at++ = static_cast<char>((value & 0x7F) | 0x80);
    *at++ = static_cast<char>(value);
    return at;
}

inline uint64_t Get(const char*& at) {
    uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*at++);
        value |= uint64_t{byte & 0x7Fu} << shift;
        if (byte < 0x80)
            return value;
    }
}

} // namespace varint

// Records of bytes back to back in blocks that never move, in the order they were appended,
// each addressed by 32 bits: the block's number in the high 14 and the offset in the low 18. A
// record never straddles two blocks, and one larger than a block gets a block of its own, so
// 16,384 blocks hold up to 4 GiB of records. Blocks of 256 KiB are large enough for malloc to
// map each on its own rather than carve it out of the heaps where the walks' listings come and
// go, and a block's pages take memory only as records fill them.
class RecordBlocks {
public:
    static constexpr int OffsetBits = 18;
    static constexpr size_t BlockSize = size_t{1} << OffsetBits;
    static constexpr size_t MaxBlocks = size_t{1} << (32 - OffsetBits);

    // Room for size bytes after the last record; nullptr once the addresses are used up.
    char* Append(size_t size, uint32_t& ref) {
        if (blocks_.empty() || blocks_.back().used + size > BlockSize) {
            if (blocks_.size() >= MaxBlocks)
                return nullptr;
            // Not zeroed: the pages of a block are touched only as records fill them.
            blocks_.push_back(
                Block{std::make_unique_for_overwrite<char[]>(std::max(size, BlockSize)), 0});
        }
        Block& last = blocks_.back();
        ref = static_cast<uint32_t>(((blocks_.size() - 1) << OffsetBits) | last.used);
        char* at = last.bytes.get() + last.used;
        last.used += size;
        return at;
    }

    [[nodiscard]] const char* At(uint32_t ref) const {
        return blocks_[ref >> OffsetBits].bytes.get() + (ref & (BlockSize - 1));
    }

    // The record after the one at ref, which ends at end.
    [[nodiscard]] uint32_t Next(uint32_t ref, const char* end) const {
        const size_t block = ref >> OffsetBits;
        const auto offset = static_cast<size_t>(end - blocks_[block].bytes.get());
        if (offset == blocks_[block].used)
            return static_cast<uint32_t>((block + 1) << OffsetBits);
        return static_cast<uint32_t>((block << OffsetBits) | offset);
    }

    void Clear() { blocks_.clear(); }

private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        size_t used = 0; // final once a later block is begun
    };
    std::vector<Block> blocks_;
};

// The names of the result tree's containers: each a record of its length and its bytes.
class NameRecords {
public:
    // False, with nothing stored, once the blocks are used up.
    bool Add(std::string_view name, uint32_t& ref) {
        char* at = blocks_.Append(varint::Size(name.size()) + name.size(), ref);
        if (at == nullptr)
            return false;
        at = varint::Put(at, name.size());
        std::memcpy(at, name.data(), name.size());
        return true;
    }

    [[nodiscard]] std::string_view Name(uint32_t ref) const {
        const char* at = blocks_.At(ref);
        const uint64_t length = varint::Get(at);
        return {at, static_cast<size_t>(length)};
    }

    void Clear() { blocks_.Clear(); }

private:
    RecordBlocks blocks_;
};

// The result tree's files by index, each a record of its name (the length first) and then its
// fields in as few bytes as their values take: the attributes with the time's status and form,
// the parent, the size, and the time, as whole seconds from the tree's first file's or else as
// the double it is. Most sizes are small and most times are whole seconds close to the tree's
// others, so a file takes its name and about ten bytes, where fixed fields would take 28.
//
// The records of files follow each other in the order of their indexes: where every 16th
// begins is kept (a quarter byte a file) and the ones between are stepped over, from there or
// from the last one read, so that reading files in order takes one step each. Not
// thread-safe, reading included: the tree's lock guards it.
class FileRecords {
public:
    [[nodiscard]] size_t size() const { return count_; }

    // Stores the file as the next index; false, with nothing stored, once the blocks are used
    // up.
    bool Add(const FileFields& file) {
        char tail[MaxTailSize];
        int64_t seconds = 0;
        const bool whole = WholeSeconds(file.modified.date, seconds);
        if (whole && !haveTimeBase_) {
            timeBase_ = seconds;
            haveTimeBase_ = true;
        }
        const uint64_t tag = (uint64_t{file.attributes} << 3) | (whole ? 0u : RawTimeBit) |
                             static_cast<uint64_t>(file.modified.status);
        char* end = varint::Put(tail, tag);
        end = varint::Put(end, file.parent);
        end = varint::Put(end, file.size);
        if (whole) {
            // Zigzag: times before the first one stay short too.
            const int64_t delta = seconds - timeBase_;
            end = varint::Put(end, (static_cast<uint64_t>(delta) << 1) ^
                                       static_cast<uint64_t>(delta >> 63));
        } else {
            std::memcpy(end, &file.modified.date, sizeof(double));
            end += sizeof(double);
        }
        const auto tailSize = static_cast<size_t>(end - tail);
        uint32_t ref = 0;
        char* at =
            blocks_.Append(varint::Size(file.name.size()) + file.name.size() + tailSize, ref);
        if (at == nullptr)
            return false;
        at = varint::Put(at, file.name.size());
        std::memcpy(at, file.name.data(), file.name.size());
        std::memcpy(at + file.name.size(), tail, tailSize);
        if (count_ % MarkEvery == 0)
            marks_.push_back(ref);
        ++count_;
        return true;
    }

    [[nodiscard]] FileFields Get(uint32_t index) const {
        FileFields file;
        const char* at = blocks_.At(RefOf(index));
        const uint64_t length = varint::Get(at);
        file.name = {at, static_cast<size_t>(length)};
        at += length;
        const uint64_t tag = varint::Get(at);
        file.attributes = static_cast<uint32_t>(tag >> 3);
        file.modified.status = static_cast<NodeTimeStatus>(tag & 3);
        file.parent = static_cast<uint32_t>(varint::Get(at));
        file.size = varint::Get(at);
        if ((tag & RawTimeBit) != 0) {
            std::memcpy(&file.modified.date, at, sizeof(double));
        } else {
            const uint64_t zigzag = varint::Get(at);
            const auto delta =
                static_cast<int64_t>(zigzag >> 1) ^ -static_cast<int64_t>(zigzag & 1);
            file.modified.date = DateOfSeconds(delta + timeBase_);
        }
        return file;
    }

    [[nodiscard]] std::string_view Name(uint32_t index) const {
        const char* at = blocks_.At(RefOf(index));
        const uint64_t length = varint::Get(at);
        return {at, static_cast<size_t>(length)};
    }

    void Clear() {
        blocks_.Clear();
        marks_.clear();
        count_ = 0;
        cursorIndex_ = NoCursor;
        haveTimeBase_ = false;
        timeBase_ = 0;
    }

private:
    static constexpr uint32_t MarkEvery = 16;
    // The most the fields after a name take: attributes with status (35 bits), parent (32),
    // size (64), time (64 bits or the double).
    static constexpr size_t MaxTailSize = 5 + 5 + 10 + 10;
    static constexpr uint64_t RawTimeBit = 4;

    // Where the record of a file begins, stepped to from the nearest mark or the last one read.
    [[nodiscard]] uint32_t RefOf(uint32_t index) const {
        const uint32_t mark = index / MarkEvery;
        uint32_t at = mark * MarkEvery;
        uint32_t ref = marks_[mark];
        if (cursorIndex_ >= at && cursorIndex_ <= index) {
            at = cursorIndex_;
            ref = cursorRef_;
        }
        for (; at < index; ++at)
            ref = blocks_.Next(ref, EndOf(blocks_.At(ref)));
        cursorIndex_ = index;
        cursorRef_ = ref;
        return ref;
    }

    // Where the record that begins at at ends.
    static const char* EndOf(const char* at) {
        at += varint::Get(at);
        const uint64_t tag = varint::Get(at);
        varint::Get(at); // parent
        varint::Get(at); // size
        if ((tag & RawTimeBit) != 0)
            return at + sizeof(double);
        varint::Get(at);
        return at;
    }

    // A date of whole seconds, made the way ToNodeTime makes it: the day, then the time of
    // day added (or, before 30 December 1899, taken away).
    static double DateOfSeconds(int64_t seconds) {
        constexpr int64_t SecondsPerDay = 86400;
        const auto day = static_cast<double>(seconds / SecondsPerDay);
        const double fraction =
            static_cast<double>(std::abs(seconds % SecondsPerDay)) / SecondsPerDay;
        return seconds >= 0 ? day + fraction : day - fraction;
    }
    // Whether the date is exactly DateOfSeconds of some count of seconds, and which; any other
    // value (a fraction of a second, a time from elsewhere, NaN) is kept as its double.
    static bool WholeSeconds(double date, int64_t& seconds) {
        if (!(std::fabs(date) < 1e12))
            return false;
        seconds = std::llround(date * 86400.0);
        return std::bit_cast<uint64_t>(DateOfSeconds(seconds)) == std::bit_cast<uint64_t>(date);
    }

    RecordBlocks blocks_;
    std::vector<uint32_t> marks_; // where files 0, 16, 32, ... begin
    uint32_t count_ = 0;
    // The file read last: reading files in order steps from one to the next.
    static constexpr uint32_t NoCursor = UINT32_MAX;
    mutable uint32_t cursorIndex_ = NoCursor;
    mutable uint32_t cursorRef_ = 0;
    bool haveTimeBase_ = false; // set by the first file with a time of whole seconds
    int64_t timeBase_ = 0;
};

} // namespace quarrow
