#include "cli/Progress.h"

#include "search/SearchEngine.h"

#include <string>
#include <sys/ioctl.h>

namespace quarrow::cli {

void ShowProgress(const SearchEngine& engine, std::FILE* err) {
    winsize size{};
    const size_t width =
        ::ioctl(::fileno(err), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
    std::string line = std::to_string(engine.FoldersEntered()) + " folders, " +
                       std::to_string(engine.FilesReported()) + " files: " + engine.StatusText();
    if (line.size() >= width)
        line.resize(width - 1);
    std::fprintf(err, "\r\033[K%s", line.c_str());
    std::fflush(err);
}

void ClearProgress(std::FILE* err) {
    std::fputs("\r\033[K", err);
}

} // namespace quarrow::cli
