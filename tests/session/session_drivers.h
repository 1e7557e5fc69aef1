#pragma once

// Drives the session windows through their controls, the way a user does,
// from a ScriptedPrompt's modal handler.
#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QtTest>

namespace session_drivers {

inline QLineEdit* edit(QDialog& d, const char* name) {
    return d.findChild<QLineEdit*>(QLatin1String(name));
}

inline void click(QDialog& d, const char* name) {
    auto* b = d.findChild<QAbstractButton*>(QLatin1String(name));
    if (!b)
        qFatal("no button %s in %s", name, qPrintable(d.objectName()));
    QTest::mouseClick(b, Qt::LeftButton);
}

// Types a name and a password into the login window and presses "OK".
inline int logIn(QDialog& d, const QString& name, const QString& password) {
    d.show();
    QTest::keyClicks(d.findChild<QComboBox*>(QStringLiteral("ValorNome"))->lineEdit(), name);
    QTest::keyClicks(edit(d, "ValorSenha"), password);
    click(d, "btnOK");
    return d.result();
}

// Fills the first administrator's form and presses "&OK".
inline int firstAdministrator(QDialog& d, const QString& name, const QString& login,
                              const QString& password) {
    d.show();
    QTest::keyClicks(edit(d, "edtNome"), name);
    QTest::keyClicks(edit(d, "edtLogin"), login);
    QTest::keyClicks(edit(d, "edtSenha"), password);
    QTest::keyClicks(edit(d, "edtRepetirSenha"), password);
    click(d, "btnOK");
    return d.result();
}

// Shows the business-date window, lets its login run (done() tells when),
// types the digits of a date when given, and presses a button.
template <typename Done>
int businessDate(QDialog& d, Done loginDone, const QString& digits, const char* button) {
    d.show();
    if (!QTest::qWaitFor(loginDone, 5000))
        qWarning("the login did not come over the business date");
    if (!d.isVisible())
        return d.result(); // the login ended the program
    if (!digits.isNull()) {
        QLineEdit* date = edit(d, "mskData");
        date->clear();
        date->setCursorPosition(0);
        QTest::keyClicks(date, digits);
    }
    click(d, button);
    return d.result();
}

} // namespace session_drivers
