/*
 * Tests CharPrinter, which takes a document in pieces between openDoc and closeDoc, hands it to a
 * PrinterBackend and reports a PrintOutcome through its finished signal after following the job's
 * status. Most tests use ScriptedBackend to script refusals, failing writes and job phases. Two
 * tests use CupsBackend against a local TCP port that is closed or never answers, bounding how
 * long an absent print server can stall. ScriptedPrompt records message boxes and dialogs, so
 * sendReceipt's announcements, choosePrinter's dialog and printerStateText's Portuguese wording
 * are checked without a user.
 */
#include "printing/char_printer.h"
#include "printing/cups_backend.h"
#include "printing/printer_state_text.h"
#include "printing/ui/printer_choice.h"
#include "printing/ui/receipt_sender.h"
#include "scripted_backend.h"
#include "ui/scripted_prompt.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace velkora::printing;
using velkora::ui::ScriptedPrompt;
using Phase = JobStatus::Phase;
using Result = PrintOutcome::Result;

// QTest columns and QFETCH of these types need them registered as metatypes.
Q_DECLARE_METATYPE(velkora::printing::PrintOutcome::Result)
Q_DECLARE_METATYPE(velkora::printing::JobStatus)
Q_DECLARE_METATYPE(velkora::printing::JobStatus::Phase)

