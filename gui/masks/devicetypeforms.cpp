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

} // namespace

EditField composedField(QWidget *form, std::function<quint32()> composed)
{
    return EditField(
        form, [composed] { return QVariant(qulonglong(composed())); }, [](const QVariant &) {});
}

bool writeDeviceTypeFields(BaseObjectMask *form, ObjectDataBase *db, quint8 line, quint32 filled, quint32 value,
                           const QList<quint32> &fields)
{
    if (!db)
        return true;
    quint32 changed = 0;
    quint32 covered = 0;
    for (const quint32 field : fields) {
        covered |= field;
        if ((filled ^ value) & field)
            changed |= field;
    }
    // Bits without a control of the form are what the form makes of them
    // (as before: the form's value), the profile's own bits too.
    if (changed == 0)
        changed = 0xFFFFFFFFu;
    else
        changed |= ~covered;
    const quint16 index = form->objectIndex();
    const ObjectDataBase::RowWrite result =
        db->modifySubIndex(line, index, 0, [changed, value](ObjectDataBase::SUBINDEX_DATA_T &record) mutable {
            const quint32 stored = readCUInt32(record.defaultvalue);
            // Another profile's bits mean something else: the whole value.
            if ((stored & 0xFFFFu) != (value & 0xFFFFu))
                changed = 0xFFFFFFFFu;
            record.defaultvalue =
                BaseObjectMask::tr("0x%1").arg((stored & ~changed) | (value & changed), 4, 16, QLatin1Char('0'));
        });
    if (result == ObjectDataBase::RowWrite::RowGone) {
        form->showItemGone(BaseTreeForm::itemName(index), true);
        return false;
    }
    return result != ObjectDataBase::RowWrite::Failed;
}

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
    composedField(this, [this] { return composed(); }).markStored();
    return true;
}

quint32 DeviceType401Form::composed() const
{
    quint32 value = 401;
    value |= checkedBits({{ui->cbBit16, 16}, {ui->cbBit17, 17}, {ui->cbBit18, 18}, {ui->cbBit19, 19}, {ui->cbBit23, 23}});
    value |= quint32(ui->spMSB->value()) << 24;
    return value;
}

bool DeviceType401Form::saveData()
{
    const quint32 value = composed();
    EditField shown = composedField(this, [this] { return composed(); });
    if (writeDeviceTypeFields(this, mProjectDatabase, mLine, quint32(shown.base().toULongLong()), value,
                              {1u << 16, 1u << 17, 1u << 18, 1u << 19, 1u << 23, 0xFF000000u}))
        shown.markStored();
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
    composedField(this, [this] { return composed(); }).markStored();
    return true;
}

quint32 DeviceType402Form::composed() const
{
    quint32 value = 402;
    value |= (quint32(ui->comboBox->currentData().toInt()) & 0xFF) << 16;
    value |= checkedBits({{ui->cbBit22, 22}});
    value |= quint32(ui->spMSB->value()) << 24;
    return value;
}

bool DeviceType402Form::saveData()
{
    const quint32 value = composed();
    EditField shown = composedField(this, [this] { return composed(); });
    if (writeDeviceTypeFields(this, mProjectDatabase, mLine, quint32(shown.base().toULongLong()), value,
                              {0x000F0000u, 1u << 22, 0xFF000000u}))
        shown.markStored();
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
    composedField(this, [this] { return composed(); }).markStored();
    return true;
}

quint32 DeviceType406Form::composed() const
{
    return 406 | ((quint32(ui->comboBox->currentData().toInt()) & 0xFF) << 16);
}

bool DeviceType406Form::saveData()
{
    const quint32 value = composed();
    EditField shown = composedField(this, [this] { return composed(); });
    if (writeDeviceTypeFields(this, mProjectDatabase, mLine, quint32(shown.base().toULongLong()), value, {0x00FF0000u}))
        shown.markStored();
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
    const quint32 value = storedDeviceType(this, mProjectDatabase, mLine);
    showBits({{ui->cbBit16, 16}, {ui->cbBit24, 24}, {ui->cbBit25, 25}, {ui->cbBit26, 26}, {ui->cbBit27, 27}}, value);
    composedField(this, [this] { return composed(); }).markStored();
    return true;
}

quint32 DeviceType454Form::composed() const
{
    return 454
        | checkedBits({{ui->cbBit16, 16}, {ui->cbBit24, 24}, {ui->cbBit25, 25}, {ui->cbBit26, 26}, {ui->cbBit27, 27}});
}

bool DeviceType454Form::saveData()
{
    const quint32 value = composed();
    EditField shown = composedField(this, [this] { return composed(); });
    if (writeDeviceTypeFields(this, mProjectDatabase, mLine, quint32(shown.base().toULongLong()), value,
                              {1u << 16, 1u << 24, 1u << 25, 1u << 26, 1u << 27}))
        shown.markStored();
    return true;
}
