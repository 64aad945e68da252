/*
 * Edits the J1939 parameter groups (PGNs) of one line and their signals (SPNs) through a tree, a
 * properties panel and an SPN table. Choosing a tree item stores the shown group through mShown,
 * then loads the new one; the bindings made once in the constructor carry values between widgets
 * and records. mCurrentPGN is the shown group, -1 for none, and mShownDirection the direction it
 * was loaded in, while mCurrentDirection follows the tree and may point elsewhere. Numbers in
 * mStackPGNs are displayed but not loaded or saved. Database notices return through updateData,
 * which refreshes the tree and then the panel.
 */
#include "j1939signalform.h"
#include "ui_j1939signalform.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QMenu>
#include <QMouseEvent>
#include <QSet>

#include "addpgndialog.h"
#include "cnumber.h"
#include "cohelper.h"
#include "importedobject.h"
#include "pgndestinationdialog.h"
#include "pgnimportdialog.h"
#include "prompt.h"
#include "signaltablecells.h"
#include "signalwidth.h"

using namespace SignalTableCells;

namespace {

// Direction codes as the database stores and expects them. They are part of a group's key: the
// same PGN number can exist once in each direction. A record with direction 0 matches neither
// code.
constexpr quint8 Transmit = 0x55;
constexpr quint8 Receive = 0x77;
// Bits 16 and 17 of an 18-bit PGN. For 0x1F004 the data page bit is set and the extended one is
// not, so the number is drawn in blue and the panel shows 1 and 0 for the two pages.
constexpr quint32 DataPageBit = 0x10000;
constexpr quint32 ExtendedDataPageBit = 0x20000;

// Column-0 item data of a row whose stored data type has no selector entry:
// the stored code, written back unchanged until the user picks an entry.
constexpr int KeptTypeRole = Qt::UserRole + 3;
const QColor DPBlue(25, 25, 250);
const QColor SafeForeground(255, 200, 0);

// Settings arrive as text; going through a number lets callers compare with 0 or 1 without caring
// how the text was written.
quint32 settingNumber(const QString &text)
{
    return readCUInt32(text);
}

// A cell without an item reads as an empty string, which toUInt() turns into 0, so callers need no
// null check of their own.
QString itemText(QTableWidget *table, int row, int column)
{
    QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

// The data type as the SPN table's selector shows it: a stored
// OCTET_STRING (9) is offered as the variable-size code 121.
quint16 shownType(quint16 code)
{
    // The mapping goes one way and leaves other codes alone. The type binding below applies it to
    // the stored value as well, so a stored 9 and the 121 read back from the selector count as the
    // same type.
    return code == 9 ? 121 : code;
}

} // namespace

// Widgets must exist before the actions, the filter and the bindings refer to them, so setupUi()
// comes first and bindShownGroup() last.
J1939SignalForm::J1939SignalForm(QWidget *parent)
    : BaseMainForm(parent), ui(new Ui_J1939SignalForm)
{
    ui->setupUi(this);
    qDebug() << "J1939 constructor";
    ui->tableWidget->verticalHeader()->show();
    ui->tableWidget->horizontalHeader()->show();
    ui->tableSPN->verticalHeader()->show();

    auto action = [this](const QString &text, void (J1939SignalForm::*slot)(), QObject *owner) {
        auto *a = new QAction(text, owner);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    mAddPGN = action(tr("Add PGN"), &J1939SignalForm::addPGNSlot, this);
    mDelPGN = action(tr("Remove PGN"), &J1939SignalForm::delPGNSlot, this);
    mImportPGN = action(tr("Import PGN"), &J1939SignalForm::importPGNSlot, this);
    mAddSPN = action(tr("Add SPN"), &J1939SignalForm::addSPNSlot, this);
    mDelSPN = action(tr("Remove SPN"), &J1939SignalForm::delSPNSlot, this);
    mCopyPGN = action(tr("Copy PGN"), &J1939SignalForm::copyPGNSlot, this);
    mCutPGN = action(tr("Cut PGN"), &J1939SignalForm::cutPGNSlot, this);
    mPastePGN = action(tr("Paste PGN"), &J1939SignalForm::pastePGNSlot, this);
    // The two move actions get no owner, unlike the actions above, so the destructor deletes them.
    mMoveUp = action(tr("Move up"), &J1939SignalForm::moveSpnUp, nullptr);
    mMoveDown = action(tr("Move down"), &J1939SignalForm::moveSpnDown, nullptr);
    mMoveDown->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    mMoveUp->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    // With this context the shortcut works while the form or one of its children has the focus,
    // which requires the action to be added to the form itself, as addAction() does below.
    mMoveDown->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    mMoveUp->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(mMoveDown);
    addAction(mMoveUp);

    ui->tableSPN->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->tableSPN->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Created once without a parent and reused for each import; the destructor deletes it.
    mImportDialog = new PGNImportDialog(nullptr);
    // Mouse events of an item view go to its viewport, so a filter on the tree widget itself would
    // miss them.
    ui->treeWidget->viewport()->installEventFilter(this);
    // Numbers reserved for the stack whatever the settings say. updateTree() adds the PGNs of
    // enabled diagnostic messages to this list and takes those of disabled ones out again.
    mStackPGNs = {0xEA00, 0xEE00, 0xEC00, 0xEB00, 0xE800, 0x0E00, 0xFED8, 0x2500, 0x0600, 0x0500};

    ui->tableWidget->resizeRowsToContents();
    // Limits the timing table to its header plus its rows, with 2 pixels to spare, so that no
    // empty area shows below the last row. The rows must have been resized first for their heights
    // to count.
    int height = ui->tableWidget->horizontalHeader()->sizeHint().height() + 2;
    for (int r = 0; r < ui->tableWidget->rowCount(); ++r)
        height += ui->tableWidget->rowHeight(r);
    ui->tableWidget->setMaximumHeight(height);
    ui->treeWidget->addHeaderButton();
    connect(this, &BaseMainForm::newDatabase, this, &J1939SignalForm::newDatabaseSlot);
    bindShownGroup();
}

// Each field of the panel and each cell of an SPN row, with the member of
// the record it shows.
void J1939SignalForm::bindShownGroup()
{
    using PGN = ObjectDataBase::PGN;
    using SPN = ObjectDataBase::SPN;
    // The reference stays valid for the form's life because mShown is a member; the bindings are
    // made once and reused for each group that is loaded.
    RecordEdits<PGN> &group = mShown.header;
    bindMessageFields(group, ui->edtPgnName, ui->txtPGNDescription, ui->tableWidget);
    // The priority keeps the largest value of its field when the entered
    // number is larger.
    group.bind(
        QStringLiteral("priority"), EditField(ui->tableWidget, 2, 0),
        [](const PGN &p) { return QString::number(p.priority); },
        [](PGN &p, const QVariant &v) { p.priority = quint8(clampedNumber(v.toString(), 0xFF)); });
    group.bind(QStringLiteral("safe"), EditField(ui->cbSDM), &PGN::issafe);
    // A stored value that the boxes cannot show (a format above 5, a type
    // above 3, a size above the spin box's range) shows no entry or the
    // largest size, and stays as stored until the user picks another one.
    group.bind(QStringLiteral("trailer"), EditField(ui->cbFDTrailerFormat, EditField::Combo::Index),
               &PGN::FD_TrailerFormat);
    group.bind(QStringLiteral("assurance"), EditField(ui->cbFDADT, EditField::Combo::Index),
               &PGN::FD_AssuranceType);
    group.bind(QStringLiteral("assuranceSize"), EditField(ui->spAssuranceDS), &PGN::FD_AssuranceDataSize);

    StoredRows<SPN> &rows = mShown.rows = StoredRows<SPN>(ui->tableSPN, 0);
    // The number: the key the row is saved under (see shownGroup).
    rows.bind(
        0, [](const SPN &spn) { return QString::number(spn.spnnumber); }, [](SPN &, const QVariant &) {});
    // The selector offers a stored OCTET_STRING (9) as 121; a stored type
    // without an entry is kept in the row (KeptTypeRole) and written back
    // unchanged until the user picks an entry in that row.
    QTableWidget *table = ui->tableSPN;
    // Five functions: read the cell, fill the cell, bring a stored value to the form the cell
    // gives back, read the record, write the record. Without the third, a stored 9 would differ
    // from the 121 the selector returns and look like a user's change.
    rows.bind(
        DataTypeColumn,
        [table](int row) {
            // The kept code goes before the selector, whose current entry says nothing about a
            // type it cannot show.
            QTableWidgetItem *first = table->item(row, 0);
            if (first && first->data(KeptTypeRole).isValid())
                return first->data(KeptTypeRole);
            QComboBox *selector = selectorAt(table, row);
            return selector ? QVariant(selector->currentData().toUInt()) : QVariant(0u);
        },
        [table](int row, const QVariant &v) {
            const quint16 code = quint16(v.toUInt());
            if (QComboBox *selector = selectorAt(table, row))
                setValueInCombobox(selector, QVariant(shownType(code)));
            // An invalid QVariant removes the kept code. If the selector has no entry for a stored
            // code 200, 200 is kept here; when the row is filled with a type that has an entry,
            // the mark is wiped.
            if (QTableWidgetItem *first = table->item(row, 0))
                first->setData(KeptTypeRole,
                               dataTypeCodes().contains(shownType(code)) ? QVariant() : QVariant(uint(code)));
        },
        [](const QVariant &v) {
            const quint16 code = quint16(v.toUInt());
            return QVariant(uint(dataTypeCodes().contains(shownType(code)) ? shownType(code) : code));
        },
        [](const SPN &spn) { return QVariant(uint(spn.datatype)); },
        [](SPN &spn, const QVariant &v) { spn.datatype = quint16(v.toUInt()); });
    // Managed is stored as 0. Other stored values show an unticked box, and unticking writes 2.
    rows.bind(
        ManagedColumn, [](const SPN &spn) { return spn.implementation == 0; },
        [](SPN &spn, const QVariant &v) { spn.implementation = v.toBool() ? 0 : 2; });
    rows.bind(
        3, [](const SPN &spn) { return spn.varname; },
        [](SPN &spn, const QVariant &v) { spn.varname = v.toString(); });
    // A variable name typed and not stored yet counts in the device's names.
    rows.bindNames(
        3, [this] { return mProjectDatabase.data(); },
        [this](quint32 spn) {
            return ImportedObject::VariableNames::spnHolder(mCurrentLine, quint32(mCurrentPGN), mShownDirection, spn);
        });
    // Tells the names again on a change in the variable column. While the table's signals are
    // blocked this does not run, which is one reason why clearSPNTable() tells the names itself.
    connect(table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (item->column() == 3)
            mShown.rows.tellNames();
    });
    // A fixed-width type shows a stored bit size only when one was entered.
    rows.bind(
        4,
        [](const SPN &spn) {
            // UNSIGNED8 with a stored size of 0 shows an empty cell, and the empty text reads back
            // as 0, so the round trip changes nothing. A variable-size type shows its 0.
            return isVariableSize(shownType(spn.datatype)) || spn.bitsize != 0 ? QString::number(spn.bitsize)
                                                                                : QString();
        },
        [](SPN &spn, const QVariant &v) { spn.bitsize = quint16(v.toString().toUInt()); });
    rows.bind(
        5, [](const SPN &spn) { return spn.name; }, [](SPN &spn, const QVariant &v) { spn.name = v.toString(); });
    rows.bind(
        6, [](const SPN &spn) { return QString::number(spn.slot_df); },
        [](SPN &spn, const QVariant &v) { spn.slot_df = quint16(v.toString().toUInt()); });
}

// Builds the functions through which mShown reads, changes, adds and removes the records of the
// shown group. Callers must have checked the database and mCurrentPGN, because the pointer and the
// number are used here without a test.
StoredItem<ObjectDataBase::PGN, ObjectDataBase::SPN>::Access J1939SignalForm::shownGroup()
{
    using SPN = ObjectDataBase::SPN;
    ObjectDataBase *db = mProjectDatabase.data();
    // Line, PGN and direction are copied so that the functions keep addressing the same group even
    // if a member changes while they are in use.
    const quint8 line = mCurrentLine;
    const quint32 pgn = quint32(mCurrentPGN);
    const quint8 direction = mShownDirection;
    QTableWidget *table = ui->tableSPN;
    StoredItem<ObjectDataBase::PGN, SPN>::Access a;
    a.name = tr("PGN %1 (0x%2)").arg(pgn).arg(pgn, 0, 16);
    a.read = [=](ObjectDataBase::PGN &p) { return db->getPGNData(line, pgn, direction, p); };
    a.modify = [=](const auto &change) { return db->modifyPGN(line, pgn, direction, change); };
    a.keys = [=] { return db->getSPNs(line, pgn, direction); };
    // The group's count of mapped SPNs follows the number handed in when the rows are stored.
    a.count = [](ObjectDataBase::PGN &p, int count) { p.mappingcount = quint16(count); };
    StoredRows<SPN>::Store &rows = a.rows;
    rows.read = [=](quint32 spn, SPN &record) { return db->getSPNData(line, pgn, direction, spn, record); };
    rows.modify = [=](quint32 spn, const auto &change) { return db->modifySPN(line, pgn, direction, spn, change); };
    // Overwrites the SPN if the project still holds it and adds it when its row is gone. Another
    // failure is reported as false and does not lead to an add.
    rows.write = [=](quint32 spn, const SPN &record) {
        const auto w = db->modifySPN(line, pgn, direction, spn, [&record](SPN &stored) { stored = record; });
        if (w == ObjectDataBase::RowWrite::RowGone)
            return db->addSPN(line, pgn, direction, spn, record);
        return w != ObjectDataBase::RowWrite::Failed;
    };
    rows.remove = [=](quint32 spn) { return db->delSPN(line, pgn, direction, spn); };
    // Each row is saved under the number in its first cell.
    rows.keyFor = [table](int row, int) { return quint32(readCInt32(itemText(table, row, 0))); };
    // The row of "Add SPN": an SPN of that number that the project holds
    // keeps its description and default value; a new one starts empty.
    rows.fresh = [=](quint32 spn) {
        // Description and default value have no column in the table, so they must come from the
        // stored SPN or from these starting values.
        SPN record;
        record.desc.clear();
        record.defaultvalue = QStringLiteral("0");
        SPN existing;
        if (db->getSPNData(line, pgn, direction, spn, existing)) {
            record.desc = existing.desc;
            record.defaultvalue = existing.defaultvalue;
        }
        return record;
    };
    // The position handed in becomes the stored one, which is how a new order of the rows reaches
    // the project.
    rows.place = [](SPN &record, int index) { record.pos = quint8(index); };
    const QString group = a.name;
    rows.name = [group](quint32 spn) { return tr("SPN %1 of %2").arg(spn).arg(group); };
    return a;
}

// Deletes what has no parent: the import dialog and the two move actions. Adding an action to a
// widget does not give that widget ownership, so the form would not delete them by itself.
J1939SignalForm::~J1939SignalForm()
{
    delete mImportDialog.data();
    delete mMoveUp.data();
    delete mMoveDown.data();
    delete ui;
}

// Goes through Prompt like the menus and dialogs of this form, and returns the button chosen; the
// callers here do not use it.
int J1939SignalForm::warn(const QString &title, const QString &text)
{
    Prompt::Message box;
    box.parent = this;
    box.icon = QMessageBox::Warning;
    box.title = title;
    box.text = text;
    box.buttons = QMessageBox::Ok;
    return Prompt::current().message(box);
}

// Selects the first entry whose user data equals the value. Without a match the selection stays as
// it was, so a caller that must not lose an unknown value has to keep it elsewhere, as
// KeptTypeRole does.
void J1939SignalForm::setValueInCombobox(QComboBox *box, const QVariant &value)
{
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemData(i, Qt::UserRole) == value) {
            box->setCurrentIndex(i);
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Page lifecycle
// ---------------------------------------------------------------------------

void J1939SignalForm::newDatabaseSlot()
{
    if (mImportDialog)
        mImportDialog->setDatabase(mProjectDatabase.data());
}

void J1939SignalForm::lineHandle(quint8 line)
{
    // The save must come before the line changes, because shownGroup() addresses the group by
    // mCurrentLine; afterwards the edits would go to the same PGN of the new line.
    saveData();
    mCurrentLine = line;
    updateData(ObjectDataBase::ChangeSet(ObjectDataBase::ChangeSet::ProjectChanged));
}

// Stores the panel and then rebuilds the tree, which deletes its items. Code that still holds a
// tree item must call savePGNData() instead.
void J1939SignalForm::saveData()
{
    if (!mProjectDatabase)
        return;
    savePGNData();
    updateTree();
}

void J1939SignalForm::updateData(ObjectDataBase::ChangeSet modification)
{
    if (!mProjectDatabase)
        return;
    // A notice can pass through both switches: the first brings the tree up to date, the second
    // looks after the panel.
    switch (modification.kind) {
    case 15: {
        ObjectDataBase::PGN record;
        mProjectDatabase->getPGNData(mCurrentLine, modification.pgn, modification.direction, record);
        // A record whose direction is still 0 after the read is taken as not found and gets no
        // tree item.
        if (record.direction != 0)
            addOrUpdatePGNinTree(modification.direction, modification.pgn);
        break;
    }
    case 16:
    case 13:
        updateTree();
        break;
    case 14:
        updateTree();
        // Set to -1 before updatePGNData(), which then empties the panel. Nothing is saved on this
        // path, so pending edits of the group are dropped.
        mCurrentPGN = -1;
        updatePGNData();
        clearSPNTable();
        break;
    default:
        break;
    }
    // A notice about the shown group or one of its SPNs: another window (an
    // import, the comparison) may have written over what the panel shows.
    switch (modification.kind) {
    case ObjectDataBase::ChangeSet::PGNChanged:
    case ObjectDataBase::ChangeSet::PGNDeleted:
    case ObjectDataBase::ChangeSet::SPNChanged:
    case ObjectDataBase::ChangeSet::SPNDeleted:
        // Compared as 64-bit numbers, so the -1 for "no group" cannot equal an unsigned PGN. Line
        // and direction must match too, since the same number may exist on another line or in the
        // other direction.
        if (modification.line == mCurrentLine && qint64(modification.pgn) == mCurrentPGN
            && modification.direction == mShownDirection)
            followShownGroup();
        break;
    default:
        break;
    }
}

bool J1939SignalForm::eventFilter(QObject *watched, QEvent *event)
{
    // Item views report clicks for the left button; this loads the current item for the right one
    // too, so the panel shows the PGN that a context menu acts on. The event is not consumed and
    // goes on to the base class.
    if (watched == ui->treeWidget->viewport() && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
        on_treeWidget_itemActivated(ui->treeWidget->currentItem(), 0);
    if (swallowWheel(watched, event))
        return true;
    return BaseMainForm::eventFilter(watched, event);
}

void J1939SignalForm::on_leFilter_textChanged(const QString &text)
{
    ui->treeWidget->setNewFilterText(text);
}

// ---------------------------------------------------------------------------
// Context menus
// ---------------------------------------------------------------------------

void J1939SignalForm::on_treeWidget_customContextMenuRequested(const QPoint &pos)
{
    // Sets the direction that the menu's commands and dialogs will use. The stack and diagnostic
    // branches give 0 here, and so does an SPN item, whose parent is a PGN and not a branch, so
    // those get no menu.
    const int branch = getCurBranchType();
    if (branch == 1) {
        mTransmitBranchSelected = true;
        mCurrentDirection = Transmit;
    } else if (branch == 2) {
        mTransmitBranchSelected = false;
        mCurrentDirection = Receive;
    } else {
        return;
    }
    // The menu is local, but the actions belong to the form and outlive it.
    QMenu menu(this);
    const int type = getCurElementType();
    if (type == 1 || type == 2) {
        menu.addAction(mAddPGN);
        menu.addAction(mImportPGN);
        menu.addSeparator();
        menu.addAction(mPastePGN);
    } else if (type == 3) {
        menu.addAction(mAddPGN);
        menu.addAction(mImportPGN);
        menu.addSeparator();
        menu.addAction(mCopyPGN);
        menu.addAction(mCutPGN);
        menu.addAction(mPastePGN);
        menu.addSeparator();
        menu.addAction(mDelPGN);
    } else {
        return;
    }
    Prompt::current().exec(&menu, ui->treeWidget->viewport()->mapToGlobal(pos));
}

void J1939SignalForm::on_tableSPN_customContextMenuRequested(const QPoint &pos)
{
    on_tableWidget_2_customContextMenuRequested(pos);
}

void J1939SignalForm::on_tableWidget_2_customContextMenuRequested(const QPoint &pos)
{
    if (mCurrentPGN == -1)
        return;
    QMenu menu(this);
    menu.addAction(mAddSPN);
    const int r = ui->tableSPN->currentRow();
    if (r >= 0) {
        // Kept for both commands: "Remove SPN" deletes this row and "Add SPN" inserts below it.
        mSPNRowForRemoval = r;
        menu.addAction(mDelSPN);
        // The first row gets no "Move up" and the last no "Move down"; with a single row neither
        // appears.
        if (r != 0)
            menu.addAction(mMoveUp);
        if (r != ui->tableSPN->rowCount() - 1)
            menu.addAction(mMoveDown);
    } else {
        // Without a current row "Add SPN" inserts at the top.
        mSPNRowForRemoval = -1;
    }
    Prompt::current().exec(&menu, ui->tableSPN->viewport()->mapToGlobal(pos));
}

// ---------------------------------------------------------------------------
// Tree
// ---------------------------------------------------------------------------

quint32 J1939SignalForm::getPGNforDM(quint8 dm)
{
    if (dm >= 1 && dm <= 6)
        return 65225 + dm;
    switch (dm) {
    case 7: return 58112;
    case 8: case 10: case 11: case 12: return 65224 + dm;
    case 13: return 57088;
    case 14: return 55552;
    case 15: return 55296;
    case 16: return 55040;
    case 17: return 54784;
    case 18: return 54272;
    case 19: return 54016;
    case 20: return 49664;
    case 21: return 49408;
    case 22: return 49920;
    case 23: case 24: case 25: case 26: return 64878 + dm;
    case 27: return 64898;
    case 28: return 64896;
    case 29: return 40448;
    case 30: return 41984;
    case 31: return 41728;
    case 32: return 41472;
    case 33: return 41216;
    case 34: return 40960;
    default: return 0;
    }
}

void J1939SignalForm::colourPGNItem(QTreeWidgetItem *item, quint32 pgn, bool safe)
{
    // Safety wins over the data page: a safe PGN is yellow on black even when its data page bit is
    // set. Both colours are set in both cases, so an item that stops being safe loses the black
    // background.
    if (safe) {
        item->setForeground(0, SafeForeground);
        item->setBackground(0, Qt::black);
    } else {
        item->setForeground(0, (pgn & DataPageBit) ? DPBlue : QColor(Qt::black));
        item->setBackground(0, Qt::white);
    }
}

QTreeWidgetItem *J1939SignalForm::makePGNItem(quint32 pgn, const ObjectDataBase::PGN &record)
{
    auto *item = new QTreeWidgetItem();
    // The second word of this text is read back as the PGN by getCurPGN() and getParentPGN(), and
    // the leading P marks the item as a PGN, so a translation must keep both in place.
    item->setText(0, tr("PGN %1 (0x%2) - %3").arg(pgn).arg(pgn, 0, 16).arg(record.name));
    item->setData(0, Qt::UserRole, pgn);
    colourPGNItem(item, pgn, record.issafe);
    return item;
}

// Rebuilds the whole tree from the database and carries the expanded state over. It also brings
// mStackPGNs in line with the diagnostic settings, so it must run after those have changed for the
// reserved numbers to be right.
void J1939SignalForm::updateTree()
{
    if (!mProjectDatabase)
        return;
    ObjectDataBase *db = mProjectDatabase.data();
    // Read before clear(), which deletes the items these pointers refer to. On the first call the
    // branches are still null and count as collapsed.
    const bool txExpanded = mTransmitBranch && mTransmitBranch->isExpanded();
    const bool rxExpanded = mReceiveBranch && mReceiveBranch->isExpanded();
    QSet<quint32> expanded;
    for (QTreeWidgetItem *branch : {mTransmitBranch, mReceiveBranch}) {
        if (!branch)
            continue;
        for (int i = 0; i < branch->childCount(); ++i)
            if (branch->child(i)->isExpanded())
                expanded.insert(branch->child(i)->data(0, Qt::UserRole).toUInt());
    }

    ui->treeWidget->clear();
    auto branchItem = [](const QString &text) {
        auto *item = new QTreeWidgetItem(QStringList(text));
        QFont font = item->font(0);
        font.setWeight(50);
        item->setFont(0, font);
        return item;
    };
    mTransmitBranch = branchItem(tr("Transmit PGNs"));
    mReceiveBranch = branchItem(tr("Receive PGNs"));
    mStackBranch = branchItem(tr("J1939 PGNs handled by protocol stack"));
    mDiagBranch = branchItem(tr("J1939 Diagnostic Messages handled by protocol stack extension"));
    const bool diag = settingNumber(db->getJ1939SettingsValue(QStringLiteral("diagsupport"))) != 0
        || settingNumber(db->getJ1939SettingsValue(QStringLiteral("diagtoolsupport"))) != 0;
    if (diag) {
        // Inserting at index 0 from last to first gives the order transmit, receive, stack,
        // diagnostic. The branches are in the tree before their children arrive, because
        // setExpanded() has no effect on an item outside a tree.
        ui->treeWidget->insertTopLevelItem(0, mDiagBranch);
    } else {
        // An item that was not inserted has no owner and must be deleted here. The null pointer
        // tells the loop over the diagnostic messages further down to add no items.
        delete mDiagBranch;
        mDiagBranch = nullptr;
    }
    ui->treeWidget->insertTopLevelItem(0, mStackBranch);
    ui->treeWidget->insertTopLevelItem(0, mReceiveBranch);
    ui->treeWidget->insertTopLevelItem(0, mTransmitBranch);

    // Loads the line's SPN data in advance for the many reads below. It pairs with
    // clearAllCachedSpnData() near the end, so a return added between the two would leave the
    // cache filled.
    db->cacheAllSpnDataForLine(mCurrentLine);
    const bool corvane = QCoreApplication::applicationName() == QLatin1String("CAN Corvane");
    for (quint8 direction : {Transmit, Receive}) {
        QTreeWidgetItem *branch = direction == Transmit ? mTransmitBranch : mReceiveBranch;
        for (quint32 pgn : db->getPGNs(mCurrentLine, direction, false)) {
            // Address claiming is listed in the stack branch, so it is left out of the transmit
            // branch, and out of the receive branch too unless the application runs under the name
            // tested above.
            if (pgn == 0xEE00 && (direction == Transmit || !corvane))
                continue;
            ObjectDataBase::PGN record;
            db->getPGNData(mCurrentLine, pgn, direction, record);
            QTreeWidgetItem *item = makePGNItem(pgn, record);
            branch->addChild(item);
            for (quint32 spn : db->getSPNs(mCurrentLine, pgn, direction)) {
                ObjectDataBase::SPN spnRecord;
                db->getSPNData(mCurrentLine, pgn, direction, spn, spnRecord);
                // The text starts with the SPN number and not with a P, which is how
                // getCurElementType() tells an SPN from a PGN.
                auto *spnItem = new QTreeWidgetItem(QStringList(tr("%1 - %2").arg(spn).arg(spnRecord.name)));
                spnItem->setData(0, Qt::UserRole, spn);
                item->addChild(spnItem);
            }
            if (expanded.contains(pgn))
                item->setExpanded(true);
        }
    }

    auto stackItem = [this](quint32 pgn, const QString &name) {
        auto *item = new QTreeWidgetItem(
            QStringList(tr("PGN %1 (0x%2) - %3").arg(pgn).arg(pgn, 0, 16).arg(name)));
        mStackBranch->addChild(item);
        return item;
    };
    auto j1939 = [db](const char *key) {
        return settingNumber(db->getJ1939SettingsValue(QLatin1String(key)));
    };
    // The first three entries appear regardless of settings, the others when their option is 1.
    // This affects the display alone: with both transport options off, 0xEC00 is not listed but
    // stays reserved in mStackPGNs.
    stackItem(0xEE00, QStringLiteral("AC Address Claiming"));
    stackItem(0xE800, QStringLiteral("ACKM Acknowledgement"));
    stackItem(0xFED8, QStringLiteral("Commanded Address"));
    if (j1939("requestsupport") == 1)
        stackItem(0xEA00, QStringLiteral("RQST Request PGN"));
    if (settingNumber(db->getGeneralSettingsValue(QStringLiteral("canfd_supported"))) == 1)
        stackItem(0x2500, QStringLiteral("J1939 FD Multi PG"));
    if (j1939("cia510serversupport") == 1) {
        stackItem(0x0600, QStringLiteral("CAM21 CiA 510 Request PGN"));
        stackItem(0x0500, QStringLiteral("CAM11 CiA 510 Response PGN"));
    }
    if (j1939("bamsupport") == 1 || j1939("cmdtsupport") == 1) {
        stackItem(0xEC00, QStringLiteral("TP.CM BAM/CMDT Connection Management"));
        stackItem(0xEB00, QStringLiteral("TP.DT BAM/CDMT Data"));
    }
    if (j1939("safetysupport") == 1)
        colourPGNItem(stackItem(0x0E00, QStringLiteral("SHM Safety Header Message")), 0x0E00, true);

    // A message counts as handled when the device side or the tool side has it enabled. DM1 then
    // appears as PGN 65226 (0xfeca) and its number is reserved.
    for (quint8 n = 1; n <= 32; ++n) {
        const quint32 a = settingNumber(db->getJ1939SettingsValue(QStringLiteral("diagsupport_dm%1").arg(n)));
        const quint32 b = settingNumber(db->getJ1939SettingsValue(QStringLiteral("diagsupport_dmtool%1").arg(n)));
        const quint32 p = getPGNforDM(n);
        if (a == 0 && b == 0) {
            // A message that is switched off gives its PGN back, so it can be added and edited
            // like an ordinary one.
            mStackPGNs.removeAll(p);
        } else {
            if (mDiagBranch) {
                auto *item = new QTreeWidgetItem(QStringList(
                    tr("PGN %1 (0x%2) - %3")
                        .arg(p)
                        .arg(p, 0, 16)
                        .arg(tr("Diagnostic Message %1 DM%1").arg(n))));
                item->setData(0, Qt::UserRole, p);
                mDiagBranch->addChild(item);
            }
            // The test keeps the list free of duplicates, since the tree is rebuilt many times.
            if (!mStackPGNs.contains(p))
                mStackPGNs.append(p);
        }
    }
    db->clearAllCachedSpnData();
    mTransmitBranch->setExpanded(txExpanded);
    mReceiveBranch->setExpanded(rxExpanded);
}

// Changes one item in place, so selection and expanded state survive, unlike with updateTree().
// Reserved PGNs are ignored, and a direction other than Receive goes to the transmit branch.
void J1939SignalForm::addOrUpdatePGNinTree(quint8 direction, quint32 pgn)
{
    if (mStackPGNs.contains(pgn) || !mProjectDatabase)
        return;
    QTreeWidgetItem *branch = direction == Receive ? mReceiveBranch : mTransmitBranch;
    if (!branch)
        return;
    ObjectDataBase::PGN record;
    mProjectDatabase->getPGNData(mCurrentLine, pgn, direction, record);
    const QString text = tr("PGN %1 (0x%2) - %3")
                             .arg(pgn)
                             .arg(pgn, 0, 16)
                             .arg(mProjectDatabase->getPGNName(mCurrentLine, pgn, direction));
    for (int i = 0; i < branch->childCount(); ++i) {
        QTreeWidgetItem *item = branch->child(i);
        if (item->data(0, Qt::UserRole).toUInt() == pgn) {
            item->setText(0, text);
            colourPGNItem(item, pgn, record.issafe);
            return;
        }
    }
    QTreeWidgetItem *item = makePGNItem(pgn, record);
    item->setText(0, text);
    branch->addChild(item);
}

// Returns 0 for no item or a stack or diagnostic branch, 1 for the transmit branch, 2 for the
// receive branch, 3 for a PGN and 4 for an SPN. Types are told by the first letter of the text, so
// translated branch titles must keep their T and R.
int J1939SignalForm::getCurElementType() const
{
    QTreeWidgetItem *item = ui->treeWidget->currentItem();
    if (!item)
        return 0;
    if (!item->parent()) {
        const QString text = item->text(0);
        if (text.startsWith(QLatin1Char('T')))
            return 1;
        if (text.startsWith(QLatin1Char('R')))
            return 2;
        return 0;
    }
    // PGN, stack and diagnostic items carry "PGN ..." texts, SPN items not.
    return item->text(0).startsWith(QLatin1Char('P')) ? 3 : 4;
}

// Returns 1 for transmit, 2 for receive and 0 otherwise. It looks one level up at most: for an SPN
// it sees the text of the PGN and returns 0, and getParentPGN() has to find the direction instead.
int J1939SignalForm::getCurBranchType() const
{
    QTreeWidgetItem *item = ui->treeWidget->currentItem();
    if (!item)
        return 0;
    const QString text = item->parent() ? item->parent()->text(0) : item->text(0);
    if (text.startsWith(QLatin1Char('T')))
        return 1;
    if (text.startsWith(QLatin1Char('R')))
        return 2;
    return 0;
}

// Besides returning the number, this sets mCurrentDirection and mTransmitBranchSelected, on which
// copying, pasting and deleting rely. Whatever is not in the transmit branch sets Receive, even
// when the result is -1.
qint32 J1939SignalForm::getCurPGN()
{
    if (getCurBranchType() == 1) {
        mTransmitBranchSelected = true;
        mCurrentDirection = Transmit;
    } else {
        mTransmitBranchSelected = false;
        mCurrentDirection = Receive;
    }
    if (getCurElementType() != 3)
        return -1;
    // From "PGN 61444 (0xf004) - name" the second word gives 61444.
    return qint32(ui->treeWidget->currentItem()->text(0).section(QLatin1Char(' '), 1, 1).toUInt());
}

// Serves a selected SPN: takes the number from its PGN and the direction from the branch above
// that. For other items it returns -1 and leaves the direction alone.
qint32 J1939SignalForm::getParentPGN()
{
    if (getCurElementType() != 4)
        return -1;
    QTreeWidgetItem *parent = ui->treeWidget->currentItem()->parent();
    QTreeWidgetItem *branch = parent->parent();
    mCurrentDirection = (!branch || branch == mTransmitBranch) ? Transmit : Receive;
    if (branch == mReceiveBranch)
        mCurrentDirection = Receive;
    return qint32(parent->text(0).section(QLatin1Char(' '), 1, 1).toUInt());
}

void J1939SignalForm::on_treeWidget_itemActivated(QTreeWidgetItem *, int)
{
    // Keeps the table's itemChanged quiet while the rows are exchanged. The selectors and boxes in
    // the cells are widgets of their own and still send their signals.
    const bool blocked = ui->tableSPN->blockSignals(true);
    // Must run while mCurrentPGN and mShownDirection still describe the old group. saveData()
    // would not do here: it rebuilds the tree and so deletes the item just chosen.
    savePGNData();
    mCurrentPGN = getCurPGN();
    // Choosing an SPN shows the PGN it belongs to. getParentPGN() comes second so that it corrects
    // the direction that getCurPGN() has set for an SPN.
    if (mCurrentPGN == -1)
        mCurrentPGN = getParentPGN();
    updatePGNData();
    ui->tableSPN->blockSignals(blocked);
}

void J1939SignalForm::on_treeWidget_itemClicked(QTreeWidgetItem *item, int column)
{
    on_treeWidget_itemActivated(item, column);
}

// ---------------------------------------------------------------------------
// Properties panel
// ---------------------------------------------------------------------------

void J1939SignalForm::setPanelEnabled(bool enabled)
{
    ui->edtPgnName->setEnabled(enabled);
    ui->txtPGNDescription->setEnabled(enabled);
    ui->tableWidget->setEnabled(enabled);
    ui->cbDirection->setEnabled(enabled);
    ui->tableSPN->setEnabled(enabled);
    ui->lblTotalLength->setVisible(enabled);
}

// Shows mCurrentPGN in one of three ways: an empty panel for -1, a fixed text for a reserved
// number, or the stored group. It does not save first, so callers must have stored or given up the
// old edits.
void J1939SignalForm::updatePGNData()
{
    QTableWidget *timing = ui->tableWidget;
    if (mCurrentPGN == -1) {
        ui->lblPGNNumber->clear();
        // Clearing the field triggers on_edtPgnName_textChanged(), which returns because
        // mCurrentPGN is -1 and so leaves the tree item's name alone.
        ui->edtPgnName->clear();
        ui->txtPGNDescription->clear();
        for (int r = 0; r < 5; ++r)
            timing->item(r, 0)->setText(QStringLiteral("0"));
        setPanelEnabled(false);
        clearSPNTable();
        ui->cbSDM->setChecked(false);
        return;
    }
    // Reset before the record is loaded: the load may tick the safety box, whose handler refuses
    // groups above 8 bytes and would otherwise judge by the previous group's size.
    mTotalBytes = 0;
    const quint32 pgn = quint32(mCurrentPGN);
    QString label = tr("%1 / 0x%2").arg(pgn).arg(pgn, 0, 16);
    // A second byte of 0xF0 or more means a broadcast PGN; below that the low byte is a
    // destination address. 0xFEF1 is marked as broadcast, 0xEF25 gets " (37)", and 0xEF00 gets no
    // addition.
    if (((pgn >> 8) & 0xFF) >= 0xF0)
        label += tr(" (broadcast)");
    else if ((pgn & 0xFF) != 0)
        label += tr(" (%1)").arg(pgn & 0xFF);
    ui->lblPGNNumber->setText(label);

    if (mStackPGNs.contains(pgn)) {
        ui->edtPgnName->setText(tr("PGN handled by J1939 stack automatically"));
        setPanelEnabled(false);
        clearSPNTable();
        ui->cbSDM->setChecked(false);
        return;
    }
    // The rows shown belong to this direction until another PGN is loaded;
    // the tree's selection and menus move mCurrentDirection meanwhile.
    mShownDirection = mCurrentDirection;
    setPanelEnabled(true);
    ui->cbSDM->setVisible(
        settingNumber(mProjectDatabase->getJ1939SettingsValue(QStringLiteral("safetysupport"))) != 0);

    ObjectDataBase::PGN record;
    mProjectDatabase->getPGNData(mCurrentLine, pgn, mShownDirection, record);
    ui->tabWidget->setCurrentIndex(0);
    if (settingNumber(mProjectDatabase->getGeneralSettingsValue(QStringLiteral("canfd_supported"))) == 0) {
        // removeTab() takes the page out without deleting it, so the same page can be added again
        // for a project with CAN FD.
        if (ui->tabWidget->count() > 2)
            ui->tabWidget->removeTab(2);
    } else if (ui->tabWidget->indexOf(ui->tab_3) < 0) {
        ui->tab_3->show();
        ui->tabWidget->addTab(ui->tab_3, tr("FD Trailer"));
    }
    mShown.header.load(record);
    ui->cbDirection->setEnabled(true);
    ui->cbDirection->setCurrentIndex(record.direction == Transmit ? 0 : 1);
    // Set after the load, because the box's handler writes labels of its own when the load changes
    // the box, and does not run at all when the box stays as it was.
    showTimingLabels(record.issafe, record.direction);
    const Qt::ItemFlags editable = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    const Qt::ItemFlags readOnly = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    for (int r = 0; r < 3; ++r)
        timing->item(r, 0)->setFlags(editable);
    // The two page rows are derived from the PGN itself and therefore read-only; to change them
    // means to use another PGN. 0x1F004 shows 0 and 1.
    timing->item(3, 0)->setText((pgn & ExtendedDataPageBit) ? QStringLiteral("1") : QStringLiteral("0"));
    timing->item(4, 0)->setText((pgn & DataPageBit) ? QStringLiteral("1") : QStringLiteral("0"));
    timing->item(3, 0)->setFlags(readOnly);
    timing->item(4, 0)->setFlags(readOnly);
    timing->item(4, 0)->setForeground((pgn & DataPageBit) ? DPBlue : QColor(Qt::black));
    // The direction is part of the key under which the group is stored, so it is displayed but
    // cannot be edited here.
    ui->cbDirection->setEnabled(false);
    fillSPNTable();
}

// Names the two timing rows by safety and direction. For an ordinary PGN the direction changes the
// first label, for a safe one the second.
void J1939SignalForm::showTimingLabels(bool safe, quint8 direction)
{
    QTableWidgetItem *cycle = ui->tableWidget->verticalHeaderItem(0);
    QTableWidgetItem *inhibit = ui->tableWidget->verticalHeaderItem(1);
    if (!safe) {
        cycle->setText(direction == Transmit ? tr("Cycle Time (ms)") : tr("Monitoring Time (ms)"));
        inhibit->setText(tr("Inhibit Time (ms)"));
    } else {
        cycle->setText(tr("SCT (ms)"));
        inhibit->setText(direction == Receive ? tr("SRVT (ms)") : tr("Inhibit Time (ms)"));
    }
}

// The panel's edits are written over what the project holds now, which
// another window (an import, the comparison) may have changed since the
// load: a group or SPN removed meanwhile is not brought back.
void J1939SignalForm::savePGNData()
{
    if (mCurrentPGN == -1 || mStackPGNs.contains(quint32(mCurrentPGN)) || !mProjectDatabase)
        return;
    // False means that the group can no longer be shown, so the panel is emptied. mCurrentPGN
    // becomes -1 first, which also keeps a later save from trying again.
    if (!mShown.store(shownGroup(), mSPNRowsRearranged)) {
        mCurrentPGN = -1;
        updatePGNData();
    }
}

// A notice names the shown group or one of its SPNs. When the project no
// longer holds what the panel shows, the user's pending edits are written
// first (over what the project holds now), then the panel shows the group
// as it is now, keeping what the user is typing, or nothing when it was
// removed.
void J1939SignalForm::followShownGroup()
{
    if (mCurrentPGN == -1 || mStackPGNs.contains(quint32(mCurrentPGN)) || !mProjectDatabase)
        return;
    switch (mShown.follow(shownGroup(), mSPNRowsRearranged)) {
    case StoredItem<ObjectDataBase::PGN, ObjectDataBase::SPN>::Followed::AsShown:
        return;
    case StoredItem<ObjectDataBase::PGN, ObjectDataBase::SPN>::Followed::Gone:
        mCurrentPGN = -1;
        updatePGNData();
        return;
    case StoredItem<ObjectDataBase::PGN, ObjectDataBase::SPN>::Followed::Refilled: {
        ObjectDataBase::PGN record;
        mProjectDatabase->getPGNData(mCurrentLine, quint32(mCurrentPGN), mShownDirection, record);
        // The box counts here and not the record, because the user may have changed it without
        // saving yet.
        showTimingLabels(ui->cbSDM->isChecked(), record.direction);
        // Only rows whose box the refill turned over: a cell changed under
        // an open editor would reset what the user is typing.
        for (int r = 0; r < ui->tableSPN->rowCount(); ++r) {
            QCheckBox *box = managedBoxAt(ui->tableSPN, r);
            QTableWidgetItem *variable = ui->tableSPN->item(r, 3);
            // A managed row must not be editable, so equal values mean that cell and box disagree.
            // With the box ticked and the cell still editable, both are true and the rule is
            // applied again.
            if (box && variable && bool(variable->flags() & Qt::ItemIsEditable) == box->isChecked())
                applyManagedRule(r, box->isChecked());
        }
        // Types and bit sizes may have changed with the refill, and with them the totals and the
        // byte colouring.
        countSPNRows();
        return;
    }
    case StoredItem<ObjectDataBase::PGN, ObjectDataBase::SPN>::Followed::Rebuild:
        break;
    }
    // The load reads the direction of the tree's last choice; the group
    // shown keeps its own, and the tab shown stays.
    const quint8 direction = mCurrentDirection;
    const int tab = ui->tabWidget->currentIndex();
    // updatePGNData() copies mCurrentDirection into mShownDirection, so the group's own direction
    // is put there for the call and the tree's choice restored afterwards.
    mCurrentDirection = mShownDirection;
    updatePGNData();
    mCurrentDirection = direction;
    ui->tabWidget->setCurrentIndex(tab);
}

void J1939SignalForm::on_cbSDM_stateChanged(int state)
{
    QTableWidget *timing = ui->tableWidget;
    if (state == Qt::Checked) {
        if (mTotalBytes > 8) {
            warn(tr("Maximum size (8 bytes) exceeded."),
                 tr("This PG is too long and cannot be sent/received as SDM."));
            // This calls the handler again with the unticked state, which sets the labels; the
            // outer call must therefore end here.
            ui->cbSDM->setChecked(false);
            return;
        }
        timing->verticalHeaderItem(0)->setText(tr("SCT (ms)"));
        timing->verticalHeaderItem(1)->setText(mShownDirection == Receive ? tr("SRVT (ms)")
                                                                           : tr("Inhibit Time (ms)"));
        // Every SPN of a safe PGN is an application variable; the cells
        // follow as for a click on the box.
        for (int r = ui->tableSPN->rowCount() - 1; r >= 0; --r) {
            QCheckBox *box = managedBoxAt(ui->tableSPN, r);
            if (box && box->isChecked()) {
                box->setChecked(false);
                // setChecked() does not emit clicked(), so handleMVChanged() does not run and the
                // cells have to be adjusted here.
                applyManagedRule(r, false);
            }
        }
        updateStatusLine();
    } else {
        timing->verticalHeaderItem(0)->setText(tr("Cycle Time (ms)"));
        timing->verticalHeaderItem(1)->setText(tr("Inhibit Time (ms)"));
    }
}

void J1939SignalForm::on_edtPgnName_textChanged(const QString &text)
{
    if (mCurrentPGN < 0 || mStackPGNs.contains(quint32(mCurrentPGN)))
        return;
    QTreeWidgetItem *item = ui->treeWidget->currentItem();
    // Without a current item the type is 0 and the function returns before the item is used. For a
    // selected SPN the name belongs to its parent.
    const int type = getCurElementType();
    if (type == 4)
        item = item->parent();
    else if (type != 3)
        return;
    item->setText(0, tr("PGN %1 (0x%2) - %3")
                         .arg(mCurrentPGN)
                         .arg(quint32(mCurrentPGN), 4, 16, QLatin1Char('0'))
                         .arg(text));
}

void J1939SignalForm::updateStatusLine()
{
    int application = 0;
    int managed = 0;
    // The count dates from the last countSPNRows(), and the table may have lost rows since, so the
    // loop respects both limits.
    for (int r = 0; r < mSPNRowCount && r < ui->tableSPN->rowCount(); ++r) {
        QCheckBox *box = managedBoxAt(ui->tableSPN, r);
        if (!box)
            continue;
        if (box->isChecked())
            ++managed;
        else
            ++application;
    }
    ui->lblTotalLength->setText(tr("%1 SPNs, %2 bits, %3 bytes, %4 application variables, %5 managed variables")
                                    .arg(mSPNRowCount)
                                    .arg(mTotalBits)
                                    .arg(mTotalBytes)
                                    .arg(application)
                                    .arg(managed));
}

// ---------------------------------------------------------------------------
// SPN table
// ---------------------------------------------------------------------------

void J1939SignalForm::clearSPNTable()
{
    // Goes from the bottom up, so that removing a row does not shift the ones still to come.
    for (int r = ui->tableSPN->rowCount() - 1; r >= 0; --r)
        ui->tableSPN->removeRow(r);
    // Removing rows sends no itemChanged, so the names that were typed in them must be reported as
    // gone explicitly.
    mShown.rows.tellNames();
}

// Locks the variable name and bit size of a managed row and draws them in white. The texts stay in
// the cells, so unticking the box brings them back.
void J1939SignalForm::applyManagedRule(int row, bool managed)
{
    QTableWidget *table = ui->tableSPN;
    QTableWidgetItem *variable = table->item(row, 3);
    QTableWidgetItem *bits = table->item(row, 4);
    const Qt::ItemFlags editable = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    const Qt::ItemFlags readOnly = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const QColor colour = managed ? QColor(255, 255, 255) : QColor(Qt::black);
    if (variable) {
        variable->setFlags(managed ? readOnly : editable);
        variable->setForeground(colour);
    }
    if (bits) {
        bits->setFlags(managed ? readOnly : editable);
        bits->setForeground(colour);
    }
}

// One row with connected, wheel-proof cells; spn null gives the row of
// "Add SPN" (UNSIGNED8, application variable, empty texts).
void J1939SignalForm::insertSPNRow(int row, const ObjectDataBase::SPN *spn)
{
    QTableWidget *table = ui->tableSPN;
    table->insertRow(row);
    // The items must exist before the row is loaded, since the bindings read and write through
    // them and column 0 also holds the kept type code.
    for (int c = 0; c < table->columnCount(); ++c)
        table->setItem(row, c, new QTableWidgetItem());

    QComboBox *selector = createDataTypeSelector(this, this);
    table->setCellWidget(row, DataTypeColumn, selector);
    // Done before the signals are connected, so the starting type of a new row does not run the
    // type handler.
    if (!spn)
        setValueInCombobox(selector, QVariant(5));
    connect(selector, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &J1939SignalForm::handleSPNDataTypeChanged);
    // activated() comes from the user's choice alone, while currentIndexChanged() also follows a
    // change by code. Filling the row therefore does not erase the kept type code, but picking an
    // entry does, even the one already shown.
    connect(selector, QOverload<int>::of(&QComboBox::activated), this, [this, selector](int) {
        // The row is looked up when the signal arrives, because adding and removing rows moves the
        // selector away from the row it was created in.
        const int r = rowOfCellWidget(ui->tableSPN, selector, DataTypeColumn);
        if (r >= 0 && ui->tableSPN->item(r, 0))
            ui->tableSPN->item(r, 0)->setData(KeptTypeRole, QVariant());
    });

    QCheckBox *box = nullptr;
    table->setCellWidget(row, ManagedColumn,
                         createManagedBox(this, this, row,
                                          tr("A managed variable is managed by the J1939 stack and may only be accessed via API functions."),
                                          &box));
    // clicked() reports the user's clicks, not changes made by code, so code that sets the box has
    // to call applyManagedRule() itself, as happens at the end of this function.
    connect(box, &QCheckBox::clicked, this, &J1939SignalForm::handleMVChanged);

    const Qt::ItemFlags editable = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    // The bit size is typed like the other numbers of the row; a fixed-width
    // type shows a stored bit size only when one was entered.
    table->item(row, 4)->setFlags(editable);
    if (!spn) {
        table->item(row, 3)->setFlags(editable);
        return;
    }
    mShown.rows.loadRow(row, spn->spnnumber, *spn);
    if (spn->implementation == 0)
        applyManagedRule(row, true);
}

// Reads the SPNs of the shown group afresh and forgets whatever was known about the previous rows.
// Edits that are to survive must have been stored before.
void J1939SignalForm::fillSPNTable()
{
    qDebug() << "void J1939SignalForm::fillSPNTable()";
    QTableWidget *table = ui->tableSPN;
    clearSPNTable();
    // A remembered row index belongs to the old contents and could point to a different SPN now.
    mSPNRowForRemoval = -1;
    table->horizontalHeader()->setVisible(true);
    const int widths[] = {54, 160, 40, 114, 50};
    for (int c = 0; c < 5; ++c)
        table->setColumnWidth(c, widths[c]);
    const quint32 pgn = quint32(mCurrentPGN);
    if (pgn & DataPageBit) {
        ui->lblSPNTableTitle->setText(tr("Field Implementations"));
        table->horizontalHeaderItem(0)->setText(tr("Field #"));
    } else {
        ui->lblSPNTableTitle->setText(tr("SPN Implementations"));
        table->horizontalHeaderItem(0)->setText(tr("SPN"));
    }
    int row = 0;
    mShown.rows.clear();
    // The rows now stand in stored order, so the next save has no new order to write until a row
    // is added, removed or moved.
    mSPNRowsRearranged = false;
    for (quint32 number : mProjectDatabase->getSPNs(mCurrentLine, pgn, mShownDirection)) {
        ObjectDataBase::SPN spn;
        mProjectDatabase->getSPNData(mCurrentLine, pgn, mShownDirection, number, spn);
        // The number from the list is the key the record was read under, so the row shows that and
        // not what the record itself says.
        spn.spnnumber = number;
        insertSPNRow(row++, &spn);
    }
    countSPNRows();
}

// Colours the number cells by byte boundaries and counts SPNs, bits and
// bytes, then rewrites the status line.
void J1939SignalForm::countSPNRows()
{
    QTableWidget *table = ui->tableSPN;
    const quint16 bits = colourByBytes(table, {0}, [this, table](int r) {
        // Taken from the bound field and not from the selector, so a kept type without an entry is
        // counted by its stored code.
        const quint16 type = shownType(quint16(mShown.rows.field(r, DataTypeColumn).value().toUInt()));
        const quint16 bitSize = quint16(itemText(table, r, 4).toUInt());
        // A variable-size type is as wide as the typed number of bits; for the others SignalWidth
        // decides from the type and the typed size.
        return isVariableSize(type) ? bitSize : SignalWidth::bits(type, bitSize);
    });
    mSPNRowCount = quint16(table->rowCount());
    mTotalBits = bits;
    // Rounds up to whole bytes: 28 bits give (28 + 7) / 8 = 4, and 0 bits give 0. The safety box
    // compares this number with its limit of 8.
    mTotalBytes = quint16((bits + 7) / 8);
    updateStatusLine();
}

void J1939SignalForm::handleSPNDataTypeChanged(int index)
{
    auto *selector = qobject_cast<QComboBox *>(sender());
    QTableWidget *table = ui->tableSPN;
    // The selector that sent the signal determines the row, since changing it need not make its
    // row the current one.
    const int row = selector ? rowOfCellWidget(table, selector, DataTypeColumn) : table->currentRow();
    if (row < 0 || !selector)
        return;
    const quint16 code = quint16(selector->itemData(index).toUInt());
    // A fixed-width type clears the bit size typed for the previous type;
    // the cell, which the row stores, stays open for a new one.
    if (QTableWidgetItem *bits = table->item(row, 4)) {
        if (retypedBitSize(code, quint16(bits->text().toUInt())) == 0)
            bits->setText(QString());
    }
    if (QCheckBox *box = managedBoxAt(table, row)) {
        // The last mDataTypeTailCount entries cannot be managed. With 20 entries and a tail of 3,
        // indexes 0 to 16 leave the box usable, and 17 to 19 untick and lock it.
        if (selector->currentIndex() < selector->count() - mDataTypeTailCount) {
            box->setEnabled(true);
        } else {
            box->setChecked(false);
            box->setEnabled(false);
        }
    }
}

// The row is found through the box that was clicked, because the row it was created in may have
// shifted.
void J1939SignalForm::handleMVChanged(bool checked)
{
    auto *box = qobject_cast<QCheckBox *>(sender());
    const int row = box ? rowOfCellWidget(ui->tableSPN, box, ManagedColumn) : -1;
    if (row < 0)
        return;
    applyManagedRule(row, checked);
    updateStatusLine();
}

void J1939SignalForm::addSPNSlot()
{
    QTableWidget *table = ui->tableSPN;
    int row = 0;
    // Inserts below the row remembered by the context menu: with row 2 remembered the new one
    // becomes row 3. Without a remembered row, or in an empty table, it goes to the top.
    if (table->rowCount() > 0 && mSPNRowForRemoval >= 0)
        row = mSPNRowForRemoval + 1;
    // A remembered index can be out of date; one that lies beyond the end of the table adds
    // nothing.
    if (row > table->rowCount())
        return;
    insertSPNRow(row, nullptr);
    // Must be set before the save, which passes it on so that the changed order of the rows is
    // stored.
    mSPNRowsRearranged = true;
    saveData();
}

void J1939SignalForm::delSPNSlot()
{
    if (mSPNRowForRemoval < 0)
        return;
    ui->tableSPN->removeRow(mSPNRowForRemoval);
    // The index now names the following row, so keeping it would let a second call remove the
    // wrong SPN.
    mSPNRowForRemoval = -1;
    mSPNRowsRearranged = true;
    saveData();
}

// Takes the items out of a row and hands their ownership to the caller. The boxes and selectors
// stay in the table; their state travels as item data under UserRole + 1 and + 2, clear of the
// kept type code at UserRole + 3.
QList<QTableWidgetItem *> J1939SignalForm::takeRow(QTableWidget *table, int row)
{
    QList<QTableWidgetItem *> items;
    for (int c = 0; c < table->columnCount(); ++c) {
        QTableWidgetItem *item = table->takeItem(row, c);
        // A missing item is replaced, so the list has one entry per column and its index equals
        // the column number.
        if (!item)
            item = new QTableWidgetItem();
        QWidget *cell = table->cellWidget(row, c);
        if (auto *box = cell ? cell->findChild<QCheckBox *>() : nullptr)
            item->setData(Qt::UserRole + 1, int(box->checkState()));
        if (auto *selector = qobject_cast<QComboBox *>(cell))
            item->setData(Qt::UserRole + 2, selector->currentText());
        items.append(item);
    }
    return items;
}

// Puts items from takeRow() into a row and gives them back to the table. Editable flags and
// colours come along with the items, so applyManagedRule() is not needed.
void J1939SignalForm::setRow(QTableWidget *table, int row, const QList<QTableWidgetItem *> &items)
{
    for (int c = 0; c < table->columnCount() && c < items.size(); ++c) {
        QWidget *cell = table->cellWidget(row, c);
        if (auto *box = cell ? cell->findChild<QCheckBox *>() : nullptr)
            box->setCheckState(Qt::CheckState(items[c]->data(Qt::UserRole + 1).toInt()));
        // The selector is set before the item is placed. Its change runs the type handler, which
        // skips a bit size cell that is not back in the table yet.
        if (auto *selector = qobject_cast<QComboBox *>(cell))
            selector->setCurrentText(items[c]->data(Qt::UserRole + 2).toString());
        table->setItem(row, c, items[c]);
    }
}

void J1939SignalForm::swapRows(int a, int b)
{
    QTableWidget *table = ui->tableSPN;
    // Both rows are taken out before either is filled, because setItem() deletes an item that it
    // replaces. The two rows must differ.
    const QList<QTableWidgetItem *> first = takeRow(table, a);
    const QList<QTableWidgetItem *> second = takeRow(table, b);
    setRow(table, a, second);
    setRow(table, b, first);
}

void J1939SignalForm::moveSpnUp()
{
    QTableWidget *table = ui->tableSPN;
    const QList<QTableWidgetItem *> selected = table->selectedItems();
    if (selected.isEmpty())
        return;
    // Uses the selection and not the row remembered by the menu, since the shortcut works without
    // the menu. Whole rows are selected one at a time, so the first item gives the row.
    const int r = selected.first()->row();
    if (r == 0)
        return;
    swapRows(r, r - 1);
    // The selection moves along with the SPN, so pressing the shortcut again moves the same one
    // further.
    table->selectRow(r - 1);
    mSPNRowsRearranged = true;
    saveData();
}

void J1939SignalForm::moveSpnDown()
{
    QTableWidget *table = ui->tableSPN;
    const QList<QTableWidgetItem *> selected = table->selectedItems();
    if (selected.isEmpty())
        return;
    const int r = selected.first()->row();
    // The last row has nothing below it to change places with.
    if (r + 1 >= table->rowCount())
        return;
    swapRows(r, r + 1);
    table->selectRow(r + 1);
    mSPNRowsRearranged = true;
    saveData();
}

// ---------------------------------------------------------------------------
// PGN commands
// ---------------------------------------------------------------------------

void J1939SignalForm::addPGNSlot()
{
    if (!mProjectDatabase)
        return;
    AddPGNDialog dialog;
    dialog.setDirection(mTransmitBranchSelected);
    if (Prompt::current().exec(&dialog) != QDialog::Accepted)
        return;
    uchar direction = 0;
    // getPgn() returns the number and fills in the direction chosen in the dialog, which may
    // differ from the one suggested.
    const quint32 pgn = quint32(dialog.getPgn(direction));
    if (mProjectDatabase->existsPGN(mCurrentLine, pgn, direction)) {
        warn(QStringLiteral("The PGN has not been added."),
             QStringLiteral("This PGN already exists in the project."));
        return;
    }
    if (mStackPGNs.contains(pgn)) {
        warn(QStringLiteral("The PGN has not been added."),
             tr("This PGN is handled directly by the stack or a stack extension."));
        return;
    }
    ObjectDataBase::PGN record;
    record.number = pgn;
    record.name = QStringLiteral("unnamed PGN");
    // The record carries the direction under which the group will be found; the remaining fields
    // keep the defaults of a new record.
    record.direction = direction;
    mProjectDatabase->addPGN(mCurrentLine, pgn, record);
}

void J1939SignalForm::importPGNSlot()
{
    if (mImportDialog) {
        // The dialog is reused, so line and direction are set again before each run.
        mImportDialog->setTargetLine(mCurrentLine);
        mImportDialog->setDirection(mTransmitBranchSelected);
        mImportDialog->setModal(true);
        Prompt::current().exec(mImportDialog.data());
    }
    updateTree();
}

void J1939SignalForm::delPGNSlot()
{
    // Called also for its side effect: it sets mCurrentDirection, which the deletion below needs
    // as part of the key.
    const qint32 n = getCurPGN();
    if (mProjectDatabase)
        mProjectDatabase->delPGN(mCurrentLine, quint32(n), mCurrentDirection);
    // Cleared before the update, so that no later save tries to store the panel's edits for a
    // group that is gone.
    mCurrentPGN = -1;
    updateData(ObjectDataBase::ChangeSet(ObjectDataBase::ChangeSet::ProjectChanged));
}

void J1939SignalForm::copyPGNSlot() { menuActionRequest(Copy); }
void J1939SignalForm::cutPGNSlot() { menuActionRequest(Cut); }
void J1939SignalForm::pastePGNSlot() { menuActionRequest(Paste); }

// Copies the PGN of the selected item's direction (set by getCurPGN).
void J1939SignalForm::copyPgn(quint32 pgn)
{
    // If the group does not exist in this direction, the clipboard keeps its previous contents.
    if (!mProjectDatabase || !mProjectDatabase->existsPGN(mCurrentLine, pgn, mCurrentDirection))
        return;
    ObjectDataBase::PGN record;
    mProjectDatabase->getPGNData(mCurrentLine, pgn, mCurrentDirection, record);
    // The number is entered explicitly because pastePgn() later offers it as a destination.
    record.number = pgn;
    mPGNClipboard = record;
    mSPNClipboard.clear();
    for (quint32 spn : mProjectDatabase->getSPNs(mCurrentLine, pgn, mCurrentDirection)) {
        ObjectDataBase::SPN spnRecord;
        // Full records are copied, so they remain usable after a cut has deleted the group from
        // the project.
        mProjectDatabase->getSPNData(mCurrentLine, pgn, mCurrentDirection, spn, spnRecord);
        mSPNClipboard.append(spnRecord);
    }
}

void J1939SignalForm::pastePgn(quint32)
{
    if (!mProjectDatabase)
        return;
    const qint32 n = getCurPGN();
    quint32 suggestion = mPGNClipboard.number;
    // With a PGN selected, the suggestion is the next free number from there: if 65280 and 65281
    // are taken, 65282 is offered. Otherwise the copied PGN's own number is offered, free or not.
    if (n != -1) {
        suggestion = quint32(n);
        while (mProjectDatabase->existsPGN(mCurrentLine, suggestion, mCurrentDirection))
            ++suggestion;
    }
    PgnDestinationDialog dialog(mPGNClipboard.name, suggestion, this);
    dialog.setModal(true);
    Prompt::current().exec(&dialog);
    const quint32 destination = dialog.getPgn();
    // The number decides and not the dialog's result code: 0 means that there is nothing to paste
    // into.
    if (destination == 0)
        return;
    const quint8 direction = dialog.isTransmit() ? Transmit : Receive;
    // The same refusals as "Add PGN": an existing destination would keep its
    // old SPNs beside the pasted ones.
    if (mProjectDatabase->existsPGN(mCurrentLine, destination, direction)) {
        warn(QStringLiteral("The PGN has not been added."),
             QStringLiteral("This PGN already exists in the project."));
        return;
    }
    if (mStackPGNs.contains(destination)) {
        warn(QStringLiteral("The PGN has not been added."),
             tr("This PGN is handled directly by the stack or a stack extension."));
        return;
    }
    // Name and direction stay in the clipboard for the next paste, while the destination number
    // goes into the copy alone.
    mPGNClipboard.name = dialog.getName();
    mPGNClipboard.direction = direction;
    ObjectDataBase::PGN record = mPGNClipboard;
    record.number = destination;
    mProjectDatabase->addPGN(mCurrentLine, destination, record);
    // Each SPN is a copy, so the clipboard keeps the original PGN and direction and can be pasted
    // again. The group is added before its SPNs.
    for (ObjectDataBase::SPN spn : mSPNClipboard) {
        spn.pgnnumber = destination;
        spn.direction = direction;
        mProjectDatabase->addSPN(mCurrentLine, destination, direction, spn.spnnumber, spn);
    }
}

void J1939SignalForm::menuActionRequest(BaseMainForm::MenuActionType action)
{
    // Comes first for its side effect as well: copying and deleting use the direction it sets.
    // Without a selected PGN, pasting is the one action that still makes sense.
    const qint32 n = getCurPGN();
    if (n == -1) {
        if (action == Paste)
            pastePgn(0);
        return;
    }
    switch (action) {
    case Copy:
        copyPgn(quint32(n));
        break;
    case Cut:
        // The copy must come before the deletion, since it reads the records from the project.
        copyPgn(quint32(n));
        delPGNSlot();
        break;
    case Paste:
        pastePgn(0);
        break;
    case Delete:
        delPGNSlot();
        break;
    case Duplicate:
        warn(QStringLiteral("Not supported."), QStringLiteral("This action is not supported."));
        break;
    default:
        break;
    }
}
