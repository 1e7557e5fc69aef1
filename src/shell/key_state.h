#pragma once

#include <QString>
#include <Qt>
#include <optional>

namespace velkora::shell {

// Caps Lock and Num Lock as far as the key presses the program sees tell.
// Qt has no portable way to ask the keyboard for these states, so they are
// learnt: a letter typed without Ctrl/Alt tells Caps Lock (upper case without
// Shift, or lower case with Shift, means on); a key of the numeric keypad
// tells Num Lock (a digit means on, an arrow or Home/End/PgUp/PgDn/Ins/Del
// means off); pressing Caps Lock or Num Lock flips a state once it is known.
// Until then the state is unknown.
class KeyStateTracker {
public:
    // Learns from one key press; true when a known state changed.
    bool observe(int key, Qt::KeyboardModifiers modifiers, const QString& text);

    std::optional<bool> capsLock() const { return m_caps; }
    std::optional<bool> numLock() const { return m_num; }

private:
    std::optional<bool> m_caps;
    std::optional<bool> m_num;
};

} // namespace velkora::shell
