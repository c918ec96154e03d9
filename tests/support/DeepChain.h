#pragma once

// A chain of folders nested deeper than any path may name (each named "d", with a file "f" in
// the deepest), made and removed through folder descriptors one level at a time: neither needs
// a long path, many open descriptors or a recursion as deep as the chain.

#include "support/TempTree.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace quarrow::test {

class DeepChain {
public:
    // Makes the chain below the folder at path.
    DeepChain(const std::string& path, int depth) : path_(path), depth_(depth) {
        int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ThrowIf(folder < 0, "open " + path);
        for (int i = 0; i < depth; ++i) {
            ThrowIf(::mkdirat(folder, "d", 0755) != 0, "mkdir level " + std::to_string(i));
            const int next = ::openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(folder);
            ThrowIf(next < 0, "open level " + std::to_string(i));
            folder = next;
        }
        const int file = ::openat(folder, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ::close(file);
        ::close(folder);
    }
    ~DeepChain() {
        // Down to the deepest folder, then up through "..", removing each level on the way.
        int folder = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int i = 0; i < depth_ && folder >= 0; ++i) {
            const int next = ::openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(folder);
            folder = next;
        }
        if (folder < 0)
            return; // left for the temporary folder's own removal
        ::unlinkat(folder, "f", 0);
        for (int i = 0; i < depth_; ++i) {
            const int parent = ::openat(folder, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(folder);
            if (parent < 0)
                return;
            ::unlinkat(parent, "d", AT_REMOVEDIR);
            folder = parent;
        }
        ::close(folder);
    }
    DeepChain(const DeepChain&) = delete;
    DeepChain& operator=(const DeepChain&) = delete;

    // The path of the deepest file.
    [[nodiscard]] std::string FilePath() const {
        std::string path = path_;
        for (int i = 0; i < depth_; ++i)
            path += "/d";
        return path + "/f";
    }

private:
    std::string path_;
    int depth_;
};

} // namespace quarrow::test
