/*
 * Lays out a label and an address combo, fills the combo's list from the profile's recent list
 * "RecentPath", and passes the combo's Enter release on as addressEntered. Remember records a
 * reached address in the profile and at the top of the list without changing the typed text.
 * SetBusy only switches the cursor and the busy flag, so input stays enabled.
 */
#include "controls/CAddressBar.h"

#include "controls/CAddressCombo.h"
#include "session/ProfileSettings.h"
#include "session/RecentList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace quarrow {

CAddressBar::CAddressBar(QWidget* parent) : QWidget(parent), combo_(new CAddressCombo(this)) {
    setObjectName("addressBar");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 2, 2);
    auto* label = new QLabel(tr("Address"), this);
    label->setBuddy(combo_);
    layout->addWidget(label);
    layout->addWidget(combo_, 1);

    const std::unique_ptr<QSettings> settings = OpenProfile();
    combo_->addItems(RecentList(*settings, "RecentPath", RecentLimit).NewestFirst());
    // Shows the newest recent path in the edit field; with no recent paths the field stays empty.
    if (combo_->count() > 0)
        combo_->setCurrentIndex(0);
    combo_->setFocus();
    connect(combo_, &CAddressCombo::enterReleased, this, &CAddressBar::OnEnterReleased);
}

QString CAddressBar::Text() const {
    return combo_->currentText();
}

void CAddressBar::SetText(const QString& text) {
    combo_->setEditText(text);
}

void CAddressBar::SetBusy(bool busy) {
    busy_ = busy;
    // The edit field keeps its own cursor over its area, so it needs the busy cursor as well as
    // the box.
    for (QWidget* widget :
         {static_cast<QWidget*>(combo_), static_cast<QWidget*>(combo_->lineEdit())})
        if (busy)
            widget->setCursor(Qt::BusyCursor);
        else
            widget->unsetCursor();
}

void CAddressBar::Remember(const QString& text) {
    {
        const std::unique_ptr<QSettings> settings = OpenProfile();
        RecentList(*settings, "RecentPath", RecentLimit).Add(text);
    }
    // Changing the items may change the edit field's text (the box follows its current item).
    const QString edited = combo_->currentText();
    // While the list is reshuffled the box sends no signals, so listeners see no index or text
    // change from it.
    const QSignalBlocker blocker(combo_);
    if (const int found = combo_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        found >= 0)
        combo_->removeItem(found);
    combo_->insertItem(0, text);
    while (combo_->count() > RecentLimit)
        combo_->removeItem(combo_->count() - 1);
    // Index -1 detaches the edit field from every item before the saved text is put back.
    combo_->setCurrentIndex(-1);
    combo_->setEditText(edited);
}

void CAddressBar::ShowRejected(const QString& text) {
    combo_->setEditText(text);
    combo_->lineEdit()->selectAll();
    combo_->lineEdit()->setFocus();
}

void CAddressBar::OnEnterReleased() {
    Q_EMIT addressEntered();
}

} // namespace quarrow
