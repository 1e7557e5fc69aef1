#pragma once

#include "ui/picture_file.h"

#include <QImage>
#include <QString>
#include <QWidget>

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

using ui::loadPicture;

// The program's own drawn pictures, for the splash, the tool bar and the
// about box.
QImage programEmblem(int size);

} // namespace velkora::shell
