/*
 * Runs the treemap widget from request to screen. StartLayout hands a worker copies of the shown
 * snapshot, the zoom, the size and a cancel flag, and the worker runs Draw to build a snapshot, a
 * layout and a painted image. OnLayoutDone installs the result as the shown Picture unless its
 * flag was raised, and starts any layout that was asked for meanwhile. Every later question (the
 * tile under a point, an item's rectangle, a description) is answered from that one Picture,
 * scaled to the widget's current size. A timer and the resize and show events call Refresh or
 * StartLayout, and mouse and key events turn tiles into highlights, signals and zooms.
 */
#include "views/TreemapView.h"

#include "resources/Formatting.h"
#include "session/NodeTexts.h"
#include "session/QtText.h"
#include "views/TreemapPainter.h"

#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QtConcurrent/QtConcurrentRun>

namespace quarrow {
namespace {

constexpr int ChangeInterval = 500;   // milliseconds between two looks at the tree's revision
constexpr int RelayoutSpacing = 1000; // milliseconds from one job to the next during a run

// The deepest container the top of the tree reaches through only children: the start folder
// of a disk-usage run rather than the chain of work area, drive and folders above it.
uint32_t AutomaticRoot(const ResultTreeSnapshot& snapshot) {
    // The walk starts at node 0, the top of the snapshot, and steps into a single child only while
    // that child is not a file. For top → drive → folder → {a, b} it stops at folder. It also
    // stops at a lone file child or at an empty container.
    uint32_t at = 0;
    while (snapshot.nodes[at].childCount == 1 &&
           !snapshot.nodes[snapshot.nodes[at].firstChild].IsFile())
        at = snapshot.nodes[at].firstChild;
    return at;
}

} // namespace

TreemapView::TreemapView(ResultTree& tree, QWidget* parent)
    : QWidget(parent), tree_(tree), cancelJob_(std::make_shared<std::atomic<bool>>(false)) {
    setObjectName("treemapView");
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent covers every pixel, with the image (stretched if need be) or a window fill, so Qt
    // need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 80);
    // finished is delivered on this thread, so OnLayoutDone may touch members freely.
    connect(&job_, &QFutureWatcher<std::shared_ptr<Picture>>::finished, this,
            &TreemapView::OnLayoutDone);
    auto* timer = new QTimer(this);
    // sinceStart_ is invalid until the first job starts, so the timer never starts the first
    // layout. After that it looks every 500 ms but starts at most one job per second, and Refresh
    // still does nothing unless the revision moved.
    connect(timer, &QTimer::timeout, this, [this] {
        if (isVisible() && !job_.isRunning() && sinceStart_.isValid() &&
            sinceStart_.elapsed() >= RelayoutSpacing)
            Refresh();
    });
    timer->start(ChangeInterval);
}

TreemapView::~TreemapView() {
    cancelJob_->store(true);
    // The worker holds tree_ by reference, so it must end before the view and its members go.
    job_.waitForFinished();
}

std::shared_ptr<TreemapView::Picture>
TreemapView::Draw(const ResultTree& tree, std::shared_ptr<const ResultTreeSnapshot> snapshot,
                  std::optional<Zoom> zoom, QSize size, qreal pixelRatio, uint64_t request,
                  const std::atomic<bool>& cancelled) {
    // The snapshot of the shown picture is reused while its revision matches the tree's. Before
    // the first picture it is null, and a fresh one is taken.
    if (!snapshot || snapshot->revision != tree.Revision())
        snapshot = std::make_shared<const ResultTreeSnapshot>(tree.TakeSnapshot());
    // A cancel raised during the copy ends the job before any layout is done.
    if (cancelled.load())
        return nullptr;
    uint32_t root = ResultTreeSnapshot::NoNode;
    // A zoom item counts only against a snapshot of the generation it was picked from. Otherwise,
    // or when it is missing or is a file, the automatic root is used.
    if (zoom && zoom->generation == snapshot->generation)
        root = snapshot->NodeOf(zoom->item);
    if (root == ResultTreeSnapshot::NoNode || snapshot->nodes[root].IsFile())
        root = AutomaticRoot(*snapshot);
    TreemapOptions options;
    options.width = size.width();
    options.height = size.height();
    std::optional<TreemapLayout> layout = TreemapLayout::Build(*snapshot, root, options, cancelled);
    if (!layout)
        return nullptr;
    auto picture = std::make_shared<Picture>();
    // The image is in device pixels: 400×300 at ratio 2.0 gives 800×600. The ratio set on it makes
    // painters treat it as 400×300.
    picture->image = QImage(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    picture->image.setDevicePixelRatio(pixelRatio);
    if (!PaintTreemap(
            picture->image, *layout, *snapshot,
            [&tree](ResultItemId item) {
                // The fixed names ("Desktop", "Work Area") in the program's language.
                const ResultItemData data = tree.Data(item);
                return ShownName(data.kind, data.name).toStdString();
            },
            cancelled))
        return nullptr;
    // The snapshot is kept with the picture for later lookups, and so that the next Draw can reuse
    // it.
    picture->snapshot = std::move(snapshot);
    picture->layout = std::move(*layout);
    picture->size = size;
    picture->request = request;
    return picture;
}

void TreemapView::StartLayout() {
    // Every call counts, including ones that return early, so UpToDate stays false until a job
    // started after the latest call has been shown.
    ++requests_;
    if (job_.isRunning()) {
        // The job under way is stale: it stops at its next look at the flag, and its end
        // starts the one wanted now.
        cancelJob_->store(true);
        // cancelJob_ is replaced only when the next job starts. OnLayoutDone therefore still reads
        // true from this flag and drops the stale result.
        pending_ = true;
        return;
    }
    pending_ = false;
    // With zero size no job starts and pending_ is cleared; the next resize or show asks again.
    if (width() <= 0 || height() <= 0)
        return;
    // Each job gets a fresh flag, so an old cancel does not carry over. The worker's shared copy
    // keeps its flag alive whatever the view does.
    cancelJob_ = std::make_shared<std::atomic<bool>>(false);
    sinceStart_.start();
    job_.setFuture(QtConcurrent::run(
        [&tree = tree_, snapshot = picture_ ? picture_->snapshot : nullptr, zoom = zoom_,
         size = size(), ratio = devicePixelRatioF(), request = requests_, cancelled = cancelJob_] {
            return Draw(tree, snapshot, zoom, size, ratio, request, *cancelled);
        }));
}

void TreemapView::OnLayoutDone() {
    // The result is null when Draw saw the cancel.
    std::shared_ptr<Picture> done = job_.result();
    if (done && !cancelJob_->load()) {
        // Items picked from an emptied tree are gone: the zoom returns to the automatic root.
        if (zoom_ && zoom_->generation != done->snapshot->generation)
            zoom_.reset();
        picture_ = std::move(done);
        // The tile under the pointer is one of the new picture now.
        hoverTile_ = -2;
        SetHoverTile(underMouse() ? TileAt(mapFromGlobal(QCursor::pos())) : -1);
        update();
        // Tile 0 is the zoom root's own frame.
        const int root = picture_->layout.Tiles().empty() ? -1 : 0;
        Q_EMIT pictureShown(root >= 0 ? Describe(root, QStringLiteral("  \u2014  ")) : QString());
    }
    // This starts the layout wanted while a job ran, whether or not that job was cancelled.
    if (pending_)
        StartLayout();
}

void TreemapView::Refresh() {
    // Only a change of the tree counts here; size and zoom changes go through StartLayout
    // directly.
    if (!picture_ || picture_->snapshot->revision != tree_.Revision())
        StartLayout();
}

bool TreemapView::UpToDate() const {
    return picture_ && !job_.isRunning() && !pending_ && picture_->request == requests_ &&
           picture_->snapshot->revision == tree_.Revision();
}

ResultItemId TreemapView::ZoomRoot() const {
    if (!picture_)
        return ResultTree::Root;
    // The layout's root is a snapshot node index, mapped back to its item.
    return picture_->snapshot->nodes[picture_->layout.Root()].id;
}

void TreemapView::ZoomTo(ResultItemId container) {
    // The zoom records the shown snapshot's generation, so it needs a picture.
    if (container.IsFile() || !picture_)
        return;
    zoom_ = Zoom{container, picture_->snapshot->generation};
    StartLayout();
}

bool TreemapView::CanZoomOut() const {
    if (!picture_)
        return false;
    const uint32_t at = picture_->layout.Root();
    // Above the automatic root are only containers with one child, which would frame the same
    // picture again.
    return at != 0 && at != AutomaticRoot(*picture_->snapshot);
}

bool TreemapView::ZoomOut() {
    if (!CanZoomOut())
        return false;
    const ResultTreeSnapshot& snapshot = *picture_->snapshot;
    // When D's parent C has one child and C's parent B has two, the walk passes C and stops at B.
    // Node 0 always stops it.
    uint32_t at = picture_->layout.Root();
    // Folders with one child would show the same picture in one more frame: they are passed.
    do
        at = snapshot.nodes[at].parent;
    while (at != 0 && snapshot.nodes[at].childCount == 1);
    zoom_ = Zoom{snapshot.nodes[at].id, snapshot.generation};
    StartLayout();
    return true;
}

void TreemapView::SetHighlighted(ResultItemId item) {
    if (item == highlighted_)
        return;
    highlighted_ = item;
    update();
}

int TreemapView::TileAt(const QPoint& point) const {
    if (!picture_ || picture_->size.width() <= 0 || picture_->size.height() <= 0)
        return -1;
    // The picture may be of the size before a resize: points are scaled to it.
    const double x = (point.x() + 0.5) * picture_->size.width() / std::max(1, width());
    const double y = (point.y() + 0.5) * picture_->size.height() / std::max(1, height());
    return picture_->layout.TileAt(x, y);
}

QRect TreemapView::TileRect(int tile) const {
    if (!picture_ || tile < 0)
        return {};
    const TreemapTile& shown = picture_->layout.Tiles()[static_cast<size_t>(tile)];
    const double sx = static_cast<double>(width()) / std::max(1, picture_->size.width());
    const double sy = static_cast<double>(height()) / std::max(1, picture_->size.height());
    const int left = static_cast<int>(std::lround(shown.x * sx));
    const int top = static_cast<int>(std::lround(shown.y * sy));
    // Every side is at least one pixel long, so a thin tile still gives a non-empty rectangle for
    // outlining.
    const int right = std::max(left + 1, static_cast<int>(std::lround((shown.x + shown.w) * sx)));
    const int bottom = std::max(top + 1, static_cast<int>(std::lround((shown.y + shown.h) * sy)));
    return QRect(left, top, right - left, bottom - top);
}

ResultItemId TreemapView::ItemOfTile(int tile) const {
    if (!picture_ || tile < 0)
        return ResultTree::Root;
    return picture_->snapshot->nodes[picture_->layout.Tiles()[static_cast<size_t>(tile)].node].id;
}

ResultItemId TreemapView::ItemAt(const QPoint& point) const {
    return ItemOfTile(TileAt(point));
}

QRect TreemapView::ItemRect(ResultItemId item) const {
    if (!picture_ || item == ResultTree::Root)
        return {};
    const uint32_t node = picture_->snapshot->NodeOf(item);
    if (node == ResultTreeSnapshot::NoNode)
        return {};
    // A tile of -1 from TileOf yields an empty rectangle through TileRect.
    return TileRect(picture_->layout.TileOf(*picture_->snapshot, node));
}

QString TreemapView::Describe(int tile, const QString& separator) const {
    if (!picture_ || tile < 0)
        return {};
    const TreemapTile& shown = picture_->layout.Tiles()[static_cast<size_t>(tile)];
    const SnapshotNode& node = picture_->snapshot->nodes[shown.node];
    const QString path =
        node.id == ResultTree::Root ? tr("All results") : ToQString(tree_.Data(node.id).path);
    // A Rest describes restCount items and their total restSize, not the folder's own size.
    if (shown.kind == TreemapTile::Rest)
        return tr("%n small item(s) in %1", "", static_cast<int>(shown.restCount)).arg(path) +
               separator + ToQString(FormatSize(shown.restSize));
    return path + separator + ToQString(FormatSize(node.size));
}

QString TreemapView::DescriptionAt(const QPoint& point) const {
    return Describe(TileAt(point), QStringLiteral("\n"));
}

void TreemapView::SetHoverTile(int tile) {
    if (tile == hoverTile_)
        return;
    hoverTile_ = tile;
    Q_EMIT hoverTextChanged(Describe(tile, QStringLiteral("  \u2014  ")));
    update();
}

void TreemapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!picture_) {
        painter.fillRect(rect(), palette().window());
        painter.drawText(rect(), Qt::AlignCenter, tr("Laying out\u2026"));
        return;
    }
    // At matching size the image is drawn one to one, its device pixel ratio mapping it onto the
    // widget.
    if (picture_->size == size())
        painter.drawImage(QPoint(0, 0), picture_->image);
    else // a resize is being laid out: the last picture stretched meanwhile
        painter.drawImage(rect(), picture_->image);
    // An empty layout hides whatever image was drawn under a window fill and a hint.
    if (picture_->layout.Tiles().empty()) {
        painter.fillRect(rect(), palette().window());
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                         tr("No results to show: Disk Usage or Find From fills the treemap."));
        return;
    }
    // The black line and the white line inside it keep the outline visible on any tile colour.
    const QRect highlight = ItemRect(highlighted_);
    if (!highlight.isEmpty()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::black, 2));
        painter.drawRect(highlight.adjusted(1, 1, -1, -1));
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(highlight.adjusted(2, 2, -3, -3));
    }
    const QRect hover = TileRect(hoverTile_);
    // The hover outline is left out where it would overdraw the highlight.
    if (!hover.isEmpty() && hover != highlight) {
        painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
        painter.drawRect(hover.adjusted(0, 0, -1, -1));
    }
}

