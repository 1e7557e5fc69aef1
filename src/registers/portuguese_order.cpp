#include "registers/portuguese_order.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

namespace velkora::registers::portuguese_order {

namespace {

const QCollator& collator() {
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

void sort(QStringList& names) {
    std::stable_sort(names.begin(), names.end(), lessThan);
}

} // namespace velkora::registers::portuguese_order
