#pragma once

#include <QImage>
#include <QString>
#include <variant>

namespace velkora::ui {

// Reads a picture file. A relative name starts at the working directory,
// then at the program folder.
// Returns the image, or the error text to show the user.
std::variant<QImage, QString> loadPicture(const QString& fileName);

} // namespace velkora::ui
