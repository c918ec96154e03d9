#include "catalog/CatalogFolder.h"

namespace quarrow {

namespace {

// Version of the packing; a reader refuses every other value.
constexpr unsigned char kPackingVersion = 2;

// Bits of the flags byte written before an entry's times.
constexpr unsigned char kHasCreated = 0x01;

// Unsigned numbers as base-128 digits, least significant first: sizes, counts and most times
// fit in a few bytes.
void PutNumber(std::string& out, uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

// Signed numbers (times before 1970) folded so that small magnitudes stay small.
void PutSigned(std::string& out, int64_t value) {
    PutNumber(out, (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63));
}

void PutTime(std::string& out, const timespec& time) {
    PutSigned(out, time.tv_sec);
    PutNumber(out, static_cast<uint64_t>(time.tv_nsec));
}

// Reads the packed values in order; every read checks the bounds, and the first failure makes
// the reader fail for good, so a damaged value is refused as a whole.
class PackReader {
public:
    explicit PackReader(std::string_view text) : text_(text) {}

    [[nodiscard]] bool Failed() const { return failed_; }
    [[nodiscard]] bool AtEnd() const { return position_ == text_.size(); }

    uint64_t Number() {
        uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (position_ >= text_.size())
                break;
            const auto byte = static_cast<unsigned char>(text_[position_++]);
            value |= static_cast<uint64_t>(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0)
                return value;
        }
        failed_ = true;
        return 0;
    }

    int64_t Signed() {
        const uint64_t folded = Number();
        return static_cast<int64_t>((folded >> 1) ^ (~(folded & 1) + 1));
    }

    timespec Time() {
        timespec time{};
        time.tv_sec = Signed();
        const uint64_t nanoseconds = Number();
        if (nanoseconds >= 1000000000)
            failed_ = true;
        else
            time.tv_nsec = static_cast<long>(nanoseconds);
        return time;
    }

    unsigned char Byte() {
        if (position_ >= text_.size()) {
            failed_ = true;
            return 0;
        }
        return static_cast<unsigned char>(text_[position_++]);
    }

    std::string_view Text(uint64_t length) {
        if (length > text_.size() - position_) {
            failed_ = true;
            return {};
        }
        const std::string_view text = text_.substr(position_, length);
        position_ += length;
        return text;
    }

    [[nodiscard]] size_t Left() const { return text_.size() - position_; }

private:
    std::string_view text_;
    size_t position_ = 0;
    bool failed_ = false;
};

} // namespace

std::string PackEntries(const std::vector<DirectoryEntry>& entries) {
    std::string out;
    out.push_back(static_cast<char>(kPackingVersion));
    PutNumber(out, entries.size());
    for (const DirectoryEntry& entry : entries) {
        PutNumber(out, entry.name.size());
        out.append(entry.name);
        PutNumber(out, entry.attributes);
        PutNumber(out, entry.size);
        // What disk usage needs of a local file: its blocks, and its identity when it has
        // several names.
        PutNumber(out, entry.allocated);
        PutNumber(out, entry.inode); // 0: not a local file
        PutNumber(out, entry.links);
        if (entry.links > 1)
            PutNumber(out, entry.device);
        out.push_back(static_cast<char>(entry.hasCreated ? kHasCreated : 0));
        PutTime(out, entry.modified);
        PutTime(out, entry.accessed);
        if (entry.hasCreated)
            PutTime(out, entry.created);
    }
    return out;
}

std::optional<std::vector<DirectoryEntry>> UnpackEntries(std::string_view text) {
    PackReader reader(text);
    if (reader.Byte() != kPackingVersion)
        return std::nullopt;
    const uint64_t count = reader.Number();
    // Every entry takes at least ten bytes, so a damaged count cannot make the reader
    // reserve more than the text could hold.
    if (reader.Failed() || count > reader.Left() / 10)
        return std::nullopt;
    std::vector<DirectoryEntry> entries(count);
    for (DirectoryEntry& entry : entries) {
        entry.name = reader.Text(reader.Number());
        const uint64_t attributes = reader.Number();
        entry.attributes = static_cast<uint32_t>(attributes);
        entry.size = reader.Number();
        entry.allocated = reader.Number();
        entry.inode = reader.Number();
        const uint64_t links = reader.Number();
        entry.links = static_cast<uint32_t>(links);
        if (links > 1)
            entry.device = reader.Number();
        const unsigned char flags = reader.Byte();
        entry.hasCreated = (flags & kHasCreated) != 0;
        entry.modified = reader.Time();
        entry.accessed = reader.Time();
        if (entry.hasCreated)
            entry.created = reader.Time();
        if (reader.Failed() || entry.name.empty() || attributes > UINT32_MAX ||
            links > UINT32_MAX ||
            (flags & ~kHasCreated) != 0)
            return std::nullopt;
    }
    if (!reader.AtEnd())
        return std::nullopt;
    return entries;
}

std::string PackDetails(const DirectoryEntry& details) {
    DirectoryEntry named = details;
    named.name = ".";
    return PackEntries({named});
}

std::optional<DirectoryEntry> UnpackDetails(std::string_view text) {
    std::optional<std::vector<DirectoryEntry>> entries = UnpackEntries(text);
    if (!entries || entries->size() != 1)
        return std::nullopt;
    DirectoryEntry details = std::move(entries->front());
    details.name.clear();
    return details;
}

} // namespace quarrow
