#pragma once

#include "controls/UpDownEdit.h"

#include <QDialog>

class QCheckBox;
class QTabWidget;

namespace quarrow {

class CatalogPage;
class DesktopCatalog;

// The Options dialog: the number of search workers (0 to 50; the arrows go from 1), the
// time-out (0 to 120), the bounds of TreeLimits (the deepest nesting a walk enters and the most
// entries one folder may list, each 1 to 1,000,000,000) and whether Disk Usage counts the space
// allocated on disk on its first page; the catalog's page (CatalogPage) on the second: its
// places, which change at once, and its settings. The caller sets the members, runs it, and
// reads them back after Accepted. The boxes hold only numbers in their ranges; one left empty
// keeps the number it had. User-interface thread only.
class COptionsDlg : public QDialog {
    Q_OBJECT
public:
    explicit COptionsDlg(QWidget* parent = nullptr);

    int workerCount = 0;
    int timeout = 0;
    int nestingLimit = 1;
    int listingLimit = 1;
    bool allocatedSize = false;
    int catalogCheckMinutes = 60;
    int catalogMaxMegabytes = 256;

    // Shows the places of catalog on its page (not owned; it outlives the dialog).
    void SetCatalog(DesktopCatalog* catalog);
    [[nodiscard]] QTabWidget* Pages() const { return pages_; }
    [[nodiscard]] CatalogPage* CatalogTab() const { return catalogPage_; }

    [[nodiscard]] UpDownEdit* WorkerEdit() const { return workerEdit_; }
    [[nodiscard]] UpDownEdit* TimeoutEdit() const { return timeoutEdit_; }
    [[nodiscard]] UpDownEdit* NestingEdit() const { return nestingEdit_; }
    [[nodiscard]] UpDownEdit* ListingEdit() const { return listingEdit_; }

    static constexpr int MaxLimit = 1000000000; // of both bounds
    // The catalog's check interval (a minute to a week) and bound (16 MiB to 1 TiB).
    static constexpr int MinCheckMinutes = 1;
    static constexpr int MaxCheckMinutes = 7 * 24 * 60;
    static constexpr int MinCatalogMegabytes = 16;
    static constexpr int MaxCatalogMegabytes = 1024 * 1024;

    int exec() override;
    void accept() override;

private:
    UpDownEdit* timeoutEdit_; // boxes 1010 and 1011
    UpDownEdit* workerEdit_;  // boxes 1012 and 1013
    UpDownEdit* nestingEdit_;
    UpDownEdit* listingEdit_;
    QCheckBox* allocatedCheck_;
    QTabWidget* pages_;
    CatalogPage* catalogPage_;
};

} // namespace quarrow
