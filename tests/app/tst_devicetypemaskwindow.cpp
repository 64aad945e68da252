// The device type mask of 0x1000 in the main window, with the real mouse
// and keyboard: looked at and left it writes nothing; a box, a profile
// with its form's controls, "0 - none" and an untouched "other" are saved
// on the next click.

#include "appfixture.h"
#include "maskwindow.h"

#include "devicetypemaskform.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>

namespace {

using Sub = ObjectDataBase::SUBINDEX_DATA_T;

QCheckBox *box(BaseObjectMask *form, const char *name)
{
    return form ? form->findChild<QCheckBox *>(QLatin1String(name)) : nullptr;
}

// A click on the box's mark; the box is wider than its text.
void click(QCheckBox *box)
{
    QVERIFY(box);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

} // namespace

class TestDeviceTypeMaskWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void deviceType();
};

void TestDeviceTypeMaskWindow::init()
{
    useEdition(QStringLiteral("CANopen Corvane"));
    clearUserSettings();
}

void TestDeviceTypeMaskWindow::deviceType()
{
    Window win;
    ObjectDataBase &db = win.db();
    QVERIFY(db.existIndex(0, 0x1000) && db.existIndex(0, 0x1001));
    QVERIFY(db.setSubIndexValue(0, 0x1000, 0, QStringLiteral("0x00F30191")));
    Sub before;
    QVERIFY(db.getSubIndexData(0, 0x1000, 0, before));
    const auto leave = [&win] {
        win.click(QStringLiteral("0x1001"));
        Desktop::settle();
    };

    // Looked at and left: the record stays as it was, nothing is announced.
    auto *mask = win.openMask<DeviceTypeMaskForm>(QStringLiteral("0x1000"));
    QVERIFY(mask);
    auto *profiles = mask->findChild<QComboBox *>("comboBox");
    QCOMPARE(profiles->currentText(), QStringLiteral("401 - Generic I/O modules"));
    for (const char *name : {"cbBit16", "cbBit17", "cbBit23"})
        QVERIFY2(box(mask->subForm(), name)->isChecked(), name);
    QCOMPARE(box(mask->subForm(), "cbBit23")->text(), QStringLiteral("Device-specific PDO mapping is supported (bit 23)"));
    saveScreenshot(win.desktop.window(), QStringLiteral("mask-devicetype-window"));
    QSignalSpy notices(&db, &ObjectDataBase::updateNotify);
    leave();
    QCOMPARE(notices.count(), 0);
    Sub after;
    QVERIFY(db.getSubIndexData(0, 0x1000, 0, after));
    QVERIFY(after == before);
    QCOMPARE(after.defaultvalue, QStringLiteral("0x00F30191"));

    // A box checked.
    mask = win.openMask<DeviceTypeMaskForm>(QStringLiteral("0x1000"));
    QVERIFY(mask);
    click(box(mask->subForm(), "cbBit18"));
    leave();
    // Only bit 18 is written: bits 20 to 22, which no box shows, stay.
    QCOMPARE(db.getSubIndexValue(0, 0x1000, 0), QStringLiteral("0xf70191"));

    // Another profile with its form's controls.
    mask = win.openMask<DeviceTypeMaskForm>(QStringLiteral("0x1000"));
    QVERIFY(mask);
    Window::choose(mask->findChild<QComboBox *>("comboBox"), QStringLiteral("402 - Drives and motion control"));
    BaseObjectMask *form = mask->subForm();
    QCOMPARE(QString::fromLatin1(form->metaObject()->className()), QStringLiteral("DeviceType402Form"));
    Window::choose(form->findChild<QComboBox *>("comboBox"), QStringLiteral("Servo Drives"));
    click(box(form, "cbBit22"));
    Window::type(form->findChild<QSpinBox *>("spMSB"), QStringLiteral("1"));
    saveScreenshot(win.desktop.window(), QStringLiteral("mask-devicetype-402-window"));
    leave();
    // Bit 22 of the stored value showed checked: the click cleared it.
    QCOMPARE(db.getSubIndexValue(0, 0x1000, 0), QStringLiteral("0x1020192"));

    // "0 - none".
    mask = win.openMask<DeviceTypeMaskForm>(QStringLiteral("0x1000"));
    QVERIFY(mask);
    Window::choose(mask->findChild<QComboBox *>("comboBox"), QStringLiteral("0 - none"));
    QVERIFY(!mask->subForm());
    leave();
    QCOMPARE(db.getSubIndexValue(0, 0x1000, 0), QStringLiteral("0"));

    // "other" picked and left untouched keeps the stored text.
    QVERIFY(db.setSubIndexValue(0, 0x1000, 0, QStringLiteral("0x00F30191")));
    mask = win.openMask<DeviceTypeMaskForm>(QStringLiteral("0x1000"));
    QVERIFY(mask);
    Window::choose(mask->findChild<QComboBox *>("comboBox"), QStringLiteral("other"));
    QVERIFY(mask->isModified());
    QCOMPARE(mask->subForm()->findChild<QLineEdit *>("lineEdit")->text(), QStringLiteral("0x00F30191"));
    saveScreenshot(win.desktop.window(), QStringLiteral("mask-devicetype-other-window"));
    leave();
    QCOMPARE(db.getSubIndexValue(0, 0x1000, 0), QStringLiteral("0x00F30191"));
    QCOMPARE(win.prompt.pending(), 0);
}

QTEST_MAIN(TestDeviceTypeMaskWindow)
#include "tst_devicetypemaskwindow.moc"
