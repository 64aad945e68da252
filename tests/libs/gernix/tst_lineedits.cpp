// Clickable and drop-accepting line edits, and the text overlay's font fit.
#include "lineedits.h"
#include "textoverlay.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class TestLineEdits : public QObject
{
    Q_OBJECT

private slots:
    void clickableLineEdit();
    void customLineEditDrops_data();
    void customLineEditDrops();
    void overlayFontFit();
    void overlayResizeThreshold();
    void overlayPassesClicks();
};

void TestLineEdits::clickableLineEdit()
{
    QWidget form;
    ClickableLineEdit edit(&form);
    QSignalSpy clicked(&edit, &ClickableLineEdit::clicked);
    edit.setLinkText("tip", "obj://0x1000");
    QCOMPARE(edit.toolTip(), QStringLiteral("tip"));
    QCOMPARE(edit.cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseClick(&edit, Qt::RightButton);
    QCOMPARE(clicked.size(), 0);
    QTest::mouseClick(&edit, Qt::LeftButton);
    QCOMPARE(clicked.size(), 1);
    // Taking the signal out empties the spy, so the counts below start from 0 again.
    QCOMPARE(clicked.takeFirst().first().toString(), QStringLiteral("obj://0x1000"));

    // A release without its press emits nothing.
    QTest::mouseRelease(&edit, Qt::LeftButton);
    QCOMPARE(clicked.size(), 0);

    edit.setText("shown");
    QTest::mousePress(&edit, Qt::LeftButton);
    // Clearing between press and release drops the link but not the click: the signal still comes,
    // with a null string as its argument.
    edit.clear();
    QTest::mouseRelease(&edit, Qt::LeftButton);
    QCOMPARE(clicked.size(), 1);
    QVERIFY(clicked.first().first().toString().isNull());
    QCOMPARE(edit.text(), QString());

    edit.setLinkText("still", QString());
    // The attribute is set only while a widget has a cursor of its own, so a null link has to
    // remove the cursor and not merely swap its shape.
    QVERIFY(!edit.testAttribute(Qt::WA_SetCursor)); // no cursor of its own
    QCOMPARE(edit.toolTip(), QStringLiteral("still"));
}

void TestLineEdits::customLineEditDrops_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("plainText");
    QTest::addColumn<bool>("accepted");
    // None of the files is created; the decision rests on the address alone.
    const QString base = QDir::tempPath();
    QTest::newRow("accepted suffix") << QList<QUrl>{QUrl::fromLocalFile(base + "/a.dcf")} << QString() << true;
    QTest::newRow("first of two") << QList<QUrl>{QUrl::fromLocalFile(base + "/a.dcf"), QUrl::fromLocalFile(base + "/b.eds")}
                                  << QString() << true;
    // The second address would be accepted, but only the first is looked at, so the whole drop is
    // refused.
    QTest::newRow("only first counts") << QList<QUrl>{QUrl::fromLocalFile(base + "/b.eds"), QUrl::fromLocalFile(base + "/a.dcf")}
                                       << QString() << false;
    QTest::newRow("case") << QList<QUrl>{QUrl::fromLocalFile(base + "/a.DCF")} << QString() << false;
    QTest::newRow("other suffix") << QList<QUrl>{QUrl::fromLocalFile(base + "/a.eds")} << QString() << false;
    QTest::newRow("not local") << QList<QUrl>{QUrl("https://example.org/a.dcf")} << QString() << false;
    QTest::newRow("text") << QList<QUrl>() << QString("some text") << false;
}

void TestLineEdits::customLineEditDrops()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, plainText);
    QFETCH(bool, accepted);

    CustomLineEdit edit(nullptr);
    // The initial text doubles as a marker: a refused drop must leave it as it is.
    QCOMPARE(edit.text(), QStringLiteral("Ladida"));
    QVERIFY(edit.acceptDrops());
    edit.addAcceptedSuffix("dcf");
    QSignalSpy returned(&edit, &QLineEdit::returnPressed);

    QMimeData data;
    if (!urls.isEmpty())
        data.setUrls(urls);
    if (!plainText.isEmpty())
        data.setText(plainText);
    const QPoint pos(5, 5);
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Both events start out as refused, so an accepted one can only come from the handler of the
    // line edit.
    enter.setAccepted(false);
    QCoreApplication::sendEvent(&edit, &enter);
    QCOMPARE(enter.isAccepted(), accepted);

    QDropEvent drop(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QCoreApplication::sendEvent(&edit, &drop);
    QCOMPARE(drop.isAccepted(), accepted);
    QCOMPARE(edit.text(), accepted ? QFileInfo(urls.first().toLocalFile()).absoluteFilePath()
                                   : QStringLiteral("Ladida"));
    // An accepted drop acts like typing the path and pressing Return, so slots connected to
    // returnPressed run for it too.
    QCOMPARE(returned.size(), accepted ? 1 : 0);
}

