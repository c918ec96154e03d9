#pragma once

#include "resources/UiLanguage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarrow::cli {

enum class Command { None, Help, Version, Ls, Find, Resolve, Du, Index };

// Whether find and du answer from the catalog for starts in indexed places.
enum class CatalogUse {
    WhenLive, // only where the catalog is kept live by change notifications
    Always,   // --catalog: where it has the place, however old
    Never,    // --walk: every start is walked (and the catalog refreshed on the way)
};

// The command line, parsed once; the commands only read it.
struct CliOptions {
    Command command = Command::None;
    std::vector<std::string> operands; // what follows the command's options

    // find
    bool regularExpression = false;
    bool matchCase = false;
    int workers = 5; // -j, --threads: worker threads of find and du
    bool nulTerminated = false;

    // The result tree (find --tree, du)
    bool tree = false;
    std::optional<int> sortColumn; // 0 name, 1 size, 2 type (ordered by modification time)
    bool descending = false;
    std::optional<std::string> saveFile;
    int depth = 3;          // du: levels shown below the start node
    bool allocated = false; // du: count the space allocated on disk, not the apparent size

    CatalogUse catalogUse = CatalogUse::WhenLive;

    // Bounds on what a walk and a listing hold (see TreeLimits).
    int nestingLimit = 100000;  // --nesting-limit: levels below the Desktop
    int listingLimit = 1000000; // --listing-limit: entries of one folder

    // Network access.
    uint16_t port = 445;
    int timeoutSeconds = 5;
    std::optional<std::string> user; // --user USER[%DOMAIN]
    std::optional<std::string> domain;
    std::optional<std::string> authenticationFile; // -A FILE, smbclient's format

    std::string error; // set when the command line is unusable
};

// args are the arguments after the program's name. Options may come before or after the
// command; "--" ends them. Never throws: an unusable command line sets error.
CliOptions ParseCommandLine(const std::vector<std::string>& args);
CliOptions ParseCommandLine(int argc, char** argv);

// The usage text printed by --help, in English, and the same in French (cli/FrenchUsage.cpp).
const char* UsageText();
const char* FrenchUsageText();
// The usage text in language.
const char* UsageText(UiLanguage language);

// Exit statuses.
// As grep has them: 0 something matched and nothing was skipped, 1 nothing matched and nothing
// was skipped, 2 bad input, or something skipped (a folder, server or share that could not be
// listed, a failed save) after all that was found was printed.
enum ExitCode : int { ExitOk = 0, ExitNoMatch = 1, ExitBadInput = 2, ExitTrouble = 2 };

} // namespace quarrow::cli
