/*
 * Lists the places a run skipped in two columns below a summary line. SetPlaces replaces all rows
 * each time and keeps the count apart from the list, because the count may exceed the places held.
 * CountText is also used by RunEndText.
 */
#include "ui/SkippedPlacesDialog.h"

#include "session/FailureMessage.h"
#include "session/QtText.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quarrow {

SkippedPlacesDialog::SkippedPlacesDialog(QWidget* parent)
    : QDialog(parent), summary_(new QLabel(this)), placeList_(new QTreeWidget(this)) {
    setObjectName("skippedPlacesDialog");
    setWindowTitle(tr("Skipped Places"));
    setSizeGripEnabled(true);
    summary_->setObjectName("skippedSummary");
    summary_->setWordWrap(true);
    placeList_->setObjectName("placeList");
    placeList_->setRootIsDecorated(false);
    placeList_->setUniformRowHeights(true);
    placeList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    placeList_->setHeaderLabels({tr("Place"), tr("Reason")});
    // The Place column can be resized by the user and starts 360 pixels wide; Reason takes the
    // rest.
    placeList_->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    placeList_->setColumnWidth(0, 360);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &SkippedPlacesDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    // Stretch factor 1 gives the list all the extra height.
    layout->addWidget(placeList_, 1);
    layout->addWidget(buttons);
    resize(640, 320);
}

QString SkippedPlacesDialog::CountText(uint64_t count) {
    return count == 1 ? tr("1 folder could not be read")
                      : tr("%1 folders could not be read").arg(count);
}

void SkippedPlacesDialog::SetPlaces(const std::vector<SkippedPlace>& places, uint64_t count) {
    // Clearing first keeps repeated calls during a run from piling up rows.
    placeList_->clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(places.size()));
    for (const SkippedPlace& place : places)
        rows.append(new QTreeWidgetItem({ToQString(place.path), FailureMessage(place.why)}));
    placeList_->addTopLevelItems(rows);
    count_ = count;
    // A count of zero says nothing was skipped, whatever places holds.
    QString text = count == 0 ? tr("Nothing was skipped.") : CountText(count);
    // E.g. count 250 with 100 places gives "250 folders could not be read (the first 100 are
    // listed)".
    if (count > places.size())
        text += tr(" (the first %1 are listed)").arg(places.size());
    summary_->setText(text);
}

QString SkippedPlacesDialog::Summary() const {
    return summary_->text();
}

} // namespace quarrow
