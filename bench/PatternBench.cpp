// Time to match one long file name against heavy-looking patterns, wildcards and regular
// expressions alike. Each pattern runs against 255-byte names of three kinds: ASCII, UTF-8 with
// non-ASCII characters, and bytes that are not UTF-8 (matched by the byte-wise form). "steady"
// matches many names with one compiled pattern, as a search does within a folder; "fresh"
// compiles the pattern and matches 64 names, so it counts building the matcher's states too.
// Both report the time per name. A pattern the engine refuses is listed with its reason.
// Usage: pattern_bench [--benchmark_filter=...]

#include "search/FilePattern.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

using namespace quarrow;

namespace {

// One benchmark case: label goes into the registered benchmark's name, and text and
// regularExpression are handed together to ExpressionForPattern, the flag being false for the
// wildcard cases and true for the regular expressions.
struct Pattern {
    std::string label;
    std::string text;
    bool regularExpression;
};

// Builds the 18 cases. The two long texts have no separator before their first item: words is 200
// alternatives such as wörd0|wörd7919|wörd15838, and extensions is 100 wildcards,
// *.e0;*.e1;...;*.e99.
std::vector<Pattern> Patterns() {
    std::string words;
    for (int i = 0; i < 200; ++i)
        words += (i == 0 ? "" : "|") + std::string("wörd") + std::to_string(i * 7919);
    std::string extensions;
    for (int i = 0; i < 100; ++i)
        extensions += (i == 0 ? "" : ";") + std::string("*.e") + std::to_string(i);
    // The not-UTF-8 labels spell the backslash out, so the benchmark name stays printable while
    // the text carries the raw byte.
    return {
        {"wildcard *a*a*a*a*a*b", "*a*a*a*a*a*b", false},
        {"wildcard *é*é*é*é*x", "*é*é*é*é*x", false},
        {"wildcard 20 x ?", std::string(20, '?') + "x", false},
        {"wildcard 100 extensions", extensions, false},
        {"(a|aa)*b", "(a|aa)*b", true},
        {"(.*)*x", "(.*)*x", true},
        {"((a*)*)*$", "((a*)*)*$", true},
        {"(x+x+)+y", "(x+x+)+y", true},
        {"[[:alpha:]]*[[:digit:]]{1,200}", "[[:alpha:]]*[[:digit:]]{1,200}", true},
        {"(.*){1,255}", "(.*){1,255}", true},
        {"200 alternatives", words, true},
        {"(.?){490}x", "(.?){490}x", true},
        {"^(.?){490}x", "^(.?){490}x", true},
        {"(a|.?){450}x", "(a|.?){450}x", true},
        {"not UTF-8: \\xff|^(.?){1000}x", "\xff|^(.?){1000}x", true},
        {"not UTF-8: \\xff|(a|.?){1000}x", "\xff|(a|.?){1000}x", true},
        {"(.?){1000}x", "(.?){1000}x", true},
        {".{1000}", ".{1000}", true},
    };
}

// Makes 64 names of the given kind; any kind other than ascii or utf8 gets the byte-wise form. The
// letter at position i of name k is 'a' + (k*7+i) % 26, so name 0 starts with a and name 1 with h.
// In utf8, every third position is é (two bytes) and every seventh of the rest is 日 (three bytes),
// so position 21 is é.
std::vector<std::string> Names(const std::string& kind) {
    std::vector<std::string> names;
    for (int k = 0; k < 64; ++k) {
        std::string name;
        // The loop stops once the name reaches 255 bytes, so in utf8 the last character can run
        // past that: é at byte 254 makes 256 bytes, and 日 at byte 254 makes 257. The ascii and
        // bytes names end at exactly 255.
        for (int i = 0; name.size() < 255; ++i) {
            const char letter = static_cast<char>('a' + (k * 7 + i) % 26);
            if (kind == "ascii")
                name += letter;
            else if (kind == "utf8")
                name += i % 3 == 0 ? std::string("é") : i % 7 == 0 ? "日" : std::string(1, letter);
            else
                name += i % 2 == 0 ? std::string(1, letter) : "\xe9";
        }
        // Pops bytes until IsValidUtf8 accepts the first 255, so a character split by the cut is
        // dropped whole and a utf8 name can end shorter than 255.
        while (kind == "utf8" && !IsValidUtf8(name.substr(0, 255)))
            name.pop_back();
        name.resize(std::min<size_t>(name.size(), 255));
        names.push_back(name);
    }
    return names;
}

// Compiles once, before the timed loop, so only Matches is timed; a pattern Compile refuses is
// reported through SkipWithError with its message instead of a time.
void Steady(benchmark::State& state, const Pattern& pattern, const std::string& kind) {
    FilePattern compiled;
    std::string error;
    if (!compiled.Compile(ExpressionForPattern(pattern.text, pattern.regularExpression), false,
                          error)) {
        state.SkipWithError(("refused: " + error).c_str());
        return;
    }
    const std::vector<std::string> names = Names(kind);
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(compiled.Matches(names[next]));
        next = (next + 1) % names.size();
    }
    // kIsIterationInvariantRate counts the value 1 once per iteration as a rate over the run time,
    // and kInvert turns that rate into seconds per name.
    state.counters["per_name"] = benchmark::Counter(
        1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The names and the expression are made before the timed loop. Each iteration then constructs and
// compiles a new FilePattern, so compiling is timed together with the 64 matches.
void Fresh(benchmark::State& state, const Pattern& pattern, const std::string& kind) {
    const std::vector<std::string> names = Names(kind);
    const std::string expression = ExpressionForPattern(pattern.text, pattern.regularExpression);
    for (auto _ : state) {
        FilePattern compiled;
        std::string error;
        if (!compiled.Compile(expression, false, error)) {
            state.SkipWithError(("refused: " + error).c_str());
            return;
        }
        for (const std::string& name : names)
            benchmark::DoNotOptimize(compiled.Matches(name));
    }
    // The same counter with 64 names per iteration: 640 µs for one compile and 64 matches shows as
    // 10 µs per name.
    state.counters["per_name"] = benchmark::Counter(static_cast<double>(names.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

} // namespace

// Registers a steady and a fresh benchmark for each case and kind, 18 × 3 × 2 = 108 in all, named
// like steady/utf8/<label>. Registration comes before Initialize, so --benchmark_filter can pick
// among them by name.
int main(int argc, char** argv) {
    for (const Pattern& pattern : Patterns())
        for (const char* kind : {"ascii", "utf8", "bytes"}) {
            benchmark::RegisterBenchmark(
                ("steady/" + std::string(kind) + "/" + pattern.label).c_str(), Steady, pattern,
                std::string(kind))
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(
                ("fresh/" + std::string(kind) + "/" + pattern.label).c_str(), Fresh, pattern,
                std::string(kind))
                ->Unit(benchmark::kMicrosecond);
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
