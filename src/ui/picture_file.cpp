#include "ui/picture_file.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace velkora::ui {

std::variant<QImage, QString> loadPicture(const QString& fileName) {
    const QString shown = QDir::toNativeSeparators(fileName);
    if (!QFileInfo(fileName).isFile())
        return QStringLiteral("Não foi possível abrir a imagem \"%1\": arquivo não encontrado.")
            .arg(shown);
    QImageReader reader(fileName);
    const QImage image = reader.read();
    if (image.isNull())
        return QStringLiteral("Não foi possível abrir a imagem \"%1\": o arquivo não é uma "
                              "imagem válida (GIF, PNG, JPEG, BMP ou ICO).")
            .arg(shown);
    return image;
}

} // namespace velkora::ui
