// The tip-of-the-day dialog on a small tip file, with tip pictures compiled
// into a resource file by rcc at test start.

#include "tipoftheday.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QMovie>
#include <QProcess>
#include <QPushButton>
#include <QResource>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

// Opens tip dialogs on small tip files written by the tests and operates them through child
// widgets looked up by object name. A tip is one line with its text, a semicolon and a picture
// name; the dialog also takes the state of its check box and the index of the tip shown last.
// Before the tests run, initTestCase() creates the pictures, compiles them with rcc and registers
// the result, which the picture checks depend on. Tip files, pictures and the resource file share
// one temporary directory.
class TestTipOfTheDay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void firstTipFollowsLastShown_data();
    void firstTipFollowsLastShown();
    void stepsWrapAround();
    void lineFormat_data();
    void lineFormat();
    void pictures_data();
    void pictures();
    void closeReportsValues();
    void unreadableFileClosesOnStep();
    void languageChangeKeepsTip();

private:
    QString writeTips(const QByteArray& content);
    static QString text(TipOfTheDay& dialog)
    {
        return dialog.findChild<QTextBrowser*>("textBrowser")->toPlainText();
    }

    QTemporaryDir mDir;
    QString mRcc;
};

QString TestTipOfTheDay::writeTips(const QByteArray& content)
{
    // Gives each call a file of its own, tips1.txt, tips2.txt and so on, so dialogs never share a
    // tip file.
    static int count = 0;
    const QString path = mDir.filePath(QStringLiteral("tips%1.txt").arg(++count));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

void TestTipOfTheDay::initTestCase()
{
    QVERIFY(mDir.isValid());
    QDir(mDir.path()).mkpath("res/totd");
    // The tall picture exceeds the 440 pixels expected in pictures(), while the small one stays
    // well below and must keep its height of 50.
    QVERIFY(QImage(120, 600, QImage::Format_RGB32).save(mDir.filePath("res/totd/tall.png")));
    QVERIFY(QImage(80, 50, QImage::Format_RGB32).save(mDir.filePath("res/totd/small.png")));
    // A 1 x 1 GIF image.
    QFile gif(mDir.filePath("res/totd/anim.gif"));
    QVERIFY(gif.open(QIODevice::WriteOnly));
    gif.write(QByteArray::fromHex("474946383961010001008000" "00ffffff000000" "21f90401000000"
                                  "002c00000000010001000002024401003b"));
    // Closing writes out buffered data, which rcc needs to find on disk when it runs.
    gif.close();
    QFile qrc(mDir.filePath("res/tips.qrc"));
    QVERIFY(qrc.open(QIODevice::WriteOnly));
    // The file names are relative to the qrc file in res and are appended to the prefix, hence the
    // doubled part in ":/totd/totd/tall.png".
    qrc.write("<RCC><qresource prefix=\"/totd\">"
              "<file>totd/tall.png</file><file>totd/small.png</file><file>totd/anim.gif</file>"
              "</qresource></RCC>");
    qrc.close();

    const QString rccTool = QLibraryInfo::location(QLibraryInfo::BinariesPath) + "/rcc";
    // A skip in initTestCase() skips all the tests, not just this function. mRcc is still empty at
    // that point.
    if (!QFile::exists(rccTool))
        QSKIP("rcc is not installed");
    mRcc = mDir.filePath("tips.rcc");
    QCOMPARE(QProcess::execute(rccTool, {"-binary", qrc.fileName(), "-o", mRcc}), 0);
    QVERIFY(QResource::registerResource(mRcc));
    QVERIFY(QFile::exists(":/totd/totd/tall.png"));
}

void TestTipOfTheDay::cleanupTestCase()
{
    // An empty path means that setup ended before the resource file was built, so there is nothing
    // to unregister.
    if (!mRcc.isEmpty())
        QResource::unregisterResource(mRcc);
}

void TestTipOfTheDay::firstTipFollowsLastShown_data()
{
    QTest::addColumn<int>("lastTip");
    QTest::addColumn<QString>("first");
    // The dialog opens on the tip after the given index: 0 leads to index 1, Tip B, and 2, the
    // last of three, goes round to index 0, Tip A.
    QTest::newRow("after tip 0") << 0 << "Tip B";
    QTest::newRow("after tip 1") << 1 << "Tip C";
    QTest::newRow("after the last tip") << 2 << "Tip A";
}

void TestTipOfTheDay::firstTipFollowsLastShown()
{
    QFETCH(int, lastTip);
    // The empty line before Tip C must not count as a tip, or index 2 would be blank in the row
    // "after tip 1".
    TipOfTheDay dialog(writeTips("Tip A;small.png\nTip B;small.png\n\nTip C;small.png\n"), true,
                       quint8(lastTip));
    // QTEST compares with the data column of that name, so it needs no QFETCH.
    QTEST(text(dialog), "first");
}

void TestTipOfTheDay::stepsWrapAround()
{
    // Index 2 is the last tip, so the dialog opens on Tip A and the first step back has to wrap to
    // Tip C.
    TipOfTheDay dialog(writeTips("Tip A;x\nTip B;x\nTip C;x\n"), true, 2);
    QCOMPARE(text(dialog), QStringLiteral("Tip A"));
    auto* prev = dialog.findChild<QPushButton*>("btnPrev");
    auto* next = dialog.findChild<QPushButton*>("btnNext");
    QTest::mouseClick(prev, Qt::LeftButton);
    QCOMPARE(text(dialog), QStringLiteral("Tip C"));
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(text(dialog), QStringLiteral("Tip A"));
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(text(dialog), QStringLiteral("Tip B"));
}

void TestTipOfTheDay::lineFormat_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("tipText");
    QTest::addColumn<bool>("picture");
    // The line ends in a carriage return and a line feed. The picture is found only if neither
    // stays in its name.
    QTest::newRow("text and picture") << QByteArray("Use the filter to find objects.;small.png\r\n")
                                      << "Use the filter to find objects." << true;
    // The text ends at the first semicolon and the picture name follows the last one. The middle
    // part is dropped, and so are the spaces around the name.
    QTest::newRow("two semicolons") << QByteArray("First part;middle;  small.png  \n") << "First part"
                                    << true;
    // The browser renders the markup and toPlainText() returns it without tags, so "Press
    // <b>F5</b>." reads "Press F5.".
    QTest::newRow("rich text") << QByteArray("Press <b>F5</b>.;small.png\n") << "Press F5." << true;
    QTest::newRow("no semicolon") << QByteArray("Just a sentence\n") << "Just a sentence" << false;
    QTest::newRow("empty picture name") << QByteArray("Text only;\n") << "Text only" << false;
}

