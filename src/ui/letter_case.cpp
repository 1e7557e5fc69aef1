/*
 * Changes the case of typed characters: the filter swallows each key press whose text would change
 * and sends the same widget a copy carrying the turned text. The helpers create a filter owned by
 * the edit.
 */
#include "ui/letter_case.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace velkora::ui {

LetterCaseFilter::LetterCaseFilter(Case letterCase, QObject* parent)
    : QObject(parent), m_case(letterCase) {}

bool LetterCaseFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    const QString turned = m_case == Case::Upper ? text.toUpper() : text.toLower();
    // Keys whose text is already in the wanted case, such as digits or Tab, and Ctrl or Alt
    // shortcuts such as Ctrl+a pass untouched. The same check lets the replacement sent below pass
    // through this filter without being turned again.
    if (turned == text || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // The same key, carrying the turned character, in place of the typed one.
    QKeyEvent replacement(QEvent::KeyPress, key->key(), key->modifiers(), turned,
                          key->isAutoRepeat(), ushort(key->count()));
    QCoreApplication::sendEvent(watched, &replacement);
    return true;
}

void typeInUpperCase(QWidget* edit) {
    edit->installEventFilter(new LetterCaseFilter(LetterCaseFilter::Case::Upper, edit));
}

void typeInLowerCase(QWidget* edit) {
    edit->installEventFilter(new LetterCaseFilter(LetterCaseFilter::Case::Lower, edit));
}

} // namespace velkora::ui
