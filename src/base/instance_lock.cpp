#include "base/instance_lock.h"

#include <QDir>
#include <QStandardPaths>

namespace velkora {

QString InstanceLock::pathFor(const QString& name) {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QLatin1Char('/') + name + QStringLiteral(".lock");
}

InstanceLock::InstanceLock(const QString& name)
    : m_file(std::make_unique<QLockFile>(pathFor(name))) {
    // Never treat a lock as stale by age: the owner may run for weeks. A lock
    // left by a dead process is still recognised and taken over.
    m_file->setStaleLockTime(0);
}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::tryLock() {
    return m_file->tryLock(0);
}

bool InstanceLock::isLocked() const {
    return m_file->isLocked();
}

bool InstanceLock::heldElsewhere(const QString& name, int waitMs) {
    InstanceLock probe(name);
    if (probe.m_file->tryLock(waitMs)) {
        probe.m_file->unlock();
        return false;
    }
    return true;
}

} // namespace velkora
