/*
 * Tests the static Pix payment code and its inputs with Qt Test tables. Payloads are checked in
 * two ways: byte for byte against known strings, and by splitting them back into id → value pairs
 * with the local objects helper and recomputing the checksum with the independent bitwise CRC. Key
 * parsing, cleaning of receiver name and city, transaction ids, and the [PIX] settings are each
 * checked row by row. The settings come either from a temporary CONFIG.INI or as values passed in
 * directly.
 */
#include "data/config_keys.h"
#include "data/profile_file.h"
#include "pix/br_code.h"
#include "pix/pix_key.h"
#include "pix/pix_settings.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace velkora::pix;
using velkora::numbers::Money;

namespace {

// CRC16-CCITT computed the slow way, bit by bit over each byte, as the
// check against the program's table.
quint16 bitwiseCrc(const QByteArray& bytes) {
    // Starts with all bits set and feeds each byte high bit first, so empty input returns this
    // start value unchanged.
    quint16 crc = 0xFFFF;
    for (const char byte : bytes) {
        for (int bit = 7; bit >= 0; --bit) {
            // The quint8 cast keeps bytes at or above 0x80 from sign-extending before the shift.
            const bool in = (quint8(byte) >> bit) & 1;
            const bool top = crc & 0x8000;
            crc = quint16(crc << 1);
            // The polynomial is applied only when the incoming bit differs from the bit just
            // shifted out of the register.
            if (in != top)
                crc ^= 0x1021;
        }
    }
    return crc;
}

// The data objects of a payload, read by id and length: id → value, the
// merchant account and additional data opened one level down ("26.01").
QMap<QString, QString> objects(const QString& payload, const QString& prefix = QString()) {
    QMap<QString, QString> out;
    int at = 0;
    // Each object is a two-character id, a two-digit decimal length and that many characters of
    // value; fewer than four characters left ends the loop.
    while (at + 4 <= payload.size()) {
        const QString id = payload.mid(at, 2);
        const int length = payload.mid(at + 2, 2).toInt();
        const QString value = payload.mid(at + 4, length);
        // A repeated id overwrites the earlier one, so only the last value is kept.
        out.insert(prefix + id, value);
        // Objects 26 and 62 are opened only at the top level, so their inner ids appear as
        // "26.01", "62.05" and so on, alongside the whole value under "26" or "62".
        if (prefix.isEmpty() && (id == u"26" || id == u"62"))
            out.insert(objects(value, id + u'.'));
        at += 4 + length;
    }
    // A declared length that runs past the end, or leftover characters, leaves at unequal to the
    // size; the rest (possibly empty) is stored under "trailing", which amounts() treats as a
    // length error.
    if (at != payload.size())
        out.insert(QStringLiteral("trailing"), payload.mid(at));
    return out;
}

} // namespace

