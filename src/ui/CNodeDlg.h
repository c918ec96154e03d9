#pragma once

#include "search/StartNodeQueue.h"

#include <QDialog>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace quarrow {

class SearchEngine;

// The thread manager: one row per start node of the running search with its state and the
// worker that took it, refreshed every 500 ms from the queue. Rows are fixed when the dialog
// opens. Once the run has ended (the engine is idle, or the queue no longer holds these rows'
// items) every row shows where its start node ended: a row last seen "Searching" was walked
// to its end, and so was every row of a run that was not stopped. Rows passed with Pass This
// Node read "Passed" once their walk has ended, and a line under the list says how the run
// ended and what it found. A start node the run gave from the catalog says so in place of its
// state, with when what it gave was last seen to hold. User-interface thread only.
class CNodeDlg : public QDialog {
    Q_OBJECT
public:
    CNodeDlg(SearchEngine& engine, QWidget* parent = nullptr);

    [[nodiscard]] QTreeWidget* NodeList() const { return nodeList_; }
    // How the run ended, once it has; empty before.
    [[nodiscard]] QString Summary() const;
    void RefreshRows();
    void OnPassThisNode();
    // When what the run gave of the start node at a path from the catalog was last seen to hold
    // (seconds since 1970); none for a start node it walks.
    using CatalogVerified = std::function<std::optional<int64_t>(const std::string& path)>;
    void SetCatalogVerified(CatalogVerified verified);
    // "From the catalog, verified 12:04": the time in the user's locale, with the day when it
    // is not today.
    static QString CatalogText(int64_t verified);

    static QString StatusText(int status);
    static constexpr int PassedStatus = 3; // shown for a passed node whose walk has ended

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowRows();

    SearchEngine& engine_;       // not owned: the frame's engine outlives the dialog
    QTreeWidget* nodeList_;      // control 1015
    QPushButton* closeButton_;   // 1
    QPushButton* refreshButton_; // 1017
    QPushButton* passButton_;    // 1016
    QLabel* summary_;            // under the list
    // What the rows last learnt of their items, in row order; the thread fields are cleared
    // once the run has ended.
    std::vector<StartNodeView> rows_;
    std::vector<bool> passed_; // the rows Pass This Node was asked for while searched
    bool ended_ = false;       // the run has ended: the rows no longer read the queue
    CatalogVerified verified_;
};

} // namespace quarrow
