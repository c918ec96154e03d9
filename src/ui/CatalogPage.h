#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace quarrow {

class DesktopCatalog;
class UpDownEdit;

// The Options dialog's page for the catalog: the indexed places with their state (files, size,
// last full read, live or why not, or how far a reading has come), Add (a chosen folder, or a
// typed address such as //server/share), Remove and Update, which act at once; and the
// catalog's settings (the check interval in minutes and the bound of its file in MiB), which
// the dialog applies when accepted. Without a catalog (null) it shows the settings alone.
// User-interface thread only.
class CatalogPage : public QWidget {
    Q_OBJECT
public:
    CatalogPage(DesktopCatalog* catalog, QWidget* parent = nullptr);

    [[nodiscard]] QTreeWidget* PlaceList() const { return placeList_; }
    [[nodiscard]] UpDownEdit* CheckEdit() const { return checkEdit_; }
    [[nodiscard]] UpDownEdit* SizeEdit() const { return sizeEdit_; }
    [[nodiscard]] QString Problem() const;

    // Adds the typed address, or the folder chosen, as a place.
    void AddTyped();
    void ChooseFolder();
    // Remove and Update act on the selected places.
    void RemoveSelected();
    void UpdateSelected();
    // Shows the places as the catalog last counted them.
    void ShowPlaces();

    // The columns of the list.
    enum Column { PlaceColumn, FilesColumn, SizeColumn, ReadColumn, StateColumn };

private:
    [[nodiscard]] std::vector<std::string> SelectedPlaces() const;

    DesktopCatalog* catalog_; // not owned; may be null
    QTreeWidget* placeList_;
    QLineEdit* addressEdit_;
    QPushButton* addButton_;
    QPushButton* chooseButton_;
    QPushButton* removeButton_;
    QPushButton* updateButton_;
    QLabel* problem_;
    UpDownEdit* checkEdit_;
    UpDownEdit* sizeEdit_;
};

} // namespace quarrow
