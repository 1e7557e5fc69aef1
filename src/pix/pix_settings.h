#pragma once

#include "data/profile_file.h"
#include "numbers/money.h"

#include <QString>
#include <optional>

namespace velkora::pix {

// Who a Pix payment goes to: the key as the code carries it and the name
// and city as the code limits them.
struct PixReceiver {
    QString key;
    QString name;
    QString city;

    // The static payment code for the amount, its transaction id made from
    // the order's number (none: "***").
    QString payload(numbers::Money amount, std::optional<double> order) const;
};

// [PIX] of CONFIG.INI, read by the windows that take payments and print.
struct PixSettings {
    // None when the file names no key, a key of a shape Pix does not know,
    // or no name or city: then no window offers "PIX" and nothing prints a
    // code.
    std::optional<PixReceiver> receiver;
    // Why a key, name or city in the file was not taken (empty: no problem).
    QString problem;
    // What of the name or city the code leaves out to fit (empty: both fit);
    // the code carries the cut text.
    QString cut;
    bool onReceipts = true; // [PIX] CUPOM "SIM"
    int paperMm = 80;       // [PIX] PAPEL, 58 or 80

    // Whether receipts and bills carry the code.
    bool printsOnReceipts() const { return receiver && onReceipts; }

    // From one reading of CONFIG.INI.
    static PixSettings load(const data::ProfileFile::Values& ini);
    // The receiver a key, name and city as written give, or why none; an
    // empty key gives none and no problem.
    static PixSettings of(const QString& key, const QString& name, const QString& city);
};

} // namespace velkora::pix
