// The device type mask of 0x1000 with its profile forms: the profile
// chosen from the stored value, each form's reading and writing of the
// additional information, the modified flag and the pictures.

#include "devicetype410form.h"
#include "devicetype437form.h"
#include "devicetype447form.h"
#include "devicetypeforms.h"
#include "devicetypemaskform.h"
#include "guiresources.h"
#include "objectclassfactory.h"
#include "screenshot.h"
#include "servicefixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>

using namespace servicefixture;

namespace {

constexpr quint16 DeviceType = 0x1000;

// The mask on line 0 with 0x1000 holding the stored text ("-" for no
// 0x1000 at all) and, when given, 0x6000 sub-indices 1 and 2.
struct Mask : Masked<DeviceTypeMaskForm>
{
    explicit Mask(const QString &stored, const QStringList &virtualDevices = {})
        : Masked(DeviceType, false)
    {
        if (stored != QLatin1String("-"))
            add(db, DeviceType, object(QStringLiteral("Device Type"), 7), {sub(QStringLiteral("Device Type"), 7, stored)});
        if (!virtualDevices.isEmpty()) {
            QList<Sub> subs{sub(QStringLiteral("Number of entries"), 5, QString::number(virtualDevices.size()))};
            for (const QString &value : virtualDevices)
                subs.append(sub(QStringLiteral("Virtual devices"), 7, value));
            add(db, 0x6000, object(QStringLiteral("Virtual devices"), 8), subs);
        }
        mask->resize(560, 620);
        mask->updateData();
    }
    QComboBox *profiles() const { return w<QComboBox>("comboBox"); }
    BaseObjectMask *form() const { return mask->subForm(); }
    QString formClass() const
    {
        return form() ? QString::fromLatin1(form()->metaObject()->className()) : QStringLiteral("none");
    }
    // A choice of the user in the profile list.
    void pick(int profile) const
    {
        const int row = profiles()->findData(profile);
        QVERIFY(row >= 0);
        profiles()->setCurrentIndex(row);
        emit profiles()->activated(row);
    }
    QString stored() const { return db.getSubIndexValue(0, DeviceType, 0); }
};

// What a form shows: its checked boxes, "name:text" of each combo box,
// "name=value" of each spin box and "name>text" of each line edit.
QStringList shown(QWidget *form)
{
    QStringList parts;
    for (const QCheckBox *box : form->findChildren<QCheckBox *>()) {
        if (box->isChecked())
            parts << box->objectName();
    }
    for (const QComboBox *box : form->findChildren<QComboBox *>())
        parts << box->objectName() + QLatin1Char(':') + box->currentText();
    for (const QSpinBox *box : form->findChildren<QSpinBox *>())
        parts << box->objectName() + QLatin1Char('=') + QString::number(box->value());
    for (const QLineEdit *edit : form->findChildren<QLineEdit *>()) {
        if (!edit->objectName().startsWith(QLatin1String("qt_")))
            parts << edit->objectName() + QLatin1Char('>') + edit->text();
    }
    parts.sort();
    return parts;
}

// Applies the user's edits: "name" clicks a box, "name=N" sets a spin
// box, "name:text" chooses a combo item.
void edit(QWidget *form, const QStringList &actions)
{
    for (const QString &action : actions) {
        const int colon = action.indexOf(QLatin1Char(':'));
        const int equals = action.indexOf(QLatin1Char('='));
        if (colon > 0) {
            auto *box = form->findChild<QComboBox *>(action.left(colon));
            QVERIFY2(box, qPrintable(action));
            const int row = box->findText(action.mid(colon + 1));
            QVERIFY2(row >= 0, qPrintable(action));
            box->setCurrentIndex(row);
            emit box->activated(row);
        } else if (equals > 0) {
            auto *box = form->findChild<QSpinBox *>(action.left(equals));
            QVERIFY2(box, qPrintable(action));
            box->setValue(action.mid(equals + 1).toInt());
        } else {
            auto *box = form->findChild<QCheckBox *>(action);
            QVERIFY2(box && box->isEnabled(), qPrintable(action));
            box->click();
        }
    }
}

QStringList boxes(const char *prefix, int first, int last)
{
    QStringList names;
    for (int n = first; n <= last; ++n)
        names << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(n);
    return names;
}

} // namespace

