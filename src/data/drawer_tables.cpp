/*
 * Builds the schema text for the cash drawer's tables and the triggers that refuse changes to
 * saved rows, choosing the id column type and the trigger syntax by engine. Both engines share one
 * guard list: sqliteTriggers() writes each guard as a trigger that raises RAISE(ABORT), and
 * postgresTriggers() points each one at a shared function that raises an exception. install() runs
 * every table statement before any trigger statement, because each trigger names a table that must
 * already exist.
 */
#include "data/drawer_tables.h"

#include "data/dialect.h"
#include "data/schema_statement.h"

namespace velkora::data {

// This text is placed unescaped inside single-quoted SQL literals in both engines' triggers, so it
// must contain no single quote.
const char* const DrawerTables::kRefusal = "Registro de caixa fechado não pode ser alterado.";

namespace {

// One refusal trigger: a BEFORE trigger on `table` for `operation` that fires only when `when`
// holds, or on every row when `when` is empty.
struct Guard {
    QString table;
    QString operation; // "UPDATE" or "DELETE"
    QString when;      // condition on OLD (and NEW for UPDATE); empty: always
};

QStringList tables(bool lite) {
    // SQLite and PostgreSQL spell an auto-numbered key differently; both types end up in the same
    // CREATE TABLE text through %1.
    const QString id = lite ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                            : QStringLiteral("BIGSERIAL PRIMARY KEY");
    // The order matters: each table is created after the tables it references. The partial unique
    // index lets a terminal have at most one open session, meaning one with fechado_em NULL.
    // caixa_pedidos keys on the order, so each order belongs to at most one session. The seed
    // INSERT adds the single numbering row (chave 1, ultimo 0) only while the table is empty, so
    // running it again never adds a second row.
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS caixa_sessoes (id %1, terminal TEXT NOT NULL, "
                       "operador TEXT NOT NULL, aberto_em TEXT NOT NULL, desde TEXT NOT NULL, "
                       "fundo BIGINT NOT NULL, fechado_em TEXT, numero BIGINT UNIQUE)")
            .arg(id),
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS caixa_sessoes_aberta ON caixa_sessoes "
                       "(terminal) WHERE fechado_em IS NULL"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS caixa_movimentos (id %1, sessao BIGINT NOT NULL "
                       "REFERENCES caixa_sessoes (id), tipo TEXT NOT NULL, valor BIGINT NOT NULL "
                       "CHECK (valor > 0), motivo TEXT NOT NULL, usuario TEXT NOT NULL, momento "
                       "TEXT NOT NULL)")
            .arg(id),
        QStringLiteral("CREATE INDEX IF NOT EXISTS caixa_movimentos_sessao ON caixa_movimentos "
                       "(sessao)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS caixa_pedidos (pedido DOUBLE PRECISION PRIMARY "
                       "KEY, sessao BIGINT NOT NULL REFERENCES caixa_sessoes (id))"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS caixa_pedidos_sessao ON caixa_pedidos (sessao)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS caixa_numeracao (chave INTEGER PRIMARY KEY, "
                       "ultimo BIGINT NOT NULL)"),
        QStringLiteral("INSERT INTO caixa_numeracao (chave, ultimo) SELECT 1, 0 WHERE NOT EXISTS "
                       "(SELECT 1 FROM caixa_numeracao)"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS caixa_fechamentos (numero BIGINT PRIMARY KEY, "
            "sessao BIGINT NOT NULL UNIQUE REFERENCES caixa_sessoes (id), terminal TEXT "
            "NOT NULL, operador TEXT NOT NULL, aberto_em TEXT NOT NULL, fechado_em TEXT "
            "NOT NULL, usuario TEXT NOT NULL, fundo BIGINT NOT NULL, pedidos INTEGER NOT "
            "NULL, vendas BIGINT NOT NULL, descontos BIGINT NOT NULL, acrescimos BIGINT "
            "NOT NULL, recebido_dinheiro BIGINT NOT NULL, troco BIGINT NOT NULL, "
            "sangrias BIGINT NOT NULL, suprimentos BIGINT NOT NULL, motivo TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS caixa_contagens (numero BIGINT NOT NULL "
                       "REFERENCES caixa_fechamentos (numero), meio TEXT NOT NULL, quantidade "
                       "INTEGER NOT NULL, esperado BIGINT NOT NULL, contado BIGINT NOT NULL, "
                       "PRIMARY KEY (numero, meio))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS caixa_entregadores (numero BIGINT NOT NULL "
                       "REFERENCES caixa_fechamentos (numero), entregador TEXT NOT NULL, entregas "
                       "INTEGER NOT NULL, a_receber BIGINT NOT NULL, troco BIGINT NOT NULL, taxas "
                       "BIGINT NOT NULL, esperado BIGINT NOT NULL, devolvido BIGINT NOT NULL, "
                       "PRIMARY KEY (numero, entregador))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS caixa_comissoes (numero BIGINT NOT NULL "
                       "REFERENCES caixa_fechamentos (numero), pessoa TEXT NOT NULL, tipo TEXT NOT "
                       "NULL, pedidos INTEGER NOT NULL, valor BIGINT NOT NULL, PRIMARY KEY "
                       "(numero, tipo, pessoa))"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS caixa_cancelamentos (id %1, pedido DOUBLE "
            "PRECISION NOT NULL, item TEXT NOT NULL, valor BIGINT NOT NULL, usuario TEXT "
            "NOT NULL, momento TEXT NOT NULL, motivo TEXT NOT NULL)")
            .arg(id),
        QStringLiteral("CREATE INDEX IF NOT EXISTS caixa_cancelamentos_momento ON "
                       "caixa_cancelamentos (momento)")};
}

// Seven tables refuse every UPDATE and DELETE. A session refuses UPDATE only once OLD is closed,
// which still lets an open session be closed, since its OLD.fechado_em is NULL. The numbering row
// accepts an UPDATE only if ultimo grows and chave stays the same: 5 to 6 passes, while 6 to 6 or
// 6 to 5 is refused.
QList<Guard> guards() {
    QList<Guard> g;
    for (const char* t :
         {"caixa_fechamentos", "caixa_contagens", "caixa_entregadores", "caixa_comissoes",
          "caixa_cancelamentos", "caixa_movimentos", "caixa_pedidos"}) {
        g.append({QString::fromLatin1(t), QStringLiteral("UPDATE"), QString()});
        g.append({QString::fromLatin1(t), QStringLiteral("DELETE"), QString()});
    }
    g.append({QStringLiteral("caixa_sessoes"), QStringLiteral("UPDATE"),
              QStringLiteral("OLD.fechado_em IS NOT NULL")});
    g.append({QStringLiteral("caixa_sessoes"), QStringLiteral("DELETE"), QString()});
    g.append({QStringLiteral("caixa_numeracao"), QStringLiteral("UPDATE"),
              QStringLiteral("NEW.ultimo <= OLD.ultimo OR NEW.chave <> OLD.chave")});
    g.append({QStringLiteral("caixa_numeracao"), QStringLiteral("DELETE"), QString()});
    return g;
}

// A movement only while its drawer is open.
const QString kClosedSession = QStringLiteral(
    "EXISTS (SELECT 1 FROM caixa_sessoes s WHERE s.id = NEW.sessao AND s.fechado_em IS NOT NULL)");

// For example, caixa_sessoes with UPDATE gives "caixa_sessoes_guard_update". Both engines use the
// same names.
QString triggerName(const Guard& g) {
    return QStringLiteral("%1_guard_%2").arg(g.table, g.operation.toLower());
}

// With IF NOT EXISTS, a trigger that already has its name is left as it is on a second run. When a
// guard has a condition, it becomes a WHEN clause before BEGIN.
QStringList sqliteTriggers() {
    const QString raise =
        QStringLiteral("SELECT RAISE(ABORT, '%1');").arg(QString::fromUtf8(DrawerTables::kRefusal));
    QStringList out;
    for (const Guard& g : guards())
        out.append(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE %2 ON %3 %4 BEGIN %5 END")
                       .arg(triggerName(g), g.operation, g.table,
                            g.when.isEmpty() ? QString() : QStringLiteral("WHEN ") + g.when,
                            raise));
    // Refuses a movement only when its session exists and is already closed.
    out.append(QStringLiteral("CREATE TRIGGER IF NOT EXISTS caixa_movimentos_guard_insert BEFORE "
                              "INSERT ON caixa_movimentos WHEN %1 BEGIN %2 END")
                   .arg(kClosedSession, raise));
    return out;
}

// The functions are created first because the triggers name them. velkora_caixa_recusa always
// raises, so it never returns a row. velkora_caixa_movimento returns NEW when the session is open,
// and that lets the insert go ahead.
QStringList postgresTriggers() {
    QStringList out{
        QStringLiteral("CREATE OR REPLACE FUNCTION velkora_caixa_recusa() RETURNS trigger "
                       "LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION '%1'; END $$")
            .arg(QString::fromUtf8(DrawerTables::kRefusal)),
        QStringLiteral("CREATE OR REPLACE FUNCTION velkora_caixa_movimento() RETURNS trigger "
                       "LANGUAGE plpgsql AS $$ BEGIN IF %1 THEN RAISE EXCEPTION '%2'; END IF; "
                       "RETURN NEW; END $$")
            .arg(kClosedSession, QString::fromUtf8(DrawerTables::kRefusal)),
        QStringLiteral("CREATE OR REPLACE TRIGGER caixa_movimentos_guard_insert BEFORE INSERT ON "
                       "caixa_movimentos FOR EACH ROW EXECUTE FUNCTION velkora_caixa_movimento()")};
    // PostgreSQL requires the WHEN condition of a trigger to be in parentheses, so they are added
    // around it here.
    for (const Guard& g : guards())
        out.append(QStringLiteral("CREATE OR REPLACE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4 "
                                  "EXECUTE FUNCTION velkora_caixa_recusa()")
                       .arg(triggerName(g), g.operation, g.table,
                            g.when.isEmpty()
                                ? QString()
                                : QStringLiteral("WHEN (") + g.when + QLatin1Char(')')));
    // TRUNCATE skips row triggers: refused for the saved closes as well.
    for (const char* t : {"caixa_fechamentos", "caixa_contagens", "caixa_entregadores",
                          "caixa_comissoes", "caixa_cancelamentos", "caixa_movimentos",
                          "caixa_pedidos", "caixa_sessoes", "caixa_numeracao"})
        out.append(QStringLiteral("CREATE OR REPLACE TRIGGER %1_guard_truncate BEFORE TRUNCATE ON "
                                  "%1 FOR EACH STATEMENT EXECUTE FUNCTION velkora_caixa_recusa()")
                       .arg(QString::fromLatin1(t)));
    return out;
}

} // namespace

void DrawerTables::install(QSqlDatabase db, const Dialect& dialect) {
    // This one flag chooses both the id column type and which set of triggers is installed.
    const bool lite = dialect.isSqlite();
    for (const QString& statement : tables(lite))
        runSchemaStatement(db, statement);
    for (const QString& statement : lite ? sqliteTriggers() : postgresTriggers())
        runSchemaStatement(db, statement);
}

} // namespace velkora::data
