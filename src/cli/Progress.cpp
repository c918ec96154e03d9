#include "cli/Progress.h"

#include "cli/TerminalText.h"
#include "resources/Translation.h"
#include "search/SearchEngine.h"

#include <string>
#include <sys/ioctl.h>

namespace quarrow::cli {

// The folder's name is the walk's, so its control characters show as they do in results.
void ShowProgress(const SearchEngine& engine, std::FILE* err) {
    winsize size{};
    const size_t width =
        ::ioctl(::fileno(err), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
    std::string line =
        "\r\033[K" +
        ShownOnTerminal(Translated(std::to_string(engine.FoldersEntered()) + " folders, " +
                                   std::to_string(engine.FilesReported()) +
                                   " files: " + engine.StatusText()));
    // Cut where a character begins, so that no sequence is left half written.
    const size_t room = width - 1 + 4; // the four bytes that clear the line take no column
    if (line.size() > room) {
        size_t end = room;
        while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xc0) == 0x80)
            --end;
        line.resize(end);
    }
    std::fwrite(line.data(), 1, line.size(), err);
    std::fflush(err);
}

void ClearProgress(std::FILE* err) {
    std::fputs("\r\033[K", err);
}

} // namespace quarrow::cli
