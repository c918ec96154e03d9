# The desktop program: Qt 6 Widgets over the engine. Everything but main() goes into
# quarrow_gui, so that the window tests link the same code the program runs.
find_package(Qt6 REQUIRED COMPONENTS Widgets Concurrent Test)

add_library(quarrow_gui STATIC
    app/CQuarrowApp.cpp
    controls/CAddressBar.cpp
    controls/CAddressCombo.cpp
    controls/CMultiTree.cpp
    controls/CTreeListCtrl.cpp
    frame/CMainFrame.cpp
    frame/COutputBar.cpp
    frame/CTreemapFrame.cpp
    frame/CommandState.cpp
    frame/MainFrameBrowse.cpp
    frame/MainFrameCommands.cpp
    frame/MainFrameSearch.cpp
    frame/MainFrameSettings.cpp
    frame/MainFrameTreemap.cpp
    ui/CAboutDlg.cpp
    ui/CFindFilesDlg.cpp
    ui/CNodeDlg.cpp
    ui/COptionsDlg.cpp
    ui/CSkippedPlacesDlg.cpp
    ui/DesktopSession.cpp
    ui/KindIcons.cpp
    ui/LoginDialog.cpp
    ui/ProfileSettings.cpp
    ui/RecentList.cpp
    views/CLeftView.cpp
    views/CQuarrowView.cpp
    views/CTreemapView.cpp
    views/ResourceListModel.cpp
    views/ResourceTreeModel.cpp
    views/ResultTreeModel.cpp
    views/SizeShareDelegate.cpp
    views/TreemapPainter.cpp
)
set_target_properties(quarrow_gui PROPERTIES AUTOMOC ON AUTORCC ON)
target_include_directories(quarrow_gui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quarrow_gui PUBLIC quarrow_core Qt6::Widgets PRIVATE Qt6::Concurrent)
# Qt's headers come in through the imported targets as system includes; our own logging
# category macros and signal names stay under -Werror.
target_compile_definitions(quarrow_gui PUBLIC QT_NO_KEYWORDS)

add_executable(quarrow app/main.cpp)
target_link_libraries(quarrow PRIVATE quarrow_gui)
# Defined in the same folder as quarrow-cli, so both programs land in one output folder.

include(GNUInstallDirs)
install(TARGETS quarrow RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/quarrow.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/quarrow.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
