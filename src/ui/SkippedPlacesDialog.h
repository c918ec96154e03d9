#pragma once

#include "search/SearchEngine.h"

#include <QDialog>
#include <cstdint>
#include <vector>

class QLabel;
class QTreeWidget;

namespace quarrow {

// The places the last search or disk-usage run could not read, one row each with its path and
// the reason in words. The frame keeps one, shows it without blocking and, while it is shown,
// refills it as the count of a run grows and when the run ends. User-interface thread only.
class SkippedPlacesDialog : public QDialog {
    Q_OBJECT
public:
    explicit SkippedPlacesDialog(QWidget* parent = nullptr);

    // Shows places; count is how many there were, which may be more than the list holds.
    void SetPlaces(const std::vector<SkippedPlace>& places, uint64_t count);
    [[nodiscard]] QTreeWidget* PlaceList() const { return placeList_; }
    [[nodiscard]] QString Summary() const;
    // The count last given to SetPlaces.
    [[nodiscard]] uint64_t Count() const { return count_; }

    // "1 folder could not be read", "3 folders could not be read".
    [[nodiscard]] static QString CountText(uint64_t count);

private:
    QLabel* summary_;        // the count, and how many of them are listed
    QTreeWidget* placeList_; // columns "Place" and "Reason"
    uint64_t count_ = 0;     // as last given
};

} // namespace quarrow
