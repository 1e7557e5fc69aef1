#pragma once

#include <optional>

namespace velkora {

// "--version" and "--help" (or "-h") of every program, answered before any
// window or display is needed: the text goes to the standard output and the
// program ends with the status returned. Empty for any other command line.
// program: the name printed with the version; help: the usage text.
std::optional<int> answerInformationArguments(int argc, char** argv, const char* program,
                                              const char* help);

} // namespace velkora
