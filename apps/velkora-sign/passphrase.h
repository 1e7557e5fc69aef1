#pragma once

#include <QByteArray>
#include <QString>

// Reads a passphrase: from the terminal without echo, after prompt on the
// error output; or, when the input is not a terminal (a script), the next
// line of the input.
QByteArray readPassphrase(const QString& prompt);
