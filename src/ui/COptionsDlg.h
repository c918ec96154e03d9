#pragma once

#include "controls/UpDownEdit.h"

#include <QDialog>

class QCheckBox;

namespace quarrow {

// The Options dialog: the number of search workers (0 to 50; the arrows go from 1), the
// time-out (0 to 120) and whether Disk Usage counts the space allocated on disk. The caller sets
// workerCount, timeout and allocatedSize, runs it, and reads them back after Accepted. The boxes
// hold only numbers in their ranges; one left empty keeps the number it had. User-interface thread
// only.
class COptionsDlg : public QDialog {
    Q_OBJECT
public:
    explicit COptionsDlg(QWidget* parent = nullptr);

    int workerCount = 0;
    int timeout = 0;
    bool allocatedSize = false;

    [[nodiscard]] UpDownEdit* WorkerEdit() const { return workerEdit_; }
    [[nodiscard]] UpDownEdit* TimeoutEdit() const { return timeoutEdit_; }

    int exec() override;
    void accept() override;

private:
    UpDownEdit* timeoutEdit_; // boxes 1010 and 1011
    UpDownEdit* workerEdit_;  // boxes 1012 and 1013
    QCheckBox* allocatedCheck_;
};

} // namespace quarrow
