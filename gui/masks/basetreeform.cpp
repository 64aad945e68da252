#include "basetreeform.h"

#include "cohelper.h"
#include "datatypetable.h"
#include "metadataform.h"
#include "sharedsubindex.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QTabWidget>

BaseTreeForm::BaseTreeForm(QWidget *parent)
    : QWidget(parent)
{
}

BaseTreeForm::~BaseTreeForm() = default;

void BaseTreeForm::showItemGone(const QString &item, bool editDropped)
{
    mItemGone = true;
    setEnabled(false);
    setToolTip(QCoreApplication::translate("BaseTreeForm", "%1 no longer exists in the project.").arg(item));
    if (editDropped && !mGoneReported) {
        mGoneReported = true;
        StoredEdits::reportGone(item);
    }
}

QString BaseTreeForm::itemName(quint16 index)
{
    return QCoreApplication::translate("BaseTreeForm", "Object 0x%1")
        .arg(QString::number(index, 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

QString BaseTreeForm::itemName(quint16 index, quint8 subIndex)
{
    return QCoreApplication::translate("BaseTreeForm", "%1 sub-index %2").arg(itemName(index)).arg(subIndex);
}

namespace {
// The view's state is protected: read through a member pointer of the
// view class itself.
struct ViewState : QAbstractItemView
{
    using QAbstractItemView::EditingState;
    using QAbstractItemView::state;
};
} // namespace

void BaseTreeForm::closeOpenEditor(QAbstractItemView *view)
{
    // Only an editor the user opened; a cell's own widget stays.
    const auto state = &ViewState::state;
    if (!view || (view->*state)() != ViewState::EditingState)
        return;
    QWidget *editor = view->indexWidget(view->currentIndex());
    if (!editor)
        return;
    // commitData and closeEditor are the view's protected slots.
    QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget *, editor));
    QMetaObject::invokeMethod(view, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget *, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

void BaseTreeForm::objectRemoved(quint16 index)
{
    if (hasUserEdits())
        showItemGone(BaseTreeForm::itemName(index), true);
}

void BaseTreeForm::setValueInCombobox(QComboBox *box, QVariant value)
{
    if (!box)
        return;
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemData(i, Qt::UserRole) == value) {
            box->setCurrentIndex(i);
            return;
        }
    }
}

void BaseTreeForm::enableMetaData(bool on)
{
    mMetaDataEnabled = on;
}

bool BaseTreeForm::hasIndexMask(quint16 index)
{
    switch (index) {
    case 0x1000:
    case 0x1006:
    case 0x1012:
    case 0x1016:
    case 0x1017:
    case 0x13FF:
    case 0x1F80:
    case 0x1F81:
    case 0x6000:
        return true;
    default:
        break;
    }
    return (index >= 0x1381 && index <= 0x13BF) // SRDO mapping
        || (index >= 0x1600 && index <= 0x17FF) // RPDO mapping
        || (index >= 0x1A00 && index <= 0x1BFF) // TPDO mapping
        || (index >= 0x1FA0 && index <= 0x1FFF); // MPDO scanner and dispatcher lists
}

void BaseTreeForm::addMetaDataTab(QTabWidget *tabs, const QString &title)
{
    if (!mMetaDataEnabled || mMetaDataForm || !tabs)
        return;
    auto *metaData = new MetaDataForm(this);
    metaData->setObjectDatabase(mProjectDatabase);
    mMetaDataForm = metaData;
    tabs->addTab(metaData, title);
}

void BaseTreeForm::fillDataTypesInCombobox(QComboBox *box)
{
    if (!box)
        return;
    box->addItem(QStringLiteral("-"), QVariant(0));
    // The types the object dictionary is generated with, as the data type
    // table says; the codes from 100 on are the system's own for signals.
    for (const DataTypeTable::Row *row = DataTypeTable::begin(); row != DataTypeTable::end(); ++row) {
        const quint16 code = row->code;
        if (code >= 100 || !row->isGenerated())
            continue;
        box->addItem(COHelper::stringDataTypeIndexMap.value(code), QVariant(int(code)));
    }
}

void BaseTreeForm::showDataTypeInCombobox(QComboBox *box, const QVariant &value)
{
    if (!box)
        return;
    // A stored type that the box does not offer (one the check refuses, or
    // a code of the signal stacks) still shows as stored: looking at an
    // object changes nothing.
    const int code = value.toInt();
    if (box->findData(QVariant(code)) < 0 && DataTypeTable::find(quint16(code)))
        box->addItem(COHelper::index2DataTypeString(quint16(code)), QVariant(code));
    setValueInCombobox(box, QVariant(code));
}

void BaseTreeForm::updatePDOMapping(quint16 index, quint8 subIndex, quint8 length)
{
    if (!mProjectDatabase)
        return;
    const QList<ObjectDataBase::SubAddress> entries =
        mProjectDatabase->getMappingObjectsForObject(mLine, index, subIndex);
    for (const ObjectDataBase::SubAddress &entry : entries) {
        const quint32 value = mProjectDatabase->getSubIndexValue(mLine, entry.index, entry.subIndex)
                                  .toUInt(nullptr, 0);
        const quint32 mapped = (value & 0xFFFFFF00u) | length;
        mProjectDatabase->setSubIndexValue(mLine, entry.index, entry.subIndex,
                                           QStringLiteral("0x%1").arg(mapped, 4, 16, QLatin1Char('0')));
    }
}

void BaseTreeForm::updateSharedSub(quint8 line, quint16 index, quint8 subIndex)
{
    if (!mProjectDatabase)
        return;
    SharedSubIndex::Options options;
    options.beforeWrite = [this, line, index, subIndex](quint8 target,
                                                        const ObjectDataBase::SUBINDEX_DATA_T &record) {
        if (mProjectDatabase->isObjectMapped(target, index, subIndex) && mLoadedDataType != record.datatype) {
            const quint8 bits = static_cast<quint8>(COHelper::getDataLengthBits(record.datatype) & 0xFF);
            // updatePDOMapping works on the form's line: point it at the
            // target line for this one call.
            mLine = target;
            updatePDOMapping(index, subIndex, bits);
            mLine = line;
        }
    };
    SharedSubIndex::propagate(*mProjectDatabase, line, index, subIndex, options);
}
