// The SYNC interval and time stamp masks and the services "SYNC",
// "Emergency", "Time Stamp", "Node Guarding", "SDO Client" and "NMT master
// inhibit time" in the main window, with the real mouse and keyboard.

#include "appfixture.h"
#include "maskwindow.h"
#include "../gui/objectdictionary/odfixture.h"

#include "indexform.h"
#include "manufacturersegmentform.h"
#include "objectdictionaryform.h"
#include "syncmaskforms.h"
#include "tavrintreewidget.h"
#include "timecobidmaskform.h"

#include <QCheckBox>
#include <QCommandLinkButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>

namespace {

using odfixture::add;
using odfixture::object;
using odfixture::sub;
using Sub = ObjectDataBase::SUBINDEX_DATA_T;

void addVar(ObjectDataBase &db, quint16 index, const QString &name, const QString &value)
{
    add(db, index, object(name, 7), {sub(name, 7, value)});
}

} // namespace

class TestCommunicationMasks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void services();
    void syncIntervalMask();
    void timeMask();
};

void TestCommunicationMasks::init()
{
    useEdition(QStringLiteral("CANopen Corvane"));
    clearUserSettings();
}

void TestCommunicationMasks::services()
{
    Window win;
    ObjectDataBase &db = win.db();
    for (const quint16 index : {0x1005, 0x1006, 0x1012, 0x1014, 0x100C, 0x100D, 0x1280, 0x102A})
        QVERIFY(!db.existIndex(0, index));

    win.chooseService(QStringLiteral("SYNC"));
    Window::check(win.service<QRadioButton>("rbProd"));
    saveScreenshot(win.desktop.window(), QStringLiteral("mask-sync-service-window"));
    win.addService();
    QCOMPARE(win.dump(0x1005), QStringLiteral("0x1005 0=0x40000080"));
    QCOMPARE(win.dump(0x1006), QStringLiteral("0x1006 0=100000"));

    win.chooseService(QStringLiteral("Time Stamp"));
    QCOMPARE(win.service<QLineEdit>("edtCID")->text(), QStringLiteral("0x100"));
    saveScreenshot(win.desktop.window(), QStringLiteral("mask-time-service-window"));
    win.addService();
    QCOMPARE(win.dump(0x1012), QStringLiteral("0x1012 0=0x0100"));

    win.chooseService(QStringLiteral("Emergency"));
    Window::check(win.service<QRadioButton>("rbConsumer"));
    Window::type(win.service<QSpinBox>("spConCount"), QStringLiteral("2"));
    saveScreenshot(win.desktop.window(), QStringLiteral("mask-emergency-service-window"));
    win.addService();
    QCOMPARE(win.dump(0x1028), QStringLiteral("0x1028 0=2 1=0x0081 2=0x0082"));

    win.chooseService(QStringLiteral("Node Guarding"));
    Window::type(win.service<QSpinBox>("spGuardTime"), QStringLiteral("1234"));
    Window::type(win.service<QSpinBox>("spLifeTime"), QStringLiteral("3"));
    saveScreenshot(win.desktop.window(), QStringLiteral("mask-nodeguarding-service-window"));
    win.addService();
    QCOMPARE(win.dump(0x100C), QStringLiteral("0x100c 0=1234"));
    QCOMPARE(win.dump(0x100D), QStringLiteral("0x100d 0=3"));

    win.chooseService(QStringLiteral("SDO Client"));
    QCOMPARE(win.service<QSpinBox>("spStartPos")->value(), 1);
    Window::type(win.service<QSpinBox>("spNumber"), QStringLiteral("2"));
    saveScreenshot(win.desktop.window(), QStringLiteral("mask-sdoclient-service-window"));
    win.addService();
    QVERIFY(db.existIndex(0, 0x1280) && db.existIndex(0, 0x1281) && !db.existIndex(0, 0x1282));

    win.chooseService(QStringLiteral("NMT master inhibit time"));
    Window::type(win.service<QSpinBox>("spNmtInhibit"), QStringLiteral("1250"));
    saveScreenshot(win.desktop.window(), QStringLiteral("mask-nmtmaster-service-window"));
    win.addService();
    QCOMPARE(win.dump(0x102A), QStringLiteral("0x102a 0=12"));

    for (const char *index : {"0x1005", "0x1006", "0x1012", "0x1028", "0x100c", "0x100d", "0x1280", "0x1281", "0x102a"})
        QVERIFY2(win.item(QLatin1String(index)), index);
    QCOMPARE(win.prompt.pending(), 0);
}

void TestCommunicationMasks::syncIntervalMask()
{
    Window win;
    ObjectDataBase &db = win.db();
    addVar(db, 0x1006, QStringLiteral("Communication Cycle Period"), QStringLiteral("1000000"));
    Desktop::settle();
    auto *mask = win.openMask<SyncIntervalMaskForm>(QStringLiteral("0x1006"));
    QVERIFY(mask);
    auto *value = mask->findChild<QSpinBox *>("spValue");
    QCOMPARE(value->value(), 1000000);
    saveScreenshot(win.desktop.window(), QStringLiteral("mask-sync-interval-window"));
    win.click(QStringLiteral("0x1000"));
    Desktop::settle();
    QCOMPARE(db.getSubIndexValue(0, 0x1006, 0), QStringLiteral("1000000"));

    mask = win.openMask<SyncIntervalMaskForm>(QStringLiteral("0x1006"));
    QVERIFY(mask);
    Window::type(mask->findChild<QSpinBox *>("spValue"), QStringLiteral("2000"));
    win.click(QStringLiteral("0x1000"));
    Desktop::settle();
    QCOMPARE(db.getSubIndexValue(0, 0x1006, 0), QStringLiteral("2000"));
    QCOMPARE(win.prompt.pending(), 0);
}

void TestCommunicationMasks::timeMask()
{
    Window win;
    ObjectDataBase &db = win.db();
    addVar(db, 0x1012, QStringLiteral("COB ID Time Stamp"), QStringLiteral("0xA0000100"));
    Desktop::settle();
    auto *mask = win.openMask<TimeCobIdMaskForm>(QStringLiteral("0x1012"));
    QVERIFY(mask);
    auto *consumer = mask->findChild<QCheckBox *>("cbConsumer");
    QVERIFY(consumer->isChecked());
    QCOMPARE(mask->findChild<QLineEdit *>("edtCID")->text(), QStringLiteral("0x100"));
    saveScreenshot(win.desktop.window(), QStringLiteral("mask-time-cobid-window"));
    win.click(QStringLiteral("0x1000"));
    Desktop::settle();
    QCOMPARE(db.getSubIndexValue(0, 0x1012, 0), QStringLiteral("0xA0000100"));

    mask = win.openMask<TimeCobIdMaskForm>(QStringLiteral("0x1012"));
    QVERIFY(mask);
    consumer = mask->findChild<QCheckBox *>("cbConsumer");
    QTest::mouseClick(consumer, Qt::LeftButton, {}, QPoint(8, consumer->height() / 2));
    QVERIFY(!consumer->isChecked());
    win.click(QStringLiteral("0x1000"));
    Desktop::settle();
    // Only the consumer bit is written: the frame bit, not shown by the
    // mask, stays as stored.
    QCOMPARE(db.getSubIndexValue(0, 0x1012, 0), QStringLiteral("0x20000100"));
    QCOMPARE(win.prompt.pending(), 0);
}

QTEST_MAIN(TestCommunicationMasks)
#include "tst_communicationmasks.moc"
