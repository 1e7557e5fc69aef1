/*
 * Exercises DeviceOutput, which writes a printout's bytes to a device path or a file, and the
 * PrintError it throws. Each case opens a DeviceOutput on a name inside one temporary folder, or
 * on a special file such as /dev/full or a FIFO. It writes text and control bytes, calls finish
 * with an ESPACAMENTO value, then reads the file back and compares every byte. Failure cases catch
 * PrintError and check three things: the message names the device, it gives the reason in
 * Portuguese, and the device was released.
 */
#include "golden_case.h"
#include "printing/device_output.h"
#include "printing/print_error.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace velkora::printing;

class TestDeviceOutput : public QObject {
    Q_OBJECT
private slots:
    // init runs before every test function, but the temporary folder is created once for the whole
    // object, so each test writes under its own file name.
    void init() { QVERIFY(m_dir.isValid()); }
    void endsWithSpacing_data();
    void endsWithSpacing();
    void badSpacingReleasesTheDevice();
    void emptiesAnExistingFile();
    void golden_data();
    void golden();
    void cannotOpen_data();
    void cannotOpen();
    void fullDeviceIsReported();
    void stalledDeviceGivesUp();
    void portNames_data();
    void portNames();

private:
    // An unreadable file gives "<missing>" instead of an empty array, so a missing file cannot
    // pass a comparison that expects no bytes, as the -1 checks do.
    static QByteArray contents(const QString& path);
    QTemporaryDir m_dir;
};

QByteArray TestDeviceOutput::contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The ending is spacing + 1 line breaks: "0" gives one "\r\n", "5" gives six, and "-1" gives none.
void TestDeviceOutput::endsWithSpacing_data() {
    QTest::addColumn<QString>("spacing");
    QTest::addColumn<QByteArray>("ending");
    QTest::newRow("0: one empty line") << "0" << QByteArray("\r\n");
    QTest::newRow("-1: none") << "-1" << QByteArray();
    QTest::newRow("5: six") << "5" << QByteArray("\r\n").repeated(6);
}

// The bytes written, control bytes included, then ESPACAMENTO + 1 empty lines.
void TestDeviceOutput::endsWithSpacing() {
    QFETCH(QString, spacing);
    QFETCH(QByteArray, ending);
    const QString path = m_dir.filePath(QStringLiteral("ticket.prn"));
    DeviceOutput out(path);
    out.writeControl('\x0F');
    // write adds no line break and writeLine adds "\r\n", so these two calls make a single line.
    out.write(u"Mesa 007 ");
    out.writeLine(u"Pão");
    out.writeControl('\x12');
    // finish writes the ending and closes the device, which the next check confirms.
    out.finish(spacing);
    QVERIFY(!out.isOpen());
    // The control bytes arrive unchanged where they were sent, and the accented letter becomes a
    // single byte.
    QCOMPARE(contents(path), QByteArray("\x0FMesa 007 P\xE3o\r\n\x12") + ending);
}

void TestDeviceOutput::badSpacingReleasesTheDevice() {
    const QString path = m_dir.filePath(QStringLiteral("bill.prn"));
    DeviceOutput out(path);
    out.writeLine(u"SUB-TOTAL");
    try {
        // The spacing is refused only at finish, after the line above has already gone out.
        out.finish(QStringLiteral("x"));
        QFAIL("a spacing of \"x\" was accepted");
    } catch (const PrintError& e) {
        QVERIFY(e.message().contains(QStringLiteral("ESPACAMENTO")));
    }
    QVERIFY(!out.isOpen());
    // What came before the error reached the device; no empty lines followed.
    QCOMPARE(contents(path), QByteArray("SUB-TOTAL\r\n"));
    // Released: another printout can open it at once.
    DeviceOutput again(path);
    // Opening again empties the file, so "-1" must leave it with no bytes at all.
    again.finish(QStringLiteral("-1"));
    QCOMPARE(contents(path), QByteArray());
}

