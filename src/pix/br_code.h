#pragma once

#include "numbers/money.h"

#include <QByteArrayView>
#include <QString>
#include <optional>

// The static Pix payment code (BR Code): EMV merchant-presented data objects,
// each an id of two digits, a length of two digits and the value, ended by
// the CRC16 of everything before it.
namespace velkora::pix {

struct BrCodeFields {
    QString key;  // the Pix key as the code carries it (PixKey::text)
    QString name; // the receiver, at most 25 characters
    QString city; // the receiver's city, at most 15 characters
    // The amount to pay; none (or not above zero) leaves it to the payer.
    std::optional<numbers::Money> amount;
    QString txid = QStringLiteral("***"); // "***": no transaction id
};

// The payload for the fields as they stand: payload format 01, merchant
// account (GUI br.gov.bcb.pix, key), category 0000, currency 986, amount,
// country BR, name, city, additional data (txid) and CRC. The fields are
// written as given: receiverText and txidForOrder make them fit.
QString brCodePayload(const BrCodeFields& fields);

// CRC16-CCITT, polynomial 0x1021, initial value 0xFFFF, no reflection.
quint16 crc16Ccitt(QByteArrayView bytes);

// The amount as the code writes it: a dot and two decimals, "1234.50".
QString amountText(numbers::Money amount);

// A name or city as the payment code takes it: upper case, accents and
// cedillas dropped from their letters, anything but printable ASCII left
// out, blanks collapsed, then cut to maxLength.
QString receiverText(const QString& text, int maxLength);
inline constexpr int kNameLength = 25;
inline constexpr int kCityLength = 15;

// The transaction id of an order: "PEDIDO" and its whole number ("PEDIDO1234",
// letters and digits only, at most 25); "***" for no order.
QString txidForOrder(std::optional<double> order);

} // namespace velkora::pix