class TestDeviceTypeMask : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void factory();
    void profileChoice_data();
    void profileChoice();
    void noneAndOther();
    void otherProfileChosen();
    void profileForms_data();
    void profileForms();
    void class410Choice();
    void virtualDevices447_data();
    void virtualDevices447();
    void virtualDevicesMissing447();
    void modifiedFlag();
    void writeProtected();
    void screenshots();
};

void TestDeviceTypeMask::initTestCase()
{
    initGuiResources();
}

void TestDeviceTypeMask::factory()
{
    QWidget parent;
    QScopedPointer<BaseObjectMask> made(ObjectClassFactory::getObjectMask(0, DeviceType, 401, &parent));
    QVERIFY(qobject_cast<DeviceTypeMaskForm *>(made.data()));
    QCOMPARE(made->objectIndex(), DeviceType);
    auto *box = made->findChild<QComboBox *>("comboBox");
    QCOMPARE(box->count(), 9);
    const QList<int> numbers{0, 401, 402, 406, 410, 437, 447, 454, -1};
    const QList<bool> icons{true, true, true, false, false, true, true, true, true};
    for (int row = 0; row < box->count(); ++row) {
        QCOMPARE(box->itemData(row).toInt(), numbers.at(row));
        QCOMPARE(!box->itemIcon(row).pixmap(32, 32).isNull(), icons.at(row));
    }
    QCOMPARE(box->itemText(7), QStringLiteral("454 - Energy Management Systems (former EnergyBus)"));
    QCOMPARE(box->itemText(8), QStringLiteral("other"));
    // Before the first fill the stack shows its empty page.
    QCOMPARE(made->findChild<QStackedWidget *>("stackedWidget")->currentWidget()->objectName(), QStringLiteral("page"));
}

void TestDeviceTypeMask::profileChoice_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("form");
    QTest::newRow("401 decimal") << "401" << "401 - Generic I/O modules" << "DeviceType401Form";
    QTest::newRow("401 hexadecimal") << "0x191" << "401 - Generic I/O modules" << "DeviceType401Form";
    QTest::newRow("401 octal") << "0621" << "401 - Generic I/O modules" << "DeviceType401Form";
    QTest::newRow("402") << "0x00030192" << "402 - Drives and motion control" << "DeviceType402Form";
    QTest::newRow("406") << "0x196" << "406 - Encoders (rotating and linear)" << "DeviceType406Form";
    QTest::newRow("410") << "0x19A" << "410 - Incliometers" << "DeviceType410Form";
    QTest::newRow("437") << "0x1B5" << "437 - Grid-based photovoltaic systems" << "DeviceType437Form";
    QTest::newRow("447") << "0x1BF" << "447 - Car add-on devices" << "DeviceType447Form";
    QTest::newRow("454") << "0x1C6" << "454 - Energy Management Systems (former EnergyBus)" << "DeviceType454Form";
    QTest::newRow("unlisted profile") << "0x12345678" << "other" << "OtherDeviceTypeForm";
    QTest::newRow("profile 0 with bits") << "0x00010000" << "0 - none" << "none";
    QTest::newRow("empty") << "" << "0 - none" << "none";
    QTest::newRow("no number") << "abc" << "0 - none" << "none";
    QTest::newRow("no object") << "-" << "0 - none" << "none";
}

void TestDeviceTypeMask::profileChoice()
{
    QFETCH(QString, stored);
    QFETCH(QString, profile);
    QFETCH(QString, form);
    Mask m(stored);
    QCOMPARE(m.profiles()->currentText(), profile);
    QCOMPARE(m.formClass(), form);
    if (m.form()) {
        QCOMPARE(m.form()->parent(), m.w<QStackedWidget>("stackedWidget"));
        QCOMPARE(m.w<QStackedWidget>("stackedWidget")->currentWidget(), m.form());
        QCOMPARE(m.w<QStackedWidget>("stackedWidget")->count(), 1);
    } else {
        QCOMPARE(m.w<QStackedWidget>("stackedWidget")->count(), 0);
    }
    QVERIFY(!m.mask->isModified());
    // A refresh builds a new form from the stored value.
    const QPointer<BaseObjectMask> first = m.form();
    m.mask->updateData();
    QVERIFY(!first);
    QCOMPARE(m.formClass(), form);
}

