#include "devicetypeforms.h"

#include "ui_devicetype401form.h"
#include "ui_devicetype402form.h"
#include "ui_devicetype406form.h"
#include "ui_devicetype454form.h"

#include "cnumber.h"

#include <QCheckBox>
#include <QComboBox>

DeviceTypeProfileForm::DeviceTypeProfileForm(quint16 profile, QWidget *parent, int digits)
    : BaseObjectMask(parent)
    , mProfile(profile)
    , mDigits(digits)
{
}

quint32 DeviceTypeProfileForm::storedValue() const
{
    return mProjectDatabase ? readCUInt32(mProjectDatabase->getSubIndexValue(mLine, mIndex, 0)) : 0;
}

void DeviceTypeProfileForm::bindBits(const QString &key, const EditField &field, quint32 bits)
{
    mEdits.bindBits(mIndex, 0, key, field, bits, SubIndexEdits::hexText(mDigits));
}

bool DeviceTypeProfileForm::updateData()
{
    if (mEdits.isEmpty())
        bindFields();
    loadEdits();
    return true;
}

quint32 DeviceTypeProfileForm::composed() const
{
    SubIndexEdits::Record record;
    record.defaultvalue = QString::number(mProfile);
    return readCUInt32(mEdits.composed(mIndex, 0, record).defaultvalue);
}

bool DeviceTypeProfileForm::writeWhole()
{
    return writeValue(mIndex, 0, SubIndexEdits::hexText(mDigits)(composed()));
}

bool DeviceTypeProfileForm::saveData()
{
    if (!mProjectDatabase || isItemGone())
        return false;
    if ((storedValue() & 0xFFFFu) == mProfile)
        return storeEdits();
    // Another profile's bits mean something else: the whole value.
    const bool written = writeWhole();
    if (written)
        loadEdits();
    return written;
}

namespace {

// A selector of a bit field: a stored value without an entry shows the
// first entry.
EditField choiceField(QComboBox *box)
{
    return EditField(
        box, [box] { return QVariant(qulonglong(box->currentData().toUInt())); },
        [box](const QVariant &value) {
            const int row = box->findData(value.toInt());
            box->setCurrentIndex(row < 0 ? 0 : row);
        },
        [box](const QVariant &value) { return QVariant(qulonglong(box->findData(value.toInt()) < 0 ? box->itemData(0).toUInt() : value.toUInt())); });
}

} // namespace

DeviceType401Form::DeviceType401Form(QWidget *parent)
    : DeviceTypeProfileForm(401, parent)
    , ui(new Ui::DeviceType401Form)
{
    ui->setupUi(this);
}

DeviceType401Form::~DeviceType401Form()
{
    delete ui;
}

void DeviceType401Form::bindFields()
{
    for (QCheckBox *box : {ui->cbBit16, ui->cbBit17, ui->cbBit18, ui->cbBit19, ui->cbBit23})
        bindBits(box->objectName(), EditField(box), 1u << box->objectName().mid(5).toInt());
    bindBits(QStringLiteral("msb"), EditField(ui->spMSB), 0xFF000000u);
}

DeviceType402Form::DeviceType402Form(QWidget *parent)
    : DeviceTypeProfileForm(402, parent)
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

void DeviceType402Form::bindFields()
{
    // Only bits 16 to 19 are compared; without a match "-" shows.
    bindBits(QStringLiteral("code"), choiceField(ui->comboBox), 0x000F0000u);
    bindBits(QStringLiteral("bit22"), EditField(ui->cbBit22), 1u << 22);
    bindBits(QStringLiteral("msb"), EditField(ui->spMSB), 0xFF000000u);
}

DeviceType406Form::DeviceType406Form(QWidget *parent)
    : DeviceTypeProfileForm(406, parent)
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

void DeviceType406Form::bindFields()
{
    bindBits(QStringLiteral("type"), choiceField(ui->comboBox), 0x00FF0000u);
}

DeviceType454Form::DeviceType454Form(QWidget *parent)
    : DeviceTypeProfileForm(454, parent)
    , ui(new Ui::DeviceType454Form)
{
    ui->setupUi(this);
}

DeviceType454Form::~DeviceType454Form()
{
    delete ui;
}

void DeviceType454Form::bindFields()
{
    for (QCheckBox *box : {ui->cbBit16, ui->cbBit24, ui->cbBit25, ui->cbBit26, ui->cbBit27})
        bindBits(box->objectName(), EditField(box), 1u << box->objectName().mid(5).toInt());
}
