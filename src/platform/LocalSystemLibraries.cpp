/*
 * Opens libmount and libblkid with dlopen on first need and fills a table of their calls, so a
 * machine without them can still run everything else. Each loader gives its table only when the
 * library opened and every call was found; otherwise it logs and gives null.
 */
#include "platform/LocalSystemLibraries.h"

#include "platform/EngineLog.h"
#include "platform/LibraryCall.h"

#include <dlfcn.h>

namespace quarrow {
namespace {

const MountLibrary* LoadMount() {
    // RTLD_NOW resolves every symbol at once; RTLD_LOCAL keeps them from resolving symbols of
    // libraries loaded later.
    void* library = ::dlopen("libmount.so.1", RTLD_NOW | RTLD_LOCAL);
    static MountLibrary calls{};
    // The && chain stops at the first call the library lacks.
    if (library == nullptr || !(TakeCall(library, "mnt_new_table", calls.newTable) &&
                                TakeCall(library, "mnt_unref_table", calls.unrefTable) &&
                                TakeCall(library, "mnt_table_parse_file", calls.tableParseFile) &&
                                TakeCall(library, "mnt_new_iter", calls.newIter) &&
                                TakeCall(library, "mnt_free_iter", calls.freeIter) &&
                                TakeCall(library, "mnt_table_next_fs", calls.tableNextFs) &&
                                TakeCall(library, "mnt_fs_get_target", calls.fsGetTarget) &&
                                TakeCall(library, "mnt_fs_get_fstype", calls.fsGetFstype) &&
                                TakeCall(library, "mnt_fs_get_source", calls.fsGetSource))) {
        LogMessage("The drives cannot be listed: libmount (libmount.so.1) cannot be loaded");
        return nullptr;
    }
    return &calls;
}

const BlkidLibrary* LoadBlkid() {
    void* library = ::dlopen("libblkid.so.1", RTLD_NOW | RTLD_LOCAL);
    static BlkidLibrary calls{};
    if (library == nullptr || !TakeCall(library, "blkid_get_tag_value", calls.getTagValue)) {
        LogMessage("Drive labels cannot be read: libblkid (libblkid.so.1) cannot be loaded");
        return nullptr;
    }
    return &calls;
}

} // namespace

const MountLibrary* LoadMountLibrary() {
    // A function-local static is initialised once even when several threads call, so the loader
    // and its log message run once per process.
    static const MountLibrary* const library = LoadMount();
    return library;
}

const BlkidLibrary* LoadBlkidLibrary() {
    static const BlkidLibrary* const library = LoadBlkid();
    return library;
}

} // namespace quarrow