// The static Pix payment code: published examples reproduced byte for byte,
// its data objects for amounts, keys of every kind refused or taken in the
// form the code carries, names and cities made to fit, and [PIX] of
// CONFIG.INI.
class TestPix : public QObject {
    Q_OBJECT
private slots:
    // Payloads published with their CRC: the Central Bank's manual example
    // (random key, no amount) and a payment library's example (e-mail key,
    // one-letter name and city).
    void publishedExamples_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("expected");
        QTest::newRow("central bank manual")
            << "123e4567-e12b-12d1-a456-426655440000"
            << "Fulano de Tal"
            << "BRASILIA"
            << "00020126580014br.gov.bcb.pix0136123e4567-e12b-12d1-a456-42665544000052040000"
               "53039865802BR5913Fulano de Tal6008BRASILIA62070503***63041D3D";
        QTest::newRow("e-mail key")
            << "rayane@alvoz.com.br"
            << "N"
            << "C"
            << "00020126410014br.gov.bcb.pix0119rayane@alvoz.com.br5204000053039865802BR5901N"
               "6001C62070503***63043A81";
    }
    void publishedExamples() {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, city);
        QFETCH(QString, expected);
        // Only key, name and city are set, so these payloads carry no amount object and "***" as
        // the txid.
        BrCodeFields fields;
        fields.key = key;
        fields.name = name;
        fields.city = city;
        QCOMPARE(brCodePayload(fields), expected);
    }

    // A payload with an amount and a txid, as written by the golden files'
    // oracle (tests/printing/golden/make_expected.py, Python's own CRC).
    void payloadWithAmountAndOrder() {
        // 234550 cents must appear as "2345.50", and order 123 must appear as the txid
        // "PEDIDO123".
        const PixReceiver receiver{QStringLiteral("+5511987654321"),
                                   QStringLiteral("PIZZARIA BELLA NAPOLI"),
                                   QStringLiteral("SAO PAULO")};
        QCOMPARE(receiver.payload(Money::fromCents(234550), 123),
                 QStringLiteral("00020126360014br.gov.bcb.pix0114+5511987654321520400005303986"
                                "54072345.505802BR5921PIZZARIA BELLA NAPOLI6009SAO PAULO62130509"
                                "PEDIDO123630432A1"));
    }

    // The table-driven CRC agrees with the bit-by-bit one, and with the
    // standard check value of CRC-16/CCITT-FALSE ("123456789" → 29B1).
    void crc_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("check value") << QByteArray("123456789");
        QTest::newRow("empty") << QByteArray();
        // Bytes at or above 0x80 catch a signed-char mistake in either CRC.
        QTest::newRow("high bytes") << QByteArray("\xff\x80\x00\x7f", 4);
        QTest::newRow("payload") << QByteArray("000201260014br.gov.bcb.pix6304");
    }
    void crc() {
        QFETCH(QByteArray, bytes);
        QCOMPARE(crc16Ccitt(bytes), bitwiseCrc(bytes));
        // 0x29B1 applies only to the nine ASCII digits; every other row is checked against
        // bitwiseCrc alone.
        if (bytes == "123456789")
            QCOMPARE(crc16Ccitt(bytes), quint16(0x29B1));
    }

    // Amounts with a dot and two decimals from cents; the code's data
    // objects in order, lengths right, the CRC over everything up to and
    // including "6304".
    void amounts_data() {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("text");
        QTest::newRow("one cent") << qint64(1) << "0.01";
        // 123450 cents is written with a dot and no thousands separator, unlike the comma form
        // Money::text gives.
        QTest::newRow("1.234,50") << qint64(123450) << "1234.50";
        // 38,00 of items, 5,50 of discount, 0,25 of addition
        QTest::newRow("comanda with a discount") << (qint64(3800) - 550 + 25) << "32.75";
        QTest::newRow("whole") << qint64(10000) << "100.00";
    }
    void amounts() {
        QFETCH(qint64, cents);
        QFETCH(QString, text);
        QCOMPARE(amountText(Money::fromCents(cents)), text);
        const PixReceiver receiver{QStringLiteral("+5511987654321"),
                                   QStringLiteral("PIZZARIA BELLA NAPOLI"),
                                   QStringLiteral("SAO PAULO")};
        // Order 1234 must come out under 62.05 as "PEDIDO1234".
        const QString payload = receiver.payload(Money::fromCents(cents), 1234);
        const auto o = objects(payload);
        // No trailing entry means every declared length matched and the objects cover the payload
        // exactly.
        QVERIFY2(!o.contains(QStringLiteral("trailing")), qPrintable(payload));
        QCOMPARE(o.value("00"), QStringLiteral("01"));
        QCOMPARE(o.value("26.00"), QStringLiteral("br.gov.bcb.pix"));
        QCOMPARE(o.value("26.01"), QStringLiteral("+5511987654321"));
        QCOMPARE(o.value("52"), QStringLiteral("0000"));
        QCOMPARE(o.value("53"), QStringLiteral("986"));
        QCOMPARE(o.value("54"), text);
        QCOMPARE(o.value("58"), QStringLiteral("BR"));
        QCOMPARE(o.value("59"), QStringLiteral("PIZZARIA BELLA NAPOLI"));
        QCOMPARE(o.value("60"), QStringLiteral("SAO PAULO"));
        QCOMPARE(o.value("62.05"), QStringLiteral("PEDIDO1234"));
        QVERIFY(payload.startsWith(QStringLiteral("000201")));
        // The last four characters are the CRC; the four before them must be id 63 with length 04.
        const qsizetype crcAt = payload.size() - 4;
        QCOMPARE(payload.mid(crcAt - 4, 4), QStringLiteral("6304"));
        // The CRC covers everything before it, including "6304", and is written as four upper-case
        // hex digits padded with zeros, so 0x0ABC becomes "0ABC".
        QCOMPARE(payload.mid(crcAt),
                 QStringLiteral("%1")
                     .arg(bitwiseCrc(payload.left(crcAt).toLatin1()), 4, 16, QLatin1Char('0'))
                     .toUpper());
    }

    // No amount (or none above zero) leaves it to the payer: no object 54.
    void noAmount() {
        BrCodeFields fields;
        fields.key = QStringLiteral("a@b.com");
        fields.name = QStringLiteral("N");
        fields.city = QStringLiteral("C");
        // A default Money is set explicitly, and object 54 must still be absent.
        fields.amount = Money();
        QVERIFY(!objects(brCodePayload(fields)).contains(QStringLiteral("54")));
    }

    void transactionIds_data() {
        QTest::addColumn<double>("order");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("txid");
        QTest::newRow("order 1234") << 1234.0 << true << "PEDIDO1234";
        QTest::newRow("order 1") << 1.0 << true << "PEDIDO1";
        // 9007199254740992 is 2^53, past which doubles skip integers; its txid is 22 characters
        // long, within the 25 checked below.
        QTest::newRow("largest order") << 9007199254740992.0 << true << "PEDIDO9007199254740992";
        // No order, zero, a fraction and a negative number all fall back to "***".
        QTest::newRow("no order") << 0.0 << false << "***";
        QTest::newRow("zero") << 0.0 << true << "***";
        QTest::newRow("fraction") << 12.5 << true << "***";
        QTest::newRow("negative") << -3.0 << true << "***";
    }
    // Letters and digits only, at most 25: what the static code allows.
    void transactionIds() {
        QFETCH(double, order);
        QFETCH(bool, known);
        QFETCH(QString, txid);
        // When known is false no order is passed at all, which is not the same as passing 0.0,
        // though both rows expect "***".
        const QString made = txidForOrder(known ? std::optional<double>(order) : std::nullopt);
        QCOMPARE(made, txid);
        QVERIFY(made.size() <= 25);
    }

    // Each kind of key in the form the code carries it; wrong shapes and
    // wrong check digits refused with a message.
    void keys_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("kind"); // -1: refused
        QTest::addColumn<QString>("text");
        // Kinds are compared as ints so that the -1 refusal marker fits in the same column.
        const int cpf = int(PixKey::Kind::Cpf), cnpj = int(PixKey::Kind::Cnpj),
                  phone = int(PixKey::Kind::Phone), email = int(PixKey::Kind::Email),
                  random = int(PixKey::Kind::Random);
        // 52998224725 passes both check digits; changing the last two digits to 35 or 24 breaks
        // one of them.
        QTest::newRow("CPF with points") << "529.982.247-25" << cpf << "52998224725";
        QTest::newRow("CPF digits") << "52998224725" << cpf << "52998224725";
        QTest::newRow("another CPF") << "111.444.777-35" << cpf << "11144477735";
        QTest::newRow("CPF wrong first digit") << "529.982.247-35" << -1 << "";
        QTest::newRow("CPF wrong second digit") << "529.982.247-24" << -1 << "";
        // Eleven equal digits are refused even though such numbers satisfy the check-digit
        // arithmetic.
        QTest::newRow("CPF all one digit") << "111.111.111-11" << -1 << "";
        QTest::newRow("CNPJ with points") << "11.222.333/0001-81" << cnpj << "11222333000181";
        QTest::newRow("CNPJ digits") << "11444777000161" << cnpj << "11444777000161";
        QTest::newRow("CNPJ wrong digit") << "11.222.333/0001-80" << -1 << "";
        QTest::newRow("CNPJ all zero") << "00000000000000" << -1 << "";
        // Phones keep only the plus sign and the digits, so "+55 (11) 98765-4321" becomes
        // "+5511987654321". A country code other than +55, a missing area code, an area code
        // starting with 0 and letters are all refused.
        QTest::newRow("mobile") << "+55 (11) 98765-4321" << phone << "+5511987654321";
        QTest::newRow("land line") << "+55 48 3222-1100" << phone << "+554832221100";
        QTest::newRow("phone of another country") << "+1 415 555 2671" << -1 << "";
        QTest::newRow("phone without area code") << "+55 98765-4321" << -1 << "";
        QTest::newRow("area code 0") << "+55 01 98765-4321" << -1 << "";
        QTest::newRow("phone with letters") << "+55 11 9876A-4321" << -1 << "";
        // E-mails are trimmed and lower-cased; a blank, a non-ASCII letter or a domain without a
        // dot makes them refused.
        QTest::newRow("e-mail") << " Pizzaria@Exemplo.com.BR " << email
                                << "pizzaria@exemplo.com.br";
        QTest::newRow("e-mail without domain dot") << "pizzaria@exemplo" << -1 << "";
        QTest::newRow("e-mail with a blank") << "pizza ria@exemplo.com" << -1 << "";
        QTest::newRow("e-mail with an accent") << "joão@exemplo.com" << -1 << "";
        // 70 letters plus "@ab.com" make 77 characters, which is accepted; one more letter, 78
        // characters, is refused.
        QTest::newRow("e-mail of 77") << (QString(70, QLatin1Char('a')) + QStringLiteral("@ab.com"))
                                      << email << (QString(70, QLatin1Char('a')) + "@ab.com");
        QTest::newRow("e-mail of 78")
            << (QString(71, QLatin1Char('a')) + QStringLiteral("@ab.com")) << -1 << "";
        // Random keys may be typed in upper case and are carried in lower case; one hex digit
        // short, or a non-hex digit, is refused.
        QTest::newRow("random key") << "123E4567-E12B-12D1-A456-426655440000" << random
                                    << "123e4567-e12b-12d1-a456-426655440000";
        QTest::newRow("random key short") << "123e4567-e12b-12d1-a456-42665544000" << -1 << "";
        QTest::newRow("random key not hex") << "123e4567-e12b-12d1-a456-42665544000g" << -1 << "";
        QTest::newRow("empty") << "  " << -1 << "";
        QTest::newRow("nine digits") << "123456789" << -1 << "";
    }
    void keys() {
        QFETCH(QString, typed);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QString problem;
        const auto key = PixKey::parse(typed, &problem);
        if (kind < 0) {
            // If a refused row is accepted, the accepted text is printed; a refusal must also come
            // with a non-empty problem.
            QVERIFY2(!key, qPrintable(key ? key->text : QString()));
            QVERIFY(!problem.isEmpty());
            return;
        }
        // On failure the parser's problem text is printed.
        QVERIFY2(key, qPrintable(problem));
        QCOMPARE(int(key->kind), kind);
        QCOMPARE(key->text, text);
    }

    // Upper case, accents and cedillas off their letters, blanks collapsed,
    // cut to 25 (name) and 15 (city) without a blank at the end.
    void receiverTexts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("expected");
        QTest::newRow("accents") << "Pizzaria São João" << kNameLength << "PIZZARIA SAO JOAO";
        QTest::newRow("cedilla") << "Açaí & Cia." << kNameLength << "ACAI & CIA.";
        QTest::newRow("blanks") << "  Bella   Napoli\t" << kNameLength << "BELLA NAPOLI";
        // Upper-cased, this is cut at 25 characters, inside a word and ending at the "G", so the
        // cut goes by count, not by word.
        QTest::newRow("name cut") << "Pizzaria e Churrascaria Gaúcha Ltda" << kNameLength
                                  << "PIZZARIA E CHURRASCARIA G";
        QTest::newRow("city") << "São Paulo" << kCityLength << "SAO PAULO";
        QTest::newRow("city cut") << "Florianópolis Sul" << kCityLength << "FLORIANOPOLIS S";
        QTest::newRow("cut at a blank")
            << "Porto Alegre do Norte" << kCityLength << "PORTO ALEGRE DO";
        // Letters with no plain ASCII form are dropped, which here leaves an empty text.
        QTest::newRow("no ASCII letter") << "日本" << kCityLength << "";
    }
    void receiverTexts() {
        QFETCH(QString, typed);
        QFETCH(int, length);
        QFETCH(QString, expected);
        QCOMPARE(receiverText(typed, length), expected);
    }

    // [PIX] of CONFIG.INI: no key, no Pix; a key of a wrong shape or no
    // name is no Pix and says why; a good one gives the receiver as the
    // code carries it.
    void settings_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("receipts");
        QTest::addColumn<QString>("paper");
        QTest::addColumn<QString>("expected"); // key|name|city|receipts|paper, or "-" and problem
        // Null values are never written, so this row leaves [PIX] empty; "-|" expects no receiver
        // and an empty problem.
        QTest::newRow("no section")
            << QString() << QString() << QString() << QString() << QString() << "-|";
        // "NAO" turns receipts off (0), and a paper width of 58 is kept.
        QTest::newRow("all set") << "+55 11 98765-4321"
                                 << "Pizzaria Bella"
                                 << "São Paulo"
                                 << "NAO"
                                 << "58"
                                 << "+5511987654321|PIZZARIA BELLA|SAO PAULO|0|58";
        // Unset receipts and paper fall back to printing on receipts (1) and 80 mm.
        QTest::newRow("defaults") << "52998224725"
                                  << "BELLA"
                                  << "SANTOS" << QString() << QString()
                                  << "52998224725|BELLA|SANTOS|1|80";
        // Wrong check digits give a problem that mentions CPF; a missing city gives one that
        // mentions "cidade".
        QTest::newRow("bad key") << "529.982.247-24"
                                 << "BELLA"
                                 << "SANTOS" << QString() << QString() << "-|CPF";
        QTest::newRow("no city") << "52998224725"
                                 << "BELLA" << QString() << QString() << QString() << "-|cidade";
    }
    void settings() {
        namespace config = velkora::data::config;
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, city);
        QFETCH(QString, receipts);
        QFETCH(QString, paper);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        velkora::data::ProfileFile ini(dir.filePath(QStringLiteral("CONFIG.INI")));
        // Pairs each config key with its row value; a null cell leaves that key out of the file
        // entirely.
        const QList<std::pair<const config::Key*, QString>> values = {
            {&config::kPixKey, key},
            {&config::kPixName, name},
            {&config::kPixCity, city},
            {&config::kPixOnReceipts, receipts},
            {&config::kPixPaper, paper}};
        for (const auto& [k, v] : values)
            if (!v.isNull())
                k->write(ini, v);
        // Every value is written before the file is read back whole and handed to PixSettings.
        const PixSettings s = PixSettings::load(ini.read());
        if (expected.startsWith(u'-')) {
            QVERIFY(!s.receiver);
            QVERIFY(!s.printsOnReceipts());
            // mid(2) drops the "-|"; for a bare "-|" it is empty and contains() always passes, so
            // the next line requires an empty problem in exactly that case.
            QVERIFY2(s.problem.contains(expected.mid(2)), qPrintable(s.problem));
            QCOMPARE(s.problem.isEmpty(), expected.size() == 2);
            return;
        }
        QVERIFY2(s.receiver, qPrintable(s.problem));
        // Joins the receiver fields and the two numeric settings so that one string comparison
        // covers the whole row.
        QCOMPARE(QStringList({s.receiver->key, s.receiver->name, s.receiver->city,
                              QString::number(s.onReceipts), QString::number(s.paperMm)})
                     .join(u'|'),
                 expected);
        // printsOnReceipts must follow onReceipts whenever a receiver exists.
        QCOMPARE(s.printsOnReceipts(), s.onReceipts);
    }

    // What [PIX] written by hand gives: a key Pix cannot use, or a key
    // without name or city, is no Pix, and the problem says which value and
    // why; a name or city too long still gives Pix, with the code's cut text
    // and what was cut.
    void storedValues_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("problem"); // empty: Pix is offered
        QTest::addColumn<QString>("cut");     // empty: name and city fit
        QTest::newRow("good") << "529.982.247-25"
                              << "Bella"
                              << "Santos" << QString() << QString();
        // The problem column holds only a fragment that must appear somewhere in the problem text.
        QTest::newRow("CPF check digits wrong") << "529.982.247-24"
                                                << "Bella"
                                                << "Santos"
                                                << "o CPF 529.982.247-24 tem dígitos" << QString();
        QTest::newRow("CNPJ check digits wrong")
            << "11.222.333/0001-80"
            << "Bella"
            << "Santos"
            << "o CNPJ 11.222.333/0001-80 tem dígitos" << QString();
        // The typed key is quoted back inside the problem text.
        QTest::newRow("e-mail without a domain") << "caixa@bella"
                                                 << "Bella"
                                                 << "Santos"
                                                 << "o e-mail \"caixa@bella\"" << QString();
        QTest::newRow("telephone without +55") << "+1 415 555 2671"
                                               << "Bella"
                                               << "Santos"
                                               << "+55" << QString();
        QTest::newRow("random key one digit short") << "123e4567-e12b-12d1-a456-42665544000"
                                                    << "Bella"
                                                    << "Santos"
                                                    << "não é CPF, CNPJ, telefone" << QString();
        // A name of blanks, or of letters that clean down to nothing, counts as no name.
        QTest::newRow("no name") << "52998224725"
                                 << "  "
                                 << "Santos"
                                 << "Informe o nome e a cidade" << QString();
        QTest::newRow("name of no ASCII letter") << "52998224725"
                                                 << "日本"
                                                 << "Santos"
                                                 << "Informe o nome e a cidade" << QString();
        // A name that is too long still gives a receiver; the cut text quotes the original and the
        // shortened form.
        QTest::newRow("name too long")
            << "52998224725"
            << "Pizzaria e Churrascaria Gaúcha Ltda"
            << "Santos" << QString()
            << "O nome do recebedor \"Pizzaria e Churrascaria Gaúcha Ltda\" tem mais de 25 "
               "caracteres; o código Pix leva só \"PIZZARIA E CHURRASCARIA G\".";
        // When both are too long, the cut text covers the name first and then the city.
        QTest::newRow("name and city too long")
            << "52998224725"
            << "Pizzaria e Churrascaria Gaúcha Ltda"
            << "Porto Alegre do Norte" << QString()
            << "\"PIZZARIA E CHURRASCARIA G\". A cidade do recebedor \"Porto Alegre do Norte\" "
               "tem mais de 15 caracteres; o código Pix leva só \"PORTO ALEGRE DO\".";
        // As typed this is exactly 25 characters, and removing accents keeps the count, so nothing
        // is cut.
        QTest::newRow("name of 25 with accents") << "52998224725"
                                                 << "Pizzaria São João da Praç"
                                                 << "Santos" << QString() << QString();
    }
    void storedValues() {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, city);
        QFETCH(QString, problem);
        QFETCH(QString, cut);
        // Builds settings from the three values directly, without a CONFIG.INI.
        const PixSettings s = PixSettings::of(key, name, city);
        if (!problem.isEmpty()) {
            QVERIFY(!s.receiver);
            QVERIFY2(s.problem.contains(problem), qPrintable(s.problem));
            return;
        }
        QVERIFY2(s.receiver, qPrintable(s.problem));
        QCOMPARE(s.problem, QString());
        // The receiver must carry the same cleaned text that receiverText gives, whether or not
        // anything was cut.
        QCOMPARE(s.receiver->name, receiverText(name, kNameLength));
        QCOMPARE(s.receiver->city, receiverText(city, kCityLength));
        if (cut.isEmpty())
            QCOMPARE(s.cut, QString());
        else
            QVERIFY2(s.cut.contains(cut), qPrintable(s.cut));
    }
};

// Builds main around a QCoreApplication, since these tests need no widgets.
QTEST_GUILESS_MAIN(TestPix)
#include "test_pix.moc"
