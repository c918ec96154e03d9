#pragma once

// Shared by the search window tests: answering message boxes, selecting start folders, waiting
// for a run and reading the result panel.

#include "UiTestSupport.h"
#include "frame/CMainFrame.h"
#include "search/SearchEngine.h"
#include "support/TempTree.h"
#include "views/CLeftView.h"
#include "views/ResultTreeModel.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace quarrow::test {

inline QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Adds the fixture's folders to the left tree and selects them in that order.
inline void SelectFolders(CMainFrame& frame, const std::vector<std::string>& paths) {
    CLeftView& view = *frame.LeftView();
    bool first = true;
    for (const std::string& path : paths) {
        const QModelIndex item = AddFolderToTree(view, path);
        view.SetMultiState(
            item, first ? CMultiTree::SelectedBit | CMultiTree::CaretBit : CMultiTree::SelectedBit,
            CMultiTree::SelectedBit);
        first = false;
    }
}

inline bool WaitIdle(CMainFrame& frame) {
    return frame.Engine().WaitUntilIdleFor(PollWait);
}

// Runs answer on the next modal dialog of type Dialog within a few seconds.
template <typename Dialog> void AnswerNextDialog(std::function<void(Dialog&)> answer) {
    auto* timer = new QTimer(qApp); // freed with the application if never answered
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, answer] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(*dialog);
        } else if (++*tries >= 500) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

// Answers the next modal message box within a few seconds, keeping its text in text.
inline void AnswerNextMessageBox(QString& text) {
    AnswerNextDialog<QMessageBox>([&text](QMessageBox& box) {
        text = box.text();
        box.accept();
    });
}

// The result rows below an item (every row for none) as "name|size|type" lines, depth first,
// children indented; every container on the way is opened first.
inline QStringList Rows(ResultTreeModel& model, const QModelIndex& below = {}) {
    QPersistentModelIndex from(below);
    if (below.isValid())
        model.ExpandBelow(below);
    else
        model.ExpandAll();
    QStringList rows;
    const int top = from.isValid() ? model.Depth(from) + 1 : 0;
    for (int row = from.isValid() ? from.row() + 1 : 0; row < model.rowCount({}); ++row) {
        const QModelIndex item = model.index(row, 0, {});
        if (model.Depth(item) < top)
            break;
        rows.append(QString(2 * (model.Depth(item) - top), ' ') + item.data().toString() + "|" +
                    item.siblingAtColumn(1).data().toString() + "|" +
                    item.siblingAtColumn(2).data().toString());
    }
    return rows;
}

// Holds a search's workers at the first folder they enter until Open, so that a test acts on
// a search that is certainly still running. Declare it before the window (it must outlive the
// workers) and Install it on the window's engine; a held worker gives up waiting after twice
// PollLimit, long past anything a test does meanwhile, so a failing test never hangs.
class WorkerGate {
public:
    ~WorkerGate() { Open(); }

    void Install(SearchEngine& engine) {
        engine.onStatusChanged = [this, next = engine.onStatusChanged,
                                  window = std::this_thread::get_id()] {
            if (std::this_thread::get_id() != window)
                Hold();
            if (next)
                next();
        };
    }
    // Closed, the gate holds the next worker that enters a folder.
    void Close() {
        std::lock_guard guard(lock_);
        open_ = false;
        held_ = false;
    }
    void Open() {
        std::lock_guard guard(lock_);
        open_ = true;
        changed_.notify_all();
    }
    [[nodiscard]] bool WaitUntilHeld() {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, PollLimit, [this] { return held_; });
    }

private:
    void Hold() {
        std::unique_lock guard(lock_);
        if (open_)
            return;
        held_ = true;
        changed_.notify_all();
        changed_.wait_for(guard, 2 * PollLimit, [this] { return open_; });
    }

    std::mutex lock_;
    std::condition_variable changed_;
    bool open_ = true;
    bool held_ = false;
};

// A folder with many sub-folders, so a walk of it takes long enough to be caught running.
inline void ManyFolders(TempTree& tree, const std::string& root, int count) {
    tree.Folder(root);
    for (int i = 0; i < count; ++i)
        tree.Folder(root + "/d" + std::to_string(i))
            .File(root + "/d" + std::to_string(i) + "/f.txt", "x");
}

// Starts a search for "*.txt" from the folders on one worker and returns once the gate holds
// it in the first one; false when it does not get there.
[[nodiscard]] inline bool StartHeldSearch(CMainFrame& frame, WorkerGate& gate,
                                          const std::vector<std::string>& folders) {
    SelectFolders(frame, folders);
    frame.workerCount = 1;
    SearchRequest request;
    request.pattern = "*.txt";
    gate.Close();
    return frame.StartFind(request) && gate.WaitUntilHeld();
}

} // namespace quarrow::test