void TestDeviceOutput::emptiesAnExistingFile() {
    const QString path = m_dir.filePath(QStringLiteral("old.prn"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // 4096 bytes of old content; the new printout writes a single byte, so any leftover would show
    // in the comparison.
    old.write(QByteArray(4096, 'z'));
    old.close();
    DeviceOutput out(path);
    out.write(u"A");
    out.finish(QStringLiteral("-1"));
    QCOMPARE(contents(path), QByteArray("A"));
}

void TestDeviceOutput::golden_data() {
    GoldenCase::addTestRows({QStringLiteral("device")});
}

// A golden row whose spacing is not a whole number must throw, and any other row must not. Either
// way the file is then compared with the row's expected bytes, so a refused row's expected bytes
// hold what was written before the error.
void TestDeviceOutput::golden() {
    QFETCH(GoldenCase, c);
    const QString path = m_dir.filePath(c.name + QStringLiteral(".prn"));
    bool wholeNumber = false;
    c.spacing.toInt(&wholeNumber);
    try {
        c.writeTo(path);
        QVERIFY2(wholeNumber, "a spacing that is no whole number was accepted");
    } catch (const PrintError& e) {
        QVERIFY2(!wholeNumber, qPrintable(e.message()));
        QVERIFY(e.message().contains(QStringLiteral("ESPACAMENTO")));
    }
    QCOMPARE(contents(path), c.expected);
}

void TestDeviceOutput::cannotOpen_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder")
        << m_dir.filePath(QStringLiteral("nao-existe/cozinha.prn"))
        << m_dir.filePath(QStringLiteral("nao-existe/cozinha.prn")) << "não existe";
    QTest::newRow("a folder") << m_dir.path() << m_dir.path() << "pasta";
    // A device name of only blanks counts as none. Its named column is empty, and every message
    // contains the empty string, so for this row only the reason is checked.
    QTest::newRow("no device") << QStringLiteral("  ") << QString() << "nenhum dispositivo";
}

void TestDeviceOutput::cannotOpen() {
    QFETCH(QString, device);
    QFETCH(QString, named);
    QFETCH(QString, reason);
    try {
        // DeviceOutput opens the device in its constructor, so the error comes from construction.
        DeviceOutput out(device);
        QFAIL("opened");
    } catch (const PrintError& e) {
        QVERIFY2(e.message().contains(named), qPrintable(e.message()));
        QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
    }
}

// A device that takes no more bytes (a full disk behaves the same) fails the
// printout at the write, naming the device.
void TestDeviceOutput::fullDeviceIsReported() {
    // Every write to /dev/full fails as a full disk does; systems without it skip the test.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full on this system");
    DeviceOutput out(QStringLiteral("/dev/full"));
    try {
        // The error is raised at this writeLine, not put off until finish.
        out.writeLine(u"Comanda No.: 123");
        QFAIL("the write was reported as done");
    } catch (const PrintError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("\"/dev/full\"")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("espaço")), qPrintable(e.message()));
    }
    QVERIFY(!out.isOpen());
}

// A printer that is off takes a few bytes and then none: the printout must
// fail after the stall time, not hold the program. A pipe whose reader never
// reads behaves the same; one with no reader at all is a printer not there.
void TestDeviceOutput::stalledDeviceGivesUp() {
#ifdef Q_OS_WIN
    QSKIP("no named pipes of this kind on Windows");
#else
    const QString fifo = m_dir.filePath(QStringLiteral("impressora"));
    // A FIFO stands in for a printer port whose other end may or may not be read.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    try {
        // With no process holding the read end, opening is reported as a device that does not
        // exist.
        DeviceOutput nobody(fifo);
        QFAIL("opened a device nobody reads");
    } catch (const PrintError& e) {
        QVERIFY2(e.message().contains(u"não existe"), qPrintable(e.message()));
    }

    // O_NONBLOCK lets this open return at once instead of waiting for a writer; the reader then
    // never reads, so the pipe fills and stays full.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    DeviceOutput out(fifo);
    // After 200 ms with no byte taken, the write gives up.
    out.setStallTime(std::chrono::milliseconds(200));
    QElapsedTimer clock;
    clock.start();
    try {
        // 10000 lines of 52 bytes each come to 520000 bytes, far more than a pipe holds, so some
        // write must stall.
        for (int i = 0; i < 10000; ++i)
            out.writeLine(QString(50, u'-'));
        QFAIL("a device that takes nothing took every line");
    } catch (const PrintError& e) {
        QVERIFY2(e.message().contains(u"parou de receber"), qPrintable(e.message()));
    }
    // Staying under five seconds shows the stall time ended the printout, not an endless block.
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(!out.isOpen());
    ::close(reader);
#endif
}

// Port names map case-insensitively: LPT1 goes to /dev/lp0 and lpt2 to /dev/lp1. LPT3 and a full
// path come back unchanged and are opened as plain file names.
void TestDeviceOutput::portNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("LPT1") << "LPT1"
                          << "/dev/lp0";
    QTest::newRow("lpt2") << "lpt2"
                          << "/dev/lp1";
    QTest::newRow("usb device") << "/dev/usb/lp0"
                                << "/dev/usb/lp0";
    QTest::newRow("LPT3 is a file name") << "LPT3"
                                         << "LPT3";
}

void TestDeviceOutput::portNames() {
#ifdef Q_OS_WIN
    QSKIP("Windows opens port names itself");
#endif
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(DeviceOutput::devicePath(name), path);
    // A port that is not there is reported with both names.
    if (name.startsWith(u"LPT", Qt::CaseInsensitive) && path != name && !QFile::exists(path)) {
        try {
            DeviceOutput out(name);
            QFAIL("opened");
        } catch (const PrintError& e) {
            QVERIFY2(e.message().contains(u'"' + name + u'"') && e.message().contains(path) &&
                         e.message().contains(u"não existe"),
                     qPrintable(e.message()));
        }
        // Failing to open must not leave a regular file at the device path.
        QVERIFY2(!QFile::exists(path), "a missing port became a file");
    }
}

QTEST_GUILESS_MAIN(TestDeviceOutput)
#include "test_device_output.moc"
