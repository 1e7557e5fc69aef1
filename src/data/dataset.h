#pragma once

#include "data/database.h"
#include "data/filter_expression.h"
#include "data/master_link.h"
#include "data/row_reader.h"
#include "data/schema.h"
#include "data/table_statements.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velkora::data {

class Dataset;

// One field of a dataset's current row (or of the row being edited), by
// index: a cheap handle, valid while its dataset lives.
class Field {
public:
    Field(Dataset& dataset, int index) : m_dataset(&dataset), m_index(index) {}

    const FieldDef& def() const;
    QString name() const { return def().name; }
    FieldKind kind() const { return def().kind; }

    QVariant value() const;
    bool isNull() const;
    QString asString() const;
    double asDouble() const;
    int asInt() const;
    QDate asDate() const;
    QTime asTime() const;
    bool asBool() const;

    void setValue(const QVariant& value);
    void clear() { setValue(QVariant()); }

private:
    Dataset* m_dataset;
    int m_index;
};

// A cursor on one table: the rows of a view (the table, narrowed by a filter
// text, a condition list and a master-detail link, in the order of an index)
// with one current row, and an edit buffer for the row being changed or
// added.
//
// The cursor reads through the database. The view is the ordered list of
// the rows' ids, read when first needed and again after refresh(), a new
// filter or order, or the cursor's own post or delete. Rows' values are
// read by blocks of neighbouring rows (RowReader): walking the view with
// first()/next() or showing a screen of it in a grid costs one statement per
// block. first() and last() start a walk on values read anew; a refresh or
// any change of the view reads everything again. findKey() and locate()
// always ask the database, so they see rows posted meanwhile by any other
// cursor or terminal. After a write transaction on the cursor's connection
// rolls back, the cursor reads its view again, so it shows what the
// database holds; a row being edited stays current even when the view no
// longer holds it, so its edit never reaches another row.
//
// Rows are ordered by the index's fields, then by the primary key, then by
// the hidden row id; an empty field sorts before every value on both
// engines.
//
// Every value from outside reaches SQL as a bound value. Errors throw
// DataError (DuplicateKeyError when a unique key is taken).
//
// Positions (0-based) and the notifications for grids. "The view's rows"
// are the rows of the list plus, while a row is being added, that new row,
// shown after the last one (at position recordCount()).
//   rowsAboutToBeInserted / rowsInserted (first, last): append() or insert()
//     adds the new row at the end.
//   rowsAboutToBeRemoved / rowsRemoved (first, last): remove() of a stored
//     row, and cancel() (or remove()) of the row being added.
//   rowChanged(row): values of one row changed and no row moved: a field
//     set in the edit buffer, edit() reading the row again, cancel() of an
//     edit, a post() that leaves every row where it was.
//   viewAboutToBeReset / viewReset: anything else: open, close, refresh,
//     filter, conditions, order, master moved, a post() that moves rows or
//     a row that left the view found again, a rolled-back transaction.
//     After viewReset read rowCount() and recNo() again.
//   currentRowChanged(row): recNo() changed since grids last saw it. After
//     a reset it may or may not be sent: read recNo() on viewReset.
// Each "about to" signal comes while rowCount(), recNo() and rowValue()
// still give the rows as they were; its pair comes once they give the new
// ones. Position signals are sent once the view's list has been read (a
// grid reads it with rowCount()); a cursor nobody reads by position never
// reads the list for them.
//
// A dataset must be closed or destroyed before its Database.
class Dataset : public QObject {
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)

    // tableName as the program writes it: "pedidos.db", "PEDIDOS",
    // "Produtos.DB". Throws DataError for an unknown table.
    explicit Dataset(const QString& tableName, QObject* parent = nullptr);
    Dataset(const QString& tableName, Database& db, QObject* parent = nullptr);
    ~Dataset() override;

    const TableDef& table() const { return *m_table; }
    Database& database() const { return *m_db; }

    // --- opening
    void open();
    void close();
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    // Reads the view again from the database, keeping the current row when
    // it is still in the view. Posts a pending edit first.
    void refresh();

    // --- navigation (a pending edit is posted first, or cancelled when
    // nothing was changed)
    void first();
    void next();
    void prior();
    void last();
    // Makes the row at `row` of the view current (clamped to the view).
    void moveTo(int row);
    // After next() on the last row, or on an empty view.
    bool eof() const { return m_eof; }
    // After first(), prior() on the first row, or on an empty view.
    bool bof() const { return m_bof; }
    bool isEmpty() const { return !m_row; }
    // Rows in the view (after filter, conditions and master-detail range).
    int recordCount();
    // The current row's hidden row id.
    std::optional<qint64> rowId() const;

    // --- positions, for grids
    // The current row's position in the view, -1 when there is none; while
    // a row is being added, the position it shows at (recordCount()).
    int recNo() const;
    // Rows of the view, with the row being added.
    int rowCount();
    // The value of a field of the row at `row`, as valueAt() would give it
    // there, without moving the cursor; the edit buffer for the row being
    // edited or added; null outside the view or for a row deleted since the
    // view was read. Throws DataError for a field the cursor does not read,
    // and when the database cannot be read.
    QVariant rowValue(int row, int fieldIndex);
    // The hidden row id of the row at `row`; none for the row being added
    // and outside the view.
    std::optional<qint64> rowIdAt(int row);

    // --- order and look-up
    // A named secondary index of the table, or "" for the primary key.
    void setIndexName(const QString& name);
    QString indexName() const { return m_indexName; }
    // An order by fields separated by ";": "Codigo" or "Data;Hora".
    void setIndexFieldNames(const QString& fields);
    QStringList indexFieldNames() const;
    // Moves to the first row of the view (in the current order) whose index
    // fields equal the values (as many leading fields as values given).
    // Returns false and stays on the current row when there is none.
    bool findKey(const QVariantList& values);
    bool findKey(const QVariant& value) { return findKey(QVariantList{value}); }
    // Moves to the first row whose field begins with the text (Partial), or
    // equals the value (Exact); false and no move when there is none.
    enum class LocateMode { Partial, Exact };
    bool locate(const QString& fieldName, const QVariant& value,
                LocateMode mode = LocateMode::Partial);

    // --- filter text and condition list
    // Throws DataError for a text the parser does not accept; the previous
    // filter then stays.
    void setFilter(const QString& text);
    QString filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }
    // The condition list, one condition a line; it takes effect on
    // applyConditions() only, together with the filter.
    void setConditions(const QStringList& lines) { m_conditionLines = lines; }
    void addCondition(const QString& line) { m_conditionLines.append(line); }
    void clearConditions() { m_conditionLines.clear(); }
    QStringList conditions() const { return m_conditionLines; }
    // Throws DataError for a line the parser does not accept; the list in
    // effect then stays.
    void applyConditions();
    // Puts a condition built by the program in effect instead of the list's
    // lines (which are cleared): its values stay bound values throughout.
    void applyConditions(FilterExpression conditions);

    // --- master-detail
    // Shows only the rows whose detailFields equal the master's current
    // masterFields (several fields separated by ";"), following the master
    // as it moves. A null master removes the link.
    void setMaster(Dataset* master, const QString& masterFields, const QString& detailFields);
    Dataset* master() const { return m_link.master(); }

    // --- editing
    void append();
    void insert() { append(); }
    // Puts the current row in edit state, with its values read again (and,
    // inside a write transaction, locked until it ends). On an empty view
    // this appends a new row instead. Throws RowDeletedError when another
    // terminal deleted the row.
    void edit();
    // Writes the row being edited or added. Throws DuplicateKeyError when a
    // unique key is taken, DataError when a primary key field is empty; the
    // edit state stays so the row can be changed.
    void post();
    // Posts the row being added with the table's next free code in its
    // primary key field (the numbering rule of orders and registers), in one
    // write transaction retried when another terminal takes the code first.
    // Returns the code.
    double postWithNewCode();
    void cancel();
    // A step run at the start of every post of the row being edited or
    // added: post(), postWithNewCode() and the post a move or refresh
    // implies, before the key check and the write. It writes values still
    // pending elsewhere (an editor being typed in) into the edit buffer. A
    // hook throws DataError to stop the post: the row stays in edit and
    // nothing is written. A hook lives until its owner is destroyed or
    // removeBeforePost(owner); one posting the row itself gets a DataError.
    void addBeforePost(QObject& owner, std::function<void()> hook);
    void removeBeforePost(const QObject& owner);
    // Deletes the current row (cancels a row being added); the next row
    // becomes current, or the new last row.
    void remove();
    bool isModified() const { return m_modified; }

    // --- a rule every write of the cursor keeps
    enum class WriteKind { Insert, Update, Delete };
    // What is checked, and stored, with every write of this cursor: post()
    // of a new or changed row (also the post a move or refresh implies) and
    // remove() of a stored row. Such a write runs in one write transaction
    // with the rule's steps (joining the caller's transaction, if any):
    //   before(kind) runs first, with the row being written in the edit
    //     buffer (for a delete, the row current); it may set fields of that
    //     row, and throws DataError to refuse the write;
    //   then the row is written, and the cursor shows it as after any write;
    //   after(kind) runs last, for what must be stored with the row (the
    //     total of an order kept with its lines).
    // When a step or the write fails, everything rolls back: nothing of it
    // is stored, and a post refused by before() leaves the row in edit. A
    // rule lives until its owner is destroyed or clearWriteRule(). A row
    // numbered by postWithNewCode() is written in the numbering's own
    // transaction, without the rule.
    struct WriteRule {
        std::function<void(WriteKind)> before;
        std::function<void(WriteKind)> after;
    };
    void setWriteRule(QObject& owner, WriteRule rule);
    void clearWriteRule();

    // --- fields, by name in any case
    // The fields the cursor reads, separated by ";" ("Codigo;Produto;Venda"),
    // or "" for every field of the table (the default); set while closed. A
    // field left out cannot be read or set (DataError) and stays empty in a
    // row added here. Fewer fields make every move cheaper.
    void setFieldNames(const QString& fields);
    QStringList fieldNames() const;
    bool hasField(const QString& name) const;

    int fieldCount() const { return int(m_table->fields.size()); }
    // Throws DataError for a field the table does not have.
    int fieldIndex(const QString& name) const;
    Field field(const QString& name) { return Field(*this, fieldIndex(name)); }
    Field field(int index) { return Field(*this, index); }

    QVariant value(const QString& name) const { return valueAt(fieldIndex(name)); }
    QVariant valueAt(int index) const;
    bool isNull(const QString& name) const;
    QString asString(const QString& name) const;
    double asDouble(const QString& name) const;
    int asInt(const QString& name) const;
    QDate asDate(const QString& name) const;
    QTime asTime(const QString& name) const;
    bool asBool(const QString& name) const;
    // In edit or insert state only: converts the value to the field's kind
    // and cuts text to the field's width. Throws DataError for a value the
    // field cannot hold (a small integer outside -32768..32767, a text that
    // is not a date...).
    void setValue(const QString& name, const QVariant& value) {
        setValueAt(fieldIndex(name), value);
    }
    void setValueAt(int index, const QVariant& value);
    void clearField(const QString& name) { setValue(name, QVariant()); }

