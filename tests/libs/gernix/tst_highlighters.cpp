// Syntax highlighters, checked through the formats that end up in the
// document's layout for small C, EDS, DBC, PLC and XML samples.
#include "highlighters.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

#include <functional>

namespace {

using Factory = std::function<QSyntaxHighlighter *(QTextDocument *)>;

// Colour of one character as "colour[,bold][,italic]", "plain" without format.
QString formatAt(const QTextDocument &document, int line, int column)
{
    // Line and column both count from 0. A highlighter puts its formats into the block's layout
    // and not into the document's own character formats, so a text cursor would not see them.
    const QTextBlock block = document.findBlockByNumber(line);
    const QVector<QTextLayout::FormatRange> ranges = block.layout()->formats();
    for (const QTextLayout::FormatRange &range : ranges) {
        // Ranges are half open: start 4 with length 3 covers columns 4, 5 and 6. The first range
        // that holds the column decides the answer.
        if (column < range.start || column >= range.start + range.length)
            continue;
        const QTextCharFormat &f = range.format;
        if (!f.hasProperty(QTextFormat::ForegroundBrush))
            return QStringLiteral("plain");
        QString text = f.foreground().color().name();
        // The weight is named only when the format sets it. An explicit normal weight therefore
        // reads differently from no weight at all, as in darkBlueNormal against darkGreen.
        if (f.hasProperty(QTextFormat::FontWeight))
            text += f.fontWeight() == 75 ? QStringLiteral(",bold") : QStringLiteral(",normal");
        if (f.fontItalic())
            text += QStringLiteral(",italic");
        return text;
    }
    // No range holds the column, which is also the result for a column beyond the end of the line.
    return QStringLiteral("plain");
}

// These strings must match what formatAt builds: the colour in lower-case hexadecimal, then the
// weight if set, then the italic mark.
const QString darkBlueBold = "#000080,bold";
const QString darkBlueNormal = "#000080,normal";
const QString darkMagentaBold = "#800080,bold";
const QString darkYellow = "#808000";
const QString darkGreen = "#008000";
const QString blueItalic = "#0000ff,italic";
const QString darkRed = "#800000";
const QString darkRedBold = "#800000,bold";
const QString red = "#ff0000";
const QString blackBold = "#000000,bold";
const QString plain = "plain";

// One probe into the highlighted text: the character at this place must have this format, spelled
// as formatAt returns it.
struct Expect
{
    int line;
    int column;
    QString format;
};

} // namespace

// Test columns store their values as QVariant, which needs these types declared. The macro has to
// stand outside any namespace, hence after the unnamed one.
Q_DECLARE_METATYPE(Factory)
Q_DECLARE_METATYPE(QVector<Expect>)

class TestHighlighters : public QObject
{
    Q_OBJECT

private slots:
    void formats_data();
    void formats();
    void blockStates_data();
    void blockStates();
    void editingReopensComment();
};

// Each factory hands the document over as parent, so the document deletes the highlighter. The
// variables have the type Factory because a bare lambda would not match the type of the data
// column.
static Factory cFactory = [](QTextDocument *d) { return new AnsiCHighlighter(d); };
static Factory edsFactory = [](QTextDocument *d) { return new EdsHighlighter(d); };
static Factory dbcFactory = [](QTextDocument *d) { return new DBCHighlighter(d); };
static Factory plcFactory = [](QTextDocument *d) { return new PlcHighlighter(d); };
static Factory xmlFactory = [](QTextDocument *d) { return new XMLHighlighter(d); };