void TestTipOfTheDay::lineFormat()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, picture);
    TipOfTheDay dialog(writeTips(line), true, 0);
    QTEST(text(dialog), "tipText");
    auto* image = dialog.findChild<QLabel*>("imgLabel");
    // The dialog is never shown here, so isVisible() would be false in every row. isHidden() tells
    // whether the label itself was hidden.
    QCOMPARE(!image->isHidden(), picture);
}

void TestTipOfTheDay::pictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("movie");
    QTest::addColumn<int>("height"); // of the picture shown
    QTest::newRow("tall picture scaled to the label") << "tall.png" << false << 440;
    QTest::newRow("small picture unscaled") << "small.png" << false << 50;
    QTest::newRow("GIF as animation") << "anim.gif" << true << 1;
}

void TestTipOfTheDay::pictures()
{
    QFETCH(QString, name);
    QFETCH(bool, movie);
    QFETCH(int, height);
    TipOfTheDay dialog(writeTips("Tip;" + name.toLatin1() + "\n"), true, 0);
    auto* image = dialog.findChild<QLabel*>("imgLabel");
    QVERIFY(!image->isHidden());
    if (movie) {
        QVERIFY(image->movie());
        // A movie that is set but not started would show no animation, so its state is checked as
        // well.
        QCOMPARE(image->movie()->state(), QMovie::Running);
        QCOMPARE(image->height(), height);
    } else {
        QVERIFY(!image->movie());
        QCOMPARE(image->pixmap(Qt::ReturnByValue).height(), height);
        // The label takes the height of its picture, for the scaled one as well as for the small
        // one.
        QCOMPARE(image->height(), height);
    }
}

void TestTipOfTheDay::closeReportsValues()
{
    // With index 0 as the last tip the dialog opens on Tip B, and one step forward reaches Tip C,
    // which is the index 2 reported on closing.
    TipOfTheDay dialog(writeTips("Tip A;x\nTip B;x\nTip C;x\n"), true, 0);
    // The dialog has to be visible first, or the final check would pass without the close button
    // doing anything.
    dialog.show();
    QSignalSpy spy(&dialog, &TipOfTheDay::newTipValues);
    auto* check = dialog.findChild<QCheckBox*>("checkBox");
    QVERIFY(check->isChecked());
    check->setChecked(false);
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnNext"), Qt::LeftButton);
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnClose"), Qt::LeftButton);
    // One signal for two clicks: stepping reports nothing, only closing does.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<quint8>(), quint8(2));
    QCOMPARE(spy.at(0).at(1).toBool(), false);
    QVERIFY(!dialog.isVisible());
}

void TestTipOfTheDay::unreadableFileClosesOnStep()
{
    // No file of this name is ever written, so the dialog has no tips. The false flag must still
    // reach the check box.
    TipOfTheDay dialog(mDir.filePath("missing.txt"), false, 0);
    QVERIFY(!dialog.findChild<QCheckBox*>("checkBox")->isChecked());
    QVERIFY(text(dialog).isEmpty());
    dialog.show();
    // With no tip to step to, the button closes the dialog.
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnPrev"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
}

void TestTipOfTheDay::languageChangeKeepsTip()
{
    TipOfTheDay dialog(writeTips("Tip A;small.png\nTip B;small.png\n"), true, 1);
    QEvent change(QEvent::LanguageChange);
    // sendEvent() delivers the event before it returns, so the texts can be checked right away.
    QApplication::sendEvent(&dialog, &change);
    QCOMPARE(dialog.findChild<QLabel*>("label")->text(), QStringLiteral("Did you know ...?"));
    // Index 1 was the last tip, so the dialog opened on Tip A. Another tip here would mean that
    // the language change had moved on by a step.
    QCOMPARE(text(dialog), QStringLiteral("Tip A"));
    auto* image = dialog.findChild<QLabel*>("imgLabel");
    QVERIFY(!image->isHidden());
    QCOMPARE(image->pixmap(Qt::ReturnByValue).height(), 50);
}

QTEST_MAIN(TestTipOfTheDay)
#include "tst_tipoftheday.moc"
