/*
 * Reads one line of input as a passphrase. On Unix, when the input is a terminal, echo is switched
 * off only around the read and the saved settings are restored afterwards. A newline then goes to
 * the error output, since the typed Enter was not echoed.
 */
#include "passphrase.h"

#include <cstdio>
#include <iostream>
#include <string>

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

QByteArray readPassphrase(const QString& prompt) {
    std::string line;
#ifdef Q_OS_UNIX
    if (::isatty(STDIN_FILENO)) {
        std::cerr << prompt.toStdString() << std::flush;
        termios saved{};
        ::tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        // Only ECHO is cleared; canonical mode stays on, so the terminal still delivers a whole
        // edited line.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        std::getline(std::cin, line);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::cerr << '\n';
        return QByteArray::fromStdString(line);
    }
#else
    std::cerr << prompt.toStdString() << std::flush;
#endif
    std::getline(std::cin, line);
    return QByteArray::fromStdString(line);
}
