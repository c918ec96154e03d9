# The desktop program: Qt 6 Widgets over the engine. Everything but main() goes into
# quarrow_gui, so that the window tests link the same code the program runs.
find_package(Qt6 REQUIRED COMPONENTS Widgets Concurrent DBus Test LinguistTools)
# Logins kept across sessions go to the desktop's secret store (Secret Service) through it.
find_package(Qt6Keychain REQUIRED)

# session/ is the Qt support code below the windows (the desktop session, the keyring, the
# settings, icons and texts the views share): it includes nothing from the windows' folders, and
# the program hands it what it needs of them (the login dialog, from app/). ui/ holds the
# dialogs.
add_library(quarrow_gui STATIC
    app/CQuarrowApp.cpp
    app/ProgramArguments.cpp
    app/UiTranslations.cpp
    controls/CAddressBar.cpp
    controls/CAddressCombo.cpp
    controls/CMultiTree.cpp
    controls/CTreeListCtrl.cpp
    controls/QuickSearchBar.cpp
    controls/UpDownEdit.cpp
    frame/CMainFrame.cpp
    frame/COutputBar.cpp
    frame/CommandState.cpp
    frame/MainFrameBrowse.cpp
    frame/MainFrameCatalog.cpp
    frame/LiveResults.cpp
    frame/MainFrameLiveResults.cpp
    frame/MainFrameCommands.cpp
    frame/MainFrameQuickSearch.cpp
    frame/MainFrameSearch.cpp
    frame/MainFrameSettings.cpp
    frame/MainFrameTreemap.cpp
    frame/TreemapFrame.cpp
    session/ColumnHeadings.cpp
    session/DesktopCatalog.cpp
    session/DesktopSession.cpp
    session/FailureMessage.cpp
    session/ItemActions.cpp
    session/KeyringLogins.cpp
    session/KindIcons.cpp
    session/NodeTexts.cpp
    session/ProfileSettings.cpp
    session/RecentList.cpp
    ui/AboutDialog.cpp
    ui/CFindFilesDlg.cpp
    ui/CatalogPage.cpp
    ui/CNodeDlg.cpp
    ui/COptionsDlg.cpp
    ui/HelpDialog.cpp
    ui/LoginDialog.cpp
    ui/RunEndText.cpp
    ui/SkippedPlacesDialog.cpp
    views/CLeftView.cpp
    views/CQuarrowView.cpp
    views/ColumnFit.cpp
    views/ResourceListModel.cpp
    views/ResourceTreeModel.cpp
    views/ResultTreeModel.cpp
    views/SizeShareDelegate.cpp
    views/TreemapPainter.cpp
    views/TreemapView.cpp
)
set_target_properties(quarrow_gui PROPERTIES AUTOMOC ON AUTORCC ON)
target_include_directories(quarrow_gui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quarrow_gui PUBLIC quarrow_core Qt6::Widgets Qt6Keychain::Qt6Keychain
                                  PRIVATE Qt6::Concurrent Qt6::DBus)
# Qt's headers come in through the imported targets as system includes; our own logging
# category macros and signal names stay under -Werror.
target_compile_definitions(quarrow_gui PUBLIC QT_NO_KEYWORDS)

# The French texts: lrelease turns data/translations/quarrow_fr.ts into quarrow_fr.qm, built
# into the program as :/i18n/quarrow_fr.qm (app/UiTranslations loads it from there).
# When texts in tr() change, refresh the .ts from the sources with
#     cmake --build --preset asan --target update_translations
# (quarrow_gui_lupdate does the same for this target): new texts arrive as unfinished entries
# with no translation, texts no longer in the sources leave the file. Translate the new
# entries (Qt Linguist, or in the file: fill <translation> and drop type="unfinished"), then
# commit the .ts. Until then an untranslated text shows in English.
qt_add_translations(quarrow_gui
    TS_FILES ${PROJECT_SOURCE_DIR}/data/translations/quarrow_fr.ts
    RESOURCE_PREFIX /i18n
    # No line numbers in the file, so that a refresh after merging changes only real entries.
    LUPDATE_OPTIONS -locations none -no-obsolete)

add_executable(quarrow app/main.cpp)
target_link_libraries(quarrow PRIVATE quarrow_gui)
# Defined in the same folder as quarrow-cli, so both programs land in one output folder.

include(GNUInstallDirs)
install(TARGETS quarrow RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/quarrow.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/quarrow.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# What software centres list: the description and the desktop entry it launches (AppStream).
install(FILES ${PROJECT_SOURCE_DIR}/data/com.vellumcraft.quarrow.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
