#pragma once

#include "base/version.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velkora::updater {

// What a release is, as the maker signs it: the program it is for, its
// version and, for each of the installation's programs, the size and the
// SHA-256 of the file. Atualizar checks the signature of this text, refuses
// a release that is not newer than the installed programs, and installs a
// downloaded file only when its size and digest are the ones written here.
// The text, one item a line:
//
//   VELKORA-ATUALIZACAO 1
//   programa=Velkora
//   versao=1.0.0.2
//   arquivo=Velkora 2500000 <sha256 in hex>
//   arquivo=Back-Up 1800000 <sha256 in hex>
//   ...
struct ReleaseManifest {
    struct File {
        QString name;
        qint64 size = 0;
        QByteArray sha256; // 32 bytes
    };

    QString program;
    Version version{};
    QList<File> files;

    // The programs a release carries, updated together; the updater takes
    // no other file name (a name is never a path).
    static const QStringList& programNames();
    // The name of the description beside the programs on the server.
    static QString fileName() { return QStringLiteral("VERSAO"); }
    // The most bytes a description may have.
    static constexpr qint64 kMaxBytes = 16 * 1024;

    // Empty with *error (in words for the window) when text is not a
    // complete description of a release of every program.
    static std::optional<ReleaseManifest> parse(const QByteArray& text, QString* error);
    QByteArray text() const;

    static QByteArray sha256(QByteArrayView data);
};

} // namespace velkora::updater
