#include "platform/LocalSystemLibraries.h"

#include "platform/EngineLog.h"

#include <dlfcn.h>

namespace quarrow {
namespace {

// Takes the address of name from library into slot; false when it has none.
template <typename Function> bool Take(void* library, const char* name, Function& slot) {
    slot = reinterpret_cast<Function>(::dlsym(library, name));
    return slot != nullptr;
}

const MountLibrary* LoadMount() {
    void* library = ::dlopen("libmount.so.1", RTLD_NOW | RTLD_LOCAL);
    static MountLibrary calls{};
    if (library == nullptr || !(Take(library, "mnt_new_table", calls.newTable) &&
                                Take(library, "mnt_unref_table", calls.unrefTable) &&
                                Take(library, "mnt_table_parse_file", calls.tableParseFile) &&
                                Take(library, "mnt_new_iter", calls.newIter) &&
                                Take(library, "mnt_free_iter", calls.freeIter) &&
                                Take(library, "mnt_table_next_fs", calls.tableNextFs) &&
                                Take(library, "mnt_fs_get_target", calls.fsGetTarget) &&
                                Take(library, "mnt_fs_get_fstype", calls.fsGetFstype) &&
                                Take(library, "mnt_fs_get_source", calls.fsGetSource))) {
        LogMessage("The drives cannot be listed: libmount (libmount.so.1) cannot be loaded");
        return nullptr;
    }
    return &calls;
}

const BlkidLibrary* LoadBlkid() {
    void* library = ::dlopen("libblkid.so.1", RTLD_NOW | RTLD_LOCAL);
    static BlkidLibrary calls{};
    if (library == nullptr || !Take(library, "blkid_get_tag_value", calls.getTagValue)) {
        LogMessage("Drive labels cannot be read: libblkid (libblkid.so.1) cannot be loaded");
        return nullptr;
    }
    return &calls;
}

} // namespace

const MountLibrary* LoadMountLibrary() {
    static const MountLibrary* const library = LoadMount();
    return library;
}

const BlkidLibrary* LoadBlkidLibrary() {
    static const BlkidLibrary* const library = LoadBlkid();
    return library;
}

} // namespace quarrow
