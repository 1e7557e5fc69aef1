#pragma once

#include <QString>
#include <map>

namespace velkora::data {
class Database;
struct FieldDef;
} // namespace velkora::data

namespace velkora::shell {

// Which of the restaurant's numbered tables have an open counter comanda.
//
// A table is occupied when an order with Fechado "NAO" and Tipo "BALCAO"
// carries its three-digit number in Mesa; of several such orders the first
// in the MesaKey order (table, then order number) gives the customer name,
// the same one the comanda window finds for that table. Deliveries and
// closed comandas never mark a table. Only the table number and the name
// are read, with one statement for a whole range of tables, kept prepared
// on the connection (one round trip on PostgreSQL).
class TableOccupancy {
public:
    static constexpr int kTableCount = 60;

    explicit TableOccupancy(data::Database& db);
    data::Database& database() const { return m_db; }

    // "007" for table 7.
    static QString tableKey(int table);

    // The occupied tables among first..last (numbers), each with the
    // customer name of its first open comanda. Throws DataError when the
    // database cannot be read.
    std::map<int, QString> occupied(int first, int last) const;

private:
    data::Database& m_db;
    const data::FieldDef* m_mesa;
    const data::FieldDef* m_nome;
};

} // namespace velkora::shell
