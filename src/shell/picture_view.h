#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <variant>

namespace velkora::shell {

// A picture drawn centred on a transparent background, scaled down (keeping
// its proportions) when it is larger than the widget.
class PictureView : public QWidget {
    Q_OBJECT

public:
    explicit PictureView(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

// Reads a picture file (a relative name starts at the working directory).
// Returns the image, or the error text to show the user.
std::variant<QImage, QString> loadPicture(const QString& fileName);

// The program's own drawn pictures, for the splash, the tool bar and the
// about box.
QImage programEmblem(int size);

} // namespace velkora::shell
