// The Dataset's fields and editing: the edit buffer, post, cancel and delete.
#include "data/code_allocator.h"
#include "data/data_error.h"
#include "data/dataset.h"
#include "data/dialect.h"
#include "data/field_value.h"

#include <QScopeGuard>
#include <QSqlError>
#include <algorithm>

namespace velkora::data {

namespace {
// The hidden row id column, the one key that updateRow() and removeStored() use to name the exact
// stored row in their WHERE clause.
const QString kRowId = QString::fromLatin1(Schema::rowIdColumn);
} // namespace

// ------------------------------------------------------------------ fields

QVariant Dataset::valueAt(int index) const {
    // requireField() throws for a field this cursor does not read. So a left-out field fails here
    // instead of quietly giving null.
    requireField(index);
    // While editing or adding, values come from the edit buffer, not from the stored row. A field
    // just set is therefore read back as set, even before post().
    if (isEditing())
        return m_buffer.at(index);
    if (!m_row)
        return {};
    // Outside editing, the value comes from the reader's block of neighbouring rows, so reading
    // fields of rows near each other costs no extra statement.
    return m_rows->value(*m_row, index);
}

bool Dataset::isNull(const QString& name) const {
    return value(name).isNull();
}
// Unlike the other conversions, the text form also needs the field's definition, so it looks up
// the index once and passes both.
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
    // coerce() throws before anything changes, so a value the field cannot hold leaves the buffer,
    // m_changed and m_modified as they were.
    const QVariant v = field_value::coerce(m_table->fields.at(index), value);
    // m_modified turns true on any set, even one equal to the buffer's value. m_changed marks only
    // real differences, and only those reach updateRow().
    m_modified = true;
    // Both null-ness and value must match to skip. So a null field set to a value that compares
    // equal to null still counts as a change.
    if (v.isNull() == m_buffer.at(index).isNull() && v == m_buffer.at(index))
        return;
    m_buffer[index] = v;
    m_changed[size_t(index)] = true;
    emit fieldChanged(index);
    // Position signals go out only once the view's list has been read; a cursor nobody reads by
    // position sends none.
    if (m_rows->isListed())
        emit rowChanged(recNo());
}

// ------------------------------------------------------------------ editing

void Dataset::append() {
    requireActive("append");
    // checkBrowseMode() settles a pending edit before the new row starts.
    checkBrowseMode();
    // The new row starts all null. insertRow() leaves null fields out of the INSERT, so a field
    // never set takes the store's default.
    m_buffer = QVariantList(m_table->fields.size());
    m_changed.assign(size_t(m_table->fields.size()), false);
    m_modified = false;
    // A detail row belongs to the master's current row.
    m_link.fillNewRow(*m_table, m_buffer, m_changed);
    // The new row shows after the last one.
    const bool listed = m_rows->isListed();
    // The new row shows after the last stored one. For example, in a listed view of 10 rows it
    // appears at position 10.
    const int row = listed ? m_rows->count() : -1;
    if (listed)
        emit rowsAboutToBeInserted(row, row);
    // The state changes between the two signals, so during rowsAboutToBeInserted rowCount() still
    // gives the old count, and during rowsInserted it includes the new row.
    m_state = State::Insert;
    if (listed)
        emit rowsInserted(row, row);
    emit stateChanged(m_state);
    emit afterInsert();
    reportPosition();
}

