#pragma once

#include <blkid.h>
#include <libmount.h>

namespace quarrow {

// The calls of util-linux's libraries that LocalSystem makes: libmount reads the mount table
// for the drives, libblkid the labels the system does not link. Both are loaded when the
// drives are first listed, not when a program starts: a search that needs no drive pays
// nothing for them.
struct MountLibrary {
    decltype(&mnt_new_table) newTable;
    decltype(&mnt_unref_table) unrefTable;
    decltype(&mnt_table_parse_file) tableParseFile;
    decltype(&mnt_new_iter) newIter;
    decltype(&mnt_free_iter) freeIter;
    decltype(&mnt_table_next_fs) tableNextFs;
    decltype(&mnt_fs_get_target) fsGetTarget;
    decltype(&mnt_fs_get_fstype) fsGetFstype;
    decltype(&mnt_fs_get_source) fsGetSource;
};
struct BlkidLibrary {
    decltype(&blkid_get_tag_value) getTagValue;
};

// Each library, loaded on the first call and kept for the process's life; null when it is
// missing or lacks a call, which the engine log says once. Safe to call from any thread.
const MountLibrary* LoadMountLibrary();
const BlkidLibrary* LoadBlkidLibrary();

} // namespace quarrow
