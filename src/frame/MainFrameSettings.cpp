// The main window's "UI" settings: read at creation, written at destruction.
#include "frame/CMainFrame.h"
#include "frame/COutputBar.h"
#include "platform/TreeLimits.h"
#include "session/ProfileSettings.h"
#include "ui/COptionsDlg.h"

#include <QSplitter>

namespace quarrow {

// Reads the "UI" group, then "Catalog". Unset UI keys take fixed defaults, while unset catalog
// keys keep the values the members already hold. All values are clamped only after both groups are
// read, so an out-of-range stored value is corrected before use and is written back corrected by
// WriteSettings.
void CMainFrame::ReadSettings() {
    const std::unique_ptr<QSettings> settings = OpenProfile();
    settings->beginGroup("UI");
    columnSplitterWidth = ProfileInt(*settings, "ColumnSplitterWidth", 200);
    windowPos = settings->value("WindowPos").toString();
    outputFloatingPos = settings->value("OutputFloatingPos").toString();
    outputVisibility = ProfileInt(*settings, "OutputVisibility", 1);
    outputMode = ProfileInt(*settings, "OutputMode", 1);
    workerCount = ProfileInt(*settings, "SearchThreadNumber", 5);
    searchTimeout = ProfileInt(*settings, "SearchTimeout", 30);
    nestingLimit = ProfileInt(*settings, "NestingLimit", TreeLimits::DefaultDepth);
    listingLimit = ProfileInt(*settings, "ListingLimit", TreeLimits::DefaultEntries);
    // Stored as an integer; any nonzero value reads as true.
    diskUsageAllocated = ProfileInt(*settings, "DiskUsageAllocated", 0) != 0;
    settings->endGroup();
    settings->beginGroup("Catalog");
    catalogCheckMinutes = ProfileInt(*settings, "CheckIntervalMinutes", catalogCheckMinutes);
    catalogMaxMegabytes = ProfileInt(*settings, "MaxMegabytes", catalogMaxMegabytes);
    settings->endGroup();
    catalogCheckMinutes =
        std::clamp(catalogCheckMinutes, COptionsDlg::MinCheckMinutes, COptionsDlg::MaxCheckMinutes);
    catalogMaxMegabytes = std::clamp(catalogMaxMegabytes, COptionsDlg::MinCatalogMegabytes,
                                     COptionsDlg::MaxCatalogMegabytes);
    // The Options dialog never stores a count outside 0 to 50; one from elsewhere is clamped.
    workerCount = std::clamp(workerCount, 0, 50);
    // The lower bound of 1 keeps both limits positive, so the unsigned casts below never wrap; a
    // stored 0 becomes 1.
    nestingLimit = std::clamp(nestingLimit, 1, COptionsDlg::MaxLimit);
    listingLimit = std::clamp(listingLimit, 1, COptionsDlg::MaxLimit);
    SetTreeLimits({static_cast<uint32_t>(nestingLimit), static_cast<uint32_t>(listingLimit)});
}

// Refreshes the layout members from the live widgets first, then writes every member. The catalog
// group is written even when unchanged.
void CMainFrame::WriteSettings() {
    if (splitter_ != nullptr && !splitter_->sizes().isEmpty())
        columnSplitterWidth = splitter_->sizes().front();
    windowPos = RectText(geometry());
    // A floating panel keeps its rectangle; a docked one keeps the rectangle of an earlier run.
    if (outputBar_ != nullptr) {
        if (outputBar_->isFloating()) {
            outputFloatingPos = RectText(outputBar_->frameGeometry());
            // Mode 2 means floating, 1 means docked; ReadSettings defaults to docked.
            outputMode = 2;
        } else {
            outputMode = 1;
        }
        // Without an output bar, the visibility and mode read at startup are kept.
        outputVisibility = outputBar_->isHidden() ? 0 : 1;
    }
    const std::unique_ptr<QSettings> settings = OpenProfile();
    settings->beginGroup("UI");
    settings->setValue("ColumnSplitterWidth", columnSplitterWidth);
    settings->setValue("WindowPos", windowPos);
    settings->setValue("OutputFloatingPos", outputFloatingPos);
    settings->setValue("OutputVisibility", outputVisibility);
    settings->setValue("OutputMode", outputMode);
    settings->setValue("SearchThreadNumber", workerCount);
    settings->setValue("SearchTimeout", searchTimeout);
    settings->setValue("NestingLimit", nestingLimit);
    settings->setValue("ListingLimit", listingLimit);
    settings->setValue("DiskUsageAllocated", diskUsageAllocated ? 1 : 0);
    settings->endGroup();
    settings->beginGroup("Catalog");
    settings->setValue("CheckIntervalMinutes", catalogCheckMinutes);
    settings->setValue("MaxMegabytes", catalogMaxMegabytes);
    settings->endGroup();
    // Flushes the values to the profile now rather than leaving it to the settings object's
    // destruction.
    settings->sync();
}

} // namespace quarrow
