// The protocol choice: each button answers its line type at once, closing
// without a button answers 0.

#include "guiresources.h"
#include "screenshot.h"
#include "selectprotocoldialog.h"

#include <QPushButton>
#include <QtTest>

// Checks the dialog that asks for the protocol of a CAN line: its look, the number behind each of
// the four buttons, and the way out without a choice. The chosen number starts at 0 and changes
// with a click, which also accepts and hides the dialog. Closing with Escape leaves it at 0, so 0
// means that nothing was chosen. The button tests find their widgets by object name, so renaming a
// button in the dialog breaks them.
class TestSelectProtocolDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void layout();
    void buttons_data();
    void buttons();
    void closingChoosesNothing();
};

void TestSelectProtocolDialog::initTestCase()
{
    initGuiResources();
}

void TestSelectProtocolDialog::layout()
{
    SelectProtocolDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("SelectProtocolDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select CAN Protocol for line"));
    QCOMPARE(dialog.size(), QSize(647, 110));
    QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
    QCOMPARE(dialog.getSelectedProtocol(), quint8(0));
    dialog.setTopTitle(QStringLiteral("Select CAN protocol for line 3:"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select CAN protocol for line 3:"));
    // Left to right: CANopen logo, J1939 logo, "CAN only", the combined one.
    const char *order[] = {"btnCANopen", "btnJ1939", "btnCAN", "btnCANopenJ1939"};
    // Starting below 0 lets a button at x = 0 pass the first comparison; after that each button
    // must lie strictly to the right of the one before.
    int lastX = -1;
    for (const char *name : order) {
        auto *button = dialog.findChild<QPushButton *>(name);
        QVERIFY2(button, name);
        QVERIFY(button->x() > lastX);
        lastX = button->x();
        QCOMPARE(button->iconSize(), QSize(128, 64));
    }
    QVERIFY(!dialog.findChild<QPushButton *>("btnCANopen")->icon().isNull());
    QVERIFY(!dialog.findChild<QPushButton *>("btnJ1939")->icon().isNull());
    dialog.show();
    saveScreenshot(&dialog, QStringLiteral("protocol_choice"));
}

void TestSelectProtocolDialog::buttons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<int>("protocol");
    QTest::newRow("CANopen") << "btnCANopen" << ""
                             << "Create new CAN line using the CANopen protocol." << 1;
    QTest::newRow("J1939") << "btnJ1939" << "" << "Create new CAN line using the J1939 protocol." << 2;
    QTest::newRow("raw CAN") << "btnCAN" << "CAN only"
                             << "Create new CAN line without any higher-layer protocol. (raw CAN)" << 4;
    // The combined choice has a number of its own, 5. It is not 1 | 2 = 3, so the numbers cannot
    // be read as one bit per protocol. The texts are compared exactly, including the line break
    // and the blank at the end of the tool tip.
    QTest::newRow("both") << "btnCANopenJ1939" << "both\nCANopen/J1939"
                          << "Create new CAN line using the both CANopen and J1939 protocol. " << 5;
}

void TestSelectProtocolDialog::buttons()
{
    QFETCH(QString, button);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(int, protocol);

    SelectProtocolDialog dialog;
    dialog.show();
    auto *pushButton = dialog.findChild<QPushButton *>(button);
    QVERIFY(pushButton);
    QCOMPARE(pushButton->text(), text);
    QCOMPARE(pushButton->toolTip(), toolTip);
    // The dialog is shown and not run with exec, so the click handler itself has to set the
    // result, hide the dialog and keep the number before the next lines look.
    QTest::mouseClick(pushButton, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(int(dialog.getSelectedProtocol()), protocol);

    // The first dialog still exists and holds its number here, so a 0 shows that the choice
    // belongs to one instance.
    SelectProtocolDialog next;
    QCOMPARE(next.getSelectedProtocol(), quint8(0));
}

void TestSelectProtocolDialog::closingChoosesNothing()
{
    SelectProtocolDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    // Rejected is also the result of a dialog nobody has answered yet; the visibility check above
    // is what shows that Escape closed it.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.getSelectedProtocol(), quint8(0));
}

QTEST_MAIN(TestSelectProtocolDialog)
#include "tst_selectprotocoldialog.moc"
