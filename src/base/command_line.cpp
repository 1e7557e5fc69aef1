/*
 * Prints the version or the usage text to standard output, and returns a status only for those two
 * arguments.
 */
#include "base/command_line.h"

#include "base/version.h"

#include <cstdio>
#include <cstring>

namespace velkora {

std::optional<int> answerInformationArguments(int argc, char** argv, const char* program,
                                              const char* help) {
    // Only a command line with exactly one argument is answered, so "--version" followed by
    // anything else gives an empty result.
    if (argc != 2)
        return std::nullopt;
    const char* argument = argv[1];
    if (std::strcmp(argument, "--version") == 0) {
        std::printf("%s %s\n", program, Version::current().text().toUtf8().constData());
        return 0;
    }
    if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
        std::fputs(help, stdout);
        return 0;
    }
    return std::nullopt;
}

} // namespace velkora
