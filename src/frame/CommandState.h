#pragma once

namespace quarrow {

// The command numbers of the menu, the tool bar, the accelerators and the context menus.
namespace command {
enum : int {
    New = 32779,
    Save = 32777,
    Exit = 57665,
    Expand = 32775,
    LaunchExplorer = 32776,
    FindFrom = 32772,
    PauseFinding = 32790,
    StopFinding = 32774,
    ManageThread = 32803,
    DiskUsage = 32793,
    ExpandAll = 32800,
    CollapseAll = 32801,
    Options = 32780,
    ToolBar = 59392,
    StatusBar = 59393,
    OutputPanel = 32773,
    About = 57664,
    HelpTopics = 57667, // the program's help (F1)
    Refresh = 32771,
    HideOutput = 32778,
    RefreshTree = 32781,
    SmallIcons = 59408,
    LargeIcons = 59409,
    ListMode = 59410,
    Details = 59411,
    LineUp = 59412,
    ViewNothing = 59413,
    Treemap = 32810, // the result tree as a treemap, in a window of its own
};
} // namespace command

// What the frame knows when it brings its commands up to date.
struct FrameFlags {
    bool searching = false; // a search or disk-usage run has workers
    bool searchIdle = true; // no run at all
    bool paused = false;
    bool resultsEmpty = true;
    bool rightViewExists = true;
    int rightViewMode = 0; // the list window's mode: 0 details, 1 small, 2 large icons, 3 list
    bool toolBarShown = true;
    bool statusBarShown = true;
    bool outputShown = true;
    bool leftViewActive = true; // the left view is the active view
};

struct CommandState {
    bool enabled = true;
    bool checked = false; // check or radio mark
    bool operator==(const CommandState&) const = default;
};

// The enabled and checked state of a command under the flags: the one place where the
// enabling rules live. Commands without a rule are enabled and unchecked.
CommandState StateOf(int commandId, const FrameFlags& flags);

} // namespace quarrow
