// A search pattern as the user types it, in either mode, compiled and matched against a name
// (any bytes, UTF-8 or not). A pattern either compiles or says why not; a compiled one matches
// any name without failing.
//
// Input: a byte of flags (regular expression, match case), the pattern, a NUL, the name.
#include "FuzzInput.h"
#include "search/FilePattern.h"

#include <algorithm>

using namespace quarrow;

namespace {

// Text that means itself as a wildcard pattern whatever the mode's special characters: letters,
// digits, a few plain marks, and characters beyond ASCII.
bool PlainText(std::string_view pattern) {
    return !pattern.empty() && IsValidUtf8(pattern) &&
           std::all_of(pattern.begin(), pattern.end(), [](char c) {
               return static_cast<unsigned char>(c) >= 0x80 || std::isalnum(c) != 0 ||
                      std::string_view(" ._-").find(c) != std::string_view::npos;
           });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Reader input(fuzz::Bytes(data, size));
    const uint8_t flags = input.Byte();
    const bool regularExpression = (flags & 1) != 0;
    const bool matchCase = (flags & 2) != 0;
    const std::string_view rest = input.Rest();
    const std::string pattern(rest.substr(0, rest.find('\0')));
    const std::string_view name =
        pattern.size() < rest.size() ? rest.substr(pattern.size() + 1) : std::string_view{};

    FilePattern compiled;
    std::string error;
    if (!compiled.Compile(ExpressionForPattern(pattern, regularExpression), matchCase, error)) {
        FUZZ_CHECK(!error.empty() && !compiled.Compiled());
        FUZZ_CHECK(!(!regularExpression && PlainText(pattern) && pattern.size() < 200));
        return 0;
    }
    FUZZ_CHECK(compiled.Compiled());
    const bool matches = compiled.Matches(name);
    if (!regularExpression) {
        if (std::all_of(pattern.begin(), pattern.end(), [](char c) { return c == '*'; }) &&
            !pattern.empty())
            FUZZ_CHECK(matches); // every name
        if (PlainText(pattern))
            FUZZ_CHECK(compiled.Matches(pattern)); // a name is found by typing it
    }
    (void)IsValidUtf8(name);
    return 0;
}
