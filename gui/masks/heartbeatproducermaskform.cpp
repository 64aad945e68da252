#include "heartbeatproducermaskform.h"

#include "ui_heartbeatproducermaskform.h"

#include "cnumber.h"

namespace {
constexpr quint16 ProducerTime = 0x1017;
} // namespace

HeartbeatProducerMaskForm::HeartbeatProducerMaskForm(QWidget *parent)
    : BaseObjectMask(parent)
    , ui(new Ui::HeartbeatProducerMaskForm)
{
    ui->setupUi(this);
    connect(ui->spValue, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { setModified(true); });
}

HeartbeatProducerMaskForm::~HeartbeatProducerMaskForm()
{
    delete ui;
}

bool HeartbeatProducerMaskForm::updateData()
{
    if (mProjectDatabase)
        mLoaded = quint16(readCInt32(mProjectDatabase->getSubIndexValue(mLine, ProducerTime, 0)));
    // A stored time above the spin box's end shows as its end; the object
    // keeps it until the user changes the time.
    ui->spValue->setValue(mLoaded);
    setModified(false);
    return true;
}

bool HeartbeatProducerMaskForm::saveData()
{
    setModified(false);
    if (!mProjectDatabase)
        return false;
    // Compared with what the project holds now: a save since the refresh
    // (or another editor) may have changed it.
    mLoaded = quint16(readCInt32(mProjectDatabase->getSubIndexValue(mLine, ProducerTime, 0)));
    const int value = ui->spValue->value();
    if (value == mLoaded)
        return true;
    return mProjectDatabase->setSubIndexValue(mLine, ProducerTime, 0, tr("%1").arg(value));
}