void TestHighlighters::formats_data()
{
    QTest::addColumn<Factory>("factory");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVector<Expect>>("expected");

    //                 0         1         2         3
    //                 0123456789012345678901234567890123456
    QTest::newRow("C line") << cFactory << "int x = foo(3); // see bar(\"q\") now"
                            << QVector<Expect>{{0, 0, darkBlueBold}, {0, 4, plain}, {0, 8, blueItalic},
                                               {0, 10, blueItalic}, {0, 11, plain}, {0, 16, darkYellow},
                                               {0, 23, blueItalic}, {0, 27, darkGreen}, {0, 32, darkYellow}};
    // The string match runs from the first quote to the last one in the line, so the x at column
    // 7, between two strings, is green too.
    QTest::newRow("C greedy string") << cFactory << "s(\"a\", x, \"b\");"
                                     << QVector<Expect>{{0, 2, darkGreen}, {0, 7, darkGreen}, {0, 12, darkGreen},
                                                        {0, 13, plain}};
    // Keywords match as whole words and in their exact case: "Int" and "int_t" stay plain. A lone
    // Q is no class name, and printf without a parenthesis is no call.
    QTest::newRow("C words") << cFactory << "Int printf QString Q int_t unsigned"
                             << QVector<Expect>{{0, 0, plain}, {0, 6, plain}, {0, 11, darkMagentaBold},
                                                {0, 19, plain}, {0, 21, plain}, {0, 27, darkBlueBold}};
    // Only the hash and a word directly behind it are coloured. In the second line a space follows
    // the hash, so column 1 is plain already.
    QTest::newRow("C preprocessor") << cFactory << "#include <x.h>\n# x"
                                    << QVector<Expect>{{0, 0, darkRed}, {0, 7, darkRed}, {0, 8, plain},
                                                       {1, 0, darkRed}, {1, 1, plain}};
    // The comment colour wins over keywords, calls and strings inside it. In the third line the
    // closing mark ends at column 7, and "int" at column 9 is a keyword again.
    QTest::newRow("C block comment") << cFactory << "int a; /* int b;\nfoo(1) \"s\"\nstill */ int c;\n/*/"
                                     << QVector<Expect>{{0, 0, darkBlueBold}, {0, 7, darkYellow},
                                                        {0, 10, darkYellow}, {1, 0, darkYellow},
                                                        {1, 8, darkYellow}, {2, 7, darkYellow}, {2, 8, plain},
                                                        {2, 9, darkBlueBold}, {3, 0, darkYellow},
                                                        {3, 2, darkYellow}};
    // A semicolon at the start colours the line to its end. The bracket rule is not bound to the
    // line start, so "[a]" at column 15 is red as well.
    QTest::newRow("EDS") << edsFactory
                         << "[1000sub0]\nParameterName=Device Type\n;comment DataType\nDenotation=\"x\" [a]"
                         << QVector<Expect>{{0, 0, red},         {0, 9, red},         {1, 0, darkBlueNormal},
                                            {1, 13, plain},      {1, 14, plain},      {2, 0, darkYellow},
                                            {2, 9, darkYellow}, {3, 0, darkRedBold}, {3, 11, darkGreen},
                                            {3, 15, red}};
    // SPN keeps its own format inside the quotes. A hash opens a comment only as the first
    // character: at column 15 of the second line it stays plain.
    QTest::newRow("DBC") << dbcFactory << "BA_DEF_DEF_ \"SPN\" 1;\nBO_ 100 PGN: x # no\n# comment BO_"
                         << QVector<Expect>{{0, 0, darkBlueNormal}, {0, 10, darkBlueNormal}, {0, 12, darkGreen},
                                            {0, 13, darkRedBold},   {1, 0, darkBlueNormal},  {1, 8, darkRedBold},
                                            {1, 15, plain},         {2, 0, darkYellow},      {2, 10, darkYellow}};
    // The x in front spoils the whole-word match, so neither BA_DEF_ nor the BA_ within it is
    // coloured; the separate BA_ at column 9 is.
    QTest::newRow("DBC BA_ inside BA_DEF_") << dbcFactory << "xBA_DEF_ BA_"
                                            << QVector<Expect>{{0, 1, plain}, {0, 9, darkBlueNormal}};
    // The comment runs over the line break, covers DWORD and ends at column 9 of the second line;
    // LREAL behind it is formatted as a type again.
    QTest::newRow("PLC") << plcFactory << "VAR_EXTERNAL x : INT; (* a\nDWORD b *) y : LREAL;\nEND_VAR"
                         << QVector<Expect>{{0, 0, blackBold}, {0, 17, darkRedBold}, {0, 22, darkYellow},
                                            {1, 0, darkYellow}, {1, 9, darkYellow}, {1, 11, plain},
                                            {1, 15, darkRedBold}, {2, 0, blackBold}};
    // The match is greedy here too: column 16 lies in the attribute name "value" and is green
    // because quotes stand on both sides of it.
    QTest::newRow("XML") << xmlFactory << "<node name=\"a\" value=\"b\"/>"
                         << QVector<Expect>{{0, 1, plain}, {0, 11, darkGreen}, {0, 16, darkGreen},
                                            {0, 23, darkGreen}, {0, 24, plain}};
}

