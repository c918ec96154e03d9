#include "catalog/CatalogFolder.h"

namespace quarrow {

namespace {

// Version of the packing; a reader refuses every other value.
constexpr unsigned char kPackingVersion = 2;

// Bits of the flags byte written before an entry's times.
constexpr unsigned char kHasCreated = 0x01;

// Unsigned numbers as base-128 digits, least significant first: sizes, counts and most times
// fit in a few bytes. Written into a buffer with room for the longest (ten bytes); gives the end.
char* PutNumber(char* out, uint64_t value) {
    while (value >= 0x80) {
        *out++ = static_cast<char>((value & 0x7f) | 0x80);
        value >>= 7;
    }
    *out++ = static_cast<char>(value);
    return out;
}

// Signed numbers (times before 1970) folded so that small magnitudes stay small.
char* PutSigned(char* out, int64_t value) {
    return PutNumber(out, (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63));
}

char* PutTime(char* out, const timespec& time) {
    return PutNumber(PutSigned(out, time.tv_sec), static_cast<uint64_t>(time.tv_nsec));
}

// The longest packing of an entry's fields after its name: six numbers, the flags, three times.
constexpr size_t kMostFieldBytes = 6 * 10 + 1 + 3 * 2 * 10;

// Appends entry packed, with name in place of its own.
void AppendEntry(std::string& out, const DirectoryEntry& entry, std::string_view name) {
    char fields[10 + kMostFieldBytes];
    char* end = PutNumber(fields, name.size());
    out.append(fields, end);
    out.append(name);
    end = PutNumber(fields, entry.attributes);
    end = PutNumber(end, entry.size);
    // What disk usage needs of a local file: its blocks, and its identity when it has several
    // names.
    end = PutNumber(end, entry.allocated);
    end = PutNumber(end, entry.inode); // 0: not a local file
    end = PutNumber(end, entry.links);
    if (entry.links > 1)
        end = PutNumber(end, entry.device);
    *end++ = static_cast<char>(entry.hasCreated ? kHasCreated : 0);
    end = PutTime(end, entry.modified);
    end = PutTime(end, entry.accessed);
    if (entry.hasCreated)
        end = PutTime(end, entry.created);
    out.append(fields, end);
}

// Appends the version and the count that start every packing.
void AppendStart(std::string& out, size_t count) {
    char start[1 + 10];
    start[0] = static_cast<char>(kPackingVersion);
    out.append(start, PutNumber(start + 1, count));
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

EntryPacker::EntryPacker(size_t count, size_t nameBytes, std::string room) : out_(std::move(room)) {
    out_.clear();
    // Room for the names and the usual fields, so that the text grows once or not at all.
    out_.reserve(1 + 10 + nameBytes + count * 32);
    AppendStart(out_, count);
}

void EntryPacker::Add(const DirectoryEntry& entry, std::string_view name) {
    AppendEntry(out_, entry, name);
}

std::string PackEntries(const std::vector<DirectoryEntry>& entries) {
    size_t nameBytes = 0;
    for (const DirectoryEntry& entry : entries)
        nameBytes += entry.name.size();
    EntryPacker packer(entries.size(), nameBytes);
    for (const DirectoryEntry& entry : entries)
        packer.Add(entry, entry.name);
    return packer.Take();
}

namespace {

// Reads the entries packed in text in order: start(count) once the count is read, then
// visit(entry, name) for each entry, its own name left empty. One entry serves them all, so a
// reader that keeps nothing of them allocates nothing. False when the text is damaged or of an
// unknown version, whatever was visited before.
template <typename Start, typename Visit>
bool ReadPacked(std::string_view text, Start&& start, Visit&& visit) {
    PackReader reader(text);
    if (reader.Byte() != kPackingVersion)
        return false;
    const uint64_t count = reader.Number();
    // Every entry takes at least ten bytes, so a damaged count cannot make the reader
    // reserve more than the text could hold.
    if (reader.Failed() || count > reader.Left() / 10)
        return false;
    start(count);
    DirectoryEntry entry;
    for (uint64_t i = 0; i < count; ++i) {
        const std::string_view name = reader.Text(reader.Number());
        const uint64_t attributes = reader.Number();
        entry.attributes = static_cast<uint32_t>(attributes);
        entry.size = reader.Number();
        entry.allocated = reader.Number();
        entry.inode = reader.Number();
        const uint64_t links = reader.Number();
        entry.links = static_cast<uint32_t>(links);
        entry.device = links > 1 ? reader.Number() : 0;
        const unsigned char flags = reader.Byte();
        entry.hasCreated = (flags & kHasCreated) != 0;
        entry.modified = reader.Time();
        entry.accessed = reader.Time();
        entry.created = entry.hasCreated ? reader.Time() : timespec{};
        if (reader.Failed() || name.empty() || attributes > UINT32_MAX || links > UINT32_MAX ||
            (flags & ~kHasCreated) != 0)
            return false;
        visit(entry, name);
    }
    return reader.AtEnd();
}

} // namespace

std::optional<std::vector<DirectoryEntry>> UnpackEntries(std::string_view text) {
    std::vector<DirectoryEntry> entries;
    const bool read = ReadPacked(
        text, [&](uint64_t count) { entries.reserve(count); },
        [&](const DirectoryEntry& entry, std::string_view name) {
            entries.push_back(entry);
            entries.back().name = name;
        });
    if (!read)
        return std::nullopt;
    return entries;
}

std::optional<PackedFileTotals> FileTotalsOf(std::string_view text) {
    PackedFileTotals totals;
    const bool read = ReadPacked(
        text, [](uint64_t) {},
        [&](const DirectoryEntry& entry, std::string_view) {
            if ((entry.attributes & AttrDirectory) == 0) {
                ++totals.files;
                totals.bytes += entry.size;
            }
        });
    if (!read)
        return std::nullopt;
    return totals;
}

std::string PackDetails(const DirectoryEntry& details) {
    EntryPacker packer(1, 1);
    packer.Add(details, ".");
    return packer.Take();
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
