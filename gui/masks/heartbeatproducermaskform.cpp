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
    if (isItemGone())
        return true;
    if (mProjectDatabase)
        mLoaded = quint16(readCInt32(mProjectDatabase->getSubIndexValue(mLine, ProducerTime, 0)));
    // A stored time above the spin box's end shows as its end; the object
    // keeps it until the user changes the time. A time the user changed
    // and has not saved stays.
    EditField time(ui->spValue);
    const QSignalBlocker block(ui->spValue);
    if (isModified() && time.isChanged()) {
        time.fill(int(mLoaded));
    } else {
        time.load(int(mLoaded));
        setModified(false);
    }
    return true;
}

bool HeartbeatProducerMaskForm::saveData()
{
    if (!mProjectDatabase || isItemGone())
        return false;
    EditField time(ui->spValue);
    const int value = ui->spValue->value();
    const bool edited = isModified();
    setModified(false);
    // A time the user changed is written when it differs from the one the
    // mask showed; a save without an edit writes the shown time when it
    // differs from the stored one. Either goes over the sub-index as the
    // project holds it now.
    if (edited ? !time.isChanged()
               : value == quint16(readCInt32(mProjectDatabase->getSubIndexValue(mLine, ProducerTime, 0))))
        return true;
    const ObjectDataBase::RowWrite result = mProjectDatabase->modifySubIndex(
        mLine, ProducerTime, 0,
        [this, value](ObjectDataBase::SUBINDEX_DATA_T &record) { record.defaultvalue = tr("%1").arg(value); });
    if (result == ObjectDataBase::RowWrite::RowGone) {
        showItemGone(BaseTreeForm::itemName(ProducerTime), edited);
        return false;
    }
    if (result == ObjectDataBase::RowWrite::Failed) {
        StoredEdits::reportFailed(BaseTreeForm::itemName(ProducerTime));
        return false;
    }
    time.markStored();
    return true;
}
