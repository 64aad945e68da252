// Texts written into the comments of generated C: whatever a name holds, it
// neither closes the comment, nor opens one inside it, nor leaves its line.

#include <QtTest>

#include "ctext.h"

class TestCText : public QObject
{
    Q_OBJECT

private slots:
    void commentSafe_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("comment");
        QTest::newRow("plain") << "Engine speed ??/ \\ \"x\"" << "Engine speed ??/ \\ \"x\"";
        QTest::newRow("closer") << "a */ b" << "a * / b";
        QTest::newRow("opener") << "a /* b" << "a / * b";
        QTest::newRow("opener sharing the star") << "/*/" << "/ * /";
        QTest::newRow("closer sharing the star") << "*/*" << "* / *";
        QTest::newRow("empty comment") << "/**/" << "/ ** /";
        QTest::newRow("line breaks") << "a\nb\r\nc\rd" << "a b c d";
        QTest::newRow("break between the marks") << "/\n*" << "/ *";
    }
    void commentSafe()
    {
        QFETCH(QString, text);
        QFETCH(QString, comment);
        QCOMPARE(CText::commentSafe(text), comment);
    }
};

QTEST_GUILESS_MAIN(TestCText)
#include "tst_ctext.moc"
