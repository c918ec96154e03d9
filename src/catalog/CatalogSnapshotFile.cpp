/*
 * Caches a few catalog rows (a stamp, the places and their watches) in a small file beside the
 * catalog database. The file is valid only for the boot and the catalog file (device and inode)
 * that wrote it. Its bytes are the magic, fields as eight-byte numbers and length-prefixed bytes,
 * and a sum of all of them at the end; Parse checks each part in the order Serialise wrote it.
 * Writing goes through an unnamed file that is linked under its name only once it is whole. A
 * commit hook removes the snapshot before any commit of the database, and if the removal fails,
 * the commit does not go through.
 */
#include "catalog/CatalogSnapshotFile.h"

#include "catalog/NameTable.h"
#include "platform/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <string_view>
#include <unistd.h>

namespace quarrow {
namespace {

constexpr std::string_view kMagic = "quarrow catalog snapshot 1\n";
// A snapshot larger than this is not one this program wrote.
constexpr size_t kMostBytes = size_t{64} << 20;

// This boot's identity, read once; empty when the kernel does not tell it (no snapshot is then
// written or used).
const std::string& BootId() {
    // Runs once, on the first call, even when several threads call at the same time. The reason
    // for a failed read is dropped.
    static const std::string id = [] {
        std::string text;
        std::string reason;
        ReadRegularFile("/proc/sys/kernel/random/boot_id", 64, text, reason);
        return text;
    }();
    return id;
}

// Writes eight bytes in the machine's own order. A snapshot is read only in the boot that wrote
// it, so the order matches.
void PutNumber(std::string& out, uint64_t value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Writes the length first, then the bytes: "ab" takes ten bytes, the number 2 and then 'a' and
// 'b'.
void PutBytes(std::string& out, std::string_view bytes) {
    PutNumber(out, bytes.size());
    out.append(bytes);
}

// Reads the fields back in the order they were put, each checked against what is left.
class FieldReader {
public:
    explicit FieldReader(std::string_view bytes) : rest_(bytes) {}

    bool Number(uint64_t& value) {
        if (rest_.size() < sizeof value)
            return false;
        std::memcpy(&value, rest_.data(), sizeof value);
        rest_.remove_prefix(sizeof value);
        return true;
    }
    bool Number(int64_t& value) {
        uint64_t raw = 0;
        if (!Number(raw))
            return false;
        value = static_cast<int64_t>(raw);
        return true;
    }
    bool Bytes(std::string& bytes) {
        uint64_t size = 0;
        // Number has already taken the eight length bytes, so the size is checked against what
        // follows them.
        if (!Number(size) || size > rest_.size())
            return false;
        bytes.assign(rest_.data(), size);
        rest_.remove_prefix(size);
        return true;
    }
    // A count of items that each take at least itemBytes.
    bool Count(uint64_t& count, size_t itemBytes) {
        // The count is checked before any resize, so a damaged count cannot make the caller
        // allocate more than the bytes could hold. For example, 40 bytes left at 32 per watch
        // allows at most one.
        return Number(count) && count <= rest_.size() / itemBytes;
    }
    [[nodiscard]] bool AtEnd() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

// The file's bytes before their sum: the boot and the catalog file it belongs to, then rows.
std::string Serialise(const struct stat& catalog, const SnapshotRows& rows) {
    // The order of fields here must match Parse field for field.
    std::string out(kMagic);
    PutBytes(out, BootId());
    PutNumber(out, catalog.st_dev);
    PutNumber(out, catalog.st_ino);
    PutBytes(out, rows.stamp.identity);
    PutNumber(out, static_cast<uint64_t>(rows.stamp.changes));
    PutNumber(out, rows.places.size());
    for (const std::string& place : rows.places)
        PutBytes(out, place);
    PutNumber(out, rows.watches.size());
    for (const PlaceWatch& watch : rows.watches) {
        PutBytes(out, watch.path);
        PutNumber(out, static_cast<uint64_t>(watch.pid));
        PutNumber(out, static_cast<uint64_t>(watch.beat));
        PutNumber(out, watch.live ? 1 : 0);
    }
    return out;
}

bool Parse(std::string_view bytes, const struct stat& catalog, SnapshotRows& rows) {
    uint64_t sum = 0;
    if (!bytes.starts_with(kMagic) || bytes.size() < kMagic.size() + sizeof sum)
        return false;
    // The sum covers everything before it, the magic included, so it is taken off the end before
    // the rest is summed.
    std::memcpy(&sum, bytes.data() + bytes.size() - sizeof sum, sizeof sum);
    bytes.remove_suffix(sizeof sum);
    if (NameTable::Sum(bytes.data(), bytes.size()) != sum)
        return false;
    FieldReader reader(bytes.substr(kMagic.size()));
    std::string boot;
    uint64_t device = 0;
    uint64_t inode = 0;
    // A catalog replaced by another file has a different inode and refuses the snapshot, as does
    // any earlier boot.
    if (!reader.Bytes(boot) || boot != BootId() || !reader.Number(device) ||
        device != catalog.st_dev || !reader.Number(inode) || inode != catalog.st_ino)
        return false;
    uint64_t count = 0;
    if (!reader.Bytes(rows.stamp.identity) || !reader.Number(rows.stamp.changes) ||
        !reader.Count(count, sizeof(uint64_t)))
        return false;
    rows.places.resize(count);
    for (std::string& place : rows.places)
        if (!reader.Bytes(place))
            return false;
    if (!reader.Count(count, 4 * sizeof(uint64_t)))
        return false;
    rows.watches.resize(count);
    for (PlaceWatch& watch : rows.watches) {
        uint64_t live = 0;
        if (!reader.Bytes(watch.path) || !reader.Number(watch.pid) || !reader.Number(watch.beat) ||
            !reader.Number(live) || live > 1)
            return false;
        watch.live = live == 1;
    }
    // A snapshot is accepted only if every byte was consumed and the identity is non-empty.
    return reader.AtEnd() && !rows.stamp.identity.empty();
}

int DropSnapshot(void* snapshotFile) {
    const auto* file = static_cast<const std::string*>(snapshotFile);
    // Non-zero turns the commit into a rollback: a commit that could leave a stale snapshot
    // behind does not happen.
    return ::unlink(file->c_str()) == 0 || errno == ENOENT ? 0 : 1;
}

} // namespace

std::string SnapshotFileFor(const std::string& catalogFile) {
    return catalogFile + "-snapshot";
}

void DropSnapshotOnCommit(sqlite3* db, const std::string& snapshotFile) {
    // The hook keeps the string's address, so snapshotFile must outlive the hook's registration on
    // db.
    sqlite3_commit_hook(db, DropSnapshot, const_cast<std::string*>(&snapshotFile));
}

bool ReadSnapshotFile(const std::string& catalogFile, const struct stat& catalog,
                      SnapshotRows& rows) {
    if (BootId().empty())
        return false;
    std::string bytes;
    std::string reason;
    SnapshotRows parsed;
    // The parse goes into a separate value, so rows stay as they were when the file is missing or
    // refused.
    if (!ReadRegularFile(SnapshotFileFor(catalogFile), kMostBytes, bytes, reason) ||
        !Parse(bytes, catalog, parsed))
        return false;
    rows = std::move(parsed);
    return true;
}

bool WriteSnapshotFile(const std::string& catalogFile, const struct stat& catalog,
                       const SnapshotRows& rows) {
    if (BootId().empty())
        return false;
    const std::string file = SnapshotFileFor(catalogFile);
    const size_t slash = file.rfind('/');
    // The folder keeps its trailing slash; a bare name means the current folder.
    const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash + 1);
    // Made without a name, so that a writer killed on the way leaves nothing behind.
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::string bytes = Serialise(catalog, rows);
    PutNumber(bytes, NameTable::Sum(bytes.data(), bytes.size()));
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // The old name is removed first because linkat does not replace an existing name; in the gap a
    // reader finds no snapshot and treats it as none. If the write fails, nothing is linked and
    // close releases the unnamed file.
    const bool written =
        WriteWhole(fd, bytes) && (::unlink(file.c_str()) == 0 || errno == ENOENT) &&
        ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, file.c_str(), AT_SYMLINK_FOLLOW) == 0;
    ::close(fd);
    return written;
}

} // namespace quarrow
