#include "catalog/CatalogWriter.h"

#include "catalog/CatalogStore.h"

namespace quarrow {

CatalogWriter::CatalogWriter(std::string file, uint64_t maxBytes)
    : file_(std::move(file)), maxBytes_(maxBytes), thread_([this] { Run(); }) {
}

CatalogWriter::~CatalogWriter() {
    {
        std::lock_guard guard(lock_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void CatalogWriter::Add(CatalogFolder folder) {
    {
        std::lock_guard guard(lock_);
        queued_.push_back(Change{false, std::move(folder)});
        ++added_;
    }
    changed_.notify_all();
}

void CatalogWriter::Forget(std::string path) {
    {
        std::lock_guard guard(lock_);
        CatalogFolder folder;
        folder.path = std::move(path);
        queued_.push_back(Change{true, std::move(folder)});
        ++added_;
    }
    changed_.notify_all();
}

void CatalogWriter::Flush() {
    std::unique_lock guard(lock_);
    const uint64_t target = added_;
    // Ends: the writing thread handles every queued folder, written or not.
    changed_.wait(guard, [&] { return handled_ >= target; });
}

std::string CatalogWriter::Problem() const {
    std::lock_guard guard(lock_);
    return problem_;
}

// Writes the changes in their order: each run of folders in one transaction, each forgetting
// by itself. What went wrong, in words; empty when all went in.
std::string CatalogWriter::Write(CatalogStore& store, std::vector<Change>& batch) {
    std::string problem;
    std::vector<CatalogFolder> folders;
    const auto writeFolders = [&] {
        switch (store.WriteFolders(folders)) {
        case CatalogStore::WriteOutcome::Written:
            break;
        case CatalogStore::WriteOutcome::Full:
            problem = "the catalog has reached its bound of " +
                      std::to_string(maxBytes_ / (1024 * 1024)) +
                      " MiB; folders read since are not kept";
            break;
        case CatalogStore::WriteOutcome::Failed:
            problem = "the catalog could not be written: " + store.Error();
            break;
        }
        folders.clear();
    };
    for (Change& change : batch) {
        if (!change.forget) {
            folders.push_back(std::move(change.folder));
            continue;
        }
        writeFolders();
        if (!store.ForgetTree(change.folder.path))
            problem = "the catalog could not be written: " + store.Error();
    }
    writeFolders();
    return problem;
}

void CatalogWriter::Run() {
    CatalogStore::OpenResult opened;
    std::unique_lock guard(lock_);
    // Ends: once ending_ is set and the queue is empty.
    for (;;) {
        changed_.wait(guard, [&] { return ending_ || !queued_.empty(); });
        if (queued_.empty())
            return;
        // Opened at the first write: a run that only reads never opens it. The program checked
        // the file as it opened it.
        if (!opened.store && opened.message.empty()) {
            guard.unlock();
            opened = CatalogStore::Open(file_, maxBytes_, CatalogStore::Opening::Trusted);
            guard.lock();
            if (!opened.store)
                problem_ = opened.message;
        }
        std::vector<Change> batch;
        batch.swap(queued_);
        guard.unlock();
        std::string problem;
        if (opened.store)
            problem = Write(*opened.store, batch);
        guard.lock();
        if (!problem.empty())
            problem_ = problem;
        handled_ += batch.size();
        changed_.notify_all();
    }
}

} // namespace quarrow