signals:
    void stateChanged(velkora::data::Dataset::State state);
    void afterOpen();
    void afterClose();
    void afterInsert();
    void afterEdit();
    void afterPost();
    void afterCancel();
    void afterDelete();
    // The current row changed: another row, or the same one read again.
    void afterScroll();
    // The rows of the view may have changed (new filter, order, refresh,
    // post, delete, master moved).
    void viewChanged();
    // A field of the row being edited was set.
    void fieldChanged(int index);

    // Row notifications for grids; see the class comment for when each is sent.
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void rowChanged(int row);
    void viewAboutToBeReset();
    void viewReset();
    void currentRowChanged(int row);

private slots:
    void masterChanged();
    void onRolledBack();

private:
    void setState(State s);
    void requireActive(const char* operation) const;
    void checkBrowseMode();
    void settleDetails();

    // The view's condition and order.
    SqlFragment viewCondition() const;
    QString orderBy(bool descending) const;
    QString probeColumns() const;
    const FieldDef& fieldByName(const QString& name) const;
    QList<const FieldDef*> fieldList(const QString& names) const;
    void viewDefinitionChanged();

    // Reading.
    // The first row of the view AND extra; extraFixed: the fields extra
    // holds to one value each, when that is all it does.
    bool fetchFirst(const SqlFragment& extra, bool descending,
                    const std::optional<QList<const FieldDef*>>& extraFixed = std::nullopt);
    bool inIndexOrder(const QList<const FieldDef*>& extraFixed) const;
    bool rowInView(qint64 rid);
    bool moveToFirstWhere(const SqlFragment& condition,
                          const std::optional<QList<const FieldDef*>>& fixed = std::nullopt);
    void ensureList() const;
    void relist();
    void forgetView();
    // Runs a change of the view between viewAboutToBeReset and viewReset.
    void resetView(const std::function<void()>& change);
    void settleFoundRow();
    void goTo(int position);
    void clearCurrent();
    void requireField(int index) const;
    void afterViewChanged(std::optional<qint64> keep, int fallback);
    int storedPosition() const;
    void reportPosition();
    void setOrder(const QList<const FieldDef*>& order, const QString& indexName);

    // Writing.
    struct PostedFrom {
        std::optional<qint64> previous; // the current row before the post
        int previousPos = -1;
        bool wasInsert = false;
        bool listed = false;        // the list had been read
        std::vector<qint64> rowIds; // the list, when read
    };
    PostedFrom postedFrom() const;
    void runBeforePost();
    void writeEdited(); // post() after its hooks ran
    // Runs a write of this cursor with its write rule, when it has one.
    void keepWriteRule(WriteKind kind, const std::function<void()>& write);
    void removeStored();
    void requireKey() const;
    qint64 insertRow();
    void updateRow();
    void finishPost(qint64 rid, const PostedFrom& from);
    void leaveEditState();
    [[noreturn]] void throwWriteError(const QSqlQuery& q) const;

    Database* m_db;
    const TableDef* m_table;
    State m_state = State::Inactive;
    std::unique_ptr<TableStatements> m_statements;
    std::unique_ptr<RowReader> m_rows; // the view's list and its rows' values

    // Order.
    QString m_indexName;
    QList<const FieldDef*> m_order;

    // Filter, conditions, master-detail.
    QString m_filterText;
    FilterExpression m_filter;
    bool m_filtered = false;
    QStringList m_conditionLines;
    FilterExpression m_conditions;
    MasterLink m_link;
    QList<QPointer<Dataset>> m_details; // datasets whose master this is

    // The current row, as read, and its place.
    RowHandle m_row;
    std::optional<int> m_count;
    int m_pos = -1; // position of the current row in the list (read), -1 when not known
    bool m_bof = true;
    bool m_eof = true;
    mutable int m_reportedRecNo = -2; // the position grids last saw
    bool m_resetting = false;
    std::vector<bool> m_readable; // per field: read by this cursor
    QStringList m_quotedColumns;  // per field: its column, quoted for SQL

    // The row being edited or added.
    QVariantList m_buffer;
    std::vector<bool> m_changed;
    bool m_modified = false;

    // Steps run before every post, in the order added.
    struct BeforePostHook {
        quint64 id;
        QPointer<QObject> owner;
        std::function<void()> run;
    };
    std::vector<BeforePostHook> m_beforePost;
    quint64 m_nextHookId = 0;
    bool m_runningBeforePost = false;

    // The rule every write keeps, while its owner lives.
    QPointer<QObject> m_writeRuleOwner;
    WriteRule m_writeRule;

    mutable std::optional<SqlFragment> m_fixedCondition; // filter and conditions
    mutable QHash<QString, int> m_fieldIndexes;          // by the names asked for
};

} // namespace velkora::data
