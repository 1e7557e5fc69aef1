#pragma once

#include <QCollatorSortKey>
#include <QString>
#include <QStringList>

// Names in the order a Brazilian reader expects: accents and case do not push
// a name away from its unaccented spelling ("ÁGUA" beside "AGUA", not after
// "Z"). The database orders text by its bytes, so lists shown to the user are
// put in this order here.
namespace velkora::registers::portuguese_order {

// Negative, zero or positive as a sorts before, with or after b.
int compare(const QString& a, const QString& b);
bool lessThan(const QString& a, const QString& b);
void sort(QStringList& names);
// A key that compares as the name does, for sorting many names quickly.
QCollatorSortKey sortKey(const QString& name);

} // namespace velkora::registers::portuguese_order
