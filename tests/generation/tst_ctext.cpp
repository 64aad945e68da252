// The one-pass replacement of the generated texts gives what QString's own
// replacement gives: left to right, not overlapping, case-insensitive on
// request. Texts written into the comments of generated C: whatever a name
// holds, it neither closes the comment, nor opens one inside it, nor leaves
// its line.

#include "ctext.h"

#include <QtTest>

class tst_CText : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs it once per row, so
    // renaming one of the two breaks the pair.
    void replacedAsQString_data();
    void replacedAsQString();
    void commentSafe_data();
    void commentSafe();
};

void tst_CText::replacedAsQString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("caseSensitive");
    QTest::newRow("none") << "abc" << "x" << "yy" << true;
    QTest::newRow("longer") << "a.b.c." << "." << "<br>" << true;
    // The six underscores shrink to two and the four to two, one of them left over: "__x__". The
    // new underscores are not matched again.
    QTest::newRow("shorter") << "______x____" << "___" << "_" << true;
    // Two pairs match from the left and the last "a" stays: "bba".
    QTest::newRow("overlapping") << "aaaaa" << "aa" << "b" << true;
    // Gives "xxxx"; searching the inserted text again would never end.
    QTest::newRow("after holds before") << "xx" << "x" << "xx" << true;
    QTest::newRow("to nothing") << "a*/b*/" << "*/" << "" << true;
    QTest::newRow("whole text") << "*/" << "*/" << "* /" << true;
    QTest::newRow("case-insensitive") << "$NodeId+$NODEID+$nodeid" << "$NODEID" << "ownNodeId" << false;
    QTest::newRow("case-sensitive") << "$NodeId+$NODEID" << "$NODEID" << "ownNodeId" << true;
    QTest::newRow("many") << QStringLiteral("L\n").repeated(100000) << "\n" << "<br>" << true;
}

void tst_CText::replacedAsQString()
{
    QFETCH(QString, text);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, caseSensitive);
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // QString::replace changes its object in place, so it works on a copy of the fetched text.
    QCOMPARE(CText::replaced(text, before, after, cs), QString(text).replace(before, after, cs));
}

void tst_CText::commentSafe_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("comment");
    QTest::newRow("plain") << "Engine speed ?\?/ \\ \"x\"" << "Engine speed ?\?/ \\ \"x\"";
    QTest::newRow("closer") << "a */ b" << "a * / b";
    QTest::newRow("opener") << "a /* b" << "a / * b";
    QTest::newRow("star run") << "**/" << "** /";
    QTest::newRow("closer twice") << "*/*/" << "* / * /";
    // The one star belongs to both marks, so it needs a space on each side.
    QTest::newRow("opener sharing the star") << "/*/" << "/ * /";
    QTest::newRow("closer sharing the star") << "*/*" << "* / *";
    QTest::newRow("empty comment") << "/**/" << "/ ** /";
    // "\r\n" counts as one break and gives one space, not two.
    QTest::newRow("line breaks") << "a\nb\r\nc\rd" << "a b c d";
    // The space that replaces the break already parts the marks, so no second one is added.
    QTest::newRow("break between the marks") << "/\n*" << "/ *";
    QTest::newRow("many") << QStringLiteral("*/\n").repeated(100000) << QStringLiteral("* / ").repeated(100000);
}

void tst_CText::commentSafe()
{
    QFETCH(QString, text);
    QFETCH(QString, comment);
    QCOMPARE(CText::commentSafe(text), comment);
}

QTEST_GUILESS_MAIN(tst_CText)
#include "tst_ctext.moc"
