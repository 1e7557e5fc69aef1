#pragma once

#include "data/alias_config.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <memory>

namespace velkora::bench {

// The floor of an action: the same work done straight through the engine's
// own C API (libsqlite3, libpq) on the same database, with every statement
// prepared once, no conversion the work does not need. A benchmark times
// it beside the action, so each figure comes with its ratio to the floor.
//
// Statements are numbered by the caller; parameters go as text (the
// engine converts them as the column asks: numbers, ISO dates).
class Floor {
public:
    // One row of a result: its columns as numbers or as text.
    class Row {
    public:
        virtual ~Row() = default;
        virtual double number(int column) const = 0;
        virtual QByteArray text(int column) const = 0;
    };

    // Opens its own connection to the database config names.
    static std::unique_ptr<Floor> open(const data::AliasConfig& config);
    virtual ~Floor() = default;

    virtual void prepare(int id, const QByteArray& sql) = 0;
    // Runs statement id; onRow is called for each row, and returns false to
    // stop reading. Returns the rows read.
    virtual int run(int id, const QList<QByteArray>& params,
                    const std::function<bool(const Row&)>& onRow = {}) = 0;
};

} // namespace velkora::bench
