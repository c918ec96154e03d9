/*
 * Sets the interface language from the session and sends engine log lines to standard error. It
 * then parses the arguments, applies the nesting and listing limits, and runs the chosen command
 * with standard output and standard error. A parse error, or no command, exits with ExitBadInput.
 */
#include "cli/CliOptions.h"
#include "cli/FindCommand.h"
#include "cli/IndexCommand.h"
#include "cli/LsCommand.h"
#include "cli/Messages.h"
#include "cli/TreeCommands.h"
#include "platform/EngineLog.h"
#include "platform/TreeLimits.h"
#include "resources/UiLanguage.h"

#include <cstdio>

using namespace quarrow::cli;

int main(int argc, char** argv) {
    // Messages and the units of sizes follow the session; what is printed on standard output
    // keeps its English form, for scripts.
    quarrow::SetUiLanguage(quarrow::SessionUiLanguage());
    quarrow::SetLogSink([](const std::string& message) { PrintError(stderr, message); });
    const CliOptions options = ParseCommandLine(argc, argv);
    // A non-empty error means parsing failed, and nothing else in options is used then.
    if (!options.error.empty()) {
        PrintError(stderr, options.error + " (see quarrow-cli --help)");
        return ExitBadInput;
    }
    // The limits are set before any command runs, so they are in place before a command walks a
    // tree.
    quarrow::SetTreeLimits(
        {static_cast<uint32_t>(options.nestingLimit), static_cast<uint32_t>(options.listingLimit)});
    switch (options.command) {
    case Command::Help:
        std::fputs(UsageText(quarrow::CurrentUiLanguage()), stdout);
        return ExitOk;
    case Command::Version:
        std::puts("quarrow-cli " QUARROW_VERSION);
        return ExitOk;
    case Command::Ls:
        return RunLs(options, stdout, stderr);
    case Command::Find:
        return RunFind(options, stdout, stderr);
    case Command::Du:
        return RunDu(options, stdout, stderr);
    case Command::Resolve:
        return RunResolve(options, stdout, stderr);
    case Command::Index:
        return RunIndex(options, stdout, stderr);
    // None, and any command not listed, ends at the ExitBadInput below.
    case Command::None:
        break;
    }
    return ExitBadInput;
}
