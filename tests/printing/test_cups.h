#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

// The private CUPS scheduler scripts/test.sh starts, as VELKORA_TEST_CUPS
// describes it ("server=… raw=… capture=…"); empty when none runs.
namespace velkora::testing {

inline QHash<QString, QString> testCups() {
    QHash<QString, QString> out;
    const QString settings = qEnvironmentVariable("VELKORA_TEST_CUPS");
    for (const QString& word : settings.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype eq = word.indexOf(u'=');
        out.insert(word.left(eq), word.mid(eq + 1));
    }
    return out;
}

// Points this process at the scheduler; the print dialog then offers its
// raw queue first.
inline void useTestCupsForDialogs(const QHash<QString, QString>& cups) {
    if (cups.isEmpty())
        return;
    qputenv("CUPS_SERVER", cups.value(QStringLiteral("server")).toUtf8());
    qputenv("PRINTER", cups.value(QStringLiteral("raw")).toUtf8());
}

} // namespace velkora::testing
