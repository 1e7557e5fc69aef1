/*
 * Picks a command from the first argument and hands it the remaining arguments. With no arguments
 * at all, usage is printed with exit code 2. --version is honoured only when nothing follows it;
 * otherwise it falls through to unknownCommand.
 */
#include "commands.h"

#include "base/version.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

using namespace velkora::backup;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // mid(1) drops the program name; takeFirst below then leaves only the command's own arguments
    // in args.
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return cli::usage(2);
    const QString command = args.takeFirst();
    if (command == QLatin1String("create"))
        return cli::create(args);
    if (command == QLatin1String("list"))
        return cli::list(args);
    if (command == QLatin1String("verify"))
        return cli::verify(args);
    if (command == QLatin1String("extract"))
        return cli::extract(args);
    if (command == QLatin1String("--version") && args.isEmpty()) {
        QTextStream(stdout) << "velkora-bck " << velkora::Version::current().text() << '\n';
        return 0;
    }
    // --help, -h and help print the usage to standard output with exit code 0.
    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("help"))
        return cli::usage(0);
    return cli::unknownCommand(command);
}