void TestDeviceTypeMask::noneAndOther()
{
    // Profile 0: a direct save writes "0", dropping the additional bits.
    {
        Mask m(QStringLiteral("0x00010000"));
        QVERIFY(m.mask->saveData());
        QCOMPARE(m.stored(), QStringLiteral("0"));
    }
    // "0 - none" removes the form at once; the save then writes "0".
    {
        Mask m(QStringLiteral("0x00F30191"));
        const QPointer<BaseObjectMask> form = m.form();
        m.pick(0);
        QVERIFY(!form);
        QVERIFY(!m.form());
        QCOMPARE(m.stored(), QStringLiteral("0x00F30191"));
        QVERIFY(m.mask->saveData());
        QCOMPARE(m.stored(), QStringLiteral("0"));
    }
    // "other" shows the stored text and writes back what is in the field,
    // unchecked.
    {
        Mask m(QStringLiteral("0x12345678"));
        auto *field = m.form()->findChild<QLineEdit *>("lineEdit");
        QCOMPARE(field->text(), QStringLiteral("0x12345678"));
        QCOMPARE(field->toolTip(), QStringLiteral("Device Type including additional information bits"));
        QVERIFY(m.mask->saveData());
        QCOMPARE(m.stored(), QStringLiteral("0x12345678"));
        field->setText(QStringLiteral("no number"));
        QVERIFY(m.mask->saveData());
        QCOMPARE(m.stored(), QStringLiteral("no number"));
    }
}

void TestDeviceTypeMask::otherProfileChosen()
{
    // The stored additional information decoded by the new profile's
    // layout, saved with the new profile number.
    Mask m(QStringLiteral("0x00030191"));
    m.pick(402);
    QCOMPARE(m.formClass(), QStringLiteral("DeviceType402Form"));
    QCOMPARE(m.stored(), QStringLiteral("0x00030191"));
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.stored(), QStringLiteral("0x0192"));
    m.mask->updateData();
    m.pick(-1);
    QCOMPARE(m.form()->findChild<QLineEdit *>("lineEdit")->text(), QStringLiteral("0x0192"));
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.stored(), QStringLiteral("0x0192"));
}

