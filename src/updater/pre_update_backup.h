#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QThread;

namespace velkora::updater {

// The automatic backup of the data folder taken before a new build replaces
// the program: the Back-Up engine archives the folder the alias "Velkora"
// names (the database as a consistent copy) into the program folder, on a
// thread of its own so the window stays responsive. A data folder that does
// not exist yet (Velkora never started) needs no backup.
class PreUpdateBackup : public QObject {
    Q_OBJECT

public:
    explicit PreUpdateBackup(QString programFolder, QObject* parent = nullptr);
    // Waits for a backup still running: its archive must not be cut off.
    ~PreUpdateBackup() override;

    // "<program folder>/antes-da-atualizacao-DD-MM-YYYY.bck", today's date;
    // "...-DD-MM-YYYY-2.bck" and on when that one exists already.
    QString archiveName() const;
    void start();

signals:
    // problem: empty when the data is safe in the archive (or there is none).
    void finished(const QString& problem);

private:
    QString m_programFolder;
    QPointer<QThread> m_thread;
};

} // namespace velkora::updater
