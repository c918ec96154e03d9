#include "controls/QuickSearchBar.h"

#include "catalog/QuickSearch.h"
#include "resources/Formatting.h"
#include "search/FilePattern.h"
#include "session/FailureMessage.h"

#include <QDateTime>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quarrow {

QuickSearchBar::QuickSearchBar(const QString& catalogFile, QWidget* parent)
    : QWidget(parent), field_(new QLineEdit(this)), expression_(new QToolButton(this)),
      run_(new QToolButton(this)),
      // A tool-tip window: shown beside the field, it never takes the keyboard from it.
      popup_(new QFrame(this, Qt::ToolTip | Qt::FramelessWindowHint)), summary_(new QLabel(popup_)),
      results_(new QTreeWidget(popup_)) {
    setObjectName("quickSearchBar");
    field_->setObjectName("quickSearchField");
    field_->setPlaceholderText(tr("Search indexed places"));
    field_->setClearButtonEnabled(true);
    field_->setMinimumWidth(200);
    field_->setToolTip(tr("Search the names of the indexed places as you type (Ctrl+K); "
                          "Enter shows every result in the Output panel"));
    expression_->setObjectName("quickSearchExpression");
    expression_->setText(QStringLiteral(".*"));
    expression_->setCheckable(true);
    expression_->setToolTip(tr("Regular expression"));
    run_->setObjectName("quickSearchRun");
    run_->setIcon(QIcon::fromTheme(QStringLiteral("edit-find")));
    run_->setText(tr("Find"));
    run_->setToolTip(tr("Show every result in the Output panel"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(field_);
    layout->addWidget(expression_);
    layout->addWidget(run_);

    popup_->setObjectName("quickSearchPopup");
    popup_->setFrameShape(QFrame::StyledPanel);
    popup_->setAttribute(Qt::WA_ShowWithoutActivating);
    summary_->setObjectName("quickSearchSummary");
    summary_->setWordWrap(true);
    results_->setObjectName("quickSearchResults");
    results_->setFocusPolicy(Qt::NoFocus);
    results_->setRootIsDecorated(false);
    results_->setUniformRowHeights(true);
    results_->setHeaderLabels({tr("Name"), tr("In Folder"), tr("Size"), tr("Modified")});
    results_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* popupLayout = new QVBoxLayout(popup_);
    popupLayout->setContentsMargins(4, 4, 4, 4);
    popupLayout->addWidget(summary_);
    popupLayout->addWidget(results_);
    popup_->resize(640, 320);

    // Answers come on the searcher's thread and are shown on this one; one that arrives after
    // the bar is gone is dropped with it.
    QPointer<QuickSearchBar> self(this);
    search_ = std::make_unique<QuickSearch>(catalogFile.toStdString(), ListedLimit,
                                            [self](QuickAnswer answer) {
                                                QMetaObject::invokeMethod(
                                                    self.data(),
                                                    [self, shown = std::move(answer)] {
                                                        if (self)
                                                            self->Show(shown);
                                                    },
                                                    Qt::QueuedConnection);
                                            });
    connect(field_, &QLineEdit::textEdited, this, &QuickSearchBar::OnEdited);
    connect(expression_, &QToolButton::toggled, this, &QuickSearchBar::OnEdited);
    connect(field_, &QLineEdit::returnPressed, this, &QuickSearchBar::RequestRun);
    connect(run_, &QToolButton::clicked, this, &QuickSearchBar::RequestRun);
    field_->installEventFilter(this);
}

QuickSearchBar::~QuickSearchBar() {
    search_.reset(); // its thread ends before the widgets it answers to
}

bool QuickSearchBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_) {
        // The list goes when the keyboard goes elsewhere in the program; not when the window
        // itself loses the keyboard (the list is a window of its own, shown without taking it,
        // which some platforms still count as a change of window).
        if ((event->type() == QEvent::FocusOut &&
             static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason) ||
            event->type() == QEvent::Hide)
            popup_->hide();
        else if (event->type() == QEvent::KeyPress &&
                 static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && popup_->isVisible()) {
            popup_->hide();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString QuickSearchBar::Pattern() const {
    const QString typed = field_->text();
    if (expression_->isChecked())
        return typed;
    // As in other indexed finders, a name typed without wildcards is looked for anywhere in
    // the names: each ';'-separated alternative without '*' or '?' is taken as *text*.
    QStringList alternatives = typed.split(u';');
    for (QString& alternative : alternatives)
        if (!alternative.isEmpty() && !alternative.contains(u'*') && !alternative.contains(u'?'))
            alternative = u'*' + alternative + u'*';
    return alternatives.join(u';');
}

void QuickSearchBar::OnEdited() {
    const QString pattern = Pattern();
    if (pattern.isEmpty()) {
        search_->Cancel();
        latest_ = 0;
        results_->clear();
        popup_->hide();
        return;
    }
    latest_ = search_->Search(pattern.toStdString(), expression_->isChecked(), false);
}

void QuickSearchBar::Show(const QuickAnswer& answer) {
    if (answer.request != latest_)
        return; // typed over since
    places_.clear();
    for (const std::string& place : answer.places)
        places_ << QString::fromStdString(place);
    results_->clear();
    if (!answer.error.empty()) {
        summary_->setText(tr("This pattern cannot be used: %1").arg(ShownMessage(answer.error)));
    } else if (answer.places.empty()) {
        summary_->setText(tr("No place is indexed: add places in Options."));
    } else {
        summary_->setText(answer.found > answer.hits.size()
                              ? tr("%1 files found; the first %2 are listed")
                                    .arg(answer.found)
                                    .arg(answer.hits.size())
                              : tr("Files found: %1").arg(answer.found));
        QList<QTreeWidgetItem*> rows;
        rows.reserve(static_cast<int>(answer.hits.size()));
        for (const QuickHit& hit : answer.hits) {
            auto* row = new QTreeWidgetItem;
            row->setText(0, QString::fromStdString(hit.name));
            row->setText(1, QString::fromStdString(hit.folder));
            row->setText(2, QString::fromStdString(FormatSize(hit.size)));
            row->setText(3, QDateTime::fromSecsSinceEpoch(hit.modified)
                                .toString(QLocale().dateTimeFormat(QLocale::ShortFormat)));
            row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
            rows << row;
        }
        results_->addTopLevelItems(rows);
    }
    // The answer is to what was just typed: it shows while the bar does.
    if (isVisible()) {
        PlacePopup();
        popup_->show();
    }
}

void QuickSearchBar::PlacePopup() {
    popup_->move(field_->mapToGlobal(QPoint(0, field_->height())));
}

void QuickSearchBar::RequestRun() {
    const QString pattern = Pattern();
    if (pattern.isEmpty())
        return;
    // A pattern that cannot be used is said under the field, as while typing, not in a dialog.
    FilePattern check;
    std::string error;
    if (!check.CompilePattern(pattern.toStdString(), expression_->isChecked(), false, error)) {
        results_->clear();
        summary_->setText(tr("This pattern cannot be used: %1").arg(ShownMessage(error)));
        PlacePopup();
        popup_->show();
        return;
    }
    popup_->hide();
    Q_EMIT runRequested(pattern, expression_->isChecked());
}

} // namespace quarrow
