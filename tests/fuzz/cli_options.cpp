// The command line, any arguments at all: the parse never throws, and the operands (patterns,
// addresses, paths) come out byte for byte as typed, never split, unquoted or dropped.
//
// Input: a byte choosing the layout, then the arguments, separated by NUL bytes (no argument
// can hold one). Layout 0 puts "find --" in front of them, so every one is an operand.
#include "FuzzInput.h"
#include "cli/CliOptions.h"

#include <algorithm>

using namespace quarrow;
using namespace quarrow::cli;

namespace {

bool IsCommand(const std::string& word) {
    return word == "ls" || word == "find" || word == "du" || word == "resolve" || word == "index";
}

// Whether items appear in args in the same order, each one whole.
bool InOrderWithin(const std::vector<std::string>& items, const std::vector<std::string>& args) {
    auto position = args.begin();
    for (const std::string& item : items) {
        position = std::find(position, args.end(), item);
        if (position == args.end())
            return false;
        ++position;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Reader input(fuzz::Bytes(data, size));
    const bool afterEnd = input.Byte() % 4 == 0;
    std::vector<std::string> typed;
    if (!input.Empty())
        typed = fuzz::Split(input.Rest(), '\0');

    std::vector<std::string> args = typed;
    if (afterEnd)
        args.insert(args.begin(), {"find", "--"});
    const CliOptions options = ParseCommandLine(args);

    if (afterEnd) {
        // After "--" everything is an operand, '-' or not.
        FUZZ_CHECK(options.command == Command::Find && options.operands == typed);
        FUZZ_CHECK(options.error.empty() == (typed.size() >= 2));
        return 0;
    }
    FUZZ_CHECK(InOrderWithin(options.operands, args));
    const bool noOptions = std::none_of(
        args.begin(), args.end(), [](const std::string& arg) { return arg.starts_with('-'); });
    if (noOptions && !args.empty() && IsCommand(args.front()))
        FUZZ_CHECK(std::equal(options.operands.begin(), options.operands.end(), args.begin() + 1,
                              args.end()));
    return 0;
}