void TestDeviceTypeMask::profileForms_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QString>("saved");

    // A save writes only the bit fields the user changed, over the stored
    // value: without a change nothing is written. A profile newly picked
    // (the stored value holds another profile number) writes the whole
    // value, bits without control as 0.
    const QString none401 = QStringLiteral("spMSB=0");
    QTest::newRow("401 bits 20-22 kept")
        << 401 << "0x00F30191" << QStringList{"cbBit16", "cbBit17", "cbBit23", none401} << QStringList{} << "0x00F30191";
    QTest::newRow("401 everything")
        << 401 << "0x0191" << QStringList{none401}
        << QStringList{"cbBit16", "cbBit17", "cbBit18", "cbBit19", "cbBit23", "spMSB=255"} << "0xff8f0191";
    QTest::newRow("401 nothing") << 401 << "0" << QStringList{none401} << QStringList{} << "0x0191";
    QTest::newRow("401 MSB shown") << 401 << "0x7F000191" << QStringList{"spMSB=127"} << QStringList{} << "0x7F000191";

    QTest::newRow("402 no device item")
        << 402 << "0x00030192" << QStringList{"comboBox:-", "spMSB=0"} << QStringList{} << "0x00030192";
    QTest::newRow("402 bits 16-19 compared")
        << 402 << "0x00140192" << QStringList{"comboBox:Stepper Motor", "spMSB=0"} << QStringList{} << "0x00140192";
    QTest::newRow("402 servo, bit 22, MSB")
        << 402 << "0x0192" << QStringList{"comboBox:-", "spMSB=0"}
        << QStringList{"comboBox:Servo Drives", "cbBit22", "spMSB=1"} << "0x1420192";
    QTest::newRow("402 shown")
        << 402 << "0x05410192" << QStringList{"cbBit22", "comboBox:Frequency Converter", "spMSB=5"} << QStringList{}
        << "0x05410192";

    QTest::newRow("406 last type")
        << 406 << "0x000A0196" << QStringList{"comboBox:Multi-sensor encoder interface"} << QStringList{} << "0x000A0196";
    QTest::newRow("406 unknown type")
        << 406 << "0x000B0196" << QStringList{"comboBox:reserved"} << QStringList{} << "0x000B0196";
    QTest::newRow("406 bits 24-31 kept")
        << 406 << "0x12050196" << QStringList{"comboBox:Incremental rotary encoder with electronic counting"}
        << QStringList{} << "0x12050196";

    QTest::newRow("454 all five")
        << 454 << "0x0F0101C6" << QStringList{"cbBit16", "cbBit24", "cbBit25", "cbBit26", "cbBit27"} << QStringList{}
        << "0x0F0101C6";
    QTest::newRow("454 bits without box") << 454 << "0x00FE01C6" << QStringList{} << QStringList{} << "0x00FE01C6";
    QTest::newRow("454 on a 401 value") << 454 << "0x00010191" << QStringList{"cbBit16"} << QStringList{} << "0x101c6";

    const auto form410 = [](const QString &cls, const QString &value) {
        return QStringList{"cbClass:" + cls, "cbPDO:0 Default PDO mapping",
                           "cbSRDO:0 CANopen Safety is not supported (SRDO mapping not supported)",
                           "edtObjValue>" + value};
    };
    QTest::newRow("410 on a 401 value")
        << 410 << "0x00000191" << form410("0x00 reserved", "0x0000019a") << QStringList{} << "0x0000019a";
    QTest::newRow("410 decimal") << 410 << "410" << form410("0x00 reserved", "0x0000019a") << QStringList{}
                                 << "410";
    // The class item is the class byte modulo 8; any item but the first
    // shows the byte as its index at once. A save without a change writes
    // nothing, whatever the form shows.
    QTest::newRow("410 class byte 0xF8 kept under the first item")
        << 410 << "0x00F8019A" << form410("0x00 reserved", "0x00f8019a") << QStringList{} << "0x00F8019A";
    QTest::newRow("410 class byte 0xF9 becomes class 1")
        << 410 << "0x00F9019A" << form410("0x01 Class 1", "0x0001019a") << QStringList{} << "0x00F9019A";
    QTest::newRow("410 class byte 0xFF becomes 7")
        << 410 << "0x00FF019A" << form410("0xFF reserved", "0x0007019a") << QStringList{} << "0x00FF019A";
    QTest::newRow("410 bits 30-31 kept")
        << 410 << "0xC000019A" << form410("0x00 reserved", "0xc000019a") << QStringList{} << "0xC000019A";
    QTest::newRow("410 choices")
        << 410 << "0xC000019A" << form410("0x00 reserved", "0xc000019a")
        << QStringList{"cbClass:0xFF reserved", "cbPDO:7 Manufacturer specific PDO mapping",
                       "cbSRDO:6 CANopen Safety is supported (Default SRDO mapping)"}
        << "0xf707019a";
    QTest::newRow("410 mappings shown")
        << 410 << "0x3102019A"
        << QStringList{"cbClass:0x02 Class 2", "cbPDO:1 Special 1 PDO mapping",
                       "cbSRDO:6 CANopen Safety is supported (Default SRDO mapping)", "edtObjValue>0x3102019a"}
        << QStringList{} << "0x3102019A";

    QTest::newRow("437 nothing") << 437 << "0x01B5" << QStringList{} << QStringList{} << "0x01B5";
    QTest::newRow("437 everything") << 437 << "0x01B5" << QStringList{} << boxes("cbBit", 16, 31) << "0xffff01b5";
    QTest::newRow("437 decimal") << 437 << "524725" << QStringList{"cbBit19"} << QStringList{} << "524725";
    QTest::newRow("437 on a 401 value")
        << 437 << "0x00030191" << QStringList{"cbBit16", "cbBit17"} << QStringList{} << "0x301b5";

    QTest::newRow("447 reserved version")
        << 447 << "0x000301BF" << QStringList{"cbVersion:reserved"} << QStringList{} << "0x000301BF";
    // Read as a signed number, 0x800001BF does not convert and counts as 0.
    QTest::newRow("447 device type beyond signed")
        << 447 << "0x800001BF" << QStringList{"cbVersion:1.0"} << QStringList{} << "0x800001BF";
    QTest::newRow("447 negative device type") << 447 << "-1" << QStringList{"cbVersion:reserved"} << QStringList{}
                                               << "0x000201bf";
    QTest::newRow("447 version 2.0") << 447 << "0x000101BF" << QStringList{"cbVersion:2.0"} << QStringList{}
                                     << "0x000101BF";
    QTest::newRow("447 from another profile")
        << 447 << "0x00010191" << QStringList{"cbVersion:2.0"} << QStringList{"cbVersion:1.0"} << "0x000001bf";
}

