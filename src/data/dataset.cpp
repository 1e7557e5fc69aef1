#include "data/dataset.h"

#include "data/data_error.h"
#include "data/dialect.h"
#include "data/field_value.h"
#include "data/ordered_index.h"

#include <QSqlError>
#include <algorithm>

namespace velkora::data {

namespace {

const QString kRowId = QString::fromLatin1(Schema::rowIdColumn);

QString quoted(const QString& identifier) {
    return field_value::quoteIdentifier(identifier);
}

SqlFragment rowIdIs(qint64 rid) {
    return {kRowId + QStringLiteral(" = ?"), {{nullptr, rid}}};
}

} // namespace

// ------------------------------------------------------------------ Field

const FieldDef& Field::def() const {
    return m_dataset->table().fields.at(m_index);
}
QVariant Field::value() const {
    return m_dataset->valueAt(m_index);
}
bool Field::isNull() const {
    return value().isNull();
}
QString Field::asString() const {
    return field_value::toText(def(), value());
}
double Field::asDouble() const {
    return field_value::toDouble(value());
}
int Field::asInt() const {
    return field_value::toInt(value());
}
QDate Field::asDate() const {
    return field_value::toDate(value());
}
QTime Field::asTime() const {
    return field_value::toTime(value());
}
bool Field::asBool() const {
    return field_value::toBool(value());
}
void Field::setValue(const QVariant& value) {
    m_dataset->setValueAt(m_index, value);
}

// ------------------------------------------------------------------ Dataset

Dataset::Dataset(const QString& tableName, QObject* parent)
    : Dataset(tableName, Database::main(), parent) {}

Dataset::Dataset(const QString& tableName, Database& db, QObject* parent)
    : QObject(parent), m_db(&db), m_table(&Schema::table(tableName)),
      m_statements(std::make_unique<TableStatements>(m_table->name, db)),
      m_rows(std::make_unique<RowReader>(*m_table, *m_statements)) {
    setObjectName(m_table->name);
    for (const FieldDef& f : m_table->fields)
        m_quotedColumns.append(quoted(f.column()));
    for (const QString& name : m_table->primaryKey)
        m_order.append(&fieldByName(name));
    m_readable.assign(size_t(m_table->fields.size()), true);
}

Dataset::~Dataset() = default;

void Dataset::setFieldNames(const QString& fields) {
    if (isActive())
        throw DataError(
            QStringLiteral("A lista de campos da tabela %1 só muda com a tabela fechada.")
                .arg(m_table->name));
    const QList<const FieldDef*> list = fieldList(fields);
    const int n = fieldCount();
    m_readable.assign(size_t(n), list.isEmpty());
    for (const FieldDef* f : list)
        m_readable[size_t(f - m_table->fields.constData())] = true;
    std::vector<int> read;
    for (int i = 0; i < n; ++i)
        if (m_readable[size_t(i)])
            read.push_back(i);
    m_rows->setReadFields(read);
}

QStringList Dataset::fieldNames() const {
    QStringList out;
    for (int i : m_rows->readFields())
        out.append(m_table->fields.at(i).name);
    return out;
}

bool Dataset::hasField(const QString& name) const {
    const FieldDef* f = m_table->field(name.trimmed());
    return f && m_readable[size_t(f - m_table->fields.constData())];
}

void Dataset::requireField(int index) const {
    if (index < 0 || index >= fieldCount())
        throw DataError(QStringLiteral("Campo número %1 inexistente na tabela %2.")
                            .arg(index)
                            .arg(m_table->name));
    if (!m_readable[size_t(index)])
        throw DataError(QStringLiteral("O campo %1 não está entre os campos lidos da tabela %2.")
                            .arg(m_table->fields.at(index).name, m_table->name));
}

// ------------------------------------------------------------------ helpers

void Dataset::setState(State s) {
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

void Dataset::requireActive(const char* operation) const {
    if (!isActive())
        throw DataError(QStringLiteral("A tabela %1 não está aberta (%2).")
                            .arg(m_table->name, QLatin1String(operation)));
}

// A detail's pending change is posted before its master changes rows, so
// a refusal reaches the caller of the master's operation and the master
// stays where it was.
void Dataset::settleDetails() {
    for (const QPointer<Dataset>& detail : std::as_const(m_details))
        if (detail && detail->isActive())
            detail->checkBrowseMode();
}

void Dataset::checkBrowseMode() {
    settleDetails();
    if (!isEditing())
        return;
    // Values still pending in the hooks may be the row's only change.
    runBeforePost();
    if (!isEditing())
        return;
    if (m_modified)
        keepWriteRule(m_state == State::Insert ? WriteKind::Insert : WriteKind::Update,
                      [this] { writeEdited(); });
    else
        cancel();
}

const FieldDef& Dataset::fieldByName(const QString& name) const {
    if (const FieldDef* f = m_table->field(name.trimmed()))
        return *f;
    throw DataError(
        QStringLiteral("O campo %1 não existe na tabela %2.").arg(name.trimmed(), m_table->name));
}

int Dataset::fieldIndex(const QString& name) const {
    // Names as the program writes them, remembered: a walk asks for the
    // same few names on every row.
    if (const auto it = m_fieldIndexes.constFind(name); it != m_fieldIndexes.cend())
        return *it;
    const FieldDef& f = fieldByName(name);
    const int index = int(&f - m_table->fields.constData());
    if (m_fieldIndexes.size() < 256)
        m_fieldIndexes.insert(name, index);
    return index;
}

QList<const FieldDef*> Dataset::fieldList(const QString& names) const {
    QList<const FieldDef*> out;
    for (const QString& n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty())
            out.append(&fieldByName(n));
    return out;
}

SqlFragment Dataset::viewCondition() const {
    if (!m_fixedCondition) {
        SqlFragment fixed;
        if (m_filtered)
            fixed.andWith(m_filter.toSql(m_db->dialect()));
        fixed.andWith(m_conditions.toSql(m_db->dialect()));
        m_fixedCondition = fixed;
    }
    SqlFragment where = *m_fixedCondition;
    where.andWith(m_link.condition());
    return where;
}

// The index's fields, then the primary key's (rows tied on a secondary
// index come in key order), then the row id; empty values first.
QString Dataset::orderBy(bool descending) const {
    const Dialect& dialect = m_db->dialect();
    QStringList terms;
    QList<const FieldDef*> fields = m_order;
    for (const QString& name : m_table->primaryKey)
        if (const FieldDef* f = &fieldByName(name); !fields.contains(f))
            fields.append(f);
    for (const FieldDef* f : std::as_const(fields))
        terms.append(
            dialect.orderTerm(m_quotedColumns.at(f - m_table->fields.constData()), descending));
    terms.append(kRowId + (descending ? QStringLiteral(" DESC") : QString()));
    return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

// ------------------------------------------------------------------ reading

// Whether an index holds the view's rows narrowed by a condition fixing
// extraFixed as one range, in the view's order.
bool Dataset::inIndexOrder(const QList<const FieldDef*>& extraFixed) const {
    QList<const FieldDef*> fixed = extraFixed;
    for (const FilterExpression* condition :
         {m_filtered ? &m_filter : static_cast<const FilterExpression*>(nullptr), &m_conditions}) {
        if (!condition)
            continue;
        const std::optional<QList<const FieldDef*>> fields = ordered_index::fixedFields(*condition);
        if (!fields)
            return false;
        fixed += *fields;
    }
    fixed += m_link.detailFields();
    QList<const FieldDef*> order = m_order;
    for (const QString& name : m_table->primaryKey)
        if (const FieldDef* f = &fieldByName(name); !order.contains(f))
            order.append(f);
    return ordered_index::servesView(*m_table, fixed, order);
}

bool Dataset::fetchFirst(const SqlFragment& extra, bool descending,
                         const std::optional<QList<const FieldDef*>>& extraFixed) {
    SqlFragment where = viewCondition();
    where.andWith(extra);
    // On SQLite the first row of the whole view is found by its id alone,
    // which an index usually holds: a long view is not read row by row to
    // find it, and the row is read by its id afterwards. PostgreSQL reads
    // the narrowed rows anyway, so there the row comes with the probe, in
    // one round trip.
    const bool idFirst = extra.isEmpty() && m_db->dialect().isSqlite();
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2%3 LIMIT 1")
            .arg(idFirst ? kRowId : m_rows->selectList(),
                 m_db->dialect().probeSource(
                     quoted(m_table->sqlName), where.sql, probeColumns(),
                     !m_db->dialect().isSqlite() && (extra.isEmpty() || extraFixed) &&
                         inIndexOrder(extraFixed.value_or(QList<const FieldDef*>()))),
                 orderBy(descending));
    const Statement lease = m_statements->prepared(sql);
    QSqlQuery& q = *lease;
    m_statements->bind(q, where.values);
    m_statements->run(q, QStringLiteral("ler"));
    RowHandle row;
    if (q.next())
        row = idFirst ? m_rows->readById(q.value(0).toLongLong()) : m_rows->rowFrom(q);
    q.finish();
    if (!row)
        return false;
    m_row = std::move(row);
    m_pos = -1; // found by a query: its place in the list is looked up when needed
    return true;
}

// The columns a first-row probe reads and orders by: the row id, the read
// fields, and the order's and primary key's fields.
QString Dataset::probeColumns() const {
    QStringList columns{m_rows->selectList()};
    const auto addOrderField = [&](const FieldDef* f) {
        const int index = int(f - m_table->fields.constData());
        if (!m_readable[size_t(index)])
            columns.append(m_quotedColumns.at(index));
    };
    for (const FieldDef* f : m_order)
        addOrderField(f);
    for (const QString& name : m_table->primaryKey)
        if (const FieldDef* f = &fieldByName(name); !m_order.contains(f))
            addOrderField(f);
    return columns.join(QStringLiteral(", "));
}

bool Dataset::rowInView(qint64 rid) {
    return fetchFirst(rowIdIs(rid), false);
}

// Reading the list is filling a cache of the database's view, not a change
// of the cursor: a grid may ask for positions at any time.
void Dataset::ensureList() const {
    if (m_rows->isListed())
        return;
    m_rows->list(viewCondition(), orderBy(false));
    m_reportedRecNo = recNo(); // what a grid reading the list now sees
}

// Reads the list again (inside a reset of the view).
void Dataset::relist() {
    m_rows->list(viewCondition(), orderBy(false));
    m_count = m_rows->count();
    m_pos = -1;
}

void Dataset::forgetView() {
    m_rows->forget();
    m_count.reset();
    m_pos = -1;
}

void Dataset::resetView(const std::function<void()>& change) {
    if (m_resetting) { // already inside a reset: one pair of notifications
        change();
        return;
    }
    m_resetting = true;
    emit viewAboutToBeReset();
    const auto finish = [this] {
        m_resetting = false;
        m_reportedRecNo = -2; // nothing reported since the reset
        emit viewReset();
    };
    try {
        change();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

int Dataset::storedPosition() const {
    if (!m_row)
        return -1;
    if (m_pos >= 0)
        return m_pos;
    ensureList();
    return m_rows->positionOf(m_row->rid());
}

// A row found by a query (findKey, locate) takes its place in the list when
// the list has been read; a row the list does not hold means the view has
// changed since it was read, so it is read again.
void Dataset::settleFoundRow() {
    if (!m_row || !m_rows->isListed())
        return;
    m_pos = m_rows->positionOf(m_row->rid());
    if (m_pos >= 0)
        return;
    resetView([this] {
        relist();
        m_pos = m_rows->positionOf(m_row->rid());
    });
}

void Dataset::goTo(int position) {
    // A row deleted meanwhile by another cursor is skipped by reading the
    // view again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        ensureList();
        if (m_rows->count() == 0) {
            clearCurrent();
            return;
        }
        position = std::clamp(position, 0, m_rows->count() - 1);
        if (RowHandle row = m_rows->rowAt(position)) {
            m_row = std::move(row);
            m_pos = position;
            m_bof = m_eof = false;
            return;
        }
        resetView([this] { relist(); });
    }
    clearCurrent();
}

void Dataset::clearCurrent() {
    m_row.reset();
    m_pos = -1;
    m_bof = m_eof = true;
}

// Reads the view again after its definition or contents changed: stays on
// row `keep` when it is still in the view, otherwise goes to the row at
// position `fallback`.
void Dataset::afterViewChanged(std::optional<qint64> keep, int fallback) {
    if (fallback < 0 && keep && m_rows->isListed())
        fallback = m_rows->positionOf(*keep);
    forgetView();
    if (keep && rowInView(*keep)) {
        m_bof = m_eof = false;
        return;
    }
    relist();
    goTo(std::max(fallback, 0));
}

void Dataset::reportPosition() {
    if (!m_rows->isListed())
        return; // nobody has read the view by position
    const int row = recNo();
    if (row == m_reportedRecNo)
        return;
    m_reportedRecNo = row;
    emit currentRowChanged(row);
}

// ------------------------------------------------------------------ positions

std::optional<qint64> Dataset::rowId() const {
    if (!m_row)
        return std::nullopt;
    return m_row->rid();
}

int Dataset::recNo() const {
    if (!isActive())
        return -1;
    if (m_state == State::Insert) {
        ensureList();
        return m_rows->count();
    }
    return storedPosition();
}

int Dataset::rowCount() {
    if (!isActive())
        return 0;
    ensureList();
    return m_rows->count() + (m_state == State::Insert ? 1 : 0);
}

QVariant Dataset::rowValue(int row, int fieldIndex) {
    requireField(fieldIndex);
    if (!isActive() || row < 0)
        return {};
    ensureList();
    if (isEditing() && row == recNo())
        return m_buffer.at(fieldIndex);
    if (row >= m_rows->count())
        return {};
    const RowHandle stored = m_rows->rowAt(row);
    return stored ? m_rows->value(*stored, fieldIndex) : QVariant();
}

std::optional<qint64> Dataset::rowIdAt(int row) {
    if (!isActive() || row < 0)
        return std::nullopt;
    ensureList();
    if (row >= m_rows->count())
        return std::nullopt;
    return m_rows->rowIdAt(row);
}

// ------------------------------------------------------------------ opening

void Dataset::open() {
    if (isActive())
        return;
    QSqlDatabase sql = m_db->sql();
    if (!sql.isOpen())
        throw DataError(
            QStringLiteral("O banco de dados não está aberto (tabela %1).").arg(m_table->name));
    resetView([&] {
        m_state = State::Browse;
        forgetView();
        try {
            if (fetchFirst({}, false)) {
                m_bof = true;
                m_eof = false;
            } else {
                clearCurrent();
            }
        } catch (...) {
            m_state = State::Inactive;
            throw;
        }
    });
    connect(&m_db->transactionEvents(), &TransactionEvents::rolledBack, this,
            &Dataset::onRolledBack, Qt::UniqueConnection);
    emit stateChanged(m_state);
    emit afterOpen();
    emit afterScroll();
    emit viewChanged();
}

void Dataset::close() {
    if (!isActive())
        return;
    settleDetails();
    if (isEditing())
        cancel();
    disconnect(&m_db->transactionEvents(), nullptr, this, nullptr);
    resetView([this] {
        forgetView();
        clearCurrent();
        m_state = State::Inactive;
    });
    emit stateChanged(m_state);
    emit afterClose();
    emit afterScroll();
    emit viewChanged();
}

void Dataset::refresh() {
    requireActive("refresh");
    checkBrowseMode();
    resetView([this] { afterViewChanged(rowId(), m_pos); });
    emit afterScroll();
    emit viewChanged();
}

// A write transaction on this connection rolled back: what the cursor read
// inside it may be gone. A row being edited or added keeps its buffer.
void Dataset::onRolledBack() {
    if (!isActive())
        return;
    try {
        if (m_state == State::Edit)
            // The row being edited stays current, whether or not the view
            // still holds it: the edit buffer is that row's, and a later
            // post must reach that row and no other.
            resetView([this] { forgetView(); });
        else
            resetView([this] { afterViewChanged(rowId(), m_pos); });
    } catch (const DataError& e) {
        qWarning("%s", qPrintable(e.message()));
        forgetView();
        clearCurrent();
    }
    emit afterScroll();
    emit viewChanged();
}

// ------------------------------------------------------------------ navigation

void Dataset::first() {
    requireActive("first");
    checkBrowseMode();
    m_rows->forgetValues(); // a new walk reads the rows anew
    if (m_rows->isListed())
        goTo(0);
    else if (!fetchFirst({}, false))
        clearCurrent();
    m_bof = true;
    m_eof = isEmpty();
    reportPosition();
    emit afterScroll();
}

void Dataset::last() {
    requireActive("last");
    checkBrowseMode();
    m_rows->forgetValues();
    if (m_rows->isListed())
        goTo(m_rows->count() - 1);
    else if (!fetchFirst({}, true))
        clearCurrent();
    m_eof = true;
    m_bof = isEmpty();
    reportPosition();
    emit afterScroll();
}

void Dataset::next() {
    requireActive("next");
    checkBrowseMode();
    if (!m_row) {
        m_eof = true;
        return;
    }
    const int pos = storedPosition();
    if (pos < 0) { // the current row has left the view
        goTo(0);
    } else if (pos + 1 >= m_rows->count()) {
        m_eof = true;
        return;
    } else {
        goTo(pos + 1);
    }
    reportPosition();
    emit afterScroll();
}

void Dataset::prior() {
    requireActive("prior");
    checkBrowseMode();
    if (!m_row) {
        m_bof = true;
        return;
    }
    const int pos = storedPosition();
    if (pos == 0) {
        m_bof = true;
        return;
    }
    goTo(pos < 0 ? 0 : pos - 1);
    m_bof = pos < 0;
    reportPosition();
    emit afterScroll();
}

void Dataset::moveTo(int row) {
    requireActive("moveTo");
    checkBrowseMode();
    goTo(row);
    reportPosition();
    emit afterScroll();
}

int Dataset::recordCount() {
    if (!isActive())
        return 0;
    if (m_rows->isListed())
        return m_rows->count();
    if (!m_count) {
        const SqlFragment where = viewCondition();
        QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoted(m_table->sqlName));
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where.sql;
        const Statement lease = m_statements->prepared(sql);
        QSqlQuery& q = *lease;
        m_statements->bind(q, where.values);
        m_statements->run(q, QStringLiteral("contar"));
        m_count = q.next() ? q.value(0).toInt() : 0;
        q.finish();
    }
    return *m_count;
}

// ------------------------------------------------------------------ order and look-up

void Dataset::setIndexName(const QString& name) {
    QList<const FieldDef*> order;
    QString canonical;
    if (name.trimmed().isEmpty()) {
        for (const QString& f : m_table->primaryKey)
            order.append(&fieldByName(f));
    } else {
        const IndexDef* index = m_table->index(name.trimmed());
        if (!index)
            throw DataError(QStringLiteral("O índice %1 não existe na tabela %2.")
                                .arg(name.trimmed(), m_table->name));
        for (const QString& f : index->fields)
            order.append(&fieldByName(f));
        canonical = index->name;
    }
    setOrder(order, canonical);
}

void Dataset::setIndexFieldNames(const QString& fields) {
    setOrder(fieldList(fields), QString());
}

void Dataset::setOrder(const QList<const FieldDef*>& order, const QString& indexName) {
    if (!isActive()) {
        m_indexName = indexName;
        m_order = order;
        return;
    }
    checkBrowseMode();
    resetView([&] {
        m_indexName = indexName;
        m_order = order;
        forgetView();
    });
    emit viewChanged();
}

QStringList Dataset::indexFieldNames() const {
    QStringList out;
    for (const FieldDef* f : m_order)
        out.append(f->name);
    return out;
}

bool Dataset::findKey(const QVariantList& values) {
    requireActive("findKey");
    if (values.isEmpty() || values.size() > m_order.size())
        throw DataError(QStringLiteral("Busca pela chave com %1 valores num índice de %2 campos "
                                       "(tabela %3).")
                            .arg(values.size())
                            .arg(m_order.size())
                            .arg(m_table->name));
    QList<FilterExpression> parts;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const FieldDef& f = *m_order.at(i);
        parts.append(FilterExpression::compare(f, FilterExpression::Op::Equal,
                                               field_value::convert(f, values.at(i))));
    }
    checkBrowseMode();
    const FilterExpression key = FilterExpression::allOf(parts);
    return moveToFirstWhere(key.toSql(m_db->dialect()), ordered_index::fixedFields(key));
}

bool Dataset::locate(const QString& fieldName, const QVariant& value, LocateMode mode) {
    requireActive("locate");
    const FieldDef& f = fieldByName(fieldName);
    FilterExpression condition;
    if (mode == LocateMode::Partial && field_value::isTextKind(f.kind))
        condition = FilterExpression::compare(f, FilterExpression::Op::Equal,
                                              field_value::toText(f, value), true);
    else
        condition = FilterExpression::compare(f, FilterExpression::Op::Equal,
                                              field_value::convert(f, value));
    checkBrowseMode();
    return moveToFirstWhere(condition.toSql(m_db->dialect()));
}

bool Dataset::moveToFirstWhere(const SqlFragment& condition,
                               const std::optional<QList<const FieldDef*>>& fixed) {
    if (!fetchFirst(condition, false, fixed))
        return false;
    settleFoundRow();
    m_bof = m_eof = false;
    reportPosition();
    emit afterScroll();
    return true;
}

// ------------------------------------------------------------------ filter and conditions

void Dataset::viewDefinitionChanged() {
    m_fixedCondition.reset();
    if (!isActive())
        return;
    resetView([this] {
        forgetView();
        if (fetchFirst({}, false)) {
            m_bof = true;
            m_eof = false;
        } else {
            clearCurrent();
        }
    });
    emit afterScroll();
    emit viewChanged();
}

void Dataset::setFilter(const QString& text) {
    FilterExpression parsed = FilterExpression::parse(text, *m_table);
    if (isActive() && m_filtered)
        checkBrowseMode();
    m_filterText = text;
    m_filter = std::move(parsed);
    if (m_filtered)
        viewDefinitionChanged();
}

void Dataset::setFiltered(bool on) {
    if (on == m_filtered)
        return;
    if (isActive())
        checkBrowseMode();
    m_filtered = on;
    viewDefinitionChanged();
}

void Dataset::applyConditions() {
    FilterExpression parsed = FilterExpression::parseConditions(m_conditionLines, *m_table);
    if (isActive())
        checkBrowseMode();
    m_conditions = std::move(parsed);
    viewDefinitionChanged();
}

void Dataset::applyConditions(FilterExpression conditions) {
    if (isActive())
        checkBrowseMode();
    m_conditionLines.clear();
    m_conditions = std::move(conditions);
    viewDefinitionChanged();
}

// ------------------------------------------------------------------ master-detail

void Dataset::setMaster(Dataset* master, const QString& masterFields, const QString& detailFields) {
    MasterLink link(master, *this, masterFields, detailFields);
    if (isActive())
        checkBrowseMode();
    if (Dataset* old = m_link.master()) {
        disconnect(old, nullptr, this, nullptr);
        old->m_details.removeAll(QPointer<Dataset>(this));
    }
    m_link = link;
    if (master) {
        master->m_details.removeAll(QPointer<Dataset>());
        master->m_details.append(QPointer<Dataset>(this));
        connect(master, &Dataset::afterScroll, this, &Dataset::masterChanged);
        connect(master, &Dataset::afterInsert, this, &Dataset::masterChanged);
    }
    viewDefinitionChanged();
}

// Runs inside the master's notification: nothing may be thrown from here.
void Dataset::masterChanged() {
    if (!isActive())
        return;
    try {
        if (isEditing()) // settled by the master beforehand; kept safe regardless
            cancel();
        viewDefinitionChanged();
    } catch (const DataError& e) {
        qWarning("%s", qPrintable(e.message()));
        resetView([this] {
            forgetView();
            clearCurrent();
        });
        emit afterScroll();
        emit viewChanged();
    }
}

} // namespace velkora::data
