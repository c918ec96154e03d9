#include "catalog/CatalogWriter.h"

#include "catalog/CatalogStore.h"

#include <algorithm>

namespace quarrow {

namespace {

// How long the first listing of a batch waits for others to join it, and how much a batch holds
// before it is written at once: a walk reads thousands of folders a second.
constexpr std::chrono::milliseconds kGatherTime{100};
constexpr size_t kBatchFolders = 4096;
constexpr size_t kBatchBytes = size_t{8} << 20;

} // namespace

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

void CatalogWriter::Add(std::string path, std::shared_ptr<const PackedFolder> folder) {
    const size_t bytes = folder->entries.size();
    Queue(Change{false, PackedFolderAt{std::move(path), std::move(folder)}}, bytes);
}

void CatalogWriter::Forget(std::string path) {
    Queue(Change{true, PackedFolderAt{std::move(path), nullptr}}, 0);
}

void CatalogWriter::Queue(Change change, size_t bytes) {
    bool wake = false;
    {
        std::lock_guard guard(lock_);
        queued_.push_back(std::move(change));
        if (queued_.size() == 1)
            firstQueuedAt_ = std::chrono::steady_clock::now();
        queuedBytes_ += bytes;
        ++added_;
        // The writer needs to know of the first change it waits for, and of a full batch;
        // the others it finds when it looks.
        wake = queued_.size() == 1 || queued_.size() == kBatchFolders ||
               (queuedBytes_ >= kBatchBytes && queuedBytes_ - bytes < kBatchBytes);
    }
    if (wake)
        changed_.notify_all();
}

void CatalogWriter::Flush() {
    std::unique_lock guard(lock_);
    const uint64_t target = added_;
    wanted_ = std::max(wanted_, target);
    changed_.notify_all();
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
    std::vector<PackedFolderAt> folders;
    const auto writeFolders = [&] {
        switch (store.WritePacked(folders)) {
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
        // More listings join the first for a while, unless the batch is full or a Flush or the
        // end waits for it. Listings queued while the last batch was written have waited.
        changed_.wait_until(guard, firstQueuedAt_ + kGatherTime, [&] {
            return ending_ || wanted_ > handled_ || queued_.size() >= kBatchFolders ||
                   queuedBytes_ >= kBatchBytes;
        });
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
        queuedBytes_ = 0;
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
