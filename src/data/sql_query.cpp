/*
 * Turns SQL written by the program into the text one connection runs and holds its result in
 * memory. setSql() translates the text (table names to their SQL names, each ":name" to a "?") and
 * builds the distinct parameter list. prepare() borrows a compiled statement from the connection's
 * cache. open() and exec() bind every placeholder in order through the dialect and run it. open()
 * then copies all rows, converting the columns of known fields, and finishes the statement, so
 * first(), next(), prior(), last() and the value readers work only on the copied rows.
 */
#include "data/sql_query.h"

#include "data/data_error.h"
#include "data/dialect.h"
#include "data/field_value.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace velkora::data {

namespace {

// Digits cannot start a word, so ":1" or ": x" is not taken as a parameter.
bool isWordStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Words after which a table name is not followed by an alias.
bool isClauseWord(const QString& upper) {
    static const QStringList words{
        QStringLiteral("WHERE"),     QStringLiteral("SET"),     QStringLiteral("VALUES"),
        QStringLiteral("ORDER"),     QStringLiteral("GROUP"),   QStringLiteral("LIMIT"),
        QStringLiteral("JOIN"),      QStringLiteral("LEFT"),    QStringLiteral("RIGHT"),
        QStringLiteral("INNER"),     QStringLiteral("OUTER"),   QStringLiteral("CROSS"),
        QStringLiteral("NATURAL"),   QStringLiteral("FULL"),    QStringLiteral("ON"),
        QStringLiteral("USING"),     QStringLiteral("UNION"),   QStringLiteral("EXCEPT"),
        QStringLiteral("INTERSECT"), QStringLiteral("HAVING"),  QStringLiteral("WINDOW"),
        QStringLiteral("RETURNING"), QStringLiteral("DEFAULT"), QStringLiteral("SELECT"),
        QStringLiteral("OFFSET")};
    // The caller passes the word already upper-cased; the comparison is exact.
    return words.contains(upper);
}

qsizetype wordEnd(const QString& s, qsizetype i) {
    while (i < s.size() && isWordChar(s.at(i)))
        ++i;
    return i;
}

// True when the table name ending at `i` is followed by an alias.
bool aliasFollows(const QString& s, qsizetype i) {
    // After "FROM pedidos p WHERE" the next word "P" is no clause word, so an alias follows; after
    // "FROM pedidos WHERE", or at the end of the text, none does.
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    if (i >= s.size() || !isWordStart(s.at(i)))
        return false;
    const QString word = s.mid(i, wordEnd(s, i) - i).toUpper();
    return word == QLatin1String("AS") || !isClauseWord(word);
}

// Copies a quoted section (string literal or quoted identifier) starting at
// s[i], the quote doubled inside standing for itself; returns its end.
qsizetype quotedEnd(const QString& s, qsizetype i) {
    // For "'it''s' x" starting at the first quote, the doubled quote is stepped over and the index
    // just past the closing quote is returned; an unclosed quote runs to the end of the text.
    const QChar quote = s.at(i);
    ++i;
    while (i < s.size()) {
        if (s.at(i) == quote) {
            if (i + 1 < s.size() && s.at(i + 1) == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return i;
}

} // namespace

// One left-to-right pass that copies the text and changes only table names and parameters. For
// "SELECT * FROM PEDIDOS p, itens WHERE p.x = :vNum", PEDIDOS becomes its quoted SQL name, a comma
// inside the FROM list makes the next word a table too, and ":vNum" becomes "?" with "vNum" added
// to params.
SqlQuery::Translation SqlQuery::translate(const QString& s) {
    Translation t;
    QString& out = t.sql;
    out.reserve(s.size() + 16);
    bool expectTable = false; // after FROM, JOIN, UPDATE, INTO, or a comma in a FROM list
    bool fromList = false;    // inside a FROM list, where a comma introduces a table
    // Whether the keyword that started the current table was FROM or JOIN; once the name is read,
    // this decides whether a following comma introduces another table.
    bool tableIsFrom = false;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s.at(i);
        const QChar next = i + 1 < n ? s.at(i + 1) : QChar();
        // Literals and quoted names are copied unchanged, so a ":x" or "FROM" inside them is never
        // translated.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = quotedEnd(s, i);
            out += QStringView(s).mid(i, end - i);
            // A quoted table name is neither looked up nor added to tables, but it still closes
            // the table position.
            if (expectTable && c == QLatin1Char('"')) { // a table written quoted stays
                expectTable = false;
                fromList = tableIsFrom;
            }
            i = end;
            continue;
        }
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            // The newline is not copied here; the next iteration takes it as an ordinary
            // character.
            qsizetype end = s.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? n : end;
            out += QStringView(s).mid(i, end - i);
            i = end;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed block comment takes the rest of the text.
            end = end < 0 ? n : end + 2;
            out += QStringView(s).mid(i, end - i);
            i = end;
            continue;
        }
        if (c == QLatin1Char(':')) {
            if (next == QLatin1Char(':')) { // a cast, not a parameter
                out += QLatin1String("::");
                i += 2;
                continue;
            }
            // A ":" followed by anything else falls through and is copied as it is.
            if (isWordStart(next)) {
                const qsizetype end = wordEnd(s, i + 1);
                // Every occurrence is listed, duplicates included and in the case written, so ":a,
                // :b, :a" gives three placeholders named a, b, a.
                t.params.append(s.mid(i + 1, end - i - 1));
                out += QLatin1Char('?');
                i = end;
                continue;
            }
        }
        if (isWordStart(c)) {
            qsizetype end = wordEnd(s, i);
            const QString word = s.mid(i, end - i);
            if (expectTable) {
                expectTable = false;
                fromList = tableIsFrom;
                QString name = word;
                // ".db" joins the name only when no word character follows, so "pedidos.db"
                // resolves as pedidos, while "pedidos.dbx" stops at "pedidos" and the rest is
                // copied as ordinary text.
                if (s.mid(end, 3).compare(QLatin1String(".db"), Qt::CaseInsensitive) == 0 &&
                    (end + 3 >= n || !isWordChar(s.at(end + 3)))) {
                    name += s.mid(end, 3);
                    end += 3;
                }
                // Names Schema does not know (a CTE, a view, a misspelling) are copied as written
                // and not listed.
                if (const TableDef* def = Schema::find(name)) {
                    out += field_value::quoteIdentifier(def->sqlName);
                    t.tables.append(def);
                    // Qualified column names keep working under the name written.
                    if (def->sqlName != word.toLower() && !aliasFollows(s, end))
                        out += QStringLiteral(" AS ") + word.toLower();
                } else {
                    out += QStringView(s).mid(i, end - i);
                }
                i = end;
                continue;
            }
            const QString upper = word.toUpper();
            // UPDATE and INTO take a single table, so a comma after it never introduces another.
            if (upper == QLatin1String("FROM") || upper == QLatin1String("JOIN")) {
                expectTable = true;
                tableIsFrom = true;
            } else if (upper == QLatin1String("UPDATE") || upper == QLatin1String("INTO")) {
                expectTable = true;
                tableIsFrom = false;
            } else if (isClauseWord(upper)) {
                fromList = false;
            }
            out += word;
            i = end;
            continue;
        }
        if (c == QLatin1Char(',') && fromList) {
            expectTable = true;
        } else if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(';')) {
            expectTable = false; // a sub-query in FROM, or the end of the list
            fromList = false;
        }
        out += c;
        ++i;
    }
    return t;
}