namespace {

// Same name as ScriptedBackend's one installed printer; the messages checked below expect it
// quoted as "Caixa-01".
const QString kPrinter = QStringLiteral("Caixa-01");

// Runs one document through a character printer and returns its outcome.
PrintOutcome runDocument(ScriptedBackend& backend, const QList<QByteArray>& pieces,
                         std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    CharPrinter printer(kPrinter, backend);
    // The limit bounds how long the job's status is followed after closeDoc; the "still waiting
    // when time runs out" row ends as Waiting once it passes.
    printer.setFollowing(limit, std::chrono::milliseconds(10));
    QSignalSpy finished(&printer, &CharPrinter::finished);
    printer.openDoc(kReceiptTitle);
    for (const QByteArray& piece : pieces)
        printer.sendData(piece);
    printer.closeDoc();
    // The outcome arrives through the event loop, so the spy waits up to 5 s; no outcome, or more
    // than one, aborts the run, because each document must end with exactly one.
    if (!finished.wait(5000) || finished.size() != 1)
        qFatal("no single outcome");
    // The first argument of the first emission is the PrintOutcome.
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
    void noPrinterToChoose_data();
    void noPrinterToChoose();
    void printServerDoesNotAnswer_data();
    void printServerDoesNotAnswer();
    void printerListOfASilentServer_data();
    void printerListOfASilentServer();
    void printerStateInPortuguese_data();
    void printerStateInPortuguese();
    void noticeWhilePrinting();
};

// All 256 byte values, zero and control bytes included, must reach the backend exactly as sent,
// with no code page or line-ending translation.
void TestCharPrinter::sendsEveryByteUnchanged() {
    ScriptedBackend backend;
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    CharPrinter printer(kPrinter, backend);
    QSignalSpy finished(&printer, &CharPrinter::finished);
    printer.openDoc(kReceiptTitle);
    // A second openDoc while a document is open is ignored, so only one job starts, under the
    // first title.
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
    QTest::addColumn<QString>("detail"); // part of the spooler's own words, for the details

    const QList<QByteArray> pieces{"um", "dois"};
    // ScriptedBackend fills %1 with the printer name before throwing, so the message names
    // "Caixa-01" and nothing is received.
    QTest::newRow("printer cannot be opened")
        << QStringLiteral("A impressora \"%1\" não existe.") << 0 << QList<JobStatus>{}
        << Result::Failed << QStringLiteral("\"Caixa-01\" não existe") << QByteArray() << QString();
    // With failWriteNumber 2 the first piece "um" is received, the second write throws, and the
    // half-written job is withdrawn.
    QTest::newRow("second write fails")
        << QString() << 2 << QList<JobStatus>{} << Result::Failed
        << QStringLiteral("falha de escrita") << QByteArray("um") << QString();
    // status() returns each state in turn and then keeps returning the last one, Completed.
    QTest::newRow("queued, printing, completed")
        << QString() << 0
        << QList<JobStatus>{{Phase::Waiting, {}}, {Phase::Printing, {}}, {Phase::Completed, {}}}
        << Result::Printed << QString() << QByteArray("umdois") << QString();
    // CUPS speaks English: the user reads Portuguese, the original goes to
    // the details.
    QTest::newRow("aborted by the spooler")
        << QString() << 0
        << QList<JobStatus>{{Phase::Printing, {}},
                            {Phase::Failed,
                             QStringLiteral("The printer is not responding."),
                             {QStringLiteral("offline-report")}}}
        << Result::Failed
        << QStringLiteral("A impressora informa: a impressora está desligada ou desconectada; a "
                          "impressora não responde.")
        << QByteArray("umdois") << QStringLiteral("The printer is not responding.");
    // The single Waiting state repeats, so only the time limit ends the following; the spooler's
    // text is quoted in the message and kept in the detail.
    QTest::newRow("still waiting when time runs out")
        << QString() << 0 << QList<JobStatus>{{Phase::Waiting, QStringLiteral("Sem papel")}}
        << Result::Waiting << QStringLiteral("\"Sem papel\"") << QByteArray("umdois")
        << QStringLiteral("Sem papel");
}

void TestCharPrinter::outcome() {
    QFETCH(QString, refuse);
    QFETCH(int, failWrite);
    QFETCH(QList<JobStatus>, states);
    QFETCH(Result, result);
    QFETCH(QString, says);
    QFETCH(QByteArray, received);
    QFETCH(QString, detail);
    ScriptedBackend backend;
    backend.refuseWith = refuse;
    backend.failWriteNumber = failWrite;
    // An empty states column keeps the backend's default, one Completed state.
    if (!states.isEmpty())
        backend.states = states;

    // The 300 ms limit keeps the waiting row short.
    const PrintOutcome got = runDocument(backend, {"um", "dois"}, std::chrono::milliseconds(300));
    QCOMPARE(got.result, result);
    QCOMPARE(got.printer, kPrinter);
    QVERIFY2(got.message.contains(says), qPrintable(got.message));
    // Every outcome other than Printed names the printer in quotes.
    if (result != Result::Printed)
        QVERIFY2(got.message.contains(u"\"Caixa-01\""), qPrintable(got.message));
    QVERIFY2(!got.message.contains(u"The printer"), qPrintable(got.message));
    // An empty detail column is contained in any detail, so those rows check nothing here.
    QVERIFY2(got.detail.contains(detail), qPrintable(got.detail));
    QCOMPARE(backend.received, received);
    // A document that failed half-way is withdrawn, never left to print.
    QCOMPARE(backend.withdrawn, failWrite != 0);
}

// Destroying a CharPrinter with a document still open finishes the job instead of withdrawing it,
// keeping the bytes sent so far.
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

// Rows cover success for two model codes with their different wording, a refusal shown as an error
// with the printer name filled in, and a job still queued at the time limit shown as a warning.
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
    // sendReceipt starts the job and returns the printer at once; the callback later gets whether
    // it printed, and QPointer follows the printer's own deletion.
    QPointer<CharPrinter> printer = sendReceipt(
        nullptr, kPrinter, "cupom", printerModelFromCode(model), [&done](bool ok) { done = ok; },
        backend);
    // The 200 ms limit, set right after sendReceipt returns, is what ends the Waiting row quickly.
    printer->setFollowing(std::chrono::milliseconds(200), std::chrono::milliseconds(10));
    QTRY_VERIFY_WITH_TIMEOUT(done.has_value(), 5000);
    QCOMPARE(*done, printed);
    // Exactly one prompt announces how the receipt ended.
    QCOMPARE(prompt.records().size(), 1);
    QCOMPARE(int(prompt.records().at(0).icon), icon);
    QVERIFY2(prompt.records().at(0).text.contains(message),
             qPrintable(prompt.records().at(0).text));
    // A receipt that did not print is never announced with the word "Sucesso".
    QVERIFY(!prompt.records().at(0).text.contains(u"Sucesso") || printed);
    // The printer deletes itself after reporting, which turns the QPointer null.
    QTRY_VERIFY(printer.isNull()); // deleted once done
}

