#pragma once

#include <QComboBox>

namespace quarrow {

// The editable drop-down box of the address bar (control 1000). Its text is exactly what the
// user typed: no completion and no insertion into the list on Enter. enterReleased fires once
// when the Enter key is released in the box or its edit field.
class CAddressCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CAddressCombo(QWidget* parent = nullptr);

Q_SIGNALS:
    void enterReleased();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

} // namespace quarrow
