#include "data/dataset.h"

#include "data/code_allocator.h"
#include "data/data_error.h"
#include "data/dialect.h"
#include "data/field_value.h"

#include <QSqlError>
#include <algorithm>

namespace velkora::data {

namespace {

// Lists longer than this get a hash from row id to position.
constexpr int kLinearSearchLimit = 256;
// Distinct statements kept prepared per dataset.
constexpr int kStatementCacheLimit = 64;

const QString kRowId = QString::fromLatin1(Schema::rowIdColumn);

QString quoted(const QString& identifier) {
    return field_value::quoteIdentifier(identifier);
}

// A value as bound to a statement: an empty text stays an empty text (a
// null QString would be bound as NULL).
QVariant bindable(QVariant v) {
    if (v.userType() == QMetaType::QString && v.toString().isNull())
        v = QString(QLatin1String(""));
    return v;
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
    : QObject(parent), m_db(&db), m_table(&Schema::table(tableName)) {
    setObjectName(m_table->name);
    const qsizetype n = m_table->fields.size();
    for (const FieldDef& f : m_table->fields)
        m_quotedColumns.append(quoted(f.column()));
    for (const QString& name : m_table->primaryKey)
        m_order.append(&fieldByName(name));
    m_raw.resize(n);
    m_row.resize(n);
    m_decoded.assign(size_t(n), true);
    m_readable.assign(size_t(n), true);
    for (int i = 0; i < n; ++i)
        m_readFields.push_back(i);
    buildColumns();
}

void Dataset::buildColumns() {
    QStringList columns{kRowId};
    for (int i : m_readFields)
        columns.append(m_quotedColumns.at(i));
    m_columns = columns.join(QStringLiteral(", "));
}

void Dataset::setFieldNames(const QString& fields) {
    if (isActive())
        throw DataError(
            QStringLiteral("A lista de campos da tabela %1 só muda com a tabela fechada.")
                .arg(m_table->name));
    const QList<const FieldDef*> list = fieldList(fields);
    const int n = fieldCount();
    m_readFields.clear();
    m_readable.assign(size_t(n), list.isEmpty());
    for (const FieldDef* f : list)
        m_readable[size_t(f - m_table->fields.constData())] = true;
    for (int i = 0; i < n; ++i)
        if (m_readable[size_t(i)])
            m_readFields.push_back(i);
    m_statements.clear();
    buildColumns();
}

QStringList Dataset::fieldNames() const {
    QStringList out;
    for (int i : m_readFields)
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

const QVariant& Dataset::decoded(int index) const {
    if (!m_decoded[size_t(index)]) {
        m_row[index] = m_db->dialect().fromDb(m_table->fields.at(index), m_raw.at(index));
        m_decoded[size_t(index)] = true;
    }
    return m_row.at(index);
}

Dataset::~Dataset() {
    m_statements.clear();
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
    if (m_modified)
        post();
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
    const FieldDef& f = fieldByName(name);
    return int(&f - m_table->fields.constData());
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
            fixed.andWith(m_filter.toSql());
        fixed.andWith(m_conditions.toSql());
        m_fixedCondition = fixed;
    }
    SqlFragment where = *m_fixedCondition;
    if (m_masterFields.isEmpty())
        return where;
    const Dataset* master = m_master.data();
    if (!master || !master->isActive() || (master->isEmpty() && !master->isEditing())) {
        where.andWith({QStringLiteral("1 = 0"), {}});
        return where;
    }
    QList<FilterExpression> range;
    for (qsizetype i = 0; i < m_masterFields.size(); ++i) {
        const FieldDef& detail = *m_detailFields.at(i);
        QVariant v;
        try {
            v = field_value::convert(
                detail,
                master->valueAt(int(m_masterFields.at(i) - master->table().fields.constData())));
        } catch (const DataError&) {
            where.andWith({QStringLiteral("1 = 0"), {}});
            return where;
        }
        if (v.isNull()) { // an empty master key has no details
            where.andWith({QStringLiteral("1 = 0"), {}});
            return where;
        }
        range.append(FilterExpression::compare(detail, FilterExpression::Op::Equal, v));
    }
    where.andWith(FilterExpression::allOf(range).toSql());
    return where;
}

QString Dataset::orderBy(bool descending) const {
    const QLatin1String dir = descending ? QLatin1String(" DESC") : QLatin1String("");
    QString out = QStringLiteral(" ORDER BY ");
    for (const FieldDef* f : m_order)
        out += m_quotedColumns.at(f - m_table->fields.constData()) + dir + QLatin1String(", ");
    return out + kRowId + dir;
}

QSqlQuery& Dataset::statement(const QString& sql) {
    auto it = m_statements.find(sql);
    if (it != m_statements.end())
        return *it->second;
    if (m_statements.size() >= size_t(kStatementCacheLimit))
        m_statements.clear();
    auto q = std::make_unique<QSqlQuery>(m_sql);
    q->setForwardOnly(true);
    if (!q->prepare(sql))
        throw DataError(QStringLiteral("Erro no banco de dados (tabela %1): %2\n%3")
                            .arg(m_table->name, q->lastError().text(), sql));
    return *m_statements.emplace(sql, std::move(q)).first->second;
}

void Dataset::bind(QSqlQuery& q, const QList<SqlValue>& values) const {
    const Dialect& dialect = m_db->dialect();
    for (qsizetype i = 0; i < values.size(); ++i) {
        const SqlValue& v = values.at(i);
        q.bindValue(int(i), bindable(v.field ? dialect.toDb(*v.field, v.value) : v.value));
    }
}

void Dataset::run(QSqlQuery& q, const QString& what) const {
    if (!q.exec()) {
        const QString text = q.lastError().text();
        q.finish();
        throw DataError(
            QStringLiteral("Erro ao %1 a tabela %2: %3").arg(what, m_table->name, text));
    }
}

// ------------------------------------------------------------------ reading

bool Dataset::readRow(QSqlQuery& q) {
    m_current = q.value(0).toLongLong();
    int column = 1;
    for (int i : m_readFields) {
        m_raw[i] = q.value(column++);
        m_decoded[size_t(i)] = false;
    }
    return true;
}

bool Dataset::readRowById(qint64 rid) {
    QSqlQuery& q = statement(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                 .arg(m_columns, quoted(m_table->sqlName), kRowId));
    q.bindValue(0, rid);
    run(q, QStringLiteral("ler"));
    const bool found = q.next() && readRow(q);
    q.finish();
    return found;
}

bool Dataset::fetchFirst(const SqlFragment& extra, bool descending) {
    SqlFragment where = viewCondition();
    where.andWith(extra);
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(m_columns, quoted(m_table->sqlName));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.sql;
    sql += orderBy(descending) + QStringLiteral(" LIMIT 1");
    QSqlQuery& q = statement(sql);
    bind(q, where.values);
    run(q, QStringLiteral("ler"));
    const bool found = q.next() && readRow(q);
    q.finish();
    return found;
}

void Dataset::loadList() {
    const SqlFragment where = viewCondition();
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(kRowId, quoted(m_table->sqlName));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.sql;
    sql += orderBy(false);
    QSqlQuery& q = statement(sql);
    bind(q, where.values);
    run(q, QStringLiteral("ler"));
    m_rids.clear();
    while (q.next())
        m_rids.push_back(q.value(0).toLongLong());
    q.finish();
    m_listLoaded = true;
    m_ridIndex.clear();
    m_ridIndexBuilt = false;
    m_count = int(m_rids.size());
    m_pos = -1;
}

void Dataset::ensureList() {
    if (!m_listLoaded)
        loadList();
}

int Dataset::positionOf(qint64 rid) {
    if (m_rids.size() <= size_t(kLinearSearchLimit)) {
        for (size_t i = 0; i < m_rids.size(); ++i)
            if (m_rids[i] == rid)
                return int(i);
        return -1;
    }
    if (!m_ridIndexBuilt) {
        m_ridIndex.clear();
        m_ridIndex.reserve(qsizetype(m_rids.size()));
        for (size_t i = 0; i < m_rids.size(); ++i)
            m_ridIndex.insert(m_rids[i], int(i));
        m_ridIndexBuilt = true;
    }
    return m_ridIndex.value(rid, -1);
}

void Dataset::ensurePosition() {
    if (m_pos >= 0 || !m_current)
        return;
    const bool wasLoaded = m_listLoaded;
    ensureList();
    m_pos = positionOf(*m_current);
    if (m_pos < 0 && wasLoaded) {
        // Found in the database but not in the list read before: the view
        // has changed since; read it again.
        loadList();
        m_pos = positionOf(*m_current);
    }
}

void Dataset::goTo(int position) {
    // A row deleted meanwhile by another cursor is skipped by reading the
    // view again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (m_rids.empty()) {
            clearCurrent();
            return;
        }
        position = std::clamp(position, 0, int(m_rids.size()) - 1);
        if (readRowById(m_rids[size_t(position)])) {
            m_pos = position;
            m_bof = m_eof = false;
            return;
        }
        loadList();
    }
    clearCurrent();
}

void Dataset::clearCurrent() {
    m_current.reset();
    m_pos = -1;
    for (qsizetype i = 0; i < m_row.size(); ++i) {
        m_raw[i] = QVariant();
        m_row[i] = QVariant();
        m_decoded[size_t(i)] = true;
    }
    m_bof = m_eof = true;
}

bool Dataset::rowInView(qint64 rid) {
    return fetchFirst(rowIdIs(rid), false);
}

// Reads the view again after its definition or contents changed: stays on
// row `keep` when it is still in the view, otherwise goes to the row at
// position `fallback`.
void Dataset::afterViewChanged(std::optional<qint64> keep, int fallback) {
    if (fallback < 0 && keep && m_listLoaded)
        fallback = positionOf(*keep);
    m_listLoaded = false;
    m_count.reset();
    m_pos = -1;
    if (keep && rowInView(*keep)) {
        m_bof = m_eof = false;
        return;
    }
    loadList();
    goTo(std::max(fallback, 0));
}

// ------------------------------------------------------------------ opening

void Dataset::open() {
    if (isActive())
        return;
    m_sql = m_db->sql();
    if (!m_sql.isOpen())
        throw DataError(
            QStringLiteral("O banco de dados não está aberto (tabela %1).").arg(m_table->name));
    m_state = State::Browse;
    m_listLoaded = false;
    m_count.reset();
    try {
        if (fetchFirst({}, false)) {
            m_pos = -1; // found by a query: its place in the list is looked up when needed
            m_bof = true;
            m_eof = false;
        } else {
            clearCurrent();
        }
    } catch (...) {
        m_state = State::Inactive;
        m_statements.clear();
        throw;
    }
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
    m_statements.clear();
    m_sql = QSqlDatabase();
    m_rids.clear();
    m_listLoaded = false;
    m_ridIndex.clear();
    m_ridIndexBuilt = false;
    m_count.reset();
    clearCurrent();
    setState(State::Inactive);
    emit afterClose();
    emit afterScroll();
    emit viewChanged();
}

void Dataset::refresh() {
    requireActive("refresh");
    checkBrowseMode();
    afterViewChanged(m_current, m_pos);
    emit afterScroll();
    emit viewChanged();
}

// ------------------------------------------------------------------ navigation

void Dataset::first() {
    requireActive("first");
    checkBrowseMode();
    if (m_listLoaded) {
        goTo(0);
    } else if (fetchFirst({}, false)) {
        m_pos = -1; // found by a query: its place in the list is looked up when needed
    } else {
        clearCurrent();
    }
    m_bof = true;
    m_eof = isEmpty();
    emit afterScroll();
}

void Dataset::last() {
    requireActive("last");
    checkBrowseMode();
    if (m_listLoaded) {
        goTo(int(m_rids.size()) - 1);
    } else if (fetchFirst({}, true)) {
        m_pos = -1;
    } else {
        clearCurrent();
    }
    m_eof = true;
    m_bof = isEmpty();
    emit afterScroll();
}

void Dataset::next() {
    requireActive("next");
    checkBrowseMode();
    if (!m_current) {
        m_eof = true;
        return;
    }
    ensurePosition();
    if (m_pos < 0) { // the current row has left the view
        goTo(0);
        emit afterScroll();
        return;
    }
    if (size_t(m_pos) + 1 >= m_rids.size()) {
        m_eof = true;
        return;
    }
    goTo(m_pos + 1);
    emit afterScroll();
}

void Dataset::prior() {
    requireActive("prior");
    checkBrowseMode();
    if (!m_current) {
        m_bof = true;
        return;
    }
    ensurePosition();
    if (m_pos < 0) {
        goTo(0);
        m_bof = true;
        emit afterScroll();
        return;
    }
    if (m_pos == 0) {
        m_bof = true;
        return;
    }
    goTo(m_pos - 1);
    emit afterScroll();
}

int Dataset::recordCount() {
    if (!isActive())
        return 0;
    if (m_listLoaded)
        return int(m_rids.size());
    if (!m_count) {
        const SqlFragment where = viewCondition();
        QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoted(m_table->sqlName));
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where.sql;
        QSqlQuery& q = statement(sql);
        bind(q, where.values);
        run(q, QStringLiteral("contar"));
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
    if (isActive())
        checkBrowseMode();
    m_indexName = canonical;
    m_order = order;
    if (isActive()) {
        m_listLoaded = false;
        m_pos = -1;
        emit viewChanged();
    }
}

void Dataset::setIndexFieldNames(const QString& fields) {
    const QList<const FieldDef*> order = fieldList(fields);
    if (isActive())
        checkBrowseMode();
    m_indexName.clear();
    m_order = order;
    if (isActive()) {
        m_listLoaded = false;
        m_pos = -1;
        emit viewChanged();
    }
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
    if (!fetchFirst(FilterExpression::allOf(parts).toSql(), false))
        return false;
    m_pos = -1; // found anew; its place in the list is looked up when needed
    m_bof = m_eof = false;
    emit afterScroll();
    return true;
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
    if (!fetchFirst(condition.toSql(), false))
        return false;
    m_pos = -1;
    m_bof = m_eof = false;
    emit afterScroll();
    return true;
}

// ------------------------------------------------------------------ filter and conditions

void Dataset::viewDefinitionChanged() {
    m_fixedCondition.reset();
    if (!isActive())
        return;
    m_listLoaded = false;
    m_count.reset();
    if (fetchFirst({}, false)) {
        m_pos = -1; // found by a query: its place in the list is looked up when needed
        m_bof = true;
        m_eof = false;
    } else {
        clearCurrent();
    }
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

// ------------------------------------------------------------------ master-detail

void Dataset::setMaster(Dataset* master, const QString& masterFields, const QString& detailFields) {
    QList<const FieldDef*> detail;
    QList<const FieldDef*> masterList;
    if (master) {
        for (const Dataset* up = master; up; up = up->m_master.data())
            if (up == this)
                throw DataError(QStringLiteral("A tabela %1 não pode ser mestre de si mesma.")
                                    .arg(m_table->name));
        detail = fieldList(detailFields);
        for (const QString& n : masterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const FieldDef* f = master->table().field(n.trimmed());
            if (!f || !master->hasField(n))
                throw DataError(QStringLiteral("O campo %1 não existe na tabela %2.")
                                    .arg(n.trimmed(), master->table().name));
            masterList.append(f);
        }
        if (detail.isEmpty() || detail.size() != masterList.size())
            throw DataError(
                QStringLiteral("Ligação mestre-detalhe inválida entre %1 (%2) e %3 (%4).")
                    .arg(master->table().name, masterFields, m_table->name, detailFields));
    }
    if (isActive())
        checkBrowseMode();
    if (m_master) {
        disconnect(m_master, nullptr, this, nullptr);
        m_master->m_details.removeAll(QPointer<Dataset>(this));
    }
    m_master = master;
    m_masterFields = masterList;
    m_detailFields = detail;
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
        m_listLoaded = false;
        m_rids.clear();
        m_count.reset();
        clearCurrent();
        emit afterScroll();
        emit viewChanged();
    }
}

// ------------------------------------------------------------------ fields

QVariant Dataset::valueAt(int index) const {
    requireField(index);
    if (isEditing())
        return m_buffer.at(index);
    return decoded(index);
}

bool Dataset::isNull(const QString& name) const {
    return value(name).isNull();
}
QString Dataset::asString(const QString& name) const {
    const int i = fieldIndex(name);
    return field_value::toText(m_table->fields.at(i), valueAt(i));
}
double Dataset::asDouble(const QString& name) const {
    return field_value::toDouble(value(name));
}
int Dataset::asInt(const QString& name) const {
    return field_value::toInt(value(name));
}
QDate Dataset::asDate(const QString& name) const {
    return field_value::toDate(value(name));
}
QTime Dataset::asTime(const QString& name) const {
    return field_value::toTime(value(name));
}
bool Dataset::asBool(const QString& name) const {
    return field_value::toBool(value(name));
}

void Dataset::setValueAt(int index, const QVariant& value) {
    requireField(index);
    if (!isEditing())
        throw DataError(QStringLiteral("A tabela %1 não está em edição nem em inclusão; o campo %2 "
                                       "não pode ser alterado.")
                            .arg(m_table->name, m_table->fields.at(index).name));
    const QVariant v = field_value::coerce(m_table->fields.at(index), value);
    m_modified = true;
    if (v.isNull() == m_buffer.at(index).isNull() && v == m_buffer.at(index))
        return;
    m_buffer[index] = v;
    m_changed[size_t(index)] = true;
    emit fieldChanged(index);
}

// ------------------------------------------------------------------ editing

void Dataset::append() {
    requireActive("append");
    checkBrowseMode();
    m_buffer = QVariantList(m_table->fields.size());
    m_changed.assign(size_t(m_table->fields.size()), false);
    m_modified = false;
    // A detail row belongs to the master's current row.
    if (const Dataset* master = m_master.data(); master && master->isActive()) {
        for (qsizetype i = 0; i < m_detailFields.size(); ++i) {
            const int d = int(m_detailFields.at(i) - m_table->fields.constData());
            const int mi = int(m_masterFields.at(i) - master->table().fields.constData());
            try {
                m_buffer[d] = field_value::coerce(*m_detailFields.at(i), master->valueAt(mi));
                m_changed[size_t(d)] = true;
            } catch (const DataError&) {
                // left empty: the master's value does not fit the detail field
            }
        }
    }
    setState(State::Insert);
    emit afterInsert();
}

void Dataset::edit() {
    requireActive("edit");
    if (isEditing())
        return;
    if (!m_current) {
        append();
        return;
    }
    if (!readRowById(*m_current)) {
        afterViewChanged(std::nullopt, m_pos);
        emit afterScroll();
        emit viewChanged();
        throw DataError(QStringLiteral("O registro foi excluído por outro usuário (tabela %1).")
                            .arg(m_table->name));
    }
    m_buffer = QVariantList(m_table->fields.size());
    for (int i : m_readFields)
        m_buffer[i] = decoded(i);
    m_changed.assign(size_t(m_table->fields.size()), false);
    m_modified = false;
    setState(State::Edit);
    emit afterEdit();
}

void Dataset::throwWriteError(const QSqlQuery& q) const {
    const QSqlError error = q.lastError();
    if (m_db->dialect().isUniqueViolation(error))
        throw DuplicateKeyError(
            QStringLiteral("Registro duplicado: já existe um registro com esta chave na tabela %1.")
                .arg(m_table->name));
    throw DataError(
        QStringLiteral("Erro ao gravar na tabela %1: %2").arg(m_table->name, error.text()));
}

qint64 Dataset::insertRow() {
    const Dialect& dialect = m_db->dialect();
    QStringList columns;
    QStringList marks;
    QVariantList values;
    for (qsizetype i = 0; i < m_table->fields.size(); ++i) {
        const FieldDef& f = m_table->fields.at(i);
        const QVariant& v = m_buffer.at(i);
        if (v.isNull() && f.kind == FieldKind::AutoInc) {
            // Numbered by the store: one more than the highest number.
            columns.append(m_quotedColumns.at(i));
            marks.append(QStringLiteral("(SELECT COALESCE(MAX(%1), 0) + 1 FROM %2)")
                             .arg(m_quotedColumns.at(i), quoted(m_table->sqlName)));
            continue;
        }
        if (v.isNull())
            continue;
        columns.append(m_quotedColumns.at(i));
        marks.append(QStringLiteral("?"));
        values.append(bindable(dialect.toDb(f, v)));
    }
    QString sql = QStringLiteral("INSERT INTO %1").arg(quoted(m_table->sqlName));
    if (columns.isEmpty())
        sql += QStringLiteral(" DEFAULT VALUES");
    else
        sql += QStringLiteral(" (%1) VALUES (%2)")
                   .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    sql += dialect.insertSuffix();
    QSqlQuery& q = statement(sql);
    for (qsizetype i = 0; i < values.size(); ++i)
        q.bindValue(int(i), values.at(i));
    if (!q.exec()) {
        q.finish();
        throwWriteError(q);
    }
    const qint64 rid = dialect.lastRowId(q);
    q.finish();
    if (rid < 0)
        throw DataError(QStringLiteral("O novo registro da tabela %1 não foi identificado.")
                            .arg(m_table->name));
    return rid;
}

void Dataset::updateRow() {
    const Dialect& dialect = m_db->dialect();
    QStringList sets;
    QVariantList values;
    for (qsizetype i = 0; i < m_table->fields.size(); ++i) {
        if (!m_changed[size_t(i)])
            continue;
        const FieldDef& f = m_table->fields.at(i);
        sets.append(m_quotedColumns.at(i) + QStringLiteral(" = ?"));
        values.append(bindable(dialect.toDb(f, m_buffer.at(i))));
    }
    if (sets.isEmpty())
        return;
    // Only the fields changed here: another terminal's change to another
    // field of the same row is kept.
    QSqlQuery& q =
        statement(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                      .arg(quoted(m_table->sqlName), sets.join(QStringLiteral(", ")), kRowId));
    for (qsizetype i = 0; i < values.size(); ++i)
        q.bindValue(int(i), values.at(i));
    q.bindValue(int(values.size()), *m_current);
    if (!q.exec()) {
        q.finish();
        throwWriteError(q);
    }
    const int affected = q.numRowsAffected();
    q.finish();
    if (affected == 0)
        throw DataError(QStringLiteral("O registro foi excluído por outro usuário; a alteração não "
                                       "foi gravada (tabela %1).")
                            .arg(m_table->name));
}

void Dataset::post() {
    requireActive("post");
    settleDetails();
    if (!isEditing())
        return;
    const std::optional<qint64> previous = m_current;
    const int previousPos = m_pos;
    qint64 rid = 0;
    if (m_state == State::Insert) {
        const bool autoNumbered =
            std::any_of(m_table->fields.cbegin(), m_table->fields.cend(),
                        [](const FieldDef& f) { return f.kind == FieldKind::AutoInc; });
        // An auto-increment number taken by another terminal at the same
        // moment is taken again.
        for (int attempt = 1;; ++attempt) {
            try {
                rid = insertRow();
                break;
            } catch (const DuplicateKeyError&) {
                if (!autoNumbered || attempt == 5)
                    throw;
            }
        }
    } else {
        updateRow();
        rid = *m_current;
    }
    finishPost(rid, previous, previousPos);
}

double Dataset::postWithNewCode() {
    requireActive("postWithNewCode");
    settleDetails();
    if (m_state != State::Insert)
        throw DataError(
            QStringLiteral("A tabela %1 não está em inclusão: não há registro a numerar.")
                .arg(m_table->name));
    if (m_table->primaryKey.size() != 1)
        throw DataError(QStringLiteral("A tabela %1 não tem código a numerar.").arg(m_table->name));
    const int key = fieldIndex(m_table->primaryKey.constFirst());
    const FieldDef& keyField = m_table->fields.at(key);
    const std::optional<qint64> previous = m_current;
    const int previousPos = m_pos;
    qint64 rid = 0;
    const double code = CodeAllocator::insertWithNewCode(*m_db, *m_table, [&](double next) {
        m_buffer[key] = field_value::coerce(keyField, next);
        m_changed[size_t(key)] = true;
        rid = insertRow();
    });
    finishPost(rid, previous, previousPos);
    return code;
}

void Dataset::finishPost(qint64 rid, std::optional<qint64> previous, int previousPos) {
    if (previousPos < 0 && previous && m_listLoaded)
        previousPos = positionOf(*previous);
    m_state = State::Browse;
    m_buffer.clear();
    m_changed.clear();
    m_modified = false;
    m_listLoaded = false;
    m_count.reset();
    m_pos = -1;
    // On the posted row when the view holds it; otherwise where the cursor was.
    if (rowInView(rid)) {
        m_bof = m_eof = false;
    } else {
        afterViewChanged(previous != rid ? previous : std::nullopt, previousPos);
    }
    emit stateChanged(m_state);
    emit afterPost();
    emit afterScroll();
    emit viewChanged();
}

void Dataset::cancel() {
    settleDetails();
    if (!isEditing())
        return;
    m_state = State::Browse;
    m_buffer.clear();
    m_changed.clear();
    m_modified = false;
    emit stateChanged(m_state);
    emit afterCancel();
    emit afterScroll();
}

void Dataset::remove() {
    requireActive("remove");
    settleDetails();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    const bool wasEditing = m_state == State::Edit;
    if (!m_current)
        throw DataError(QStringLiteral("A tabela %1 está vazia: não há registro a excluir.")
                            .arg(m_table->name));
    const qint64 rid = *m_current;
    ensurePosition();
    QSqlQuery& q = statement(
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoted(m_table->sqlName), kRowId));
    q.bindValue(0, rid);
    if (!q.exec()) {
        q.finish();
        throwWriteError(q);
    }
    q.finish();
    if (wasEditing) {
        m_state = State::Browse;
        m_buffer.clear();
        m_changed.clear();
        m_modified = false;
    }
    // The next row becomes current, or the new last row.
    const int pos = m_pos;
    if (pos >= 0) {
        m_rids.erase(m_rids.begin() + pos);
        m_ridIndex.clear();
        m_ridIndexBuilt = false;
        m_count = int(m_rids.size());
        goTo(pos);
    } else {
        loadList();
        goTo(0);
    }
    if (wasEditing)
        emit stateChanged(m_state);
    emit afterDelete();
    emit afterScroll();
    emit viewChanged();
}

} // namespace velkora::data