// ScriptedBackend has one printer installed, so the print dialog opens; rejecting it yields no
// printer, and the dialog is the only prompt.
void TestCharPrinter::cancelledPrintDialogSendsNothing() {
    ScriptedPrompt prompt;
    prompt.onModal([](QDialog&) { return int(QDialog::Rejected); });
    velkora::ui::ScopedPrompt scoped(prompt);
    ScriptedBackend backend; // with one printer installed
    QCOMPARE(choosePrinter(nullptr, backend), std::nullopt);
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
    // Listening and then closing leaves a localhost port with nothing behind it; the silent row
    // keeps the server, which accepts connections but never reads or answers.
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
        // The spy waits up to 20 s so a slow failure still produces an outcome; the elapsed-time
        // check below is the real bound.
        return finished.wait(20000) ? finished.at(0).at(0).value<PrintOutcome>() : PrintOutcome{};
    }();
    QCOMPARE(got.result, Result::Failed);
    QVERIFY2(got.message.contains(u"\"Caixa-01\"") && got.message.contains(says),
             qPrintable(got.message));
    // Both cases must fail well within 15 s, however the backend times out.
    QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
}

void TestCharPrinter::noPrinterToChoose_data() {
    QTest::addColumn<bool>("serverAnswers");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("says");
    // A server that answers with an empty list is a warning telling how to add a printer; a server
    // that does not answer is an error.
    QTest::newRow("no printer installed")
        << true << int(velkora::ui::Icon::Warning)
        << QStringLiteral("Nenhuma impressora está instalada neste computador. Para adicionar a "
                          "impressora de cupons");
    QTest::newRow("print server silent")
        << false << int(velkora::ui::Icon::Error)
        << QStringLiteral("não responde, por isso nenhuma impressora pode ser usada agora");
}

// With nothing to choose from, the user hears why and how to add a printer
// instead of an empty print dialog.
void TestCharPrinter::noPrinterToChoose() {
    QFETCH(bool, serverAnswers);
    QFETCH(int, icon);
    QFETCH(QString, says);
    ScriptedPrompt prompt;
    prompt.answer(velkora::ui::Answer::Ok);
    velkora::ui::ScopedPrompt scoped(prompt);
    ScriptedBackend backend;
    // Either row leaves the printer list empty, so there is nothing to choose.
    backend.installed = {serverAnswers, {}};
    QCOMPARE(choosePrinter(nullptr, backend), std::nullopt);
    // One prompt of kind Message: the print dialog never opened.
    QCOMPARE(prompt.records().size(), 1); // no print dialog
    const ScriptedPrompt::Record& r = prompt.records().at(0);
    QCOMPARE(r.kind, ScriptedPrompt::Record::Kind::Message);
    QCOMPARE(int(r.icon), icon);
    QVERIFY2(r.text.contains(says), qPrintable(r.text));
    // No job is started when no printer is chosen.
    QCOMPARE(backend.jobsStarted, 0);
}

void TestCharPrinter::printerListOfASilentServer_data() {
    QTest::addColumn<bool>("listening");
    QTest::newRow("no print server") << false;
    QTest::newRow("silent print server") << true;
}

// Asking CUPS for its printers gives up within seconds and says the server
// did not answer (the print dialog would show an empty list, then nothing).
void TestCharPrinter::printerListOfASilentServer() {
    QFETCH(bool, listening);
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const quint16 port = silent.serverPort();
    if (!listening)
        silent.close();
    CupsBackend backend(QStringLiteral("127.0.0.1:%1").arg(port));
    QElapsedTimer clock;
    clock.start();
    // printers() must return on its own against an absent or silent server, reporting
    // serverAnswers false and an empty list.
    const PrinterList list = backend.printers();
    QVERIFY(!list.serverAnswers);
    QVERIFY(list.printers.isEmpty());
    QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
}

