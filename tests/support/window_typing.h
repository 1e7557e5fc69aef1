#pragma once

#include "base/app_paths.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QtTest>

// What the window suites do as a user would: type over an edit, and leave
// the settings file a window reads when it opens. Header only: the suites
// that include it link Qt Widgets, test_support does not.
namespace velkora::testing {

// The control of that object name under parent; a missing one ends the
// test program, naming it.
template <typename T> T* namedChild(const QObject* parent, const char* name) {
    T* w = parent->findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// Focus, select all, delete, type.
inline void retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The settings file (CONFIG.INI) of the program folder the test chose with
// AppPaths::setProgramDir; the next window opened reads it.
inline void writeConfig(const QByteArray& text) {
    QVERIFY(QDir().mkpath(AppPaths::dataDir()));
    QFile ini(AppPaths::configIniPath());
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(text);
}

} // namespace velkora::testing