void TestDeviceTypeMask::profileForms()
{
    QFETCH(int, profile);
    QFETCH(QString, stored);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, edits);
    QFETCH(QString, saved);
    Mask m(stored);
    if (m.profiles()->currentData().toInt() != profile)
        m.pick(profile);
    QVERIFY(m.form());
    QStringList expected = shown;
    expected.sort();
    QCOMPARE(::shown(m.form()), expected);
    // Nothing is written before the save.
    QCOMPARE(m.stored(), stored);
    edit(m.form(), edits);
    QVERIFY(m.form()->saveData());
    QCOMPARE(m.stored(), saved);
}

void TestDeviceTypeMask::class410Choice()
{
    Mask m(QStringLiteral("0x00F9019A"));
    auto *classes = m.form()->findChild<QComboBox *>("cbClass");
    auto *value = m.form()->findChild<QLineEdit *>("edtObjValue");
    QCOMPARE(classes->count(), 8);
    QVERIFY(!value->isEnabled());
    QCOMPARE(classes->currentText(), QStringLiteral("0x01 Class 1"));
    QCOMPARE(value->text(), QStringLiteral("0x0001019a"));
    edit(m.form(), {QStringLiteral("cbPDO:2 Special 2 PDO mapping")});
    QCOMPARE(classes->currentText(), QStringLiteral("0x01 Class 1"));
    QCOMPARE(value->text(), QStringLiteral("0x0201019a"));
    edit(m.form(), {QStringLiteral("cbClass:0x02 Class 2")});
    QCOMPARE(value->text(), QStringLiteral("0x0202019a"));
    // The last item writes its index, not the code in its text.
    edit(m.form(), {QStringLiteral("cbClass:0xFF reserved")});
    QCOMPARE(value->text(), QStringLiteral("0x0207019a"));
    edit(m.form(), {QStringLiteral("cbClass:0x00 reserved")});
    QCOMPARE(value->text(), QStringLiteral("0x0200019a"));
    edit(m.form(), {QStringLiteral("cbClass:0xFF reserved")});
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.stored(), QStringLiteral("0x0207019a"));
}

void TestDeviceTypeMask::virtualDevices447_data()
{
    QTest::addColumn<QStringList>("stored"); // 0x6000 sub-indices 1 and 2
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("saved");
    QTest::newRow("two devices")
        << QStringList{"0", "0"} << QStringList{} << QStringList{"checkBox1", "checkBox4"} << QStringList{"18", "0"};
    QTest::newRow("all of the first set")
        << QStringList{"0", "0"} << QStringList{} << boxes("checkBox", 0, 31) << QStringList{"4294967295", "0"};
    // Without a click nothing is written: the bits without box stay.
    QTest::newRow("second set, bits without box kept")
        << QStringList{"0", "0x0000000F"} << QStringList{"checkBox32", "checkBox33"} << QStringList{}
        << QStringList{"0", "0x0000000F"};
    QTest::newRow("second set, a box clicked")
        << QStringList{"0", "0x0000000F"} << QStringList{"checkBox32", "checkBox33"} << QStringList{"checkBox33"}
        << QStringList{"0", "13"};
    QTest::newRow("hexadecimal") << QStringList{"0x12", "0"} << QStringList{"checkBox1", "checkBox4"} << QStringList{}
                                 << QStringList{"0x12", "0"};
    QTest::newRow("octal") << QStringList{"022", "0"} << QStringList{"checkBox1", "checkBox4"}
                           << QStringList{"checkBox4", "checkBox31"} << QStringList{"2147483650", "0"};
}

void TestDeviceTypeMask::virtualDevices447()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, checked);
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, saved);
    Mask m(QStringLiteral("0x000001BF"), stored);
    QCOMPARE(m.formClass(), QStringLiteral("DeviceType447Form"));
    QStringList expected = checked + QStringList{QStringLiteral("cbVersion:1.0")};
    expected.sort();
    QCOMPARE(shown(m.form()), expected);
    edit(m.form(), clicks);
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.stored(), QStringLiteral("0x000001BF"));
    QCOMPARE((QStringList{m.db.getSubIndexValue(0, 0x6000, 1), m.db.getSubIndexValue(0, 0x6000, 2)}), saved);
}