// ------------------------------------------------------------------ query

SqlQuery::SqlQuery(Database& db) : m_db(&db) {}

SqlQuery::SqlQuery() : SqlQuery(Database::main()) {}

SqlQuery::~SqlQuery() = default;

// Dropping the statement gives it back to the cache. Parameters are de-duplicated ignoring case,
// keeping the first spelling, and start with no value, which differs from a value set to null.
void SqlQuery::setSql(const QString& text) {
    close();
    m_statement = Statement();
    m_text = text;
    m_translation = translate(text);
    m_params.clear();
    for (const QString& name : std::as_const(m_translation.params)) {
        bool known = false;
        for (const Param& p : std::as_const(m_params))
            known = known || p.name.compare(name, Qt::CaseInsensitive) == 0;
        if (!known)
            m_params.append({name, std::nullopt});
    }
}

// A statement already held is reused until setSql() replaces the text; the error names the text as
// written, not the translation.
void SqlQuery::prepare() {
    if (m_statement)
        return;
    // The same text prepared before on this connection (by this query or
    // another) is taken as it is: no new compilation, no server round trip.
    QSqlError error;
    Statement statement = m_db->statements().prepared(m_translation.sql, &error);
    if (!statement)
        throw DataError(QStringLiteral("Erro na consulta: %1\n%2").arg(error.text(), m_text));
    m_statement = std::move(statement);
}

