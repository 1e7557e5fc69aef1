#include "ui/picture_file.h"

#include "base/app_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace velkora::ui {

std::variant<QImage, QString> loadPicture(const QString& fileName) {
    const QString shown = QDir::toNativeSeparators(fileName);
    QString path = fileName;
    // A program started from a menu or another folder still finds the
    // pictures that sit beside it (LOGO.PNG).
    if (!QFileInfo(path).isFile() && QDir::isRelativePath(fileName))
        path = QDir(AppPaths::programDir()).filePath(fileName);
    if (!QFileInfo(path).isFile())
        return QStringLiteral("Não foi possível abrir a imagem \"%1\": arquivo não encontrado.")
            .arg(shown);
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        return QStringLiteral("Não foi possível abrir a imagem \"%1\": o arquivo não é uma "
                              "imagem válida (GIF, PNG, JPEG, BMP ou ICO).")
            .arg(shown);
    return image;
}

} // namespace velkora::ui
