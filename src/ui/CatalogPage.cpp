/*
 * Shows the catalog's places in a list and lets the user add, remove and read them again; the two
 * number boxes are only held here, and the Options dialog fills and reads them. With a catalog the
 * list is redrawn on each placesChanged signal and on a 500 ms timer, so a reading's folder count
 * moves while it runs, and the catalog's problem signal writes straight into the label under the
 * list. Each row keeps its place's path as bytes in the Place column's user data, which is what
 * Remove and Update hand back to the catalog. Without a catalog the place controls are disabled
 * and no signal or timer is connected.
 */
#include "ui/CatalogPage.h"

#include "controls/UpDownEdit.h"
#include "resources/Formatting.h"
#include "session/DesktopCatalog.h"
#include "session/FailureMessage.h"
#include "session/QtText.h"
#include "ui/COptionsDlg.h"

#include <QDateTime>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace quarrow {
namespace {

constexpr int RefreshInterval = 500; // milliseconds: how often a reading's progress shows

// Zero stands for a place never read in full; any other value is seconds since 1970, shown in the
// locale's short date and time.
QString ReadText(int64_t time) {
    if (time == 0)
        return CatalogPage::tr("Never");
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(time), QLocale::ShortFormat);
}

// Work under way outranks liveness: a reading or a wait is shown instead of Live or Not live, and
// only Work::None falls through to those two.
QString StateText(const DesktopCatalog::PlaceRow& row) {
    switch (row.work) {
    case DesktopCatalog::PlaceRow::Work::Reading:
        // The cast picks the locale's grouped number form, so 12345 folders reads "12,345" in an
        // English locale.
        return CatalogPage::tr("Reading: %1 folders so far")
            .arg(QLocale().toString(static_cast<qulonglong>(row.foldersRead)));
    case DesktopCatalog::PlaceRow::Work::Waiting:
        return CatalogPage::tr("Waiting to be read");
    case DesktopCatalog::PlaceRow::Work::None:
        break;
    }
    if (row.live)
        return CatalogPage::tr("Live");
    return CatalogPage::tr("Not live: %1").arg(ShownMessage(row.why));
}

} // namespace

CatalogPage::CatalogPage(DesktopCatalog* catalog, QWidget* parent)
    : QWidget(parent), catalog_(catalog), placeList_(new QTreeWidget(this)),
      addressEdit_(new QLineEdit(this)), addButton_(new QPushButton(tr("&Add"), this)),
      chooseButton_(new QPushButton(tr("Add &Folder..."), this)),
      removeButton_(new QPushButton(tr("&Remove"), this)),
      updateButton_(new QPushButton(tr("&Update"), this)), problem_(new QLabel(this)),
      checkEdit_(new UpDownEdit(this)), sizeEdit_(new UpDownEdit(this)) {
    setObjectName("catalogPage");
    placeList_->setObjectName("placeList");
    placeList_->setRootIsDecorated(false);
    placeList_->setUniformRowHeights(true);
    placeList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    placeList_->setHeaderLabels(
        {tr("Place"), tr("Files"), tr("Size"), tr("Last Full Read"), tr("State")});
    placeList_->header()->setStretchLastSection(true);
    addressEdit_->setObjectName("placeAddressEdit");
    addressEdit_->setPlaceholderText(tr("A folder, or an address such as //server/share"));
    addButton_->setObjectName("addPlaceButton");
    chooseButton_->setObjectName("chooseFolderButton");
    removeButton_->setObjectName("removePlaceButton");
    updateButton_->setObjectName("updatePlaceButton");
    updateButton_->setToolTip(tr("Read the selected places again, whole; a server that refuses the "
                                 "login asks for one, as browsing it does"));
    problem_->setObjectName("catalogProblem");
    problem_->setWordWrap(true);
    problem_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    checkEdit_->setObjectName("checkIntervalEdit");
    sizeEdit_->setObjectName("catalogSizeEdit");
    // The ranges come from COptionsDlg so the page and the dialog agree: 1 to 10080 minutes and 16
    // to 1048576 MiB.
    checkEdit_->setRange(COptionsDlg::MinCheckMinutes, COptionsDlg::MaxCheckMinutes);
    sizeEdit_->setRange(COptionsDlg::MinCatalogMegabytes, COptionsDlg::MaxCatalogMegabytes);
    connect(addButton_, &QPushButton::clicked, this, &CatalogPage::AddTyped);
    // Enter in the address box adds it, as the Add button does.
    connect(addressEdit_, &QLineEdit::returnPressed, this, &CatalogPage::AddTyped);
    connect(chooseButton_, &QPushButton::clicked, this, &CatalogPage::ChooseFolder);
    connect(removeButton_, &QPushButton::clicked, this, &CatalogPage::RemoveSelected);
    connect(updateButton_, &QPushButton::clicked, this, &CatalogPage::UpdateSelected);

    auto* address = new QHBoxLayout;
    address->addWidget(addressEdit_, 1);
    address->addWidget(addButton_);
    address->addWidget(chooseButton_);
    auto* actions = new QHBoxLayout;
    actions->addWidget(removeButton_);
    actions->addWidget(updateButton_);
    actions->addStretch(1);
    auto* layout = new QGridLayout(this);
    layout->addWidget(placeList_, 0, 0, 1, 2);
    layout->addLayout(actions, 1, 0, 1, 2);
    layout->addLayout(address, 2, 0, 1, 2);
    layout->addWidget(problem_, 3, 0, 1, 2);
    layout->addWidget(new QLabel(tr("Check live places every (minutes)"), this), 4, 0);
    layout->addWidget(checkEdit_, 4, 1);
    layout->addWidget(new QLabel(tr("Catalog size limit (MiB)"), this), 5, 0);
    layout->addWidget(sizeEdit_, 5, 1);

    // Remove and Update stay disabled too, so without a catalog none of the place actions can be
    // reached.
    const bool usable = catalog_ != nullptr;
    for (QWidget* each : std::initializer_list<QWidget*>{addressEdit_, addButton_, chooseButton_,
                                                         removeButton_, updateButton_})
        each->setEnabled(usable);
    // ShowPlaces reads the catalog, so without one it must never run: no signals, no timer and no
    // first fill.
    if (!usable)
        return;
    connect(catalog_, &DesktopCatalog::placesChanged, this, &CatalogPage::ShowPlaces);
    connect(catalog_, &DesktopCatalog::problem, problem_, &QLabel::setText);
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &CatalogPage::ShowPlaces);
    timer->start(RefreshInterval);
    // The first fill is made now, not on the first tick, so the list is never empty for half a
    // second.
    ShowPlaces();
}

