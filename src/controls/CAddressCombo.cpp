/*
 * Keeps the typed text exactly as typed (no completer, no insertion on Enter) and turns an Enter
 * release into enterReleased. Releases aimed at the edit field are caught and consumed by the
 * filter installed on it. Releases that reach the box itself come through keyReleaseEvent.
 */
#include "controls/CAddressCombo.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace quarrow {
namespace {

// Return and keypad Enter both count; auto-repeated releases don't, so holding the key emits only
// at its final release.
bool IsEnter(const QKeyEvent* event) {
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           !event->isAutoRepeat();
}

} // namespace

CAddressCombo::CAddressCombo(QWidget* parent) : QComboBox(parent) {
    setObjectName("addressCombo");
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(30);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    lineEdit()->installEventFilter(this);
}

bool CAddressCombo::eventFilter(QObject* watched, QEvent* event) {
    // A release in the edit field is seen here and never again by the box itself.
    if (watched == lineEdit() && event->type() == QEvent::KeyRelease &&
        IsEnter(static_cast<QKeyEvent*>(event))) {
        Q_EMIT enterReleased();
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void CAddressCombo::keyReleaseEvent(QKeyEvent* event) {
    if (IsEnter(event))
        Q_EMIT enterReleased();
    QComboBox::keyReleaseEvent(event);
}

} // namespace quarrow
