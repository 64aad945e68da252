#include "clioutputhandler.h"

#include <QtTest>

class TestCliOutputHandler : public QObject
{
    Q_OBJECT

private slots:
    void plainText_data();
    void plainText();
    void logging();
    void blockOfLines();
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

QTEST_APPLESS_MAIN(TestCliOutputHandler)
#include "tst_clioutputhandler.moc"
