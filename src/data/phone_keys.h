#pragma once

#include <QSqlDatabase>
#include <QString>

namespace velkora::data {

class Dialect;

// Every customer's telephone as digits, kept in the table velkora_phone_keys
// (rid of the customer's row, ddd, sub) with an index on (sub, ddd), so a
// telephone look-up reads a few index entries instead of every customer.
// The key is delivery::PhoneNumber's (the area code, empty when unknown, and
// the subscriber's number) of the customer's Fone, with the customer's DDD
// field as the area of a local number; a customer without a digit in Fone
// has no key.
//
// Triggers on clientes keep the table right in the same transaction as the
// customer, whoever writes it: this program's windows, a restore, another
// terminal, an SQL tool. They use only SQL built into each engine, so any
// other program can still open and write the SQLite file. A key whose
// customer row is gone (written around the triggers) matches no customer,
// since the look-up joins the customer by rid.
class PhoneKeys {
public:
    static const QString kTable; // "velkora_phone_keys"

    // Creates the table, its index and the triggers, and fills the keys from
    // the customers as they are. Run inside a write transaction; running it
    // again fills every key anew.
    static void install(QSqlDatabase db, const Dialect& dialect);
};

} // namespace velkora::data
