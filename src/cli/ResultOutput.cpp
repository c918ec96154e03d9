/*
 * Turns a finished search into output. FinishResults sorts the tree when a column was chosen,
 * prints it through PrintResultTree unless maxDepth is below -1, and flushes out. Only then does
 * it save the file and warn about saved paths holding line breaks. CheckSaveFile runs the
 * save-target check before a walk, and ReportSkippedPlaces hooks the engine so each unreadable
 * place is printed as it happens.
 */
#include "cli/ResultOutput.h"

#include "cli/Messages.h"
#include "cli/TerminalText.h"
#include "search/ResultSaving.h"
#include "search/ResultTree.h"
#include "search/SearchEngine.h"

#include <string>
#include <unistd.h>

namespace quarrow::cli {

bool ShowsOnTerminal(std::FILE* out) {
    return ::isatty(::fileno(out)) != 0;
}

void PrintResultTree(const ResultTree& results, int maxDepth, std::FILE* out) {
    const bool terminal = ShowsOnTerminal(out);
    results.Visit(
        [&](const ResultItemData& item, int depth) {
            // Every column, not only the name: nothing unescaped reaches the terminal.
            const auto shown = [terminal](const std::string& text) {
                return terminal ? ShownOnTerminal(text) : text;
            };
            // Indent grows two spaces per level: an item at depth 2 starts with four spaces.
            std::string line(static_cast<size_t>(depth) * 2, ' ');
            line += shown(item.name);
            line += '\t';
            line += shown(item.sizeText);
            line += '\t';
            line += shown(item.typeText);
            line += '\n';
            std::fwrite(line.data(), 1, line.size(), out);
        },
        maxDepth);
}

void ReportSkippedPlaces(SearchEngine& engine, std::FILE* err, bool clearLine) {
    // Replaces any handler already set on the engine; err is captured as a pointer, so the stream
    // must stay open while the engine's runs can report.
    engine.onSkipped = [err, clearLine](const SkippedPlace& place) {
        if (clearLine)
            std::fputs("\r\033[K", err);
        PrintError(err, "cannot read " + place.path + ": " + place.reason);
    };
}

bool CheckSaveFile(const CliOptions& options, std::FILE* err) {
    std::string error;
    // Without --save there is nothing to check and the run goes ahead.
    if (options.saveFile && !CheckSaveTarget(*options.saveFile, error)) {
        PrintError(err, error);
        return false;
    }
    return true;
}

bool FinishResults(const CliOptions& options, ResultTree& results, int maxDepth, std::FILE* out,
                   std::FILE* err) {
    if (options.sortColumn)
        results.Sort(*options.sortColumn, !options.descending);
    if (maxDepth >= -1)
        PrintResultTree(results, maxDepth, out);
    // Printed results reach out before any save error or warning is written to err.
    std::fflush(out);
    if (options.saveFile) {
        std::string error;
        size_t withLineBreaks = 0;
        if (!SaveResults(results, *options.saveFile, error, withLineBreaks)) {
            PrintError(err, error);
            return false;
        }
        // One such path prints "1 saved path holds a line break…", three print "3 saved paths
        // hold…"; the save itself still counts as success.
        if (withLineBreaks > 0)
            PrintError(err, std::to_string(withLineBreaks) + " saved path" +
                                (withLineBreaks == 1 ? " holds" : "s hold") +
                                " a line break, which the saved list cannot show unambiguously");
    }
    return true;
}

} // namespace quarrow::cli