void TestDeviceTypeMask::virtualDevicesMissing447()
{
    // Without 0x6000 the boxes are off and unchecked; the device type is
    // still written.
    {
        Mask m(QStringLiteral("0x000101BF"));
        const QList<QCheckBox *> all = m.form()->findChildren<QCheckBox *>();
        QCOMPARE(all.size(), 34);
        for (const QCheckBox *box : all)
            QVERIFY2(!box->isEnabled() && !box->isChecked(), qPrintable(box->objectName()));
        edit(m.form(), {QStringLiteral("cbVersion:1.0")});
        QVERIFY(m.mask->saveData());
        QCOMPARE(m.stored(), QStringLiteral("0x000001bf"));
        QVERIFY(!m.db.existIndex(0, 0x6000));
    }
    // Only sub-index 1: the boxes of sub-index 2 are off.
    {
        Mask m(QStringLiteral("0x01BF"), {QStringLiteral("0x1")});
        QVERIFY(m.w<QCheckBox>("checkBox0")->isChecked());
        QVERIFY(m.w<QCheckBox>("checkBox31")->isEnabled());
        QVERIFY(!m.w<QCheckBox>("checkBox32")->isEnabled());
        QVERIFY(!m.w<QCheckBox>("checkBox33")->isEnabled());
        QVERIFY(m.mask->saveData());
        QCOMPARE(m.db.getSubIndexValue(0, 0x6000, 1), QStringLiteral("0x1"));
        QVERIFY(!m.db.existSubIndex(0, 0x6000, 2));
    }
}

void TestDeviceTypeMask::modifiedFlag()
{
    Mask m(QStringLiteral("0x00F9019A"));
    // The fill of the 410 form moves its combo boxes: no change of the user.
    QVERIFY(!m.mask->isModified());
    m.pick(410);
    QVERIFY(!m.mask->isModified());
    m.mask->updateData();
    QVERIFY(!m.mask->isModified());
    // A change in the form's controls counts.
    edit(m.form(), {QStringLiteral("cbSRDO:1 reserved")});
    QVERIFY(m.mask->isModified());
    m.mask->updateData();
    QVERIFY(!m.mask->isModified());

    // A click on a box of the 401 form; a save clears the flag.
    Mask n(QStringLiteral("0x00F30191"));
    QVERIFY(!n.mask->isModified());
    edit(n.form(), {QStringLiteral("cbBit18")});
    QVERIFY(n.mask->isModified());
    QVERIFY(n.mask->saveData());
    QVERIFY(!n.mask->isModified());
    // Only bit 18 is written: bits 20 to 22, which no box shows, stay.
    QCOMPARE(n.stored(), QStringLiteral("0xf70191"));
    // The shown profile picked again drops the form's edits and is no
    // change; another profile is one, also when the first comes back.
    edit(n.form(), {QStringLiteral("spMSB=3")});
    n.pick(401);
    QVERIFY(!n.mask->isModified());
    QCOMPARE(n.form()->findChild<QSpinBox *>("spMSB")->value(), 0);
    n.pick(402);
    QVERIFY(n.mask->isModified());
    n.pick(401);
    QVERIFY(n.mask->isModified());
    n.mask->updateData();
    n.pick(0);
    QVERIFY(n.mask->isModified());
}

void TestDeviceTypeMask::writeProtected()
{
    Mask m(QStringLiteral("0x00F30191"));
    edit(m.form(), {QStringLiteral("cbBit18")});
    m.db.setLockWriteAccess(true);
    QVERIFY(m.mask->saveData());
    m.db.setLockWriteAccess(false);
    QCOMPARE(m.stored(), QStringLiteral("0x00F30191"));
}

void TestDeviceTypeMask::screenshots()
{
    const struct {
        int profile;
        const char *stored;
        const char *name;
    } shots[] = {{0, "0", "none"},           {401, "0x00F30191", "401"}, {402, "0x01420192", "402"},
                 {406, "0x00050196", "406"}, {410, "0x3102019A", "410"}, {437, "0x000B01B5", "437"},
                 {447, "0x000101BF", "447"}, {454, "0x0F0101C6", "454"}, {-1, "0x12345678", "other"}};
    for (const auto &shot : shots) {
        Mask m(QLatin1String(shot.stored), {QStringLiteral("0x12"), QStringLiteral("1")});
        QCOMPARE(m.profiles()->currentData().toInt(), shot.profile);
        m.mask->show();
        saveScreenshot(m.mask.data(), QStringLiteral("mask-devicetype-%1").arg(QLatin1String(shot.name)));
    }
}

QTEST_MAIN(TestDeviceTypeMask)
#include "tst_devicetypemask.moc"
