#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>
#include <QtTest>

// Drives a window through its controls, found by objectName, as a user would.
namespace velkora::testing {

inline bool showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

template <typename T = QWidget> T* child(const QWidget& window, const QString& name) {
    T* found = window.findChild<T*>(name);
    if (!found)
        qWarning("no control %s", qPrintable(name));
    return found;
}

inline void click(const QWidget& window, const QString& button) {
    QTest::mouseClick(child<QAbstractButton>(window, button), Qt::LeftButton);
}

inline QString textOf(const QWidget& window, const QString& edit) {
    return child<QLineEdit>(window, edit)->text();
}

// Focuses the edit, replaces its text by typing, and leaves the focus there.
inline void retype(const QWidget& window, const QString& edit, const QString& text) {
    QLineEdit* e = child<QLineEdit>(window, edit);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
}

// The objectName of the control that has the focus: the named control an
// inner editor (of a date picker or an editable box) belongs to.
inline QString focusedControl(const QWidget& window) {
    for (QWidget* w = window.focusWidget(); w && w != &window; w = w->parentWidget())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            return w->objectName();
    return QString();
}

// Types text into a control key by key; unlike QTest::keyClicks it takes
// letters outside ASCII ("ã", "É").
inline void typeText(QWidget* control, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, control, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Enter in the focused control.
inline void pressEnter(const QWidget& window) {
    QWidget* w = window.focusWidget();
    QTest::keyClick(w ? w : const_cast<QWidget*>(&window), Qt::Key_Return);
}

} // namespace velkora::testing
