#include "clioutputhandler.h"

#include <QtTest>
#include <QBuffer>

#include <csignal>
#include <utility>

#include <sys/resource.h>

class TestCliOutputHandler : public QObject
{
    Q_OBJECT

private slots:
    void plainText_data();
    void plainText();
    void logging();
    void blockOfLines();
    void blockOfVariedLines();
    void longLogKeptOutOfMemory();
    void fullTemporaryFolderLosesNothing_data();
    void fullTemporaryFolderLosesNothing();
};

void TestCliOutputHandler::plainText_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bold heading") << "<strong>___ Checking line 1 ___</strong>" << "___ Checking line 1 ___";
    QTest::newRow("error prefix") << "<strong>Error: </strong>Object 0x1000 has no name."
                                  << "Error: Object 0x1000 has no name.";
    QTest::newRow("correction") << "<i>Corrected: Object 0x1000</i>: value set"
                                << "Corrected: Object 0x1000: value set";
    QTest::newRow("two tags, no full stop") << "<i>one</i> and <i>two</i>" << "one and two";
    QTest::newRow("coloured") << "<strong><font color='red'>Error: </font></strong>stack"
                              << "Error: stack";
    QTest::newRow("lone less-than") << "a < b. c" << "a < b. c";
    QTest::newRow("greater-than only") << "a > b" << "a > b";
    QTest::newRow("entities") << "&lt;tag&gt; &quot;x&quot; &amp;lt;" << "<tag> \"x\" &lt;";
    QTest::newRow("less-than before a tag") << "a <<b>c</b>" << "a <c";
    QTest::newRow("tag not closed") << "x <b y" << "x <b y";
    QTest::newRow("entity made by removing a tag") << "&<b>amp;</b> &am" << "& &am";
    QTest::newRow("decoded entity starts none") << "&amp;amp; &&lt;" << "&amp; &<";
    QTest::newRow("empty") << "" << "";
}

void TestCliOutputHandler::plainText()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QCOMPARE(CLIOutputHandler::plainText(line), expected);
}

void TestCliOutputHandler::logging()
{
    CLIOutputHandler handler;
    handler << QString("first");
    handler.printLine(QString("<b>second</b>"));
    handler.printLinePassTime(QString("third"));
    handler.printHelpValue("-x", "not logged");
    handler.printLine(QVariant());
    QCOMPARE(handler.getLogging(), QString("first second\nthird\n\n"));
}

void TestCliOutputHandler::blockOfLines()
{
    // A block gives the same log as its lines one by one.
    const QStringList lines{QStringLiteral("<b>one</b>"), QString(), QStringLiteral("Warning: &lt;two&gt;")};
    CLIOutputHandler single;
    for (const QString &line : lines)
        single.printLine(line);
    CLIOutputHandler block;
    block.printLines(lines);
    QCOMPARE(block.getLogging(), single.getLogging());
    QCOMPARE(block.getLogging(), QString("one\n\nWarning: <two>\n"));
}

void TestCliOutputHandler::blockOfVariedLines()
{
    // Plain ASCII lines of every length around eight characters, and lines
    // that hold markup or characters beyond ASCII (also with the sign bit of
    // 16 bits set) at any place, give the same log in a block as one by one.
    QStringList lines;
    for (int length = 0; length <= 18; ++length) {
        const QString plain = QString(length, QLatin1Char('x'));
        lines << plain;
        for (const QString &special : {QStringLiteral("<b>"), QStringLiteral("&amp;"), QStringLiteral("\u00e9"),
                                       QStringLiteral("\u8000"), QStringLiteral("\uffff"), QStringLiteral("\u007f")}) {
            for (int at = 0; at <= length; at += 3)
                lines << QString(plain).insert(at, special);
        }
    }
    CLIOutputHandler single;
    for (const QString &line : lines)
        single.printLine(line);
    CLIOutputHandler block;
    block.printLines(lines);
    QCOMPARE(block.getLogging(), single.getLogging());
}

