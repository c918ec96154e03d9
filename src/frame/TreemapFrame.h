#pragma once

#include "search/ResultTree.h"

#include <QWidget>

class QAction;
class QLabel;

namespace quarrow {

class TreemapView;

// The treemap's own window beside the main window: a tool bar with Zoom Out and the zoom
// root's path and size, the treemap (TreemapView) and a line with the path and size of the
// item under the pointer. The main window makes it once and shows it again when asked.
// User-interface thread only; the tree must outlive it.
class TreemapFrame : public QWidget {
    Q_OBJECT
public:
    TreemapFrame(ResultTree& tree, QWidget* parent);

    [[nodiscard]] TreemapView* View() const { return view_; }
    [[nodiscard]] QAction* ZoomOutAction() const { return zoomOut_; }
    [[nodiscard]] QString RootText() const;
    [[nodiscard]] QString HoverText() const;

private:
    TreemapView* view_;  // owned (Qt child)
    QAction* zoomOut_;   // owned (Qt child)
    QLabel* rootLabel_;  // owned (Qt child): what the picture shows
    QLabel* hoverLabel_; // owned (Qt child): what the pointer is on
};

} // namespace quarrow
