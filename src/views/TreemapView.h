#pragma once

#include "search/ResultTreeSnapshot.h"
#include "search/TreemapLayout.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QImage>
#include <QWidget>
#include <atomic>
#include <memory>
#include <optional>

namespace quarrow {

// A treemap of the engine's result tree: the subtree of one item (the zoom root) fills the
// widget, each file a rectangle by its bytes in its type's colour, each folder a frame around
// what it holds (TreemapLayout, TreemapPainter).
//
// Laying out and drawing run on a worker (QtConcurrent): it copies the tree (a snapshot under
// the tree's lock), lays it out and draws it into an image, which this thread then only shows.
// A new size, a zoom or a change of the tree cancels the job under way and starts another
// once it has stopped; while the tree changes (a run adds results), a timer lays out again at
// most once a second. Pointing shows the item's path and size (tool tip, hoverTextChanged); a
// click reports the item (itemClicked); a double click zooms into a folder, and on the
// zoom root's own frame (or Backspace) zooms out. The highlighted item (the output panel's
// current one) is outlined. User-interface thread only; the tree must outlive the view.
class TreemapView : public QWidget {
    Q_OBJECT
public:
    explicit TreemapView(ResultTree& tree, QWidget* parent = nullptr);
    // Cancels the job under way and waits for it: it reads the tree.
    ~TreemapView() override;

    // The item whose subtree the picture shows (ResultTree::Root for the whole tree). Until
    // the user zooms it is the deepest container that the top reaches through only children
    // (the start folder of a disk-usage run).
    [[nodiscard]] ResultItemId ZoomRoot() const;
    void ZoomTo(ResultItemId container);
    // Zooms out to the nearest folder above with more than one child; false at the top.
    bool ZoomOut();
    [[nodiscard]] bool CanZoomOut() const;

    void SetHighlighted(ResultItemId item);
    [[nodiscard]] ResultItemId Highlighted() const { return highlighted_; }

    // Lays out again now if the tree changed since the picture shown was taken.
    void Refresh();
    // Whether the picture shows the tree as it is, at the size and zoom last asked for.
    [[nodiscard]] bool UpToDate() const;
    // The item under a point of the widget (a Rest's folder for the small items it stands
    // for); ResultTree::Root for none.
    [[nodiscard]] ResultItemId ItemAt(const QPoint& point) const;
    // The rectangle that shows an item (its own, or the Rest or Block it is hidden in); empty
    // when the picture does not show it.
    [[nodiscard]] QRect ItemRect(ResultItemId item) const;
    // The path and size of the item under a point, as the tool tip shows them; empty for none.
    [[nodiscard]] QString DescriptionAt(const QPoint& point) const;

Q_SIGNALS:
    void itemClicked(ResultItemId item);
    // The path and size of the item under the pointer, on one line; empty when it leaves.
    void hoverTextChanged(const QString& text);
    // A new picture is shown; rootText is the zoom root's path and size.
    void pictureShown(const QString& rootText);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Picture {
        std::shared_ptr<const ResultTreeSnapshot> snapshot;
        TreemapLayout layout;
        QImage image;
        QSize size;
        uint64_t request = 0; // the StartLayout call it answers
    };
    struct Zoom {
        ResultItemId item;
        uint64_t generation = 0; // of the snapshot the item was picked from
    };

    // The job's work, on a worker: nothing when cancelled.
    static std::shared_ptr<Picture> Draw(const ResultTree& tree,
                                         std::shared_ptr<const ResultTreeSnapshot> snapshot,
                                         std::optional<Zoom> zoom, QSize size, qreal pixelRatio,
                                         uint64_t request, const std::atomic<bool>& cancelled);
    void StartLayout();
    void OnLayoutDone();
    [[nodiscard]] int TileAt(const QPoint& point) const;
    [[nodiscard]] QRect TileRect(int tile) const;
    [[nodiscard]] ResultItemId ItemOfTile(int tile) const;
    // Path and size of a tile's item, or of the small items a Rest stands for.
    [[nodiscard]] QString Describe(int tile, const QString& separator) const;
    void SetHoverTile(int tile);

    ResultTree& tree_;                       // not owned: the engine's tree outlives the view
    std::shared_ptr<const Picture> picture_; // the one shown; null before the first
    std::optional<Zoom> zoom_;               // none: the automatic root
    ResultItemId highlighted_;
    int hoverTile_ = -1;
    // The job under way: its result, and the flag that cancels it (shared with the worker).
    QFutureWatcher<std::shared_ptr<Picture>> job_;
    std::shared_ptr<std::atomic<bool>> cancelJob_;
    bool pending_ = false;     // another layout is wanted once the job under way has stopped
    uint64_t requests_ = 0;    // StartLayout calls: the last one is what the picture should answer
    QElapsedTimer sinceStart_; // since the last job started, to space out relayouts during a run
};

} // namespace quarrow
