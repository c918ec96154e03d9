#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace quarrow {

class SearchEngine;

// The thread manager: one row per start node of the running search with its state and the
// worker that took it, refreshed every 500 ms from the queue's snapshot. Rows are fixed when
// the dialog opens; once the queue no longer has as many items as rows (the search ended and
// the queue was emptied), refreshes leave the rows as they were. Pass This Node ends the walk
// of every selected row that is being searched. User-interface thread only.
class CNodeDlg : public QDialog {
    Q_OBJECT
public:
    CNodeDlg(SearchEngine& engine, QWidget* parent = nullptr);

    [[nodiscard]] QTreeWidget* NodeList() const { return nodeList_; }
    void RefreshRows();
    void OnPassThisNode();

    static QString StatusText(int status);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    SearchEngine& engine_;       // not owned: the frame's engine outlives the dialog
    QTreeWidget* nodeList_;      // control 1015
    QPushButton* closeButton_;   // 1
    QPushButton* refreshButton_; // 1017
    QPushButton* passButton_;    // 1016
};

} // namespace quarrow