void TreemapView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize while hidden is caught by showEvent's size comparison.
    if (isVisible())
        StartLayout();
}

void TreemapView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!picture_ || picture_->size != size())
        StartLayout();
    else
        Refresh();
}

void TreemapView::mouseMoveEvent(QMouseEvent* event) {
    SetHoverTile(TileAt(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void TreemapView::leaveEvent(QEvent* event) {
    SetHoverTile(-1);
    QWidget::leaveEvent(event);
}

void TreemapView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const ResultItemId item = ItemAt(event->position().toPoint());
    // A click outside any tile, or before any picture, changes nothing.
    if (item == ResultTree::Root)
        return;
    SetHighlighted(item);
    Q_EMIT itemClicked(item);
}

void TreemapView::mouseDoubleClickEvent(QMouseEvent* event) {
    const int tile = TileAt(event->position().toPoint());
    // A non-negative tile implies a picture, so picture_ is valid below.
    if (event->button() != Qt::LeftButton || tile < 0)
        return;
    if (tile == 0) { // the zoom root's own frame
        ZoomOut();
        return;
    }
    // A folder zooms in; a file or the small items of a Rest zoom into their folder, unless
    // that is the zoom root already.
    const TreemapTile& shown = picture_->layout.Tiles()[static_cast<size_t>(tile)];
    uint32_t folder = shown.node;
    // A file stands for its parent folder; other kinds keep their own node, for a Rest its folder.
    if (shown.kind == TreemapTile::File)
        folder = picture_->snapshot->nodes[shown.node].parent;
    if (folder != picture_->layout.Root())
        ZoomTo(picture_->snapshot->nodes[folder].id);
}

void TreemapView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Backspace) {
        ZoomOut();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TreemapView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = DescriptionAt(help->pos());
        // An empty description hides any tool tip still shown.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        // The event is taken in both cases, so the base class shows no tool tip of its own.
        return true;
    }
    return QWidget::event(event);
}

} // namespace quarrow