void Dataset::edit() {
    requireActive("edit");
    // An edit already under way is kept as it is, without reading the row again.
    if (isEditing())
        return;
    if (!m_row) {
        append();
        return;
    }
    // Inside a write transaction the row is locked as it is read, so what
    // the edit starts from stays true until the transaction ends: another
    // terminal changing it meanwhile waits, and one that changed it first
    // is seen.
    RowHandle fresh = m_rows->readById(m_row->rid(), m_db->isInWriteTransaction());
    // A null handle means the row's id no longer names a stored row.
    if (!fresh) {
        // The view is read again, and the cursor settles near the position it had before the
        // exception is thrown.
        resetView([this] { afterViewChanged(std::nullopt, m_pos); });
        reportPosition();
        emit afterScroll();
        emit viewChanged();
        throw RowDeletedError(
            QStringLiteral("O registro foi excluído por outro usuário (tabela %1).")
                .arg(m_table->name));
    }
    m_row = std::move(fresh);
    m_buffer = QVariantList(m_table->fields.size());
    // Only the fields this cursor reads are copied. The others stay null, and because they are
    // never marked changed, updateRow() never overwrites them.
    for (int i : m_rows->readFields())
        m_buffer[i] = m_rows->value(*m_row, i);
    m_changed.assign(size_t(m_table->fields.size()), false);
    m_modified = false;
    m_state = State::Edit;
    if (m_rows->isListed())
        emit rowChanged(recNo());
    emit stateChanged(m_state);
    emit afterEdit();
}

void Dataset::throwWriteError(const QSqlQuery& q) const {
    const QSqlError error = q.lastError();
    // The dialect decides which engine error means a taken unique key. Any other failure becomes a
    // plain DataError carrying the engine's text.
    if (m_db->dialect().isUniqueViolation(error))
        throw DuplicateKeyError(
            QStringLiteral("Registro duplicado: já existe um registro com esta chave na tabela %1.")
                .arg(m_table->name));
    throw DataError(
        QStringLiteral("Erro ao gravar na tabela %1: %2").arg(m_table->name, error.text()));
}

// Key fields are required: a row without its key could never be found again
// and would let any number of keyless rows in.
void Dataset::requireKey() const {
    // Each primary key field is checked. A text key of only spaces counts as empty: "  " trims to
    // "" and throws.
    for (const QString& name : m_table->primaryKey) {
        const int i = fieldIndex(name);
        const FieldDef& f = m_table->fields.at(i);
        if (f.kind == FieldKind::AutoInc)
            continue; // numbered by the store when empty
        const QVariant& v = m_buffer.at(i);
        if (v.isNull() || (field_value::isTextKind(f.kind) && v.toString().trimmed().isEmpty()))
            throw DataError(
                QStringLiteral("O campo %1 é obrigatório: a chave da tabela %2 não pode ficar "
                               "vazia.")
                    .arg(f.name, m_table->name));
    }
}

qint64 Dataset::insertRow() {
    const Dialect& dialect = m_db->dialect();
    QStringList columns;
    QStringList marks;
    QVariantList values;
    const QString table = field_value::quoteIdentifier(m_table->sqlName);
    for (qsizetype i = 0; i < m_table->fields.size(); ++i) {
        const FieldDef& f = m_table->fields.at(i);
        const QVariant& v = m_buffer.at(i);
        // An empty auto-increment field gets MAX+1 computed inside the INSERT. If the highest is
        // 41, the row gets 42. Two terminals computing 42 at once hit the unique key, and
        // writeEdited() retries.
        if (v.isNull() && f.kind == FieldKind::AutoInc) {
            // Numbered by the store: one more than the highest number.
            columns.append(m_quotedColumns.at(i));
            marks.append(QStringLiteral("(SELECT COALESCE(MAX(%1), 0) + 1 FROM %2)")
                             .arg(m_quotedColumns.at(i), table));
            continue;
        }
        if (v.isNull())
            continue;
        columns.append(m_quotedColumns.at(i));
        marks.append(QStringLiteral("?"));
        values.append(bindable(dialect.toDb(f, v)));
    }
    QString sql = QStringLiteral("INSERT INTO %1").arg(table);
    // When every field is null the statement inserts a row of defaults, since an empty column list
    // is not valid SQL.
    if (columns.isEmpty())
        sql += QStringLiteral(" DEFAULT VALUES");
    else
        sql += QStringLiteral(" (%1) VALUES (%2)")
                   .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // The dialect's suffix and lastRowId() together give the new row's hidden id. That id is what
    // the cursor then finds the row by.
    sql += dialect.insertSuffix();
    const Statement lease = m_statements->prepared(sql);
    QSqlQuery& q = *lease;
    for (qsizetype i = 0; i < values.size(); ++i)
        q.bindValue(int(i), values.at(i));
    if (!q.exec()) {
        // The statement is finished before the throw so the leased query does not stay active
        // after the error.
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
        // Fields not marked changed are left out, so an unchanged edit writes nothing.
        if (!m_changed[size_t(i)])
            continue;
        const FieldDef& f = m_table->fields.at(i);
        sets.append(m_quotedColumns.at(i) + QStringLiteral(" = ?"));
        values.append(bindable(dialect.toDb(f, m_buffer.at(i))));
    }
    // Nothing changed means no statement at all. In that case the row's existence is not checked
    // here.
    if (sets.isEmpty())
        return;
    // Only the fields changed here: another terminal's change to another
    // field of the same row is kept.
    const Statement lease =
        m_statements->prepared(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                   .arg(field_value::quoteIdentifier(m_table->sqlName),
                                        sets.join(QStringLiteral(", ")), kRowId));
    QSqlQuery& q = *lease;
    for (qsizetype i = 0; i < values.size(); ++i)
        q.bindValue(int(i), values.at(i));
    // The row id is bound after all the SET values, matching the single "?" at the end of the
    // WHERE clause.
    q.bindValue(int(values.size()), m_row->rid());
    if (!q.exec()) {
        q.finish();
        throwWriteError(q);
    }
    const int affected = q.numRowsAffected();
    q.finish();
    // No row touched means the id no longer exists: another terminal deleted it after edit() read
    // it.
    if (affected == 0)
        throw RowDeletedError(
            QStringLiteral("O registro foi excluído por outro usuário; a alteração não "
                           "foi gravada (tabela %1).")
                .arg(m_table->name));
}