QStringList SqlQuery::paramNames() const {
    QStringList out;
    for (const Param& p : m_params)
        out.append(p.name);
    return out;
}

int SqlQuery::paramIndex(const QString& name) const {
    // Surrounding spaces and one leading ":" are ignored, so " :VNOME" finds the parameter written
    // ":vNome".
    QString key = name.trimmed();
    if (key.startsWith(QLatin1Char(':')))
        key.remove(0, 1);
    for (qsizetype i = 0; i < m_params.size(); ++i)
        if (m_params.at(i).name.compare(key, Qt::CaseInsensitive) == 0)
            return int(i);
    throw DataError(QStringLiteral("A consulta não tem o parâmetro %1.").arg(name));
}

void SqlQuery::setParam(const QString& name, const QVariant& value) {
    m_params[paramIndex(name)].value = value;
}

void SqlQuery::setParam(int index, const QVariant& value) {
    if (index < 0 || index >= m_params.size())
        throw DataError(QStringLiteral("A consulta não tem o parâmetro número %1.").arg(index));
    m_params[index].value = value;
}

QVariant SqlQuery::param(const QString& name) const {
    // A parameter never set and one set to null both read back as an invalid QVariant.
    return m_params.at(paramIndex(name)).value.value_or(QVariant());
}

// Binds by placeholder position, looking each occurrence up by name: ":a, :b, :a" binds positions
// 0, 1 and 2 from a, b and a. A missing value throws before anything runs, and a conversion error
// is rethrown naming the parameter.
void SqlQuery::bindAll() {
    const Dialect& dialect = m_db->dialect();
    for (qsizetype i = 0; i < m_translation.params.size(); ++i) {
        const Param& p = m_params.at(paramIndex(m_translation.params.at(i)));
        if (!p.value)
            throw DataError(
                QStringLiteral("O parâmetro %1 da consulta não tem valor.").arg(p.name));
        QVariant v;
        try {
            v = dialect.toDbParameter(*p.value);
        } catch (const DataError& e) {
            throw DataError(
                QStringLiteral("Parâmetro %1 da consulta: %2").arg(p.name, e.message()));
        }
        m_statement->bindValue(int(i), v);
    }
}

void SqlQuery::open() {
    // close() discards the previous result and resets the cursor before the new run.
    close();
    prepare();
    bindAll();
    QSqlQuery& q = *m_statement;
    if (!q.exec()) {
        const QString text = q.lastError().text();
        // Finishing on failure releases the borrowed statement so its next use starts clean.
        q.finish();
        throw DataError(QStringLiteral("Erro na consulta: %1\n%2").arg(text, m_text));
    }
    const QSqlRecord record = q.record();
    // Each result column is matched by name against the listed tables in order of appearance, by
    // field name or SQL column; the first match wins, so a name two joined tables share reads as
    // the earlier table's field, and computed columns keep the raw driver value.
    for (int c = 0; c < record.count(); ++c) {
        const QString name = record.fieldName(c);
        const FieldDef* field = nullptr;
        for (const TableDef* t : std::as_const(m_translation.tables)) {
            for (const FieldDef& f : t->fields)
                if (f.name.compare(name, Qt::CaseInsensitive) == 0 ||
                    f.column().compare(name, Qt::CaseInsensitive) == 0) {
                    field = &f;
                    break;
                }
            if (field)
                break;
        }
        m_columns.append(name);
        m_columnFields.append(field);
    }
    const Dialect& dialect = m_db->dialect();
    const int columns = int(m_columns.size());
    while (q.next()) {
        QVariantList row(columns);
        for (int c = 0; c < columns; ++c) {
            const FieldDef* f = m_columnFields.at(c);
            row[c] = f ? dialect.fromDb(*f, q.value(c)) : q.value(c);
        }
        m_rows.append(std::move(row));
    }
    // All rows are copied before finishing, so nothing stays open on the connection while the
    // result is browsed.
    q.finish();
    m_active = true;
    first();
}