void TestLineEdits::overlayFontFit()
{
    QWidget parent;
    TextOverlay overlay("A rather long watermark text", &parent);
    overlay.setCoords(QPoint(0, 0), QPoint(100, 400));
    overlay.calcNewTextSize();
    // The search goes down from 400 in steps of 30 and ends at 10, which is 400 - 13 * 30 and the
    // last step above zero.
    QCOMPARE(overlay.font().pointSize(), 10);
    QCOMPARE(overlay.font().family(), QStringLiteral("Arial"));

    TextOverlay roomy("ab", &parent);
    roomy.setCoords(QPoint(0, 0), QPoint(4000, 4000));
    roomy.calcNewTextSize();
    // Even with plenty of room the size does not go beyond the starting value.
    QCOMPARE(roomy.font().pointSize(), 400);

    // The largest step that fits: 400, 370, ... each 30 points smaller.
    TextOverlay stepped("abc", &parent);
    stepped.setCoords(QPoint(0, 0), QPoint(200, 2000));
    stepped.calcNewTextSize();
    const int size = stepped.font().pointSize();
    // Fonts differ between machines, so the exact size is not fixed. It has to lie on a step, fit
    // the width of 200, and the next larger step must not fit.
    QCOMPARE((400 - size) % 30, 0);
    QVERIFY(QFontMetrics(stepped.font()).horizontalAdvance("abc") <= 200);
    QFont larger = stepped.font();
    larger.setPointSize(size + 30);
    QVERIFY(QFontMetrics(larger).horizontalAdvance("abc") > 200);
}

void TestLineEdits::overlayResizeThreshold()
{
    QWidget parent;
    TextOverlay overlay("watermark", &parent);
    overlay.setCoords(QPoint(0, 0), QPoint(100, 100));
    overlay.resize(500, 500);
    // A hidden widget gets no resize event from resize() until it is shown, so the events are sent
    // by hand.
    QResizeEvent first(QSize(500, 500), QSize(0, 0));
    QCoreApplication::sendEvent(&overlay, &first);
    QCOMPARE(overlay.font().family(), QStringLiteral("Arial"));

    QFont marker = overlay.font();
    // A new calculation sets the family back to Arial, so this family tells whether one took
    // place.
    marker.setFamily("Marker");
    overlay.setFont(marker);
    QResizeEvent small(QSize(520, 520), QSize(500, 500));
    QCoreApplication::sendEvent(&overlay, &small);
    QCOMPARE(overlay.font().family(), QStringLiteral("Marker"));
    // The width grows by only 11 since the previous event but by 31 since the last calculation at
    // 500. The small steps add up, so a slow drag still leads to a new font size.
    QResizeEvent wide(QSize(531, 500), QSize(520, 520));
    QCoreApplication::sendEvent(&overlay, &wide);
    QCOMPARE(overlay.font().family(), QStringLiteral("Arial"));
}

void TestLineEdits::overlayPassesClicks()
{
    QWidget parent;
    parent.resize(200, 200);
    auto *button = new QPushButton("under", &parent);
    button->setGeometry(0, 0, 200, 200);
    auto *overlay = new TextOverlay("over", &parent);
    overlay->setGeometry(0, 0, 200, 200);
    // The overlay has to lie on top, otherwise the button would get the click in any case.
    overlay->raise();
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    // childAt passes over widgets that are transparent for mouse events, so it names the button
    // although the overlay covers it.
    QCOMPARE(parent.childAt(100, 100), button);
    QSignalSpy clicked(button, &QPushButton::clicked);
    // The click goes to the window, which leaves the choice of the receiving widget to Qt. Sent to
    // the button directly it would say nothing about the overlay.
    QTest::mouseClick(parent.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QCOMPARE(clicked.size(), 1);
}

QTEST_MAIN(TestLineEdits)
#include "tst_lineedits.moc"
