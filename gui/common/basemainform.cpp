#include "basemainform.h"
#include "sharedsubindex.h"

#include "prompt.h"

namespace {
constexpr int RefreshDelayMs = 50;
}

BaseMainForm::BaseMainForm(QWidget *parent)
    : QWidget(parent)
{
    mRefreshTimer.setSingleShot(true);
    connect(&mRefreshTimer, &QTimer::timeout, this, &BaseMainForm::updateTimerSlot,
            Qt::UniqueConnection);
}

bool BaseMainForm::setProjectDatabase(ObjectDataBase *database)
{
    if (!database)
        return false;
    mProjectDatabase = database;
    qRegisterMetaType<ObjectDataBase::ChangeSet>("ObjectDataBase::ChangeSet");
    connect(database, &ObjectDataBase::updateNotify, this, &BaseMainForm::updateDataSlot,
            Qt::QueuedConnection);
    emit newDatabase();
    return true;
}

void BaseMainForm::menuActionRequest(BaseMainForm::MenuActionType)
{
    Prompt::Message box;
    box.parent = this;
    box.icon = QMessageBox::Warning;
    box.title = tr("Not supported.");
    box.text = tr("This action is not supported in this form.");
    box.buttons = QMessageBox::Ok;
    Prompt::current().message(box);
}

void BaseMainForm::updateDataSlot(ObjectDataBase::ChangeSet modification)
{
    if (mPending.kind != 0 && modification == mPending) {
        mRefreshTimer.start(RefreshDelayMs);
        return;
    }
    if (mPending.kind != 0)
        updateData(mPending);
    mPending = modification;
    mRefreshTimer.start(RefreshDelayMs);
}

void BaseMainForm::updateTimerSlot()
{
    if (mPending.kind == 0)
        return;
    const ObjectDataBase::ChangeSet change = mPending;
    mPending.kind = 0;
    updateData(change);
}

void BaseMainForm::updateSharedSub(quint8 line, quint16 index, quint8 subIndex)
{
    if (!mProjectDatabase)
        return;
    SharedSubIndex::Options options;
    options.createMissingObject = true;
    SharedSubIndex::propagate(*mProjectDatabase, line, index, subIndex, options);
}
