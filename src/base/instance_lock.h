#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace velkora {

// A named lock held for the whole run of a program, so that a second start
// can tell that the first one is still running. It lives in the user's
// runtime folder and is released by the system if the process dies.
class InstanceLock {
public:
    explicit InstanceLock(const QString& name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock without waiting; false if another process holds it.
    bool tryLock();
    bool isLocked() const;

    // True when some other process holds the named lock, after waiting up
    // to waitMs for it to be released (a program that is just ending).
    static bool heldElsewhere(const QString& name, int waitMs = 0);
    static QString pathFor(const QString& name);

private:
    std::unique_ptr<QLockFile> m_file;
};

} // namespace velkora
