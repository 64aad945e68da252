#include "cansignalform.h"
#include "ui_cansignalform.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QMenu>
#include <QMouseEvent>
#include <QSet>
#include <QTime>

#include "addcaniddialog.h"
#include "cohelper.h"
#include "importedobject.h"
#include "prompt.h"
#include "signaltablecells.h"
#include "signalwidth.h"

using namespace SignalTableCells;

namespace {

constexpr quint8 Transmit = 0x55;
constexpr quint8 Receive = 0x77;
constexpr quint32 ExtendedFlag = AddCANIDDialog::ExtendedFlag;
// Standard identifiers have 11 bits; a larger one can only be extended.
constexpr quint32 FirstExtendedOnly = 0x800;
constexpr int MaxSignals = 64;

// Column-0 item data of a signal row: the stored bit size, which counts for
// a type without fixed width, and a stored data type without a selector
// entry, which is written back unchanged until the user picks an entry in
// that row.
constexpr int BitSizeRole = Qt::UserRole + 2;
constexpr int KeptTypeRole = Qt::UserRole + 3;

constexpr int NameColumn = 0;
constexpr int VariableColumn = 3;
constexpr int DefaultColumn = 4;

const Qt::ItemFlags Editable = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
const Qt::ItemFlags ReadOnly = Qt::ItemIsSelectable | Qt::ItemIsEnabled;

// A counter setting as a decimal number; absent or no number gives 0.
int counterValue(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

// The general settings of the four counter rows, in row order.
const char *const CounterKeys[] = {"txindication_cnt", "rxindication_cnt", "changedindication_cnt",
                                   "event_can"};

} // namespace

CANSignalForm::CANSignalForm(QWidget *parent)
    : BaseMainForm(parent), ui(new Ui_CANSignalForm)
{
    ui->setupUi(this);
    ui->tableWidget->verticalHeader()->show();
    ui->tableWidget->horizontalHeader()->show();
    ui->tableDataElement->verticalHeader()->show();

    mCurrentCANID = NoCANID;
    mCurrentLine = 0;
    mCurrentDirection = 0;
    mSignalRowForRemoval = -1;
    mTransmitBranchSelected = false;
    mTransmitBranch = ui->treeWidget->topLevelItem(0);
    mReceiveBranch = ui->treeWidget->topLevelItem(1);

    auto action = [this](const QString &text, void (CANSignalForm::*slot)()) {
        auto *a = new QAction(text, this);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    mAddCANID = action(tr("Add CAN-ID"), &CANSignalForm::addCANIDSlot);
    mDelCANID = action(tr("Remove CAN-ID"), &CANSignalForm::delCANIDSlot);
    mAddSignal = action(tr("Add Signal"), &CANSignalForm::addDataElementSlot);
    mDelSignal = action(tr("Remove Signal"), &CANSignalForm::delDataElementSlot);
    mCopyCANID = action(tr("Copy CAN-ID"), &CANSignalForm::copyCANIDSlot);
    mCutCANID = action(tr("Cut CAN-ID"), &CANSignalForm::cutCANIDSlot);
    mPasteCANID = action(tr("Paste CAN-ID"), &CANSignalForm::pasteCANIDSlot);
    mCopyCANID->setEnabled(false);
    mCutCANID->setEnabled(false);
    mPasteCANID->setEnabled(false);

    ui->tableDataElement->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->tableDataElement->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->treeWidget->viewport()->installEventFilter(this);
    ui->tabMain->setCurrentWidget(ui->tab_4);
    bindShownMessage();
    updateCANIDData();
}

// Each field of the panel, each cell of a signal row and each counter cell,
// with what it shows.
void CANSignalForm::bindShownMessage()
{
    using DataElement = ObjectDataBase::DataElement;
    bindMessageFields(mShown.header, ui->edtCANIDName, ui->txtCANIDDescription, ui->tableWidget);

    StoredRows<DataElement> &rows = mShown.rows = StoredRows<DataElement>(ui->tableDataElement, NameColumn);
    rows.bind(
        NameColumn, [](const DataElement &e) { return e.name; },
        [](DataElement &e, const QVariant &v) { e.name = v.toString(); });
    // A stored type without an entry is kept in the row (KeptTypeRole) and
    // written back unchanged until the user picks an entry in that row. The
    // row has no cell for the bit size: a picked type stores the bit size
    // it keeps along with it.
    QTableWidget *table = ui->tableDataElement;
    rows.bind(
        DataTypeColumn,
        [this](int row) { return QVariant(uint(rowDataType(row))); },
        [table](int row, const QVariant &v) {
            const quint16 code = quint16(v.toUInt());
            if (QComboBox *selector = selectorAt(table, row))
                setValueInCombobox(selector, QVariant(code));
            if (QTableWidgetItem *first = table->item(row, NameColumn))
                first->setData(KeptTypeRole, rawCanDataTypeCodes().contains(code) ? QVariant() : QVariant(uint(code)));
        },
        EditField::Shown(), [](const DataElement &e) { return QVariant(uint(e.datatype)); },
        [](DataElement &e, const QVariant &v) { retype(e, quint16(v.toUInt())); });
    rows.bind(
        ManagedColumn, [](const DataElement &e) { return e.implementation == 0; },
        [](DataElement &e, const QVariant &v) { e.implementation = v.toBool() ? 0 : 2; });
    rows.bind(
        VariableColumn, [](const DataElement &e) { return e.varname; },
        [](DataElement &e, const QVariant &v) { e.varname = v.toString(); });
    // A variable name typed and not stored yet counts in the device's names.
    rows.bindNames(
        VariableColumn, [this] { return mProjectDatabase.data(); },
        [this](quint32 number) {
            return ImportedObject::VariableNames::elementHolder(mCurrentLine, mCurrentCANID, mShownDirection, number);
        });
    connect(table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (item->column() == VariableColumn)
            mShown.rows.tellNames();
    });
    rows.bind(
        DefaultColumn, [](const DataElement &e) { return e.defaultvalue; },
        [](DataElement &e, const QVariant &v) { e.defaultvalue = v.toString(); });

    for (int r = 0; r < 4; ++r)
        mCounters.bind(QLatin1String(CounterKeys[r]), EditField(ui->tblCanIDSettings, r, 0));
}

StoredItem<ObjectDataBase::CANID, ObjectDataBase::DataElement>::Access CANSignalForm::shownMessage()
{
    using DataElement = ObjectDataBase::DataElement;
    ObjectDataBase *db = mProjectDatabase.data();
    const quint8 line = mCurrentLine;
    const quint32 id = mCurrentCANID;
    const quint8 direction = mShownDirection;
    StoredItem<ObjectDataBase::CANID, DataElement>::Access a;
    a.name = tr("CAN-ID 0x%1").arg(id & ~ExtendedFlag, 0, 16);
    a.read = [=](ObjectDataBase::CANID &c) { return db->getCANIDData(line, id, direction, c); };
    a.modify = [=](const auto &change) { return db->modifyCANID(line, id, direction, change); };
    a.keys = [=] { return db->getDataElements(line, id, direction); };
    a.count = [](ObjectDataBase::CANID &c, int count) { c.mappingcount = quint16(count); };
    StoredRows<DataElement>::Store &signalRows = a.rows;
    signalRows.read = [=](quint32 number, DataElement &e) {
        return db->getDataElementData(line, id, direction, number, e);
    };
    signalRows.modify = [=](quint32 number, const auto &change) {
        return db->modifyDataElement(line, id, direction, number, change);
    };
    // A whole signal under its number: the modify call replaces a stored
    // one with its position and bit size; else it is added.
    signalRows.write = [=](quint32 number, const DataElement &e) {
        const auto w = db->modifyDataElement(line, id, direction, number, [&e](DataElement &stored) { stored = e; });
        return w == ObjectDataBase::RowWrite::RowGone ? db->addDataElement(line, id, direction, number, e)
                                                      : w != ObjectDataBase::RowWrite::Failed;
    };
    signalRows.remove = [=](quint32 number) { return db->delDataElement(line, id, direction, number); };
    // Rows only looked at keep their signals' numbers; after an added or
    // removed row, the rows are numbered 0, 1, 2 ... in table order.
    signalRows.keyFor = [this](int row, int index) {
        return mSignalRowsRearranged || !mShown.rows.isStored(row) ? quint32(index) : mShown.rows.keyOf(row);
    };
    signalRows.fresh = [](quint32) { return DataElement(); };
    signalRows.place = [](DataElement &e, int index) { e.pos = quint8(index); };
    const QString message = a.name;
    signalRows.name = [message](quint32 number) { return tr("Signal %1 of %2").arg(number).arg(message); };
    return a;
}

CANSignalForm::~CANSignalForm()
{
    delete ui;
}

int CANSignalForm::warn(const QString &title, const QString &text)
{
    Prompt::Message box;
    box.parent = this;
    box.icon = QMessageBox::Warning;
    box.title = title;
    box.text = text;
    box.buttons = QMessageBox::Ok;
    return Prompt::current().message(box);
}

void CANSignalForm::setValueInCombobox(QComboBox *box, const QVariant &value)
{
    const int index = box->findData(value, Qt::UserRole);
    if (index >= 0)
        box->setCurrentIndex(index);
}

// ---------------------------------------------------------------------------
// Page lifecycle
// ---------------------------------------------------------------------------

void CANSignalForm::lineHandle(quint8 line)
{
    saveData();
    mCurrentLine = line;
    updateData(ObjectDataBase::ChangeSet(ObjectDataBase::ChangeSet::ProjectChanged, line));
}

void CANSignalForm::saveData()
{
    if (!mProjectDatabase)
        return;
    saveCANIDData();
    qDebug() << Q_FUNC_INFO << QTime::currentTime() << "1";
    updateTree();
    qDebug() << Q_FUNC_INFO << QTime::currentTime() << "2";
    saveCANIDSettings();
}

void CANSignalForm::updateData(ObjectDataBase::ChangeSet modification)
{
    if (!mProjectDatabase)
        return;
    // A notice about the shown message or one of its signals: another
    // window (an import, the comparison) may have written over what the
    // panel shows.
    switch (modification.kind) {
    case ObjectDataBase::ChangeSet::CANIDChanged:
    case ObjectDataBase::ChangeSet::CANIDDeleted:
    case ObjectDataBase::ChangeSet::DataElementChanged:
    case ObjectDataBase::ChangeSet::DataElementDeleted:
        if (modification.line == mCurrentLine && modification.canId == mCurrentCANID
            && modification.direction == mShownDirection)
            followShownMessage();
        break;
    default:
        break;
    }
    switch (modification.kind) {
    case ObjectDataBase::ChangeSet::CANIDChanged: {
        ObjectDataBase::CANID record;
        mProjectDatabase->getCANIDData(mCurrentLine, modification.canId, modification.direction, record);
        if (record.direction == 0)
            return;
        addOrUpdateCANIDinTree(record.direction, modification.canId);
        break;
    }
    case ObjectDataBase::ChangeSet::CANIDDeleted:
        updateTree();
        break;
    case ObjectDataBase::ChangeSet::ProjectChanged:
        updateTree();
        mCurrentCANID = NoCANID;
        updateCANIDData();
        updateCANIDSettings();
        clearDataElementTable();
        break;
    case ObjectDataBase::ChangeSet::GeneralSettingsChanged:
        // Only the counters come from the general settings; the shown
        // CAN-ID may hold edits that are not saved yet, and so may the
        // counter cells.
        refreshCounters(true);
        break;
    default:
        break;
    }
    if (mFirstRefresh) {
        mFirstRefresh = false;
        saveData();
    }
}

bool CANSignalForm::eventFilter(QObject *watched, QEvent *event)
{
    // A right click loads the clicked CAN-ID before its menu acts.
    if (watched == ui->treeWidget->viewport() && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
        on_treeWidget_itemActivated(ui->treeWidget->currentItem(), 0);
    if (swallowWheel(watched, event))
        return true;
    return BaseMainForm::eventFilter(watched, event);
}

void CANSignalForm::updateCANIDSettings()
{
    refreshCounters(false);
}

// The counter cells from the project. With keepTyped (a write elsewhere), a
// cell the user changed since it was shown keeps its text and only the
// untouched cells take the project's values; either way a cell's text is
// then measured against the project's value, which its save writes over
// when they differ.
void CANSignalForm::refreshCounters(bool keepTyped)
{
    if (!mProjectDatabase)
        return;
    for (const QString &key : mCounters.keys()) {
        const QString value = QString::number(counterValue(mProjectDatabase->getGeneralSettingsValue(key)));
        if (keepTyped)
            mCounters.fill(key, value);
        else
            mCounters.load(key, value);
    }
}

void CANSignalForm::saveCANIDSettings()
{
    // A counter is stored as typed once the user changed its cell; an
    // untouched cell shows the project's value, and writing it back would
    // change a project that was only looked at. Until the project's
    // counters are shown no cell counts as changed.
    if (!mProjectDatabase)
        return;
    for (const QString &key : mCounters.changedKeys()) {
        mProjectDatabase->setGeneralSettingsValue(key, mCounters.value(key).toString());
        mCounters.field(key).markStored();
    }
}

// ---------------------------------------------------------------------------
// Context menus and the page's own requests
// ---------------------------------------------------------------------------

void CANSignalForm::on_treeWidget_customContextMenuRequested(const QPoint &pos)
{
    if (getCurBranchType() == 1) {
        mTransmitBranchSelected = true;
        mCurrentDirection = Transmit;
    } else {
        mTransmitBranchSelected = false;
        mCurrentDirection = Receive;
    }
    QMenu menu(this);
    const int type = getCurElementType();
    if (type == 1 || type == 2) {
        menu.addAction(mAddCANID);
    } else if (type == 3) {
        menu.addAction(mAddCANID);
        menu.addSeparator();
        menu.addAction(mCopyCANID);
        menu.addAction(mCutCANID);
        menu.addAction(mPasteCANID);
        menu.addSeparator();
        menu.addAction(mDelCANID);
    } else {
        return;
    }
    Prompt::current().exec(&menu, ui->treeWidget->viewport()->mapToGlobal(pos));
}

void CANSignalForm::on_tableDataElement_customContextMenuRequested(const QPoint &pos)
{
    on_tableWidget_2_customContextMenuRequested(pos);
}

void CANSignalForm::on_tableWidget_2_customContextMenuRequested(const QPoint &pos)
{
    QMenu menu(this);
    menu.addAction(mAddSignal);
    const int r = ui->tableDataElement->currentRow();
    if (r >= 0) {
        mSignalRowForRemoval = r;
        menu.addAction(mDelSignal);
    } else {
        // Without a current row "Add Signal" inserts at the top.
        mSignalRowForRemoval = -1;
    }
    Prompt::current().exec(&menu, ui->tableDataElement->viewport()->mapToGlobal(pos));
}

void CANSignalForm::copyCANIDSlot() { menuActionRequest(CopyRequest); }
void CANSignalForm::cutCANIDSlot() { menuActionRequest(CutRequest); }
void CANSignalForm::pasteCANIDSlot() { menuActionRequest(PasteRequest); }

void CANSignalForm::menuActionRequest(CANSignalForm::MenuActionType action)
{
    switch (action) {
    case CutRequest:
    case DeleteRequest:
        delCANIDSlot();
        break;
    case DuplicateRequest:
        warn(tr("Not supported."), tr("This action is not supported."));
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Tree
// ---------------------------------------------------------------------------

QString CANSignalForm::itemText(quint32 id, const QString &name) const
{
    const quint32 number = id & ~ExtendedFlag;
    return tr("ID %1 %2 (0x%3) - %4")
        .arg((id & ExtendedFlag) ? QStringLiteral("ext") : QStringLiteral("std"))
        .arg(number)
        .arg(number, 0, 16)
        .arg(name);
}

QTreeWidgetItem *CANSignalForm::makeCANIDItem(quint32 id, const QString &name) const
{
    auto *item = new QTreeWidgetItem(QStringList(itemText(id, name)));
    item->setData(0, Qt::UserRole, id);
    item->setForeground(0, (id & ExtendedFlag) ? QColor(Qt::darkGreen) : QColor(Qt::black));
    return item;
}

QTreeWidgetItem *CANSignalForm::findCANIDItem(QTreeWidgetItem *branch, quint32 id) const
{
    if (!branch)
        return nullptr;
    for (int i = 0; i < branch->childCount(); ++i)
        if (branch->child(i)->data(0, Qt::UserRole).toUInt() == id)
            return branch->child(i);
    return nullptr;
}

void CANSignalForm::updateTree()
{
    bool txExpanded = false;
    bool rxExpanded = false;
    QSet<quint32> expanded;
    if (mTransmitBranch && mReceiveBranch) {
        txExpanded = mTransmitBranch->isExpanded();
        rxExpanded = mReceiveBranch->isExpanded();
        for (QTreeWidgetItem *branch : {mTransmitBranch, mReceiveBranch})
            for (int i = 0; i < branch->childCount(); ++i)
                if (branch->child(i)->isExpanded())
                    expanded.insert(branch->child(i)->data(0, Qt::UserRole).toUInt());
    }

    ui->treeWidget->clear();
    auto branchItem = [this](const QString &text) {
        auto *item = new QTreeWidgetItem(QStringList(text));
        QFont font = ui->treeWidget->font();
        font.setWeight(50);
        item->setFont(0, font);
        return item;
    };
    mTransmitBranch = branchItem(tr("Transmit CAN-IDs"));
    mReceiveBranch = branchItem(tr("Receive CAN-IDs"));
    ui->treeWidget->insertTopLevelItem(0, mReceiveBranch);
    ui->treeWidget->insertTopLevelItem(0, mTransmitBranch);

    if (mProjectDatabase) {
        for (quint8 direction : {Transmit, Receive}) {
            QTreeWidgetItem *branch = direction == Transmit ? mTransmitBranch : mReceiveBranch;
            for (quint32 id : mProjectDatabase->getCANIDs(mCurrentLine, direction)) {
                QTreeWidgetItem *item =
                    makeCANIDItem(id, mProjectDatabase->getCANIDName(mCurrentLine, id, direction));
                branch->addChild(item);
                if (expanded.contains(id))
                    item->setExpanded(true);
            }
        }
    }
    mTransmitBranch->setExpanded(txExpanded);
    mReceiveBranch->setExpanded(rxExpanded);
}

void CANSignalForm::addOrUpdateCANIDinTree(quint8 direction, quint32 id)
{
    QTreeWidgetItem *branch = direction == Receive ? mReceiveBranch : mTransmitBranch;
    if (!branch || !mProjectDatabase)
        return;
    const QString name = mProjectDatabase->getCANIDName(mCurrentLine, id, direction);
    if (QTreeWidgetItem *item = findCANIDItem(branch, id)) {
        item->setText(0, itemText(id, name));
        item->setForeground(0, (id & ExtendedFlag) ? QColor(Qt::darkGreen) : QColor(Qt::black));
        return;
    }
    // Appended at the end; the next rebuild sorts it in.
    branch->addChild(makeCANIDItem(id, name));
}

// The items are told apart by identity: the two branch items the page
// made, and CAN-ID items as their children.
int CANSignalForm::getCurElementType() const
{
    QTreeWidgetItem *item = ui->treeWidget->currentItem();
    if (!item)
        return 0;
    if (item == mTransmitBranch)
        return 1;
    if (item == mReceiveBranch)
        return 2;
    if (item->parent() && (item->parent() == mTransmitBranch || item->parent() == mReceiveBranch))
        return 3;
    return item->parent() ? 4 : 0;
}

int CANSignalForm::getCurBranchType() const
{
    QTreeWidgetItem *item = ui->treeWidget->currentItem();
    if (!item)
        return 0;
    QTreeWidgetItem *top = item;
    while (top->parent())
        top = top->parent();
    if (top == mTransmitBranch)
        return 1;
    if (top == mReceiveBranch)
        return 2;
    return 0;
}

quint32 CANSignalForm::getCurCANID()
{
    if (getCurBranchType() == 1) {
        mTransmitBranchSelected = true;
        mCurrentDirection = Transmit;
    } else {
        mTransmitBranchSelected = false;
        mCurrentDirection = Receive;
    }
    if (getCurElementType() != 3)
        return NoCANID;
    return ui->treeWidget->currentItem()->data(0, Qt::UserRole).toUInt();
}

void CANSignalForm::on_treeWidget_itemActivated(QTreeWidgetItem *, int)
{
    const bool blocked = ui->tableDataElement->blockSignals(true);
    saveCANIDData();
    mCurrentCANID = getCurCANID();
    updateCANIDData();
    ui->tableDataElement->blockSignals(blocked);
}

void CANSignalForm::on_treeWidget_itemClicked(QTreeWidgetItem *item, int column)
{
    on_treeWidget_itemActivated(item, column);
}

// ---------------------------------------------------------------------------
// Panel
// ---------------------------------------------------------------------------

void CANSignalForm::setPanelEnabled(bool enabled)
{
    ui->frmPgn->setEnabled(enabled);
}

void CANSignalForm::updateCANIDData()
{
    QTableWidget *timing = ui->tableWidget;
    if (mCurrentCANID == NoCANID || !mProjectDatabase) {
        mCurrentCANID = NoCANID;
        ui->lblCANIDNumber->clear();
        ui->edtCANIDName->clear();
        ui->txtCANIDDescription->clear();
        for (int r = 0; r < 2; ++r)
            timing->item(r, 0)->setText(QStringLiteral("0"));
        ui->cbExt->setChecked(false);
        ui->cbExt->setEnabled(false);
        ui->cbDirection->setCurrentIndex(0);
        ui->cbDirection->setEnabled(false);
        clearDataElementTable();
        mSignalRowForRemoval = -1;
        mSignalRowCount = 0;
        mTotalBits = 0;
        mTotalBytes = 0;
        ui->lblTotalLength->clear();
        setPanelEnabled(false);
        return;
    }
    setPanelEnabled(true);
    const quint32 number = mCurrentCANID & ~ExtendedFlag;
    ui->lblCANIDNumber->setText(tr("%1 / 0x%2").arg(number).arg(number, 0, 16));

    ObjectDataBase::CANID record;
    mProjectDatabase->getCANIDData(mCurrentLine, mCurrentCANID, mCurrentDirection, record);
    mShownDirection = mCurrentDirection;
    mShown.header.load(record);
    ui->cbExt->setEnabled(true);
    ui->cbExt->setChecked((mCurrentCANID & ExtendedFlag) != 0);
    ui->cbExt->setEnabled(false);
    ui->cbDirection->setEnabled(true);
    ui->cbDirection->setCurrentIndex(record.direction == Transmit ? 0 : 1);
    ui->cbDirection->setEnabled(false);
    fillDataElementTable();
}

// The panel's edits are written over what the project holds now, which
// another window (an import, the comparison) may have changed since the
// load: a message or signal removed meanwhile is not brought back.
void CANSignalForm::saveCANIDData()
{
    if (mCurrentCANID == NoCANID || !mProjectDatabase)
        return;
    if (!mShown.store(shownMessage(), mSignalRowsRearranged)) {
        mCurrentCANID = NoCANID;
        updateCANIDData();
    }
}

// A notice names the shown message or one of its signals. When the
// project no longer holds what the panel shows, the user's pending edits are
// written first (over what the project holds now), then the panel shows the
// message as it is now, keeping what the user is typing, or nothing when it
// was removed.
void CANSignalForm::followShownMessage()
{
    if (mCurrentCANID == NoCANID || !mProjectDatabase)
        return;
    using Followed = StoredItem<ObjectDataBase::CANID, ObjectDataBase::DataElement>::Followed;
    const Followed followed = mShown.follow(shownMessage(), mSignalRowsRearranged);
    if (followed == Followed::Gone) {
        mCurrentCANID = NoCANID;
        updateCANIDData();
    } else if (followed == Followed::Refilled) {
        // The rows keep their cells; the bit sizes, which have none, and
        // the managed rule follow the project.
        QTableWidget *table = ui->tableDataElement;
        for (int r = 0; r < table->rowCount(); ++r) {
            ObjectDataBase::DataElement element;
            if (mProjectDatabase->getDataElementData(mCurrentLine, mCurrentCANID, mShownDirection,
                                                     mShown.rows.keyOf(r), element))
                table->item(r, NameColumn)->setData(BitSizeRole, element.bitsize);
            // Only rows whose box the refill turned over: a cell changed
            // under an open editor would reset what the user is typing.
            QCheckBox *box = managedBoxAt(table, r);
            QTableWidgetItem *variable = table->item(r, VariableColumn);
            if (box && variable && bool(variable->flags() & Qt::ItemIsEditable) == box->isChecked())
                applyManagedRule(r, box->isChecked());
        }
        recountRows();
    } else if (followed == Followed::Rebuild) {
        // The load reads the direction of the tree's last choice; the
        // message shown keeps its own.
        const quint8 direction = mCurrentDirection;
        mCurrentDirection = mShownDirection;
        updateCANIDData();
        mCurrentDirection = direction;
    }
}

void CANSignalForm::on_edtCANIDName_textChanged(const QString &text)
{
    if (mCurrentCANID == NoCANID)
        return;
    QTreeWidgetItem *branch = mShownDirection == Receive ? mReceiveBranch : mTransmitBranch;
    if (QTreeWidgetItem *item = findCANIDItem(branch, mCurrentCANID))
        item->setText(0, itemText(mCurrentCANID, text));
}

// ---------------------------------------------------------------------------
// CAN-ID commands
// ---------------------------------------------------------------------------

void CANSignalForm::addCANIDSlot()
{
    if (!mProjectDatabase)
        return;
    AddCANIDDialog dialog;
    dialog.setDirection(mTransmitBranchSelected);
    if (Prompt::current().exec(&dialog) != QDialog::Accepted)
        return;
    quint8 direction = 0;
    quint32 id = dialog.getPgn(direction);
    if (!(id & ExtendedFlag) && id >= FirstExtendedOnly)
        id |= ExtendedFlag;
    const QString name = dialog.getName();
    if (mProjectDatabase->existsCANID(mCurrentLine, id, direction)) {
        warn(tr("This CAN-ID already exists in the project."), tr("The CAN-ID has not been added."));
        return;
    }
    ObjectDataBase::CANID record;
    record.id = id;
    record.direction = direction;
    record.name = name.isEmpty() ? QStringLiteral("unnamed CAN-ID") : name;
    mProjectDatabase->addCANID(mCurrentLine, id, record);
}

void CANSignalForm::delCANIDSlot()
{
    const quint32 id = getCurCANID();
    if (mProjectDatabase && id != NoCANID)
        mProjectDatabase->delCANID(mCurrentLine, id, mCurrentDirection);
    mCurrentCANID = NoCANID;
    updateData(ObjectDataBase::ChangeSet(ObjectDataBase::ChangeSet::ProjectChanged));
}

// ---------------------------------------------------------------------------
// Signal table
// ---------------------------------------------------------------------------

void CANSignalForm::clearDataElementTable()
{
    for (int r = ui->tableDataElement->rowCount() - 1; r >= 0; --r)
        ui->tableDataElement->removeRow(r);
    mShown.rows.tellNames();
}

quint16 CANSignalForm::rowDataType(int row) const
{
    QTableWidget *table = ui->tableDataElement;
    QTableWidgetItem *first = table->item(row, NameColumn);
    if (first && first->data(KeptTypeRole).isValid())
        return quint16(first->data(KeptTypeRole).toUInt());
    QComboBox *selector = selectorAt(table, row);
    return selector ? quint16(selector->currentData().toUInt()) : quint16(0);
}

quint16 CANSignalForm::rowWidth(int row) const
{
    const quint16 type = rowDataType(row);
    QTableWidgetItem *first = ui->tableDataElement->item(row, NameColumn);
    quint16 bitSize = first ? quint16(first->data(BitSizeRole).toUInt()) : quint16(0);
    // A type picked and not stored yet counts with the bit size it stores.
    if (mShown.rows.field(row, DataTypeColumn).isChanged())
        bitSize = retypedBitSize(type, bitSize);
    return isVariableSize(type) ? bitSize : SignalWidth::bits(type, bitSize);
}

void CANSignalForm::applyManagedRule(int row, bool managed)
{
    QTableWidget *table = ui->tableDataElement;
    // A managed signal's variable name is the stack's; its default value
    // stays the user's.
    if (QTableWidgetItem *variable = table->item(row, VariableColumn)) {
        variable->setFlags(managed ? ReadOnly : Editable);
        variable->setForeground(managed ? QColor(255, 255, 255) : QColor(Qt::black));
    }
    if (QTableWidgetItem *value = table->item(row, DefaultColumn)) {
        value->setFlags(Editable);
        value->setForeground(QColor(Qt::black));
    }
}

// One row with its selector and "M V" box; element null gives the row of
// "Add Signal" (UNSIGNED8, application variable, empty texts).
void CANSignalForm::insertDataElementRow(int row, const ObjectDataBase::DataElement *element)
{
    QTableWidget *table = ui->tableDataElement;
    table->insertRow(row);
    for (int c = 0; c < table->columnCount(); ++c)
        table->setItem(row, c, new QTableWidgetItem());

    QComboBox *selector = createDataTypeSelector(this, this, rawCanDataTypeCodes(), 0);
    table->setCellWidget(row, DataTypeColumn, selector);
    if (!element)
        setValueInCombobox(selector, QVariant(5));
    connect(selector, QOverload<int>::of(&QComboBox::activated), this, [this, selector](int) {
        const int r = rowOfCellWidget(ui->tableDataElement, selector, DataTypeColumn);
        if (r >= 0 && ui->tableDataElement->item(r, NameColumn))
            ui->tableDataElement->item(r, NameColumn)->setData(KeptTypeRole, QVariant());
    });

    QCheckBox *box = nullptr;
    const QString toolTip = element
        ? tr("A managed variable is managed by the CAN stack and may only be accessed via API functions.")
        : tr("A Managed Variable is managed by the CAN stack and may only be accessed via API functions.");
    table->setCellWidget(row, ManagedColumn, createManagedBox(this, this, row, toolTip, &box));
    connect(box, &QCheckBox::clicked, this, &CANSignalForm::handleMVChanged);

    QTableWidgetItem *first = table->item(row, NameColumn);
    if (!element) {
        table->item(row, VariableColumn)->setFlags(Editable);
        first->setData(BitSizeRole, 0);
        return;
    }
    mShown.rows.loadRow(row, element->number, *element);
    first->setData(BitSizeRole, element->bitsize);
    if (element->implementation == 0)
        applyManagedRule(row, true);
}

void CANSignalForm::fillDataElementTable()
{
    qDebug() << "void CANSignalForm::fillDataElementTable()";
    QTableWidget *table = ui->tableDataElement;
    clearDataElementTable();
    mSignalRowForRemoval = -1;
    table->horizontalHeader()->setVisible(true);
    const int widths[] = {175, 110, 50, 125, 90};
    for (int c = 0; c < 5; ++c)
        table->setColumnWidth(c, widths[c]);
    mShown.rows.clear();
    mSignalRowsRearranged = false;
    if (mProjectDatabase && mCurrentCANID != NoCANID) {
        int row = 0;
        for (quint32 number : mProjectDatabase->getDataElements(mCurrentLine, mCurrentCANID, mCurrentDirection)) {
            ObjectDataBase::DataElement element;
            mProjectDatabase->getDataElementData(mCurrentLine, mCurrentCANID, mCurrentDirection, number, element);
            element.number = number;
            insertDataElementRow(row++, &element);
        }
    }
    recountRows();
}

void CANSignalForm::recountRows()
{
    QTableWidget *table = ui->tableDataElement;
    const quint16 bits = colourByBytes(table, {NameColumn, VariableColumn, DefaultColumn},
                                       [this](int r) { return rowWidth(r); });
    mSignalRowCount = quint16(table->rowCount());
    mTotalBits = bits;
    mTotalBytes = quint16((bits + 7) / 8);
    updateStatusLine();
}

void CANSignalForm::updateStatusLine()
{
    int application = 0;
    int managed = 0;
    for (int r = 0; r < mSignalRowCount && r < ui->tableDataElement->rowCount(); ++r) {
        QCheckBox *box = managedBoxAt(ui->tableDataElement, r);
        if (box && box->isChecked())
            ++managed;
        else
            ++application;
    }
    ui->lblTotalLength->setText(
        tr("%1 signals, %2 bits, %3 bytes, %4 application variables, %5 managed variables")
            .arg(mSignalRowCount)
            .arg(mTotalBits)
            .arg(mTotalBytes)
            .arg(application)
            .arg(managed));
}

void CANSignalForm::handleMVChanged(bool checked)
{
    auto *box = qobject_cast<QCheckBox *>(sender());
    const int row = box ? rowOfCellWidget(ui->tableDataElement, box, ManagedColumn) : -1;
    if (row < 0)
        return;
    applyManagedRule(row, checked);
    updateStatusLine();
}

void CANSignalForm::addDataElementSlot()
{
    QTableWidget *table = ui->tableDataElement;
    if (mCurrentCANID == NoCANID || table->rowCount() >= MaxSignals)
        return;
    int row = 0;
    if (table->rowCount() > 0 && mSignalRowForRemoval >= 0)
        row = mSignalRowForRemoval + 1;
    if (row > table->rowCount())
        return;
    insertDataElementRow(row, nullptr);
    recountRows();
    mSignalRowsRearranged = true;
    saveData();
}

void CANSignalForm::delDataElementSlot()
{
    QTableWidget *table = ui->tableDataElement;
    if (mSignalRowForRemoval < 0 || mSignalRowForRemoval >= table->rowCount())
        return;
    table->removeRow(mSignalRowForRemoval);
    mSignalRowForRemoval = -1;
    recountRows();
    mSignalRowsRearranged = true;
    saveData();
}