void TestCharPrinter::printerStateInPortuguese_data() {
    QTest::addColumn<QStringList>("reasons");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    // No reasons, or only "none", with no message, yield empty text.
    QTest::newRow("nothing said") << QStringList{} << QString() << QString();
    QTest::newRow("none") << QStringList{QStringLiteral("none")} << QString() << QString();
    QTest::newRow("switched off")
        << QStringList{QStringLiteral("offline-report")}
        << QStringLiteral("The printer is not responding.")
        << QStringLiteral("a impressora está desligada ou desconectada; a impressora não responde");
    QTest::newRow("still connecting")
        << QStringList{QStringLiteral("connecting-to-device")}
        << QStringLiteral("Waiting for printer to become available.")
        << QStringLiteral("a impressora não responde e a conexão com ela está sendo tentada de "
                          "novo; aguardando a impressora ficar disponível");
    // Two reasons with the same meaning are said once.
    QTest::newRow("out of paper, two ways of saying it")
        << QStringList{QStringLiteral("media-empty-error"), QStringLiteral("media-empty-warning")}
        << QString() << QStringLiteral("acabou o papel");
    QTest::newRow("cover open") << QStringList{QStringLiteral("cover-open-error")} << QString()
                                << QStringLiteral("a tampa da impressora está aberta");
    // The spooler's message is matched regardless of letter case.
    QTest::newRow("message in another case")
        << QStringList{} << QStringLiteral("the printer is busy")
        << QStringLiteral("a impressora está ocupada");
    // A message that carries a host and a number still maps, and keeps the retry seconds.
    QTest::newRow("retry later") << QStringList{}
                                 << QStringLiteral(
                                        "Network host \"10.0.0.9\" is busy; will retry in 30 "
                                        "seconds.")
                                 << QStringLiteral(
                                        "a impressora não atende; nova tentativa em 30 segundos");
    // A paused printer whose message is not a known English phrase quotes that message after the
    // state.
    QTest::newRow("stopped with a reason typed by hand")
        << QStringList{QStringLiteral("paused")} << QStringLiteral("Sem papel")
        << QStringLiteral("a impressora está parada no serviço de impressão; \"Sem papel\"");
    // A reason keyword without known wording adds nothing.
    QTest::newRow("unknown keyword says nothing")
        << QStringList{QStringLiteral("com.example-vendor-thing")} << QString() << QString();
}

void TestCharPrinter::printerStateInPortuguese() {
    QFETCH(QStringList, reasons);
    QFETCH(QString, message);
    QFETCH(QString, text);
    QCOMPARE(printerStateText(reasons, message), text);
    // The spooler's own words stay available for the details.
    QVERIFY(printerStateDetail(reasons, message).contains(message.trimmed()));
}

// While the spooler is followed the window shows that it prints, and the
// document counts as in progress; both end with the outcome. The outcome's
// message keeps the spooler's English for "Mostrar detalhes".
void TestCharPrinter::noticeWhilePrinting() {
    ScriptedBackend backend;
    // The single Waiting state with an English message repeats, so the 300 ms limit ends the
    // following with a Waiting outcome, reported through the callback as not printed.
    backend.states = {{Phase::Waiting, QStringLiteral("The printer is not responding.")}};
    ScriptedPrompt prompt;
    prompt.answer(velkora::ui::Answer::Ok);
    velkora::ui::ScopedPrompt scoped(prompt);
    QWidget window;
    window.show();
    const QString document = QStringLiteral("comanda 7");
    // Progress is tracked per document name, so before sending, and for any other name, it reads
    // false.
    QVERIFY(!receiptInProgress(document));
    std::optional<bool> done;
    QPointer<CharPrinter> printer = sendReceipt(
        &window, kPrinter, "cupom", PrinterModel::Daruma, [&done](bool ok) { done = ok; }, backend,
        document);
    printer->setFollowing(std::chrono::milliseconds(300), std::chrono::milliseconds(10));
    // The notice is looked up as a child of the window by its object name.
    auto* notice = window.findChild<QProgressDialog*>(QStringLiteral("printingNotice"));
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    QVERIFY2(notice->labelText().contains(u"Imprimindo em \"Caixa-01\""),
             qPrintable(notice->labelText()));
    QVERIFY(receiptInProgress(document));
    QVERIFY(!receiptInProgress(QStringLiteral("comanda 8")));

    QTRY_VERIFY_WITH_TIMEOUT(done.has_value(), 5000);
    QVERIFY(!*done);
    // Once the outcome is reported, both the in-progress mark and the notice are gone.
    QVERIFY(!receiptInProgress(document));
    QVERIFY(!window.findChild<QProgressDialog*>(QStringLiteral("printingNotice")));
    QCOMPARE(prompt.records().size(), 1);
    const ScriptedPrompt::Record& r = prompt.records().at(0);
    // A job left waiting is announced as a warning, not an error.
    QCOMPARE(r.icon, velkora::ui::Icon::Warning);
    QVERIFY2(r.text.contains(u"a impressora não responde"), qPrintable(r.text));
    // The user reads the Portuguese wording; the spooler's English appears only in the detail.
    QVERIFY2(!r.text.contains(u"The printer"), qPrintable(r.text));
    QVERIFY2(r.detail.contains(u"The printer is not responding."), qPrintable(r.detail));
}

QTEST_MAIN(TestCharPrinter)
#include "test_char_printer.moc"