void TestCliOutputHandler::longLogKeptOutOfMemory()
{
    // A log many times its buffer is handed over whole and in order, in
    // UTF-8, by writeLogging and getLogging alike, also after more lines.
    CLIOutputHandler handler;
    QString expected;
    for (int i = 0; i < 20000; ++i) {
        const QString line = QStringLiteral("<b>Warning:</b> finding %1 \u00e9\U0001F600").arg(i);
        if (i % 3 == 0)
            handler.printLines({line, line});
        else
            handler.printLine(line);
        const QString plain = CLIOutputHandler::plainText(line) + QLatin1Char('\n');
        expected += i % 3 == 0 ? plain + plain : plain;
        if (i == 10000) {
            QBuffer half;
            QVERIFY(half.open(QIODevice::WriteOnly));
            QVERIFY(handler.writeLogging(half));
            QCOMPARE(half.data(), expected.toUtf8());
        }
    }
    QVERIFY(expected.toUtf8().size() > 10 * CLIOutputHandler::LogBufferBytes);
    QBuffer file;
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(handler.writeLogging(file));
    QCOMPARE(file.data(), expected.toUtf8());
    QCOMPARE(handler.getLogging(), expected);
}

void TestCliOutputHandler::fullTemporaryFolderLosesNothing_data()
{
    // The log's first part goes to the temporary file when the buffer is
    // full, its last part (here under 16 KiB) when the log is handed over.
    QTest::addColumn<int>("room"); // bytes the temporary file may take, past the first part
    QTest::addColumn<bool>("beforeFirstPart");
    // The lines one by one, or in blocks of the first part's size (which go
    // to the file as they are while the buffer is empty).
    QTest::addColumn<bool>("blocks");
    QTest::newRow("no room at all") << 0 << true << false;
    QTest::newRow("room for a piece of the first part") << 30000 << true << false;
    QTest::newRow("room for all but the last part") << 100 << false << false;
    QTest::newRow("blocks, no room at all") << 0 << true << true;
    QTest::newRow("blocks, room for a piece of the first part") << 30000 << true << true;
    QTest::newRow("blocks, room for all but the last part") << 100 << false << true;
}

// The temporary folder fills while the log is spooled (every write past a
// file size fails, as on a full disk): what the file did not take stays in
// memory, and the log is handed over whole.
void TestCliOutputHandler::fullTemporaryFolderLosesNothing()
{
    QFETCH(int, room);
    QFETCH(bool, beforeFirstPart);
    QFETCH(bool, blocks);
    const QString line = QStringLiteral("Warning: finding of a fixed length");
    const int lineBytes = line.size() + 1;
    const int firstPart = (CLIOutputHandler::LogBufferBytes + lineBytes - 1) / lineBytes * lineBytes;
    const int lines = firstPart / lineBytes + 5000 / lineBytes;

    struct rlimit saved;
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = rlim_t(beforeFirstPart ? room : firstPart + room);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    QString expected;
    QBuffer log;
    QString logging;
    bool written = false;
    {
        CLIOutputHandler handler;
        QStringList block;
        for (int i = 0; i < lines; ++i) {
            if (!blocks)
                handler.printLine(line);
            else if ((block << line).size() * lineBytes == firstPart)
                handler.printLines(std::exchange(block, {}));
            expected += line + QLatin1Char('\n');
        }
        if (!block.isEmpty())
            handler.printLines(block);
        written = log.open(QIODevice::WriteOnly) && handler.writeLogging(log);
        logging = handler.getLogging();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(written);
    QCOMPARE(log.data().size(), expected.toUtf8().size());
    QCOMPARE(log.data(), expected.toUtf8());
    QCOMPARE(logging, expected);
}

QTEST_APPLESS_MAIN(TestCliOutputHandler)
#include "tst_clioutputhandler.moc"
