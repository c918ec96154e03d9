#include "cli/ResultOutput.h"

#include "cli/Messages.h"
#include "search/ResultSaving.h"
#include "search/ResultTree.h"

#include <string>

namespace quarrow::cli {

void PrintResultTree(const ResultTree& results, int maxDepth, std::FILE* out) {
    results.Visit(
        [&](const ResultItemData& item, int depth) {
            std::string line(static_cast<size_t>(depth) * 2, ' ');
            line += item.name;
            line += '\t';
            line += item.sizeText;
            line += '\t';
            line += item.typeText;
            line += '\n';
            std::fwrite(line.data(), 1, line.size(), out);
        },
        maxDepth);
}

void ReportUnreadable(uint64_t folders, std::FILE* err) {
    if (folders > 0)
        std::fprintf(err, "quarrow-cli: %llu folder%s could not be read\n",
                     static_cast<unsigned long long>(folders), folders == 1 ? "" : "s");
}

bool FinishResults(const CliOptions& options, ResultTree& results, int maxDepth, std::FILE* out,
                   std::FILE* err) {
    if (options.sortColumn)
        results.Sort(*options.sortColumn, !options.descending);
    if (maxDepth >= -1)
        PrintResultTree(results, maxDepth, out);
    std::fflush(out);
    if (options.saveFile) {
        std::string error;
        if (!SaveResults(results, *options.saveFile, error)) {
            PrintError(err, error);
            return false;
        }
    }
    return true;
}

} // namespace quarrow::cli
