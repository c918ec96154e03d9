/*
 * Builds the treemap's own top-level window around a TreemapView: a tool bar holding the Zoom Out
 * action and the zoom root's label, the view taking the spare height, and a hover label beneath
 * it. After construction the view drives the window through its signals. pictureShown sets the
 * root text and re-reads whether zooming out is possible, and hoverTextChanged fills the hover
 * label. RootText and HoverText read the two labels back.
 */
#include "frame/TreemapFrame.h"

#include "views/TreemapView.h"

#include <QAction>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace quarrow {

// Qt::Window makes this a separate top-level window even though it has a parent; the view, action
// and labels are Qt children, so they are deleted with it.
TreemapFrame::TreemapFrame(ResultTree& tree, QWidget* parent)
    : QWidget(parent, Qt::Window), view_(new TreemapView(tree, this)),
      zoomOut_(new QAction(tr("Zoom &Out"), this)), rootLabel_(new QLabel(this)),
      hoverLabel_(new QLabel(this)) {
    setObjectName("treemapFrame");
    setWindowTitle(tr("Treemap - Quarrow"));
    resize(760, 520);

    zoomOut_->setObjectName("zoomOutAction");
    zoomOut_->setIcon(QIcon::fromTheme(QStringLiteral("zoom-out")));
    zoomOut_->setShortcut(QKeySequence(Qt::Key_Backspace));
    // With this context Backspace zooms out only while focus is inside this window. The action
    // must also be added to the widget, which happens below, for the shortcut to fire.
    zoomOut_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    zoomOut_->setStatusTip(tr("Show the folder above the one shown"));
    zoomOut_->setEnabled(false); // until a picture shows a folder below the top
    connect(zoomOut_, &QAction::triggered, view_, &TreemapView::ZoomOut);
    addAction(zoomOut_);

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName("treemapToolBar");
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->addAction(zoomOut_);
    rootLabel_->setObjectName("treemapRoot");
    rootLabel_->setTextFormat(Qt::PlainText);
    rootLabel_->setContentsMargins(8, 0, 0, 0);
    // It takes the rest of the bar, so a longer path later is not cut short.
    rootLabel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar->addWidget(rootLabel_);

    hoverLabel_->setObjectName("treemapHover");
    hoverLabel_->setTextFormat(Qt::PlainText);
    hoverLabel_->setContentsMargins(4, 2, 4, 2);
    // The label keeps its height when empty, so the treemap does not jump as the pointer moves.
    hoverLabel_->setMinimumHeight(hoverLabel_->fontMetrics().height() + 4);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    // Stretch factor 1 gives the treemap all extra height, so the tool bar and hover line keep
    // their natural size.
    layout->addWidget(view_, 1);
    layout->addWidget(hoverLabel_);

    connect(view_, &TreemapView::pictureShown, this, [this](const QString& rootText) {
        rootLabel_->setText(rootText);
        // Recomputed after every picture, so zooming back to the top disables the action again.
        zoomOut_->setEnabled(view_->CanZoomOut());
    });
    connect(view_, &TreemapView::hoverTextChanged, hoverLabel_, &QLabel::setText);
}

QString TreemapFrame::RootText() const {
    return rootLabel_->text();
}

QString TreemapFrame::HoverText() const {
    return hoverLabel_->text();
}

} // namespace quarrow
