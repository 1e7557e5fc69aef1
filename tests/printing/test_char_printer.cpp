#include "printing/char_printer.h"
#include "printing/cups_backend.h"
#include "printing/printer_choice.h"
#include "printing/receipt_sender.h"
#include "scripted_backend.h"
#include "ui/scripted_prompt.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace velkora::printing;
using velkora::ui::ScriptedPrompt;
using Phase = JobStatus::Phase;
using Result = PrintOutcome::Result;

Q_DECLARE_METATYPE(velkora::printing::PrintOutcome::Result)
Q_DECLARE_METATYPE(velkora::printing::JobStatus)
Q_DECLARE_METATYPE(velkora::printing::JobStatus::Phase)

namespace {

const QString kPrinter = QStringLiteral("Caixa-01");

// Runs one document through a character printer and returns its outcome.
PrintOutcome runDocument(ScriptedBackend& backend, const QList<QByteArray>& pieces,
                         std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    CharPrinter printer(kPrinter, backend);
    printer.setFollowing(limit, std::chrono::milliseconds(10));
    QSignalSpy finished(&printer, &CharPrinter::finished);
    printer.openDoc(kReceiptTitle);
    for (const QByteArray& piece : pieces)
        printer.sendData(piece);
    printer.closeDoc();
    if (!finished.wait(5000) || finished.size() != 1)
        qFatal("no single outcome");
    return finished.at(0).at(0).value<PrintOutcome>();
}

} // namespace

class TestCharPrinter : public QObject {
    Q_OBJECT
private slots:
    void sendsEveryByteUnchanged();
    void outcome_data();
    void outcome();
    void destroyingAnOpenDocumentPrintsIt();
    void announcesHowTheReceiptEnded_data();
    void announcesHowTheReceiptEnded();
    void cancelledPrintDialogSendsNothing();
    void printServerDoesNotAnswer_data();
    void printServerDoesNotAnswer();
};

void TestCharPrinter::sendsEveryByteUnchanged() {
    ScriptedBackend backend;
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    CharPrinter printer(kPrinter, backend);
    QSignalSpy finished(&printer, &CharPrinter::finished);
    printer.openDoc(kReceiptTitle);
    printer.openDoc(QStringLiteral("outro")); // a document is open: nothing happens
    printer.sendData(all);
    printer.sendData("fim\r\n");
    QVERIFY(printer.isOpen());
    printer.closeDoc();
    QVERIFY(!printer.isOpen());
    QVERIFY(finished.wait(2000));
    QCOMPARE(backend.jobsStarted, 1);
    QCOMPARE(backend.titles, QStringList{QStringLiteral("CUPOM DE VENDA")});
    QCOMPARE(backend.received, all + "fim\r\n");
    QVERIFY(printer.outcome()->printed());
}

void TestCharPrinter::outcome_data() {
    QTest::addColumn<QString>("refuse");
    QTest::addColumn<int>("failWrite");
    QTest::addColumn<QList<JobStatus>>("states");
    QTest::addColumn<Result>("result");
    QTest::addColumn<QString>("says"); // part of the message
    QTest::addColumn<QByteArray>("received");

    const QList<QByteArray> pieces{"um", "dois"};
    QTest::newRow("printer cannot be opened")
        << QStringLiteral("A impressora \"%1\" não existe.") << 0 << QList<JobStatus>{}
        << Result::Failed << QStringLiteral("\"Caixa-01\" não existe") << QByteArray();
    QTest::newRow("second write fails") << QString() << 2 << QList<JobStatus>{} << Result::Failed
                                        << QStringLiteral("falha de escrita") << QByteArray("um");
    QTest::newRow("queued, printing, completed")
        << QString() << 0
        << QList<JobStatus>{{Phase::Waiting, {}}, {Phase::Printing, {}}, {Phase::Completed, {}}}
        << Result::Printed << QString() << QByteArray("umdois");
    QTest::newRow("aborted by the spooler")
        << QString() << 0
        << QList<JobStatus>{{Phase::Printing, {}},
                            {Phase::Failed, QStringLiteral("The printer is not responding.")}}
        << Result::Failed << QStringLiteral("\"The printer is not responding.\"")
        << QByteArray("umdois");
    QTest::newRow("still waiting when time runs out")
        << QString() << 0 << QList<JobStatus>{{Phase::Waiting, QStringLiteral("Sem papel")}}
        << Result::Waiting << QStringLiteral("\"Sem papel\"") << QByteArray("umdois");
}

void TestCharPrinter::outcome() {
    QFETCH(QString, refuse);
    QFETCH(int, failWrite);
    QFETCH(QList<JobStatus>, states);
    QFETCH(Result, result);
    QFETCH(QString, says);
    QFETCH(QByteArray, received);
    ScriptedBackend backend;
    backend.refuseWith = refuse;
    backend.failWriteNumber = failWrite;
    if (!states.isEmpty())
        backend.states = states;

    const PrintOutcome got = runDocument(backend, {"um", "dois"}, std::chrono::milliseconds(300));
    QCOMPARE(got.result, result);
    QCOMPARE(got.printer, kPrinter);
    QVERIFY2(got.message.contains(says), qPrintable(got.message));
    if (result != Result::Printed)
        QVERIFY2(got.message.contains(u"\"Caixa-01\""), qPrintable(got.message));
    QCOMPARE(backend.received, received);
    // A document that failed half-way is withdrawn, never left to print.
    QCOMPARE(backend.withdrawn, failWrite != 0);
}

