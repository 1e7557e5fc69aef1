/*
 * Helps tests read printed QR codes. rasterImage rebuilds a picture from printer command bytes,
 * and decode writes an image to disk for the external zbarimg tool and returns the text it read.
 * The two are meant to be chained, from bytes to image to text. Failures come back as an empty
 * result with an optional message instead of an exception.
 */
#include "qr_reader.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace qr_reader {

QString decode(const QImage& image, QString* error) {
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty()) {
        if (error)
            *error = QStringLiteral("zbarimg not found: install zbar-tools "
                                    "(scripts/install-deps.sh)");
        return {};
    }
    // The temporary directory deletes the PNG when it goes out of scope, so it must outlive the
    // zbarimg run that reads the file.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("code.png"));
    if (!image.save(file)) {
        if (error)
            *error = QStringLiteral("the image could not be saved");
        return {};
    }
    QProcess zbar;
    // --raw asks for the decoded data alone and -q silences status output; the two -S options turn
    // every symbology off and then turn only QR back on.
    zbar.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sdisable"),
                         QStringLiteral("-Sqrcode.enable"), file});
    // Waits up to 60 seconds; a timeout and a non-zero exit both end here, with the exit code and
    // zbarimg's stderr in the message.
    if (!zbar.waitForFinished(60000) || zbar.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("zbarimg read no code (exit %1): %2")
                         .arg(zbar.exitCode())
                         .arg(QString::fromLocal8Bit(zbar.readAllStandardError()));
        return {};
    }
    QString text = QString::fromUtf8(zbar.readAllStandardOutput());
    // Only one trailing newline is removed.
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

QImage rasterImage(const QByteArray& bytes) {
    static const QByteArray command("\x1D\x76\x30\x00", 4);
    QList<QImage> bands;
    int width = 0;
    int height = 0;
    for (qsizetype at = bytes.indexOf(command); at >= 0; at = bytes.indexOf(command, at)) {
        // Reads, as an unsigned value, the byte i places after the four command bytes.
        const auto byte = [&](qsizetype i) { return int(quint8(bytes.at(at + 4 + i))); };
        // Width in bytes and height in rows are 16-bit little-endian: the bytes 0x30, 0x00 give 48
        // bytes, so 384 dots per row.
        const int rowBytes = byte(0) | (byte(1) << 8);
        const int rows = byte(2) | (byte(3) << 8);
        const QByteArray dots = bytes.mid(at + 8, qsizetype(rowBytes) * rows);
        QImage band(rowBytes * 8, rows, QImage::Format_RGB32);
        band.fill(Qt::white);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < rowBytes * 8; ++x)
                if (quint8(dots.at(qsizetype(y) * rowBytes + x / 8)) & (0x80 >> (x % 8)))
                    band.setPixel(x, y, qRgb(0, 0, 0));
        bands.append(band);
        width = std::max(width, band.width());
        height += rows;
        // Moves past this band's header and dots, so the next search starts after its data.
        at += 8 + dots.size();
    }
    if (bands.isEmpty())
        return {};
    // Bands are stacked top to bottom in print order at the widest band's width; narrower bands
    // stay left-aligned on white.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    int top = 0;
    for (const QImage& band : bands) {
        for (int y = 0; y < band.height(); ++y)
            for (int x = 0; x < band.width(); ++x)
                image.setPixel(x, top + y, band.pixel(x, y));
        top += band.height();
    }
    return image;
}

} // namespace qr_reader
