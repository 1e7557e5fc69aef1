/*
 * Orders names for Brazilian Portuguese with one collator, built on first use and shared by
 * compare, lessThan, sort and sortKey. It also folds names into the plain capital key that the
 * store orders by. compare breaks collator ties by the strings' own code units, so names that
 * differ only in case or accent keep a fixed order. sort is stable on top of that.
 */
#include "registers/portuguese_order.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

namespace velkora::registers::portuguese_order {

namespace {

const QCollator& collator() {
    // Numeric mode compares runs of digits as numbers, so "Item 2" sorts before "Item 10".
    static const QCollator c = [] {
        QCollator made(QLocale(QLocale::Portuguese, QLocale::Brazil));
        made.setCaseSensitivity(Qt::CaseInsensitive);
        made.setNumericMode(true);
        return made;
    }();
    return c;
}

} // namespace

int compare(const QString& a, const QString& b) {
    const int primary = collator().compare(a, b);
    // Names equal but for accents or case keep a fixed order among themselves.
    return primary != 0 ? primary : a.compare(b);
}

bool lessThan(const QString& a, const QString& b) {
    return compare(a, b) < 0;
}

QCollatorSortKey sortKey(const QString& name) {
    return collator().sortKey(name);
}

const QString& foldedLetters() {
    static const QString letters = QStringLiteral("ÁÀÂÃÉÊÍÓÔÕÚÜÇáàâãéêíóôõúüç");
    return letters;
}

const QString& foldedInto() {
    static const QString into = QStringLiteral("AAAAEEIOOOUUCAAAAEEIOOOUUC");
    return into;
}

QString foldKey(const QString& name) {
    QString key = name;
    // Each character is changed in place. In "José", j, o and s become capitals by offset, and é
    // is found in foldedLetters and replaced by the letter at the same index of foldedInto. Other
    // characters stay as they are.
    for (QChar& c : key) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
        else if (const qsizetype at = foldedLetters().indexOf(c); at >= 0)
            c = foldedInto().at(at);
    }
    return key;
}

void sort(QStringList& names) {
    std::stable_sort(names.begin(), names.end(), lessThan);
}

} // namespace velkora::registers::portuguese_order
