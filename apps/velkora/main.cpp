// Velkora, the point of sale: see src/shell/startup.h for what happens at start.
#include "shell/startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return velkora::shell::runVelkora(app);
}
