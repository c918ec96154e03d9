/*
 * Gives each frame command its enabled and checked state under the frame's flags, one switch case
 * per command. The four view-mode commands share a radio mark, chosen by comparing the list
 * window's mode number with the number ModeOfCommand gives the command.
 */
#include "frame/CommandState.h"

namespace quarrow {
namespace {

// Maps a view command to the list window's mode number; ListMode, like any id not named here,
// falls to 3.
int ModeOfCommand(int commandId) {
    switch (commandId) {
    case command::Details:
        return 0;
    case command::SmallIcons:
        return 1;
    case command::LargeIcons:
        return 2;
    default:
        return 3;
    }
}

} // namespace

CommandState StateOf(int commandId, const FrameFlags& flags) {
    switch (commandId) {
    case command::Save:
        return {!flags.resultsEmpty, false};
    case command::Expand:
        return {flags.leftViewActive, false};
    case command::FindFrom:
        return {!flags.searching, false};
    case command::PauseFinding:
        return {flags.searching, flags.paused};
    case command::StopFinding:
        // StopFinding stays enabled while any run exists, paused or not.
        return {!flags.searchIdle, false};
    case command::ManageThread:
        return {flags.searching, false};
    case command::DiskUsage:
        return {flags.searchIdle, false};
    case command::ToolBar:
        return {true, flags.toolBarShown};
    case command::StatusBar:
        return {true, flags.statusBarShown};
    case command::OutputPanel:
        return {true, flags.outputShown};
    case command::SmallIcons:
    case command::LargeIcons:
    case command::ListMode:
    case command::Details:
        // With rightViewMode 1, only SmallIcons is checked; without a right view, none of the four
        // is.
        return {flags.rightViewExists,
                flags.rightViewExists && flags.rightViewMode == ModeOfCommand(commandId)};
    case command::LineUp:
        return {flags.rightViewExists && (flags.rightViewMode == 1 || flags.rightViewMode == 2),
                false};
    case command::ViewNothing:
        return {flags.rightViewExists, false};
    default:
        return {};
    }
}

} // namespace quarrow