void TestHighlighters::formats()
{
    QFETCH(Factory, factory);
    QFETCH(QString, text);
    QFETCH(QVector<Expect>, expected);

    QTextDocument document;
    document.setPlainText(text);
    QPointer<QSyntaxHighlighter> highlighter = factory(&document);
    // The parent link is what frees the highlighter, as the test never deletes it.
    QCOMPARE(highlighter->parent(), static_cast<QObject *>(&document));
    // The constructor only schedules the first pass for the event loop, which does not run here.
    // Without this call the layout would hold no formats.
    highlighter->rehighlight();
    for (const Expect &e : expected) {
        QVERIFY2(formatAt(document, e.line, e.column) == e.format,
                 qPrintable(QStringLiteral("line %1 column %2: %3, expected %4")
                                .arg(e.line)
                                .arg(e.column)
                                .arg(formatAt(document, e.line, e.column), e.format)));
    }
}

void TestHighlighters::blockStates_data()
{
    QTest::addColumn<Factory>("factory");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVector<int>>("states");
    QTest::newRow("C") << cFactory << "/*/\n/* open\nstill\nclosed */ x\n/* a */ /* b"
                       << QVector<int>{0, 1, 1, 0, 1};
    QTest::newRow("PLC") << plcFactory << "(* a *)\n(* open\n*) x" << QVector<int>{0, 1, 0};
    // The value -1 is Qt's default for a block whose state was never set.
    QTest::newRow("EDS keeps no state") << edsFactory << "/* x\n(* y" << QVector<int>{-1, -1};
}

void TestHighlighters::blockStates()
{
    QFETCH(Factory, factory);
    QFETCH(QString, text);
    QFETCH(QVector<int>, states);
    QTextDocument document;
    document.setPlainText(text);
    factory(&document)->rehighlight();
    QVector<int> actual;
    // The state is stored per block, and a highlighter reads the one of the previous block to know
    // whether it starts inside a comment.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        actual << block.userState();
    QCOMPARE(actual, states);
}

void TestHighlighters::editingReopensComment()
{
    QTextDocument document;
    document.setPlainText("int a;\nint b;\nint c;");
    document.documentLayout(); // edits are announced once a layout exists, as under a view
    new AnsiCHighlighter(&document);
    QCoreApplication::processEvents(); // the first pass runs from the event loop
    QCOMPARE(formatAt(document, 2, 0), darkBlueBold);

    QTextCursor cursor(&document);
    // A new cursor stands at position 0, so the mark lands before "int a;". Only the first line is
    // edited, but its state goes from 0 to 1, and that makes the base class go on to the lines
    // below.
    cursor.insertText("/* ");
    QCOMPARE(formatAt(document, 1, 0), darkYellow);
    QCOMPARE(formatAt(document, 2, 0), darkYellow);
    // Nothing closes the comment, so the open state has to reach the last line.
    QCOMPARE(document.lastBlock().userState(), 1);
}

QTEST_MAIN(TestHighlighters)
#include "tst_highlighters.moc"