void Dataset::addBeforePost(QObject& owner, std::function<void()> hook) {
    // Each hook gets a new, increasing id. This lets runBeforePost() tell whether a hook was
    // removed while others ran.
    m_beforePost.push_back({++m_nextHookId, &owner, std::move(hook)});
    // The owner's destruction removes its hooks. The lambda only compares the pointer and does not
    // use the object.
    connect(&owner, &QObject::destroyed, this, [this, o = &owner] { removeBeforePost(*o); });
}

void Dataset::removeBeforePost(const QObject& owner) {
    std::erase_if(m_beforePost, [&owner](const BeforePostHook& h) {
        // Hooks whose owner is already gone (the QPointer is cleared) are dropped too, along with
        // those of the given owner.
        return !h.owner || h.owner.data() == &owner;
    });
}

void Dataset::runBeforePost() {
    // A hook that posts the row again would re-enter here. That is refused with a DataError
    // instead of recursing.
    if (m_runningBeforePost)
        throw DataError(QStringLiteral("A tabela %1 já está sendo gravada: o registro não foi "
                                       "gravado de novo.")
                            .arg(m_table->name));
    m_runningBeforePost = true;
    // The flag is reset even when a hook throws, so a refused post does not block the next one.
    const auto done = qScopeGuard([this] { m_runningBeforePost = false; });
    // A hook may add or remove hooks: run the ones present now, while they
    // are still registered.
    std::vector<quint64> ids;
    ids.reserve(m_beforePost.size());
    for (const BeforePostHook& h : m_beforePost)
        ids.push_back(h.id);
    // Each id is looked up again before its run. A hook removed, or whose owner died, by an
    // earlier hook is skipped.
    for (quint64 id : ids) {
        const auto it = std::find_if(m_beforePost.cbegin(), m_beforePost.cend(),
                                     [id](const BeforePostHook& h) { return h.id == id; });
        if (it == m_beforePost.cend() || !it->owner)
            continue;
        // The function is copied before running, because a hook that removes itself would destroy
        // the stored one mid-call.
        const std::function<void()> run = it->run; // the hook may remove itself
        run();
    }
}

void Dataset::post() {
    requireActive("post");
    settleDetails();
    if (!isEditing())
        return;
    runBeforePost();
    // A hook may cancel or post the row itself, so the state is checked again before writing.
    if (isEditing())
        keepWriteRule(m_state == State::Insert ? WriteKind::Insert : WriteKind::Update,
                      [this] { writeEdited(); });
}

