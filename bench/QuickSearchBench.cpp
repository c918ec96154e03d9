// How long the desktop's search field takes to list its answer after a keystroke: the time
// from QuickSearch::Search to its answer, over the catalog of the user (XDG_CACHE_HOME), for
// each prefix of a few typed patterns, wildcards and regular expressions; then the same while
// each keystroke comes before the last answer, as fast typing does. The first line is the time
// to make the name table when it is not there yet. Each answer's wall time is given with the
// processor time it took.
// Usage: quick_search_bench

#include "catalog/CatalogStore.h"
#include "catalog/NameTable.h"
#include "catalog/QuickSearch.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

using namespace quarrow;
using Clock = std::chrono::steady_clock;

namespace {

struct Typed {
    std::string text;
    bool regularExpression;
};

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The processor time this process has taken, in milliseconds: the searcher's thread's while
// the main one waits. On a busy machine it tells the work from the wait for a processor.
double ProcessorMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

} // namespace

int main() {
    const std::string file = CatalogStore::DefaultFile();
    std::mutex lock;
    std::condition_variable answered;
    QuickAnswer last;
    bool arrived = false;
    ::unlink(NameTable::FileFor(file).c_str());
    const Clock::time_point made = Clock::now();
    QuickSearch search(file, 200, [&](QuickAnswer answer) {
        std::lock_guard guard(lock);
        last = std::move(answer);
        arrived = true;
        answered.notify_all();
    });
    const auto wait = [&](uint64_t request) {
        std::unique_lock guard(lock);
        answered.wait(guard, [&] { return arrived && last.request == request; });
        arrived = false;
        return last;
    };
    QuickAnswer first = wait(search.Search("zzqqxxnomatch", false, false));
    std::printf("table made and first answer: %.1f ms\n", Milliseconds(Clock::now() - made));

    const std::vector<Typed> patterns = {
        {"Makefile", false}, {"*.c", false},     {"*.c;*.h", false},
        {"lib*.so", false},  {"\\.[ch]$", true}, {"^lib.*\\.so\\.[0-9]+$", true},
    };
    double worst = 0;
    double worstProcessor = 0;
    for (const Typed& typed : patterns) {
        std::printf("%s%s\n", typed.text.c_str(), typed.regularExpression ? " (expression)" : "");
        for (size_t length = 1; length <= typed.text.size(); ++length) {
            const std::string prefix = typed.text.substr(0, length);
            const Clock::time_point start = Clock::now();
            const double processorStart = ProcessorMilliseconds();
            const QuickAnswer answer = wait(search.Search(prefix, typed.regularExpression, false));
            const double took = Milliseconds(Clock::now() - start);
            const double processor = ProcessorMilliseconds() - processorStart;
            worst = std::max(worst, took);
            worstProcessor = std::max(worstProcessor, processor);
            std::printf("  %-24s %8.1f ms (processor %6.1f ms) %8llu found%s%s\n", prefix.c_str(),
                        took, processor, static_cast<unsigned long long>(answer.found),
                        answer.error.empty() ? "" : "  ", answer.error.c_str());
        }
    }
    // Fast typing: every keystroke at once; only the last one is answered.
    const Clock::time_point start = Clock::now();
    uint64_t request = 0;
    for (const Typed& typed : patterns)
        for (size_t length = 1; length <= typed.text.size(); ++length)
            request = search.Search(typed.text.substr(0, length), typed.regularExpression, false);
    wait(request);
    std::printf("every keystroke at once, last one answered: %.1f ms\n",
                Milliseconds(Clock::now() - start));
    std::printf("slowest answer to one keystroke: %.1f ms (processor %.1f ms)\n", worst,
                worstProcessor);
    return 0;
}