void TestCharPrinter::destroyingAnOpenDocumentPrintsIt() {
    ScriptedBackend backend;
    {
        CharPrinter printer(kPrinter, backend);
        printer.openDoc(kReceiptTitle);
        printer.sendData("linha\r\n");
    }
    QVERIFY(backend.finished);
    QVERIFY(!backend.withdrawn);
    QCOMPARE(backend.received, QByteArray("linha\r\n"));
}

void TestCharPrinter::announcesHowTheReceiptEnded_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("refuse");
    QTest::addColumn<Phase>("phase");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("printed");
    const int info = int(velkora::ui::Icon::Information);
    QTest::newRow("E printed") << "E" << QString() << Phase::Completed << info
                               << QStringLiteral("Impressão Enviada com Sucesso!") << true;
    QTest::newRow("N printed") << "N" << QString() << Phase::Completed << info
                               << QStringLiteral("Impressão Padrão Enviada com Sucesso!") << true;
    QTest::newRow("refused") << "D" << QStringLiteral("A impressora \"%1\" recusou.")
                             << Phase::Completed << int(velkora::ui::Icon::Error)
                             << QStringLiteral("A impressora \"Caixa-01\" recusou.") << false;
    QTest::newRow("waiting") << "B" << QString() << Phase::Waiting
                             << int(velkora::ui::Icon::Warning) << QStringLiteral("aguarda na fila")
                             << false;
}

void TestCharPrinter::announcesHowTheReceiptEnded() {
    QFETCH(QString, model);
    QFETCH(QString, refuse);
    QFETCH(Phase, phase);
    QFETCH(int, icon);
    QFETCH(QString, message);
    QFETCH(bool, printed);
    ScriptedBackend backend;
    backend.refuseWith = refuse;
    backend.states = {{phase, {}}};
    ScriptedPrompt prompt;
    prompt.answer(velkora::ui::Answer::Ok);
    velkora::ui::ScopedPrompt scoped(prompt);

    std::optional<bool> done;
    QPointer<CharPrinter> printer = sendReceipt(
        nullptr, kPrinter, "cupom", printerModelFromCode(model), [&done](bool ok) { done = ok; },
        backend);
    printer->setFollowing(std::chrono::milliseconds(200), std::chrono::milliseconds(10));
    QTRY_VERIFY_WITH_TIMEOUT(done.has_value(), 5000);
    QCOMPARE(*done, printed);
    QCOMPARE(prompt.records().size(), 1);
    QCOMPARE(int(prompt.records().at(0).icon), icon);
    QVERIFY2(prompt.records().at(0).text.contains(message),
             qPrintable(prompt.records().at(0).text));
    QVERIFY(!prompt.records().at(0).text.contains(u"Sucesso") || printed);
    QTRY_VERIFY(printer.isNull()); // deleted once done
}

void TestCharPrinter::cancelledPrintDialogSendsNothing() {
    ScriptedPrompt prompt;
    prompt.onModal([](QDialog&) { return int(QDialog::Rejected); });
    velkora::ui::ScopedPrompt scoped(prompt);
    QCOMPARE(choosePrinter(nullptr), std::nullopt);
    QCOMPARE(prompt.records().size(), 1);
    QCOMPARE(prompt.records().at(0).kind, ScriptedPrompt::Record::Kind::Modal);
}

void TestCharPrinter::printServerDoesNotAnswer_data() {
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QString>("says");
    QTest::newRow("no print server") << false << QStringLiteral("não está disponível");
    QTest::newRow("silent print server") << true << QStringLiteral("não respondeu");
}

// A print server that is not there, or takes the connection and never
// answers, must not hang the program: the document fails within seconds,
// naming the printer.
void TestCharPrinter::printServerDoesNotAnswer() {
    QFETCH(bool, listening);
    QFETCH(QString, says);
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const quint16 port = silent.serverPort();
    if (!listening)
        silent.close();
    CupsBackend backend(QStringLiteral("127.0.0.1:%1").arg(port));
    QElapsedTimer clock;
    clock.start();
    const PrintOutcome got = [&] {
        CharPrinter printer(kPrinter, backend);
        QSignalSpy finished(&printer, &CharPrinter::finished);
        printer.openDoc(kReceiptTitle);
        printer.sendData("linha\r\n");
        printer.closeDoc();
        return finished.wait(20000) ? finished.at(0).at(0).value<PrintOutcome>() : PrintOutcome{};
    }();
    QCOMPARE(got.result, Result::Failed);
    QVERIFY2(got.message.contains(u"\"Caixa-01\"") && got.message.contains(says),
             qPrintable(got.message));
    QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
}

QTEST_MAIN(TestCharPrinter)
#include "test_char_printer.moc"
