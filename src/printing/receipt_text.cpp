/*
 * Builds a receipt's bytes in one buffer: text through the encoder, control bytes and commands as
 * given, then the model's ending. Each method returns the builder so calls chain.
 */
#include "printing/receipt_text.h"

namespace velkora::printing {

ReceiptText::ReceiptText(TextEncoder encoder) : m_encoder(std::move(encoder)) {
    m_bytes.reserve(2048);
}

ReceiptText& ReceiptText::line(QStringView text) {
    m_encoder.append(m_bytes, text);
    m_bytes.append("\r\n", 2);
    return *this;
}

ReceiptText& ReceiptText::text(QStringView text) {
    m_encoder.append(m_bytes, text);
    return *this;
}

ReceiptText& ReceiptText::control(char byte) {
    m_bytes.append(byte);
    return *this;
}

ReceiptText& ReceiptText::command(const QByteArray& bytes) {
    m_bytes.append(bytes);
    return *this;
}

ReceiptText& ReceiptText::end(PrinterModel model) {
    m_bytes.append(receiptEnding(model));
    return *this;
}

} // namespace velkora::printing