void Dataset::setWriteRule(QObject& owner, WriteRule rule) {
    m_writeRuleOwner = &owner;
    m_writeRule = std::move(rule);
}

void Dataset::clearWriteRule() {
    m_writeRuleOwner.clear();
    m_writeRule = {};
}

void Dataset::keepWriteRule(WriteKind kind, const std::function<void()>& write) {
    // With no rule, or an owner already destroyed (the QPointer is cleared), the write runs on its
    // own, without a transaction of its own.
    if (!m_writeRuleOwner) {
        write();
        return;
    }
    // A copy, since a step may replace m_writeRule while the transaction runs.
    const WriteRule rule = m_writeRule; // a step may replace the rule
    // Any throw from before(), the write or after() leaves the transaction and rolls all of it
    // back.
    m_db->writeTransaction([&] {
        if (rule.before)
            rule.before(kind);
        write();
        if (rule.after)
            rule.after(kind);
    });
}

void Dataset::writeEdited() {
    // The key is checked before anything is read or written. An empty key leaves the row in edit
    // with nothing changed.
    requireKey();
    const PostedFrom from = postedFrom();
    qint64 rid = 0;
    if (m_state == State::Insert) {
        // Retries are only worth it when the table numbers rows itself. A duplicate on any other
        // table is a real duplicate.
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
                // Up to five attempts, each computing MAX+1 again. The fifth duplicate is passed
                // on to the caller.
                if (!autoNumbered || attempt == 5)
                    throw;
            }
        }
    } else {
        updateRow();
        rid = m_row->rid();
    }
    finishPost(rid, from);
}

double Dataset::postWithNewCode() {
    requireActive("postWithNewCode");
    settleDetails();
    const auto requireInsert = [this] {
        if (m_state != State::Insert)
            throw DataError(
                QStringLiteral("A tabela %1 não está em inclusão: não há registro a numerar.")
                    .arg(m_table->name));
    };
    requireInsert();
    runBeforePost();
    // A before-post hook may have posted or cancelled the row, so there may be nothing left to
    // number.
    requireInsert(); // a hook may have ended the insert
    if (m_table->primaryKey.size() != 1)
        throw DataError(QStringLiteral("A tabela %1 não tem código a numerar.").arg(m_table->name));
    const int key = fieldIndex(m_table->primaryKey.constFirst());
    const FieldDef& keyField = m_table->fields.at(key);
    const PostedFrom from = postedFrom();
    qint64 rid = 0;
    // The allocator calls the lambda with each candidate code. Each call overwrites the key in the
    // buffer and tries the INSERT again.
    const double code = CodeAllocator::insertWithNewCode(*m_db, *m_table, [&](double next) {
        m_buffer[key] = field_value::coerce(keyField, next);
        m_changed[size_t(key)] = true;
        rid = insertRow();
    });
    // finishPost() runs after the allocator's transaction, so the cursor moves only once the
    // numbered row is stored.
    finishPost(rid, from);
    return code;
}

// Where the row being posted showed, and the list it showed in.
Dataset::PostedFrom Dataset::postedFrom() const {
    PostedFrom from;
    // During an insert this is the row that was current before append(), which the cursor may
    // return to.
    from.previous = rowId();
    from.wasInsert = m_state == State::Insert;
    from.listed = m_rows->isListed();
    from.previousPos = m_pos;
    if (from.listed) {
        // storedPosition() is used only when the list has been read; otherwise m_pos, which may be
        // -1, stands.
        from.rowIds = m_rows->rowIds();
        from.previousPos = storedPosition();
    }
    return from;
}

void Dataset::leaveEditState() {
    m_state = State::Browse;
    m_buffer.clear();
    m_changed.clear();
    m_modified = false;
}

