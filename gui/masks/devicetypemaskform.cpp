#include "devicetypemaskform.h"

#include "ui_devicetypemaskform.h"
#include "ui_otherdevicetypeform.h"

#include "cnumber.h"
#include "devicetype410form.h"
#include "devicetype437form.h"
#include "devicetype447form.h"
#include "devicetypeforms.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QIcon>
#include <QLineEdit>
#include <QSpinBox>

namespace {

constexpr quint16 DeviceType = 0x1000;
// The item data of "other", which no profile number matches.
constexpr int OtherProfile = -1;

struct Profile
{
    const char *text;
    const char *icon;
    int number;
};

// "other" stays last: a profile number without a row selects the last row.
const Profile Profiles[] = {
    {"0 - none", ":/icon/icon/none32.png", 0},
    {"401 - Generic I/O modules", ":/icon/icon/401_32.png", 401},
    {"402 - Drives and motion control", ":/icon/icon/motor32.png", 402},
    {"406 - Encoders (rotating and linear)", nullptr, 406},
    {"410 - Incliometers", nullptr, 410},
    {"437 - Grid-based photovoltaic systems", ":/icon/icon/solarpanel32.png", 437},
    {"447 - Car add-on devices", ":/icon/icon/447.png", 447},
    {"454 - Energy Management Systems (former EnergyBus)", ":/icon/icon/battery32.png", 454},
    {"other", ":/icon/icon/other32.png", OtherProfile},
};

BaseObjectMask *newSubForm(int profile, QWidget *parent)
{
    switch (profile) {
    case 401:
        return new DeviceType401Form(parent);
    case 402:
        return new DeviceType402Form(parent);
    case 406:
        return new DeviceType406Form(parent);
    case 410:
        return new DeviceType410Form(parent);
    case 437:
        return new DeviceType437Form(parent);
    case 447:
        return new DeviceType447Form(parent);
    case 454:
        return new DeviceType454Form(parent);
    case OtherProfile:
        return new OtherDeviceTypeForm(parent);
    default:
        return nullptr;
    }
}

} // namespace

DeviceTypeMaskForm::DeviceTypeMaskForm(QWidget *parent)
    : BaseObjectMask(parent)
    , ui(new Ui::DeviceTypeMaskForm)
{
    ui->setupUi(this);
    for (const Profile &profile : Profiles)
        ui->comboBox->addItem(profile.icon ? QIcon(QLatin1String(profile.icon)) : QIcon(),
                              QLatin1String(profile.text), profile.number);
    ui->stackedWidget->setCurrentWidget(ui->page);
}

DeviceTypeMaskForm::~DeviceTypeMaskForm()
{
    delete ui;
}

int DeviceTypeMaskForm::storedRow() const
{
    const quint32 value = mProjectDatabase
        ? readCUInt32(mProjectDatabase->getSubIndexValue(mLine, mIndex, 0))
        : 0;
    const int row = ui->comboBox->findData(int(value & 0xFFFF));
    return row >= 0 ? row : ui->comboBox->count() - 1;
}

bool DeviceTypeMaskForm::updateData()
{
    // A mask whose object is gone stays as it is.
    if (isItemGone())
        return true;
    const int row = storedRow();
    ui->comboBox->setCurrentIndex(row);
    mFilling = true;
    on_comboBox_activated(row);
    mFilling = false;
    mProfilePicked = false;
    setModified(false);
    return true;
}

bool DeviceTypeMaskForm::refresh()
{
    if (isItemGone())
        return true;
    if (isModified())
        saveData();
    // The same profile: its form keeps what the user changed; another one
    // gets its own form.
    if (mSubForm && !isItemGone() && storedRow() == mShownRow)
        return mSubForm->refresh();
    return updateData();
}

QList<quint16> DeviceTypeMaskForm::shownObjects() const
{
    QList<quint16> indices = BaseObjectMask::shownObjects();
    if (mSubForm) {
        for (quint16 index : mSubForm->shownObjects()) {
            if (!indices.contains(index))
                indices.append(index);
        }
    }
    return indices;
}

void DeviceTypeMaskForm::on_comboBox_activated(int row)
{
    // Picking the profile already shown rebuilds its form but changes
    // nothing the save would write.
    if (!mFilling && row != mShownRow)
        mProfilePicked = true;
    mShownRow = row;

    while (ui->stackedWidget->count() > 0) {
        QWidget *page = ui->stackedWidget->widget(0);
        ui->stackedWidget->removeWidget(page);
        page->hide();
    }
    // The replaced form is never shown or saved again.
    delete mSubForm.data();

    BaseObjectMask *form = newSubForm(ui->comboBox->itemData(row).toInt(), this);
    mSubForm = form;
    if (form) {
        form->setProjectDatabase(mProjectDatabase);
        form->setNode(mLine);
        form->setObjectIndex(mIndex);
        form->updateData();
        ui->stackedWidget->addWidget(form);
        ui->stackedWidget->setCurrentWidget(form);
        watchUserEdits(form);
    }
    // A new form holds the stored additional information: only a new
    // profile is a change.
    setModified(mProfilePicked);
}

void DeviceTypeMaskForm::watchUserEdits(QWidget *form)
{
    // Connected after the fill, so only the user's changes count.
    const auto edited = [this] { setModified(true); };
    for (QAbstractButton *button : form->findChildren<QAbstractButton *>())
        connect(button, &QAbstractButton::clicked, this, edited);
    for (QComboBox *box : form->findChildren<QComboBox *>())
        connect(box, QOverload<int>::of(&QComboBox::activated), this, edited);
    for (QSpinBox *box : form->findChildren<QSpinBox *>())
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, edited);
    for (QLineEdit *edit : form->findChildren<QLineEdit *>()) {
        // The line edit inside a spin box or combo box is covered above.
        if (!qobject_cast<QAbstractSpinBox *>(edit->parent()) && !qobject_cast<QComboBox *>(edit->parent()))
            connect(edit, &QLineEdit::textEdited, this, edited);
    }
}

bool DeviceTypeMaskForm::saveData()
{
    if (isItemGone())
        return false;
    if (mSubForm) {
        mSubForm->saveData();
        // A profile form that found the object gone says so for the mask.
        if (mSubForm->isItemGone())
            showItemGone(BaseTreeForm::itemName(mIndex), false);
    }
    else
        writeValue(mIndex, 0, QStringLiteral("0"));
    mProfilePicked = false;
    setModified(false);
    return true;
}

OtherDeviceTypeForm::OtherDeviceTypeForm(QWidget *parent)
    : BaseObjectMask(parent)
    , ui(new Ui::OtherDeviceTypeForm)
{
    ui->setupUi(this);
}

OtherDeviceTypeForm::~OtherDeviceTypeForm()
{
    delete ui;
}

bool OtherDeviceTypeForm::updateData()
{
    // The text as stored; written back as entered, unchecked, as the
    // sub-index editor stores a value.
    if (mEdits.isEmpty())
        mEdits.bind(
            mIndex, 0, QStringLiteral("value"), EditField(ui->lineEdit),
            [](const SubIndexEdits::Record &r) { return QVariant(r.defaultvalue); },
            [](SubIndexEdits::Record &r, const QVariant &v) { r.defaultvalue = v.toString(); });
    loadEdits();
    return true;
}

bool OtherDeviceTypeForm::saveData()
{
    return storeEdits();
}
