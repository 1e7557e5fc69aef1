#pragma once

#include "printing/printer_model.h"

#include <QByteArray>

namespace velkora::pix {
class QrMatrix;
}

// A QR code on a thermal receipt printer: the printer's own QR command where
// the model's manual documents one (the Epson's GS ( k), else the code drawn
// as a raster image (GS v 0), which every model here prints. Either is sized
// for the paper: 58 mm rolls print 384 dots a line, 80 mm rolls 576.
namespace velkora::printing {

// Dots per line of the paper (58: 384, anything else: 576).
int paperDots(int paperMm);
// The dots per module: as many as let the code and its quiet zone fit the
// line, at most 8.
int qrModuleDots(const pix::QrMatrix& matrix, int paperMm);

// GS v 0 images of the code centred on the line, its quiet zone included,
// in bands of at most 256 dot rows (some printers take no taller image).
QByteArray rasterQrBytes(const pix::QrMatrix& matrix, int paperMm);
// ESC a 1, GS ( k (model 2, module size, error correction M, store the
// text, print it), ESC a 0, then CR LF.
QByteArray nativeQrBytes(const QByteArray& text, int moduleDots);

// The code of text (whose matrix is `matrix`) for the model.
QByteArray qrCodeBytes(PrinterModel model, const QByteArray& text, const pix::QrMatrix& matrix,
                       int paperMm);

} // namespace velkora::printing
