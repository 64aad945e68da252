#include "devicetypeforms.h"

#include "ui_devicetype401form.h"
#include "ui_devicetype402form.h"
#include "ui_devicetype406form.h"
#include "ui_devicetype454form.h"

#include "cnumber.h"

#include <QCheckBox>

namespace {

struct Bit
{
    QCheckBox *box;
    int bit;
};

void showBits(const QList<Bit> &bits, quint32 value)
{
    // A box whose bit is 0 stays unchecked: every form is filled once.
    for (const Bit &bit : bits) {
        if (value & (1u << bit.bit))
            bit.box->setChecked(true);
    }
}

quint32 checkedBits(const QList<Bit> &bits)
{
    quint32 value = 0;
    for (const Bit &bit : bits) {
        if (bit.box->isChecked())
            value |= 1u << bit.bit;
    }
    return value;
}

// The device type as the profile forms read it: automatic base, 0 for a
// text that is no unsigned 32-bit number.
quint32 storedDeviceType(const BaseObjectMask *form, ObjectDataBase *db, quint8 line)
{
    return db ? readCUInt32(db->getSubIndexValue(line, form->objectIndex(), 0)) : 0;
}

// Writes the composed device type as "0x" and at least 4 hexadecimal digits.
void writeDeviceType(const BaseObjectMask *form, ObjectDataBase *db, quint8 line, quint32 value)
{
    if (db)
        db->setSubIndexValue(line, form->objectIndex(), 0,
                             BaseObjectMask::tr("0x%1").arg(value, 4, 16, QLatin1Char('0')));
}

} // namespace

DeviceType401Form::DeviceType401Form(QWidget *parent)
    : BaseObjectMask(parent)
    , ui(new Ui::DeviceType401Form)
{
    ui->setupUi(this);
}

DeviceType401Form::~DeviceType401Form()
{
    delete ui;
}

bool DeviceType401Form::updateData()
{
    const quint32 value = storedDeviceType(this, mProjectDatabase, mLine);
    ui->spMSB->setValue(int(value >> 24));
    showBits({{ui->cbBit16, 16}, {ui->cbBit17, 17}, {ui->cbBit18, 18}, {ui->cbBit19, 19}, {ui->cbBit23, 23}}, value);
    return true;
}

bool DeviceType401Form::saveData()
{
    quint32 value = 401;
    value |= checkedBits({{ui->cbBit16, 16}, {ui->cbBit17, 17}, {ui->cbBit18, 18}, {ui->cbBit19, 19}, {ui->cbBit23, 23}});
    value |= quint32(ui->spMSB->value()) << 24;
    writeDeviceType(this, mProjectDatabase, mLine, value);
    return true;
}

DeviceType402Form::DeviceType402Form(QWidget *parent)
    : BaseObjectMask(parent)
    , ui(new Ui::DeviceType402Form)
{
    ui->setupUi(this);
    // The item data is the device code of bits 16 to 23.
    const int codes[] = {0, 1, 2, 4};
    for (int row = 0; row < 4; ++row)
        ui->comboBox->setItemData(row, codes[row]);
}

DeviceType402Form::~DeviceType402Form()
{
    delete ui;
}

bool DeviceType402Form::updateData()
{
    const quint32 value = storedDeviceType(this, mProjectDatabase, mLine);
    // Only bits 16 to 19 are compared; without a match "-" stays.
    if (!setComboboxValue(ui->comboBox, int((value >> 16) & 0xF)))
        ui->comboBox->setCurrentIndex(0);
    showBits({{ui->cbBit22, 22}}, value);
    ui->spMSB->setValue(int(value >> 24));
    return true;
}

bool DeviceType402Form::saveData()
{
    quint32 value = 402;
    value |= (quint32(ui->comboBox->currentData().toInt()) & 0xFF) << 16;
    value |= checkedBits({{ui->cbBit22, 22}});
    value |= quint32(ui->spMSB->value()) << 24;
    writeDeviceType(this, mProjectDatabase, mLine, value);
    return true;
}

DeviceType406Form::DeviceType406Form(QWidget *parent)
    : BaseObjectMask(parent)
    , ui(new Ui::DeviceType406Form)
{
    ui->setupUi(this);
    // The item data is the encoder type of bits 16 to 23, the row number.
    for (int row = 0; row < ui->comboBox->count(); ++row)
        ui->comboBox->setItemData(row, row);
}

DeviceType406Form::~DeviceType406Form()
{
    delete ui;
}

bool DeviceType406Form::updateData()
{
    const quint32 value = storedDeviceType(this, mProjectDatabase, mLine);
    if (!setComboboxValue(ui->comboBox, int((value >> 16) & 0xFF)))
        ui->comboBox->setCurrentIndex(0);
    return true;
}

bool DeviceType406Form::saveData()
{
    const quint32 value = 406 | ((quint32(ui->comboBox->currentData().toInt()) & 0xFF) << 16);
    writeDeviceType(this, mProjectDatabase, mLine, value);
    return true;
}

DeviceType454Form::DeviceType454Form(QWidget *parent)
    : BaseObjectMask(parent)
    , ui(new Ui::DeviceType454Form)
{
    ui->setupUi(this);
}

DeviceType454Form::~DeviceType454Form()
{
    delete ui;
}

bool DeviceType454Form::updateData()
{
    showBits({{ui->cbBit16, 16}, {ui->cbBit24, 24}, {ui->cbBit25, 25}, {ui->cbBit26, 26}, {ui->cbBit27, 27}},
             storedDeviceType(this, mProjectDatabase, mLine));
    return true;
}

bool DeviceType454Form::saveData()
{
    const quint32 value = 454
        | checkedBits({{ui->cbBit16, 16}, {ui->cbBit24, 24}, {ui->cbBit25, 25}, {ui->cbBit26, 26}, {ui->cbBit27, 27}});
    writeDeviceType(this, mProjectDatabase, mLine, value);
    return true;
}
