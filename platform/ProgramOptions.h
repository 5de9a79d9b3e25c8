#pragma once
// The options every program of the package answers before it reads or writes anything: -h or --help prints how the
// program is called and ends, --version prints its version and ends, and an option it does not know is refused with
// a message (exit 2). "--" ends the options, so that a name beginning with "-" can still be given. Plain C++, for
// the helper programs that link nothing of Qt.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace ProgramOptions {

struct Program {
    const char *name;     // as the user types it
    const char *version;  // the package's version
    const char *help;     // the usage lines and what the program does, ending with a newline
};

struct Arguments {
    std::optional<int> exitCode;   // set when the program has answered and ends with this code
    std::vector<std::string> rest; // the arguments that are not options, in order
};

// Whether the argument is an option: it begins with "-" and is more than that.
inline bool IsOption(const char *argument)
{
    return argument[0] == '-' && argument[1] != '\0';
}

inline int Refuse(const Program &program, const char *argument)
{
    std::fprintf(stderr, "%s: unknown option '%s'\nTry '%s --help'.\n", program.name, argument, program.name);
    return 2;
}

// The answer to -h, --help and --version anywhere before "--"; nothing when they are not given.
inline std::optional<int> AnswerHelpOrVersion(int argc, char **argv, const Program &program)
{
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::fputs(program.help, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", program.name, program.version);
            return 0;
        }
    }
    return std::nullopt;
}

// Help, version, or the arguments that are not options; any other option is refused.
inline Arguments Parse(int argc, char **argv, const Program &program)
{
    Arguments a;
    if ((a.exitCode = AnswerHelpOrVersion(argc, argv, program)))
        return a;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        if (options && std::strcmp(argv[i], "--") == 0) {
            options = false;
        } else if (options && IsOption(argv[i])) {
            a.exitCode = Refuse(program, argv[i]);
            return a;
        } else {
            a.rest.emplace_back(argv[i]);
        }
    }
    return a;
}

}  // namespace ProgramOptions
