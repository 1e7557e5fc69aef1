#include "golden_case.h"
#include "printing/char_printer.h"
#include "printing/cups_backend.h"
#include "printing/test_page.h"
#include "printing/ui/receipt_sender.h"
#include "test_cups.h"
#include "ui/scripted_prompt.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSignalSpy>
#include <QTest>

using namespace velkora::printing;
using Result = PrintOutcome::Result;

Q_DECLARE_METATYPE(velkora::printing::PrintOutcome::Result)

// Raw jobs through a real CUPS scheduler, the one scripts/cups-for-tests.sh
// starts and describes in VELKORA_TEST_CUPS: its queues, and the folder where
// the network printer behind the raw queue leaves each job's bytes.
class TestCupsPrinting : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void bytesReachThePrinter_data();
    void bytesReachThePrinter();
    void failingQueue_data();
    void failingQueue();
    void failureIsAnnouncedWithoutSuccess();
    void printersOfTheScheduler();

private:
    PrintOutcome print(const QString& queue, const QByteArray& bytes,
                       std::chrono::milliseconds limit);
    QStringList capturedJobs() const;

    QHash<QString, QString> m_env;
    CupsBackend m_backend;
};

void TestCupsPrinting::initTestCase() {
    m_env = velkora::testing::testCups();
    if (m_env.isEmpty())
        QSKIP("VELKORA_TEST_CUPS is not set (scripts/test.sh starts a CUPS scheduler)");
    qputenv("CUPS_SERVER", m_env.value(QStringLiteral("server")).toUtf8());
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
}

PrintOutcome TestCupsPrinting::print(const QString& queue, const QByteArray& bytes,
                                     std::chrono::milliseconds limit) {
    CharPrinter printer(queue, m_backend);
    printer.setFollowing(limit, std::chrono::milliseconds(50));
    QSignalSpy finished(&printer, &CharPrinter::finished);
    printer.openDoc(kReceiptTitle);
    printer.sendData(bytes.left(bytes.size() / 2));
    printer.sendData(bytes.mid(bytes.size() / 2));
    printer.closeDoc();
    if (!finished.wait(int(limit.count()) + 10000))
        qFatal("no outcome from %s", qPrintable(queue));
    return finished.at(0).at(0).value<PrintOutcome>();
}

QStringList TestCupsPrinting::capturedJobs() const {
    return QDir(m_env.value(QStringLiteral("capture")))
        .entryList({QStringLiteral("job-*.bin")}, QDir::Files, QDir::Name);
}

void TestCupsPrinting::bytesReachThePrinter_data() {
    GoldenCase::addTestRows(
        {QStringLiteral("receipt"), QStringLiteral("test-page"), QStringLiteral("pix-receipt")});
}

// The receipt's bytes, ending and cut command included, arrive at the
// printer exactly; "printed" is said only once CUPS reports the job done.
void TestCupsPrinting::bytesReachThePrinter() {
    QFETCH(GoldenCase, c);
    const QStringList before = capturedJobs();
    const PrintOutcome outcome =
        print(m_env.value(QStringLiteral("raw")), c.build(), std::chrono::seconds(10));
    QVERIFY2(outcome.printed(), qPrintable(outcome.message));
    // CUPS may call the job done a moment before the printer behind the
    // queue has stored what it received.
    QTRY_COMPARE_WITH_TIMEOUT(capturedJobs().size(), before.size() + 1, 10000);
    const QStringList after = capturedJobs();
    QFile job(QDir(m_env.value(QStringLiteral("capture"))).filePath(after.last()));
    QVERIFY(job.open(QIODevice::ReadOnly));
    QCOMPARE(job.readAll(), c.expected);
}

void TestCupsPrinting::failingQueue_data() {
    QTest::addColumn<QString>("queueKey"); // key of VELKORA_TEST_CUPS, or a queue name
    QTest::addColumn<Result>("result");
    QTest::addColumn<QString>("says");
    QTest::addColumn<int>("limitMs");
    QTest::newRow("no such queue")
        << "velkora-nao-existe" << Result::Failed << "não existe" << 2000;
    QTest::newRow("queue rejecting jobs")
        << "rejecting" << Result::Failed << "não está aceitando" << 2000;
    QTest::newRow("printer stopped") << "stopped" << Result::Waiting << "Sem papel" << 1000;
    // A printer switched off: CUPS keeps trying; the user hears it waits and why.
    QTest::newRow("printer off") << "off" << Result::Waiting << "A impressora informa" << 3000;
    // Accepted at first; CUPS aborts it once the printer does not answer.
    QTest::newRow("printer unreachable")
        << "unreachable" << Result::Failed << "cancelado ou abortado" << 30000;
}

void TestCupsPrinting::failingQueue() {
    QFETCH(QString, queueKey);
    QFETCH(Result, result);
    QFETCH(QString, says);
    QFETCH(int, limitMs);
    const QString queue = m_env.value(queueKey, queueKey);
    const QStringList before = capturedJobs();
    const PrintOutcome outcome =
        print(queue, testPageBytes(PrinterModel::Epson), std::chrono::milliseconds(limitMs));
    QCOMPARE(outcome.result, result);
    QVERIFY2(outcome.message.contains(u'"' + queue + u'"'), qPrintable(outcome.message));
    QVERIFY2(outcome.message.contains(says), qPrintable(outcome.message));
    // The scheduler's English stays in the details.
    QVERIFY2(!outcome.message.contains(u"printer", Qt::CaseInsensitive),
             qPrintable(outcome.message));
    QCOMPARE(capturedJobs(), before);
}

// The queues the print dialog would offer, asked before it is shown.
void TestCupsPrinting::printersOfTheScheduler() {
    const PrinterList list = m_backend.printers();
    QVERIFY(list.serverAnswers);
    QVERIFY2(list.printers.contains(m_env.value(QStringLiteral("raw"))),
             qPrintable(list.printers.join(u',')));
}

// The settings window's "Testar Agora!" on a queue that refuses: an error
// box naming the printer, and no success message.
void TestCupsPrinting::failureIsAnnouncedWithoutSuccess() {
    velkora::ui::ScriptedPrompt prompt;
    prompt.answer(velkora::ui::Answer::Ok);
    velkora::ui::ScopedPrompt scoped(prompt);
    std::optional<bool> done;
    sendReceipt(
        nullptr, m_env.value(QStringLiteral("rejecting")), testPageBytes(PrinterModel::Daruma),
        PrinterModel::Daruma, [&done](bool printed) { done = printed; }, m_backend);
    QTRY_VERIFY_WITH_TIMEOUT(done.has_value(), 10000);
    QVERIFY(!*done);
    QCOMPARE(prompt.texts().size(), 1);
    QCOMPARE(prompt.records().at(0).icon, velkora::ui::Icon::Error);
    QVERIFY(prompt.texts().at(0).contains(u"\"velkora-rejecting\""));
    QVERIFY(!prompt.texts().at(0).contains(u"Sucesso"));
}

QTEST_MAIN(TestCupsPrinting)
#include "test_cups_printing.moc"
