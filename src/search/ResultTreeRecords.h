#pragma once

#include "resources/NodeTime.h"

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

// The result tree's names and file items, stored back to back in blocks that never move, each
// record addressed by 32 bits: the block's number in the high 14 and the offset in the low 18.
// A record never straddles two blocks, and one larger than a block gets a block of its own, so
// 16,384 blocks hold up to 4 GiB of records. Blocks of 256 KiB are mapped on their own instead
// of being carved out of the heaps the walks churn, and their pages count only once filled.
//
// A record begins with the item's name, its length first. A file's record goes on with its
// fields in as few bytes as their values take (most sizes are small and most times are whole
// seconds close to the tree's other times): a file takes its name and about ten bytes, where
// fixed fields would take twenty-eight. Not thread-safe: the tree's lock guards it.
class ItemRecords {
public:
    static constexpr int OffsetBits = 18;
    static constexpr size_t BlockSize = size_t{1} << OffsetBits;
    static constexpr size_t MaxBlocks = size_t{1} << (32 - OffsetBits);

    // Stores a container's name or a file; false, with nothing stored, once the blocks are
    // used up.
    bool AddName(std::string_view name, uint32_t& ref) {
        char* at = Append(VarintSize(name.size()) + name.size(), ref);
        if (at == nullptr)
            return false;
        PutName(at, name);
        return true;
    }

    bool AddFile(const FileFields& file, uint32_t& ref) {
        // The fields after the name: the attributes with the time's status and form, the
        // parent, the size, and the time as whole seconds from the tree's first (zigzag, so
        // that earlier times stay short too) or else as the double it is.
        char tail[MaxTailSize];
        int64_t seconds = 0;
        const bool whole = WholeSeconds(file.modified.date, seconds);
        if (whole && !haveTimeBase_) {
            timeBase_ = seconds;
            haveTimeBase_ = true;
        }
        const uint64_t tag = (uint64_t{file.attributes} << 3) | (whole ? 0u : RawTimeBit) |
                             static_cast<uint64_t>(file.modified.status);
        char* end = PutVarint(tail, tag);
        end = PutVarint(end, file.parent);
        end = PutVarint(end, file.size);
        if (whole) {
            end = PutVarint(end, Zigzag(seconds - timeBase_));
        } else {
            std::memcpy(end, &file.modified.date, sizeof(double));
            end += sizeof(double);
        }
        const auto tailSize = static_cast<size_t>(end - tail);
        char* at = Append(VarintSize(file.name.size()) + file.name.size() + tailSize, ref);
        if (at == nullptr)
            return false;
        std::memcpy(PutName(at, file.name), tail, tailSize);
        return true;
    }

    // The name a record begins with, a container's or a file's.
    [[nodiscard]] std::string_view Name(uint32_t ref) const {
        const char* at = At(ref);
        const uint64_t length = GetVarint(at);
        return {at, static_cast<size_t>(length)};
    }

    [[nodiscard]] FileFields File(uint32_t ref) const {
        FileFields file;
        const char* at = At(ref);
        const uint64_t length = GetVarint(at);
        file.name = {at, static_cast<size_t>(length)};
        at += length;
        const uint64_t tag = GetVarint(at);
        file.attributes = static_cast<uint32_t>(tag >> 3);
        file.modified.status = static_cast<NodeTimeStatus>(tag & 3);
        file.parent = static_cast<uint32_t>(GetVarint(at));
        file.size = GetVarint(at);
        if ((tag & RawTimeBit) != 0)
            std::memcpy(&file.modified.date, at, sizeof(double));
        else
            file.modified.date = DateOfSeconds(Unzigzag(GetVarint(at)) + timeBase_);
        return file;
    }

    void Clear() {
        blocks_.clear();
        used_ = BlockSize;
        haveTimeBase_ = false;
        timeBase_ = 0;
    }

private:
    // The most the fields after a file's name take: attributes with status (35 bits), parent
    // (32), size (64), time (64 bits or the double).
    static constexpr size_t MaxTailSize = 5 + 5 + 10 + 10;
    static constexpr uint64_t RawTimeBit = 4;

    // Room for size bytes, nullptr when the blocks are used up.
    char* Append(size_t size, uint32_t& ref) {
        if (size > BlockSize) {
            // A block of its own; the current block stays current for the records after it.
            if (blocks_.size() >= MaxBlocks)
                return nullptr;
            blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
            ref = static_cast<uint32_t>(blocks_.size() - 1) << OffsetBits;
            return blocks_.back().get();
        }
        if (used_ + size > BlockSize) {
            if (blocks_.size() >= MaxBlocks)
                return nullptr;
            // Not zeroed: the pages of the block are touched only as records fill them.
            blocks_.push_back(std::make_unique_for_overwrite<char[]>(BlockSize));
            current_ = blocks_.size() - 1;
            used_ = 0;
        }
        ref = static_cast<uint32_t>((current_ << OffsetBits) | used_);
        char* at = blocks_[current_].get() + used_;
        used_ += size;
        return at;
    }

    [[nodiscard]] const char* At(uint32_t ref) const {
        return blocks_[ref >> OffsetBits].get() + (ref & (BlockSize - 1));
    }

    static char* PutName(char* at, std::string_view name) {
        at = PutVarint(at, name.size());
        std::memcpy(at, name.data(), name.size());
        return at + name.size();
    }

    // Seven bits a byte, low bits first; the high bit says that more follow.
    static size_t VarintSize(uint64_t value) {
        size_t size = 1;
        for (; value >= 0x80; value >>= 7)
            ++size;
        return size;
    }
    static char* PutVarint(char* at, uint64_t value) {
        for (; value >= 0x80; value >>= 7)
            *at++ = static_cast<char>((value & 0x7F) | 0x80);
        *at++ = static_cast<char>(value);
        return at;
    }
    static uint64_t GetVarint(const char*& at) {
        uint64_t value = 0;
        for (int shift = 0;; shift += 7) {
            const auto byte = static_cast<unsigned char>(*at++);
            value |= uint64_t{byte & 0x7Fu} << shift;
            if (byte < 0x80)
                return value;
        }
    }
    static uint64_t Zigzag(int64_t value) {
        return (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63);
    }
    static int64_t Unzigzag(uint64_t value) {
        return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1);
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

    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t current_ = 0;        // the block that small records go to
    size_t used_ = BlockSize;   // bytes used of it: full until the first one is made
    bool haveTimeBase_ = false; // set by the first file with a time of whole seconds
    int64_t timeBase_ = 0;
};

} // namespace quarrow
