#pragma once

#include <QWidget>

namespace quarrow {

class CAddressCombo;

// The address bar: the label "Address" and an editable box holding the path of the current
// node or a typed address. Releasing Enter emits addressEntered, which the main window handles
// before this returns (a direct connection, like a sent message). The box's list holds the
// recent paths, newest first: those of the recent list "RecentPath" (limit 10) at creation,
// and each address the main window reached since (Remember). While the main window looks an
// address up, the bar shows it is busy (a busy cursor over the box) and still takes input.
// User-interface thread only.
class CAddressBar : public QWidget {
    Q_OBJECT
public:
    explicit CAddressBar(QWidget* parent = nullptr);

    [[nodiscard]] CAddressCombo* Combo() const { return combo_; }
    [[nodiscard]] QString Text() const;
    void SetText(const QString& text);
    void SetBusy(bool busy);
    // Stores a reached address in the recent list and puts it first in the box's list; the
    // edit field keeps its text.
    void Remember(const QString& text);
    // Puts an address that could not be shown back into the edit field, selected, so that
    // typing replaces it and the arrow keys correct it.
    void ShowRejected(const QString& text);
    [[nodiscard]] bool Busy() const { return busy_; }

    static constexpr int RecentLimit = 10;

Q_SIGNALS:
    void addressEntered();

private:
    void OnEnterReleased();

    CAddressCombo* combo_;
    bool busy_ = false;
};

} // namespace quarrow