int SqlQuery::exec() {
    close();
    prepare();
    bindAll();
    QSqlQuery& q = *m_statement;
    if (!q.exec()) {
        const QSqlError error = q.lastError();
        q.finish();
        // A unique-key violation becomes DuplicateKeyError, so callers can tell it from other
        // failures.
        if (m_db->dialect().isUniqueViolation(error))
            throw DuplicateKeyError(
                QStringLiteral("Registro duplicado: já existe um registro com esta chave."));
        throw DataError(QStringLiteral("Erro na consulta: %1\n%2").arg(error.text(), m_text));
    }
    const int affected = q.numRowsAffected();
    q.finish();
    return affected;
}

void SqlQuery::close() {
    // Only the result is dropped; the prepared statement and parameter values stay for the next
    // open() or exec().
    m_active = false;
    m_columns.clear();
    m_columnFields.clear();
    m_rows.clear();
    m_pos = -1;
    m_bof = m_eof = true;
}

void SqlQuery::first() {
    // bof is true even when there are rows; eof only when there are none.
    m_pos = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
}

void SqlQuery::last() {
    m_pos = int(m_rows.size()) - 1;
    m_eof = true;
    m_bof = m_rows.isEmpty();
}

void SqlQuery::next() {
    // At the last row, next() sets eof without moving, so "while (!eof()) { ...; next(); }" visits
    // two rows exactly twice: positions 0 and 1, then eof.
    if (m_pos + 1 < m_rows.size()) {
        ++m_pos;
        m_bof = false;
    } else {
        m_eof = true;
    }
}

void SqlQuery::prior() {
    // Mirrors next(): at row 0 only bof is set and the position stays.
    if (m_pos > 0) {
        --m_pos;
        m_eof = false;
    } else {
        m_bof = true;
    }
}

int SqlQuery::fieldIndex(const QString& name) const {
    for (qsizetype c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return int(c);
    throw DataError(QStringLiteral("A consulta não tem o campo %1.").arg(name));
}

QVariant SqlQuery::valueAt(int column) const {
    // The column is checked first, so a bad name or number throws even on an empty result, while a
    // valid column with no current row reads as an invalid QVariant.
    if (column < 0 || column >= m_columns.size())
        throw DataError(QStringLiteral("A consulta não tem o campo número %1.").arg(column));
    if (m_pos < 0)
        return {};
    return m_rows.at(m_pos).at(column);
}

QVariant SqlQuery::value(const QString& name) const {
    return valueAt(fieldIndex(name));
}

QString SqlQuery::asString(const QString& name) const {
    const int c = fieldIndex(name);
    const QVariant v = valueAt(c);
    // A known field formats through its own kind; other columns go by the value's runtime type.
    if (const FieldDef* f = m_columnFields.at(c))
        return field_value::toText(*f, v);
    switch (v.userType()) {
    case QMetaType::Double:
        return field_value::numberText(v.toDouble());
    case QMetaType::QDate:
        return field_value::dateText(v.toDate());
    case QMetaType::QTime:
        return field_value::timeText(v.toTime());
    default:
        return v.toString();
    }
}

double SqlQuery::asDouble(const QString& name) const {
    return field_value::toDouble(value(name));
}
int SqlQuery::asInt(const QString& name) const {
    return field_value::toInt(value(name));
}
QDate SqlQuery::asDate(const QString& name) const {
    return field_value::toDate(value(name));
}
QTime SqlQuery::asTime(const QString& name) const {
    return field_value::toTime(value(name));
}
bool SqlQuery::asBool(const QString& name) const {
    return field_value::toBool(value(name));
}

} // namespace velkora::data