void Dataset::finishPost(qint64 rid, const PostedFrom& from) {
    // A post that leaves every row where it was (an edit that keeps its
    // row's place, a new row that sorts last) changed one row; anything
    // else resets the view.
    const int shownAt = from.wasInsert ? int(from.rowIds.size()) : from.previousPos;
    bool keptPlace = false;
    if (from.listed && shownAt >= 0) {
        std::vector<qint64> expected = from.rowIds;
        if (from.wasInsert)
            expected.push_back(rid);
        // The ids are read again with the same condition and order. Example: the old 10 ids plus
        // the new rid 57 at the end means nothing moved, so the view is kept.
        std::vector<qint64> now = m_rows->readIds(viewCondition(), orderBy(false));
        if (now == expected) {
            keptPlace = true;
            leaveEditState();
            m_rows->setList(std::move(now));
            m_count = m_rows->count();
            emit rowChanged(shownAt);
            goTo(shownAt);
        }
    }
    if (!keptPlace) {
        resetView([&] {
            leaveEditState();
            forgetView();
            // On the posted row when the view holds it; otherwise where the
            // cursor was.
            if (rowInView(rid))
                m_bof = m_eof = false;
            else
                afterViewChanged(from.previous != rid ? from.previous : std::nullopt,
                                 from.previousPos);
        });
    }
    // The post signals come after the view is settled, so handlers read the posted state and
    // position.
    emit stateChanged(m_state);
    emit afterPost();
    reportPosition();
    emit afterScroll();
    emit viewChanged();
}

void Dataset::cancel() {
    settleDetails();
    if (!isEditing())
        return;
    const bool wasInsert = m_state == State::Insert;
    const bool listed = m_rows->isListed();
    // recNo() is taken while still editing. For a new row that is its shown position,
    // recordCount().
    const int row = listed ? recNo() : -1;
    if (wasInsert && listed)
        emit rowsAboutToBeRemoved(row, row);
    leaveEditState();
    if (wasInsert && listed) {
        emit rowsRemoved(row, row);
    } else if (listed) {
        m_rows->forgetValues(); // the row shows its stored values again
        emit rowChanged(row);
    }
    emit stateChanged(m_state);
    emit afterCancel();
    reportPosition();
    emit afterScroll();
}

void Dataset::remove() {
    requireActive("remove");
    settleDetails();
    // A row being added is only dropped. Nothing is deleted and the write rule is not run.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (!m_row)
        throw DataError(QStringLiteral("A tabela %1 está vazia: não há registro a excluir.")
                            .arg(m_table->name));
    // The delete runs inside the write rule, so the rule's before() sees the current row and can
    // refuse the delete.
    keepWriteRule(WriteKind::Delete, [this] { removeStored(); });
}

void Dataset::removeStored() {
    // A row in Edit state may be deleted. Its pending edit is discarded, not posted.
    const bool wasEditing = m_state == State::Edit;
    const int pos = storedPosition(); // reads the list with the row still in it
    const Statement lease =
        m_statements->prepared(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                   .arg(field_value::quoteIdentifier(m_table->sqlName), kRowId));
    QSqlQuery& q = *lease;
    q.bindValue(0, m_row->rid());
    if (!q.exec()) {
        q.finish();
        throwWriteError(q);
    }
    q.finish();
    // The next row becomes current, or the new last row.
    if (pos >= 0) {
        emit rowsAboutToBeRemoved(pos, pos);
        m_rows->removeAt(pos);
        m_count = m_rows->count();
        // The current row is gone, so its position is no longer known until goTo() sets it.
        m_pos = -1;
        // Leaving the edit state before rowsRemoved means grids never see an edit buffer for a
        // deleted row.
        if (wasEditing)
            leaveEditState();
        emit rowsRemoved(pos, pos);
        goTo(pos);
    } else {
        // With no position known, the list is read again and the cursor goes to the first row.
        resetView([&] {
            if (wasEditing)
                leaveEditState();
            relist();
            goTo(0);
        });
    }
    if (wasEditing)
        emit stateChanged(m_state);
    emit afterDelete();
    reportPosition();
    emit afterScroll();
    emit viewChanged();
}

} // namespace velkora::data
