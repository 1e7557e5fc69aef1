/*
 * Implements the tracker's learning rules. Every path that learns ends in set, so the result tells
 * whether the stored state actually changed.
 */
#include "shell/key_state.h"

namespace velkora::shell {

namespace {

bool set(std::optional<bool>& state, bool value) {
    // Compares an optional with a bool: an unknown state counts as changed, so going from unknown
    // to true returns true.
    const bool changed = state != value;
    state = value;
    return changed;
}

bool isKeypadNavigation(int key) {
    switch (key) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_Clear:
        return true;
    default:
        return false;
    }
}

} // namespace

bool KeyStateTracker::observe(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    if (key == Qt::Key_CapsLock)
        return m_caps ? set(m_caps, !*m_caps) : false;
    if (key == Qt::Key_NumLock)
        return m_num ? set(m_num, !*m_num) : false;

    if (modifiers & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return set(m_num, true);
        if (isKeypadNavigation(key))
            return set(m_num, false);
        return false;
    }

    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // A letter without case, where isUpper equals isLower, tells nothing.
    if (text.size() != 1 || !text.at(0).isLetter() || text.at(0).isUpper() == text.at(0).isLower())
        return false;
    const bool shift = modifiers & Qt::ShiftModifier;
    // For example, "A" without Shift gives on, "A" with Shift gives off, and "a" with Shift gives
    // on.
    return set(m_caps, text.at(0).isUpper() != shift);
}

} // namespace velkora::shell
