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

// The name with the accents of Portuguese taken off and a to z in capitals
// ("José" -> "JOSE"), the form a table's names are ordered and searched by in
// the store (see NameOrderedRows): names compare by the bytes of this key,
// then by their own bytes. foldedLetters() lists the letters this changes,
// each with the letter it becomes at the same position of foldedInto().
QString foldKey(const QString& name);
const QString& foldedLetters();
const QString& foldedInto();

} // namespace velkora::registers::portuguese_order