QString CatalogPage::Problem() const {
    return problem_->text();
}

void CatalogPage::AddTyped() {
    // Surrounding spaces are dropped, and an address that was only spaces is ignored.
    const QString address = addressEdit_->text().trimmed();
    if (address.isEmpty() || catalog_ == nullptr)
        return;
    // An earlier problem text is cleared before the add, so the label shows only what follows from
    // this one.
    problem_->clear();
    catalog_->Add(address);
    // The box is emptied only once the address has been handed to the catalog.
    addressEdit_->clear();
}

void CatalogPage::ChooseFolder() {
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Add Folder"));
    // A cancelled folder dialog gives an empty name and adds nothing.
    if (folder.isEmpty() || catalog_ == nullptr)
        return;
    problem_->clear();
    catalog_->Add(folder);
}

// Paths come from the stored bytes, not from the shown text, so they are exactly what the
// catalog's row held.
std::vector<std::string> CatalogPage::SelectedPlaces() const {
    std::vector<std::string> places;
    for (const QTreeWidgetItem* item : placeList_->selectedItems())
        places.push_back(item->data(PlaceColumn, Qt::UserRole).toByteArray().toStdString());
    return places;
}

void CatalogPage::RemoveSelected() {
    // The places are gathered into a vector first, so a redraw during a removal cannot change
    // which places are acted on.
    for (const std::string& place : SelectedPlaces())
        catalog_->Remove(place);
}

// Each selected place is read again in full, as the button's tool tip says.
void CatalogPage::UpdateSelected() {
    for (const std::string& place : SelectedPlaces())
        catalog_->Update(place);
}

void CatalogPage::ShowPlaces() {
    // One snapshot of the rows is used for the whole redraw; surplus items are deleted from the
    // end and missing ones appended, so the list ends with exactly one item per row.
    const std::vector<DesktopCatalog::PlaceRow> rows = catalog_->Rows();
    // Rows are kept, not made again, so that the selection stays.
    while (placeList_->topLevelItemCount() > static_cast<int>(rows.size()))
        delete placeList_->topLevelItem(placeList_->topLevelItemCount() - 1);
    while (placeList_->topLevelItemCount() < static_cast<int>(rows.size()))
        new QTreeWidgetItem(placeList_);
    for (int index = 0; index < static_cast<int>(rows.size()); ++index) {
        const DesktopCatalog::PlaceRow& row = rows[static_cast<size_t>(index)];
        QTreeWidgetItem* item = placeList_->topLevelItem(index);
        const QByteArray path = QByteArray::fromStdString(row.state.place.path);
        // When the place at a position has changed, its selection is cleared rather than carried
        // over: with A, B and C listed and B selected, removing A moves B to position 0 and C to
        // position 1, and neither ends up selected, so Remove never hits a place the user did not
        // pick.
        if (item->data(PlaceColumn, Qt::UserRole).toByteArray() != path)
            item->setSelected(false);
        item->setData(PlaceColumn, Qt::UserRole, path);
        item->setText(PlaceColumn, ToQString(row.state.place.path));
        item->setText(FilesColumn,
                      QLocale().toString(static_cast<qulonglong>(row.state.totals.files)));
        // FormatSize turns the byte total into the short size text shown in the Size column.
        item->setText(SizeColumn, ToQString(FormatSize(row.state.totals.bytes)));
        item->setText(ReadColumn, ReadText(row.state.place.lastFullRead));
        item->setText(StateColumn, StateText(row));
    }
}

} // namespace quarrow
