/*
 * Builds the Options dialog: a Search page with four number boxes and a check box, a Catalog page
 * made by CatalogPage, and OK and Cancel under them. The public members are the only way values go
 * in and out: exec copies them into the boxes before the dialog shows, and accept copies the boxes
 * back just before closing. A cancel therefore leaves every member as the caller set it.
 * SetCatalog swaps in a catalog page bound to a catalog, in the same tab; exec fills the settings
 * of whichever page is there at that moment.
 */
#include "ui/COptionsDlg.h"

#include "ui/CatalogPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quarrow {

// The catalog page starts without a catalog, so until SetCatalog replaces it the tab shows only
// the check interval and size bound.
COptionsDlg::COptionsDlg(QWidget* parent)
    : QDialog(parent), timeoutEdit_(new UpDownEdit(this)), workerEdit_(new UpDownEdit(this)),
      nestingEdit_(new UpDownEdit(this)), listingEdit_(new UpDownEdit(this)),
      allocatedCheck_(new QCheckBox(tr("Disk Usage counts the space &allocated on disk"), this)),
      pages_(new QTabWidget(this)), catalogPage_(new CatalogPage(nullptr, this)) {
    setObjectName("optionsDlg");
    setWindowTitle(tr("Options"));
    timeoutEdit_->setObjectName("timeoutEdit");
    workerEdit_->setObjectName("workerEdit");
    allocatedCheck_->setObjectName("allocatedCheck");
    allocatedCheck_->setToolTip(tr("A sparse file then counts only what it holds; otherwise every "
                                   "file counts its apparent size"));
    // Zero can be typed, but the arrows stop at 1.
    workerEdit_->setRange(0, 50);
    workerEdit_->SetArrowMinimum(1);
    timeoutEdit_->setRange(0, 120);
    nestingEdit_->setObjectName("nestingEdit");
    listingEdit_->setObjectName("listingEdit");
    // Both bounds start at 1, so a limit of zero cannot be entered.
    nestingEdit_->setRange(1, MaxLimit);
    listingEdit_->setRange(1, MaxLimit);
    pages_->setObjectName("optionPages");
    // As the default button, OK is what Enter presses.
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName("okButton");
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName("cancelButton");
    connect(ok, &QPushButton::clicked, this, &COptionsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &COptionsDlg::reject);

    auto* search = new QWidget(pages_);
    search->setObjectName("searchPage");
    auto* grid = new QGridLayout(search);
    grid->addWidget(new QLabel(tr("Timeout (seconds)"), search), 0, 0);
    grid->addWidget(timeoutEdit_, 0, 1);
    grid->addWidget(new QLabel(tr("Number of threads"), search), 1, 0);
    grid->addWidget(workerEdit_, 1, 1);
    grid->addWidget(new QLabel(tr("Nesting limit (levels)"), search), 2, 0);
    grid->addWidget(nestingEdit_, 2, 1);
    grid->addWidget(new QLabel(tr("Listing limit (entries)"), search), 3, 0);
    grid->addWidget(listingEdit_, 3, 1);
    grid->addWidget(allocatedCheck_, 4, 0, 1, 2);
    // The empty last row takes the spare height, keeping the boxes together at the top.
    grid->setRowStretch(5, 1);
    pages_->addTab(search, tr("Search"));
    pages_->addTab(catalogPage_, tr("Catalog"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(buttons);
}

// The new page is made before the old one goes, and its tab index is looked up first, so Catalog
// stays the second tab (index 1) however many times this is called.
void COptionsDlg::SetCatalog(DesktopCatalog* catalog) {
    auto* page = new CatalogPage(catalog, this);
    const int index = pages_->indexOf(catalogPage_);
    pages_->removeTab(index);
    // removeTab only takes the page off the tab bar; the page itself has to be deleted here.
    delete catalogPage_;
    catalogPage_ = page;
    pages_->insertTab(index, catalogPage_, tr("Catalog"));
}

// Values out of a box's range are brought into it by the box, so after this the members may differ
// from what the boxes show.
int COptionsDlg::exec() {
    // The boxes show the members as the caller left them.
    workerEdit_->setValue(workerCount);
    timeoutEdit_->setValue(timeout);
    nestingEdit_->setValue(nestingLimit);
    listingEdit_->setValue(listingLimit);
    allocatedCheck_->setChecked(allocatedSize);
    catalogPage_->CheckEdit()->setValue(catalogCheckMinutes);
    catalogPage_->SizeEdit()->setValue(catalogMaxMegabytes);
    return QDialog::exec();
}

void COptionsDlg::accept() {
    // A box still being typed in (empty, say) settles first, on its last number.
    for (UpDownEdit* edit : {workerEdit_, timeoutEdit_, nestingEdit_, listingEdit_,
                             catalogPage_->CheckEdit(), catalogPage_->SizeEdit()})
        edit->interpretText();
    // The members change only here, after every box has settled; a reject never reaches this.
    workerCount = workerEdit_->value();
    timeout = timeoutEdit_->value();
    nestingLimit = nestingEdit_->value();
    listingLimit = listingEdit_->value();
    allocatedSize = allocatedCheck_->isChecked();
    catalogCheckMinutes = catalogPage_->CheckEdit()->value();
    catalogMaxMegabytes = catalogPage_->SizeEdit()->value();
    QDialog::accept();
}

} // namespace quarrow
