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
#include "pgndestinationdialog.h"
#include "pgnimportdialog.h"
#include "prompt.h"
#include "signaltablecells.h"

using namespace SignalTableCells;

namespace {

constexpr quint8 Transmit = 0x55;
constexpr quint8 Receive = 0x77;
constexpr quint32 DataPageBit = 0x10000;
constexpr quint32 ExtendedDataPageBit = 0x20000;

// Column-0 item data of a row whose stored data type has no selector entry:
// the stored code, written back unchanged until the user picks an entry.
constexpr int KeptTypeRole = Qt::UserRole + 3;
// Column-0 item data of a row filled from the project: the number of the SPN
// it shows, which names its record in the loaded SPNs.
constexpr int LoadedNumberRole = Qt::UserRole + 4;

const QColor DPBlue(25, 25, 250);
const QColor SafeForeground(255, 200, 0);

quint32 settingNumber(const QString &text)
{
    return readCUInt32(text);
}

// The timing cells and the priority keep the largest value of their field
// when the entered number is larger.
quint32 clamped(const QString &text, quint32 maximum)
{
    bool ok = false;
    const qulonglong value = text.trimmed().toULongLong(&ok, 0);
    if (!ok)
        return 0;
    return value > maximum ? maximum : quint32(value);
}

QString itemText(QTableWidget *table, int row, int column)
{
    QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

bool sameSPN(const ObjectDataBase::SPN &a, const ObjectDataBase::SPN &b)
{
    return a.pos == b.pos && a.name == b.name && a.desc == b.desc
        && a.defaultvalue == b.defaultvalue && a.datatype == b.datatype
        && a.implementation == b.implementation && a.varname == b.varname
        && a.bitsize == b.bitsize && a.slot_df == b.slot_df;
}

// The data type as the SPN table's selector shows it: a stored
// OCTET_STRING (9) is offered as the variable-size code 121.
quint16 shownType(quint16 code)
{
    return code == 9 ? 121 : code;
}

// The fields of an SPN that its row shows.
bool sameShownSPN(const ObjectDataBase::SPN &a, const ObjectDataBase::SPN &b)
{
    return a.spnnumber == b.spnnumber && a.name == b.name && shownType(a.datatype) == shownType(b.datatype)
        && a.implementation == b.implementation && a.varname == b.varname && a.bitsize == b.bitsize
        && a.slot_df == b.slot_df;
}

// The fields of a group that the panel shows.
bool sameShownPGN(const ObjectDataBase::PGN &a, const ObjectDataBase::PGN &b)
{
    return a.name == b.name && a.desc == b.desc && a.priority == b.priority && a.cycletime_ms == b.cycletime_ms
        && a.inhibittime_ms == b.inhibittime_ms && a.issafe == b.issafe
        && a.FD_TrailerFormat == b.FD_TrailerFormat && a.FD_AssuranceType == b.FD_AssuranceType
        && a.FD_AssuranceDataSize == b.FD_AssuranceDataSize;
}

bool samePGN(const ObjectDataBase::PGN &a, const ObjectDataBase::PGN &b)
{
    return a.number == b.number && a.edp_dp_key == b.edp_dp_key && a.priority == b.priority
        && a.cycletime_ms == b.cycletime_ms && a.inhibittime_ms == b.inhibittime_ms
        && a.mappingcount == b.mappingcount && a.direction == b.direction
        && a.srvt_ms == b.srvt_ms && a.issafe == b.issafe && a.name == b.name
        && a.FD_TrailerFormat == b.FD_TrailerFormat && a.FD_AssuranceType == b.FD_AssuranceType
        && a.FD_AssuranceDataSize == b.FD_AssuranceDataSize && a.desc == b.desc;
}

} // namespace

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
    mMoveUp = action(tr("Move up"), &J1939SignalForm::moveSpnUp, nullptr);
    mMoveDown = action(tr("Move down"), &J1939SignalForm::moveSpnDown, nullptr);
    mMoveDown->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    mMoveUp->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    mMoveDown->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    mMoveUp->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(mMoveDown);
    addAction(mMoveUp);

    ui->tableSPN->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->tableSPN->setSelectionBehavior(QAbstractItemView::SelectRows);
    mImportDialog = new PGNImportDialog(nullptr);
    ui->treeWidget->viewport()->installEventFilter(this);
    mStackPGNs = {0xEA00, 0xEE00, 0xEC00, 0xEB00, 0xE800, 0x0E00, 0xFED8, 0x2500, 0x0600, 0x0500};

    ui->tableWidget->resizeRowsToContents();
    int height = ui->tableWidget->horizontalHeader()->sizeHint().height() + 2;
    for (int r = 0; r < ui->tableWidget->rowCount(); ++r)
        height += ui->tableWidget->rowHeight(r);
    ui->tableWidget->setMaximumHeight(height);
    ui->treeWidget->addHeaderButton();
    connect(this, &BaseMainForm::newDatabase, this, &J1939SignalForm::newDatabaseSlot);
}

J1939SignalForm::~J1939SignalForm()
{
    delete mImportDialog.data();
    delete mMoveUp.data();
    delete mMoveDown.data();
    delete ui;
}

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
    saveData();
    mCurrentLine = line;
    updateData(ObjectDataBase::ChangeSet(ObjectDataBase::ChangeSet::ProjectChanged));
}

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
    switch (modification.kind) {
    case 15: {
        ObjectDataBase::PGN record;
        mProjectDatabase->getPGNData(mCurrentLine, modification.pgn, modification.direction, record);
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
        mSPNRowForRemoval = r;
        menu.addAction(mDelSPN);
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
    item->setText(0, tr("PGN %1 (0x%2) - %3").arg(pgn).arg(pgn, 0, 16).arg(record.name));
    item->setData(0, Qt::UserRole, pgn);
    colourPGNItem(item, pgn, record.issafe);
    return item;
}

void J1939SignalForm::updateTree()
{
    if (!mProjectDatabase)
        return;
    ObjectDataBase *db = mProjectDatabase.data();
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
        ui->treeWidget->insertTopLevelItem(0, mDiagBranch);
    } else {
        delete mDiagBranch;
        mDiagBranch = nullptr;
    }
    ui->treeWidget->insertTopLevelItem(0, mStackBranch);
    ui->treeWidget->insertTopLevelItem(0, mReceiveBranch);
    ui->treeWidget->insertTopLevelItem(0, mTransmitBranch);

    db->cacheAllSpnDataForLine(mCurrentLine);
    const bool corvane = QCoreApplication::applicationName() == QLatin1String("CAN Corvane");
    for (quint8 direction : {Transmit, Receive}) {
        QTreeWidgetItem *branch = direction == Transmit ? mTransmitBranch : mReceiveBranch;
        for (quint32 pgn : db->getPGNs(mCurrentLine, direction, false)) {
            if (pgn == 0xEE00 && (direction == Transmit || !corvane))
                continue;
            ObjectDataBase::PGN record;
            db->getPGNData(mCurrentLine, pgn, direction, record);
            QTreeWidgetItem *item = makePGNItem(pgn, record);
            branch->addChild(item);
            for (quint32 spn : db->getSPNs(mCurrentLine, pgn, direction)) {
                ObjectDataBase::SPN spnRecord;
                db->getSPNData(mCurrentLine, pgn, direction, spn, spnRecord);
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

    for (quint8 n = 1; n <= 32; ++n) {
        const quint32 a = settingNumber(db->getJ1939SettingsValue(QStringLiteral("diagsupport_dm%1").arg(n)));
        const quint32 b = settingNumber(db->getJ1939SettingsValue(QStringLiteral("diagsupport_dmtool%1").arg(n)));
        const quint32 p = getPGNforDM(n);
        if (a == 0 && b == 0) {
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
            if (!mStackPGNs.contains(p))
                mStackPGNs.append(p);
        }
    }
    db->clearAllCachedSpnData();
    mTransmitBranch->setExpanded(txExpanded);
    mReceiveBranch->setExpanded(rxExpanded);
}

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
    return qint32(ui->treeWidget->currentItem()->text(0).section(QLatin1Char(' '), 1, 1).toUInt());
}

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
    const bool blocked = ui->tableSPN->blockSignals(true);
    savePGNData();
    mCurrentPGN = getCurPGN();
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

void J1939SignalForm::updatePGNData()
{
    QTableWidget *timing = ui->tableWidget;
    if (mCurrentPGN == -1) {
        ui->lblPGNNumber->clear();
        ui->edtPgnName->clear();
        ui->txtPGNDescription->clear();
        for (int r = 0; r < 5; ++r)
            timing->item(r, 0)->setText(QStringLiteral("0"));
        setPanelEnabled(false);
        clearSPNTable();
        ui->cbSDM->setChecked(false);
        return;
    }
    mTotalBytes = 0;
    const quint32 pgn = quint32(mCurrentPGN);
    QString label = tr("%1 / 0x%2").arg(pgn).arg(pgn, 0, 16);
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
    ui->edtPgnName->setText(record.name);
    ui->txtPGNDescription->setText(record.desc);
    mLoadedNameText = ui->edtPgnName->text();
    mLoadedDescText = ui->txtPGNDescription->toPlainText();
    timing->item(0, 0)->setText(QString::number(record.cycletime_ms));
    timing->item(1, 0)->setText(QString::number(record.inhibittime_ms));
    timing->item(2, 0)->setText(QString::number(record.priority));
    ui->cbDirection->setEnabled(true);
    ui->cbSDM->setChecked(record.issafe);
    auto label0 = timing->verticalHeaderItem(0);
    auto label1 = timing->verticalHeaderItem(1);
    ui->cbDirection->setCurrentIndex(record.direction == Transmit ? 0 : 1);
    if (!record.issafe) {
        label0->setText(record.direction == Transmit ? tr("Cycle Time (ms)") : tr("Monitoring Time (ms)"));
        label1->setText(tr("Inhibit Time (ms)"));
    } else {
        label0->setText(tr("SCT (ms)"));
        label1->setText(mShownDirection == Receive ? tr("SRVT (ms)") : tr("Inhibit Time (ms)"));
    }
    const Qt::ItemFlags editable = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    const Qt::ItemFlags readOnly = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    for (int r = 0; r < 3; ++r)
        timing->item(r, 0)->setFlags(editable);
    timing->item(3, 0)->setText((pgn & ExtendedDataPageBit) ? QStringLiteral("1") : QStringLiteral("0"));
    timing->item(4, 0)->setText((pgn & DataPageBit) ? QStringLiteral("1") : QStringLiteral("0"));
    timing->item(3, 0)->setFlags(readOnly);
    timing->item(4, 0)->setFlags(readOnly);
    timing->item(4, 0)->setForeground((pgn & DataPageBit) ? DPBlue : QColor(Qt::black));
    ui->cbDirection->setEnabled(false);
    mLoadedPGN = record;

    ui->tabWidget->setCurrentIndex(0);
    if (settingNumber(mProjectDatabase->getGeneralSettingsValue(QStringLiteral("canfd_supported"))) == 0) {
        if (ui->tabWidget->count() > 2)
            ui->tabWidget->removeTab(2);
    } else if (ui->tabWidget->indexOf(ui->tab_3) < 0) {
        ui->tab_3->show();
        ui->tabWidget->addTab(ui->tab_3, tr("FD Trailer"));
    }
    ui->cbFDTrailerFormat->setCurrentIndex(record.FD_TrailerFormat);
    ui->cbFDADT->setCurrentIndex(record.FD_AssuranceType);
    ui->spAssuranceDS->setValue(record.FD_AssuranceDataSize);
    fillSPNTable();
}

void J1939SignalForm::savePGNData()
{
    if (mCurrentPGN == -1 || mStackPGNs.contains(quint32(mCurrentPGN)) || !mProjectDatabase)
        return;
    ObjectDataBase *db = mProjectDatabase.data();
    const quint32 pgn = quint32(mCurrentPGN);
    QTableWidget *table = ui->tableSPN;

    // The panel's edits are written over what the project holds now, which
    // another window (an import, the comparison) may have changed since the
    // load: a group removed meanwhile is not brought back, and a field the
    // user left as the panel showed it keeps the project's value.
    ObjectDataBase::PGN stored;
    if (!db->getPGNData(mCurrentLine, pgn, mShownDirection, stored))
        return;
    ObjectDataBase::PGN record = stored;
    record.number = pgn;
    // What the panel shows after the save: the load's picture with the
    // fields the user changed.
    ObjectDataBase::PGN shown = mLoadedPGN;
    // A text left as the load showed it counts as unchanged: the fields may
    // show a stored text otherwise than it is kept (rich text, line ends).
    const QString name = ui->edtPgnName->text();
    if (name != mLoadedNameText)
        record.name = shown.name = name;
    const QString desc = ui->txtPGNDescription->toPlainText();
    if (desc != mLoadedDescText)
        record.desc = shown.desc = desc;
    const quint16 cycle = quint16(clamped(ui->tableWidget->item(0, 0)->text(), 0xFFFF));
    if (cycle != mLoadedPGN.cycletime_ms)
        record.cycletime_ms = shown.cycletime_ms = cycle;
    const quint16 inhibit = quint16(clamped(ui->tableWidget->item(1, 0)->text(), 0xFFFF));
    if (inhibit != mLoadedPGN.inhibittime_ms)
        record.inhibittime_ms = shown.inhibittime_ms = inhibit;
    const quint8 priority = quint8(clamped(ui->tableWidget->item(2, 0)->text(), 0xFF));
    if (priority != mLoadedPGN.priority)
        record.priority = shown.priority = priority;
    const bool safe = ui->cbSDM->isChecked();
    if (safe != mLoadedPGN.issafe)
        record.issafe = shown.issafe = safe;
    // A stored value that the boxes cannot show (a format above 5, a type
    // above 3, a size above the spin box's range) stays as stored until the
    // user picks another one.
    const int trailerFormat = ui->cbFDTrailerFormat->currentIndex();
    if (trailerFormat >= 0 && quint8(trailerFormat) != mLoadedPGN.FD_TrailerFormat)
        record.FD_TrailerFormat = shown.FD_TrailerFormat = quint8(trailerFormat);
    const int assuranceType = ui->cbFDADT->currentIndex();
    if (assuranceType >= 0 && quint8(assuranceType) != mLoadedPGN.FD_AssuranceType)
        record.FD_AssuranceType = shown.FD_AssuranceType = quint8(assuranceType);
    const int assuranceSize = ui->spAssuranceDS->value();
    if (assuranceSize != qMin(int(mLoadedPGN.FD_AssuranceDataSize), ui->spAssuranceDS->maximum()))
        record.FD_AssuranceDataSize = shown.FD_AssuranceDataSize = quint8(assuranceSize);

    // The SPNs the rows were filled from, as the project holds them now,
    // read before any row is written.
    QHash<quint32, ObjectDataBase::SPN> current;
    for (auto it = mLoadedSPNs.cbegin(); it != mLoadedSPNs.cend(); ++it) {
        ObjectDataBase::SPN spn;
        if (db->getSPNData(mCurrentLine, pgn, mShownDirection, it.key(), spn))
            current.insert(it.key(), spn);
    }
    const QList<quint32> oldSPNs = db->getSPNs(mCurrentLine, pgn, mShownDirection);
    QSet<quint32> written;
    QHash<quint32, ObjectDataBase::SPN> shownSPNs;
    QList<int> gone;
    quint8 position = 0;
    for (int r = 0; r < table->rowCount(); ++r) {
        ObjectDataBase::SPN spn;
        ObjectDataBase::SPN rowShown;
        if (!spnOfRow(r, current, position, spn, rowShown)) {
            gone << r;
            continue;
        }
        ++position;
        ObjectDataBase::SPN existing;
        const bool exists = db->getSPNData(mCurrentLine, pgn, mShownDirection, spn.spnnumber, existing);
        if (!exists || !sameSPN(spn, existing) || written.contains(spn.spnnumber))
            db->addSPN(mCurrentLine, pgn, mShownDirection, spn.spnnumber, spn);
        written.insert(spn.spnnumber);
        shownSPNs.insert(spn.spnnumber, rowShown);
        table->item(r, 0)->setData(LoadedNumberRole, QVariant(spn.spnnumber));
    }
    // Deleted: the SPNs the table showed that no row saves any more (a row
    // removed, a number edited); an SPN added elsewhere since stays.
    for (quint32 old : oldSPNs)
        if (!written.contains(old) && mLoadedSPNs.contains(old))
            db->delSPN(mCurrentLine, pgn, mShownDirection, old);
    // A row whose SPN was removed elsewhere keeps its picture, so that a
    // later save passes it over again, until the page shows the group anew.
    for (int r : qAsConst(gone)) {
        const quint32 loaded = table->item(r, 0)->data(LoadedNumberRole).toUInt();
        if (!shownSPNs.contains(loaded))
            shownSPNs.insert(loaded, mLoadedSPNs.value(loaded));
    }
    mLoadedSPNs = shownSPNs;
    if (mSPNRowsRearranged)
        record.mappingcount = quint16(db->getSPNs(mCurrentLine, pgn, mShownDirection).size());
    mSPNRowsRearranged = false;

    // The direction box is disabled: it shows the direction of the load.
    if (mShownDirection != (ui->cbDirection->currentIndex() == 0 ? Transmit : Receive))
        qDebug() << "wrong direction";
    if (!samePGN(record, stored)) {
        db->addPGN(mCurrentLine, pgn, record);
        qDebug() << "add " << pgn << (record.direction == Transmit ? " as TX" : " as Receive");
    }
    mLoadedPGN = shown;
    mLoadedNameText = name;
    mLoadedDescText = desc;
}

// Row r as the save writes it (spn) and as the row shows it afterwards
// (shown: the record it was filled from, with the fields the user changed).
// Each field the user can edit is compared with the field as the table
// showed it: a field left as shown keeps the value the project holds now,
// so that a row only looked at is not written (a NULL variable name stays
// NULL); an edited field takes the cell. current holds the project's SPNs
// of the numbers the rows were filled from; position is the row's place
// among the rows saved. False for a row filled from an SPN that the project
// no longer holds: it is not brought back.
bool J1939SignalForm::spnOfRow(int r, const QHash<quint32, ObjectDataBase::SPN> &current, quint8 position,
                               ObjectDataBase::SPN &spn, ObjectDataBase::SPN &shown)
{
    QTableWidget *table = ui->tableSPN;
    const quint32 pgn = quint32(mCurrentPGN);
    const quint32 number = quint32(readCInt32(itemText(table, r, 0)));
    QTableWidgetItem *first = table->item(r, 0);
    const QVariant loadedNumber = first ? first->data(LoadedNumberRole) : QVariant();
    const bool fromProject = loadedNumber.isValid() && mLoadedSPNs.contains(loadedNumber.toUInt());
    if (fromProject) {
        const auto now = current.constFind(loadedNumber.toUInt());
        if (now == current.constEnd())
            return false;
        spn = *now;
        shown = mLoadedSPNs.value(loadedNumber.toUInt());
    } else {
        // The row of "Add SPN": every cell is the user's. An SPN of that
        // number that the project holds keeps its description and default
        // value; a new one starts empty.
        spn = ObjectDataBase::SPN();
        spn.desc.clear();
        spn.defaultvalue = QStringLiteral("0");
        ObjectDataBase::SPN existing;
        if (mProjectDatabase->getSPNData(mCurrentLine, pgn, mShownDirection, number, existing)) {
            spn.desc = existing.desc;
            spn.defaultvalue = existing.defaultvalue;
        }
        shown = spn;
    }
    spn.pgnnumber = pgn;
    spn.direction = mShownDirection;
    spn.spnnumber = number;
    shown.spnnumber = number;

    QComboBox *selector = selectorAt(table, r);
    quint16 type = selector ? quint16(selector->currentData().toUInt()) : 0;
    if (first && first->data(KeptTypeRole).isValid())
        type = quint16(first->data(KeptTypeRole).toUInt());
    if (!fromProject || type != shownType(shown.datatype))
        spn.datatype = shown.datatype = type;

    QCheckBox *managed = managedBoxAt(table, r);
    const bool isManaged = managed && managed->isChecked();
    if (!fromProject || isManaged != (shown.implementation == 0))
        spn.implementation = shown.implementation = isManaged ? 0 : 2;

    const QString variable = itemText(table, r, 3);
    if (!fromProject || variable != shown.varname)
        spn.varname = shown.varname = variable;
    const quint16 bits = quint16(itemText(table, r, 4).toUInt());
    if (!fromProject || bits != shown.bitsize)
        spn.bitsize = shown.bitsize = bits;
    const QString name = itemText(table, r, 5);
    if (!fromProject || name != shown.name)
        spn.name = shown.name = name;
    const quint16 slot = quint16(itemText(table, r, 6).toUInt());
    if (!fromProject || slot != shown.slot_df)
        spn.slot_df = shown.slot_df = slot;

    // Rows added, removed or moved number the positions in table order;
    // otherwise an SPN keeps the position the project gives it.
    if (mSPNRowsRearranged || !fromProject)
        spn.pos = position;
    return true;
}

// Whether the panel shows the group as the project holds it: its record's
// shown fields, its SPNs in their order and each SPN's shown fields. The
// page's own saves keep this true; a write of another window makes it
// false.
bool J1939SignalForm::panelShowsProject() const
{
    ObjectDataBase *db = mProjectDatabase.data();
    const quint32 pgn = quint32(mCurrentPGN);
    ObjectDataBase::PGN stored;
    if (!db->getPGNData(mCurrentLine, pgn, mShownDirection, stored) || !sameShownPGN(stored, mLoadedPGN))
        return false;
    const QList<quint32> numbers = db->getSPNs(mCurrentLine, pgn, mShownDirection);
    QTableWidget *table = ui->tableSPN;
    if (numbers.size() != table->rowCount())
        return false;
    for (int r = 0; r < table->rowCount(); ++r) {
        const QTableWidgetItem *first = table->item(r, 0);
        const QVariant loaded = first ? first->data(LoadedNumberRole) : QVariant();
        if (!loaded.isValid() || loaded.toUInt() != numbers.at(r) || !mLoadedSPNs.contains(numbers.at(r)))
            return false;
        ObjectDataBase::SPN spn;
        if (!db->getSPNData(mCurrentLine, pgn, mShownDirection, numbers.at(r), spn))
            return false;
        spn.spnnumber = numbers.at(r);
        if (!sameShownSPN(spn, mLoadedSPNs.value(numbers.at(r))))
            return false;
    }
    return true;
}

// A notice names the shown group or one of its SPNs. When the project no
// longer holds what the panel shows, the user's pending edits are written
// first (over what the project holds now), then the panel shows the group
// as it is now, or nothing when it was removed.
void J1939SignalForm::followShownGroup()
{
    if (mCurrentPGN == -1 || mStackPGNs.contains(quint32(mCurrentPGN)) || !mProjectDatabase)
        return;
    if (panelShowsProject())
        return;
    savePGNData();
    if (!mProjectDatabase->existsPGN(mCurrentLine, quint32(mCurrentPGN), mShownDirection)) {
        mCurrentPGN = -1;
        updatePGNData();
        return;
    }
    // The load reads the direction of the tree's last choice; the group
    // shown keeps its own, and the tab shown stays.
    const quint8 direction = mCurrentDirection;
    const int tab = ui->tabWidget->currentIndex();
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
    for (int r = ui->tableSPN->rowCount() - 1; r >= 0; --r)
        ui->tableSPN->removeRow(r);
}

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
    for (int c = 0; c < table->columnCount(); ++c)
        table->setItem(row, c, new QTableWidgetItem());

    QComboBox *selector = createDataTypeSelector(this, this);
    table->setCellWidget(row, DataTypeColumn, selector);
    quint16 type = spn ? spn->datatype : quint16(5);
    if (type == 9)
        type = 121;
    setValueInCombobox(selector, QVariant(type));
    if (spn && !dataTypeCodes().contains(type))
        table->item(row, 0)->setData(KeptTypeRole, QVariant(spn->datatype));
    connect(selector, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &J1939SignalForm::handleSPNDataTypeChanged);
    connect(selector, QOverload<int>::of(&QComboBox::activated), this, [this, selector](int) {
        const int r = rowOfCellWidget(ui->tableSPN, selector, DataTypeColumn);
        if (r >= 0 && ui->tableSPN->item(r, 0))
            ui->tableSPN->item(r, 0)->setData(KeptTypeRole, QVariant());
    });

    QCheckBox *box = nullptr;
    table->setCellWidget(row, ManagedColumn,
                         createManagedBox(this, this, row,
                                          tr("A managed variable is managed by the J1939 stack and may only be accessed via API functions."),
                                          &box));
    connect(box, &QCheckBox::clicked, this, &J1939SignalForm::handleMVChanged);

    const Qt::ItemFlags editable = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    // The bit size is typed like the other numbers of the row; a fixed-width
    // type shows a stored bit size only when one was entered.
    table->item(row, 4)->setFlags(editable);
    if (!spn) {
        table->item(row, 3)->setFlags(editable);
        return;
    }
    table->item(row, 0)->setText(QString::number(spn->spnnumber));
    table->item(row, 0)->setData(LoadedNumberRole, QVariant(spn->spnnumber));
    table->item(row, 3)->setText(spn->varname);
    if (isVariableSize(type) || spn->bitsize != 0)
        table->item(row, 4)->setText(QString::number(spn->bitsize));
    table->item(row, 5)->setText(spn->name);
    table->item(row, 6)->setText(QString::number(spn->slot_df));
    if (spn->implementation == 0) {
        box->setChecked(true);
        applyManagedRule(row, true);
    }
}

void J1939SignalForm::fillSPNTable()
{
    qDebug() << "void J1939SignalForm::fillSPNTable()";
    QTableWidget *table = ui->tableSPN;
    clearSPNTable();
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
    quint16 bits = 0;
    bool green = true;
    int row = 0;
    mLoadedSPNs.clear();
    mSPNRowsRearranged = false;
    for (quint32 number : mProjectDatabase->getSPNs(mCurrentLine, pgn, mShownDirection)) {
        ObjectDataBase::SPN spn;
        mProjectDatabase->getSPNData(mCurrentLine, pgn, mShownDirection, number, spn);
        spn.spnnumber = number;
        mLoadedSPNs.insert(number, spn);
        insertSPNRow(row, &spn);
        table->item(row, 0)->setBackground(green ? lightGreen() : lightBlue());
        const quint16 type = spn.datatype == 9 ? 121 : spn.datatype;
        const quint16 width = isVariableSize(type) ? spn.bitsize
                                                   : quint16(COHelper::getDataLengthBits(type) & 0xFF);
        bits = quint16(bits + width);
        if (bits % 8 == 0)
            green = !green;
        ++row;
    }
    mSPNRowCount = quint16(table->rowCount());
    mTotalBits = bits;
    mTotalBytes = quint16((bits + 7) / 8);
    updateStatusLine();
}

void J1939SignalForm::handleSPNDataTypeChanged(int index)
{
    auto *selector = qobject_cast<QComboBox *>(sender());
    QTableWidget *table = ui->tableSPN;
    const int row = selector ? rowOfCellWidget(table, selector, DataTypeColumn) : table->currentRow();
    if (row < 0 || !selector)
        return;
    const quint16 code = quint16(selector->itemData(index).toUInt());
    // A fixed-width type clears the bit size typed for the previous type;
    // the cell stays open for a new one.
    if (QTableWidgetItem *bits = table->item(row, 4)) {
        if (!isVariableSize(code))
            bits->setText(QString());
    }
    if (QCheckBox *box = managedBoxAt(table, row)) {
        if (selector->currentIndex() < selector->count() - mDataTypeTailCount) {
            box->setEnabled(true);
        } else {
            box->setChecked(false);
            box->setEnabled(false);
        }
    }
}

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
    if (table->rowCount() > 0 && mSPNRowForRemoval >= 0)
        row = mSPNRowForRemoval + 1;
    if (row > table->rowCount())
        return;
    insertSPNRow(row, nullptr);
    mSPNRowsRearranged = true;
    saveData();
}

void J1939SignalForm::delSPNSlot()
{
    if (mSPNRowForRemoval < 0)
        return;
    ui->tableSPN->removeRow(mSPNRowForRemoval);
    mSPNRowForRemoval = -1;
    mSPNRowsRearranged = true;
    saveData();
}

QList<QTableWidgetItem *> J1939SignalForm::takeRow(QTableWidget *table, int row)
{
    QList<QTableWidgetItem *> items;
    for (int c = 0; c < table->columnCount(); ++c) {
        QTableWidgetItem *item = table->takeItem(row, c);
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

void J1939SignalForm::setRow(QTableWidget *table, int row, const QList<QTableWidgetItem *> &items)
{
    for (int c = 0; c < table->columnCount() && c < items.size(); ++c) {
        QWidget *cell = table->cellWidget(row, c);
        if (auto *box = cell ? cell->findChild<QCheckBox *>() : nullptr)
            box->setCheckState(Qt::CheckState(items[c]->data(Qt::UserRole + 1).toInt()));
        if (auto *selector = qobject_cast<QComboBox *>(cell))
            selector->setCurrentText(items[c]->data(Qt::UserRole + 2).toString());
        table->setItem(row, c, items[c]);
    }
}

void J1939SignalForm::swapRows(int a, int b)
{
    QTableWidget *table = ui->tableSPN;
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
    const int r = selected.first()->row();
    if (r == 0)
        return;
    swapRows(r, r - 1);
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
    record.direction = direction;
    mProjectDatabase->addPGN(mCurrentLine, pgn, record);
}

void J1939SignalForm::importPGNSlot()
{
    if (mImportDialog) {
        mImportDialog->setTargetLine(mCurrentLine);
        mImportDialog->setDirection(mTransmitBranchSelected);
        mImportDialog->setModal(true);
        Prompt::current().exec(mImportDialog.data());
    }
    updateTree();
}

void J1939SignalForm::delPGNSlot()
{
    const qint32 n = getCurPGN();
    if (mProjectDatabase)
        mProjectDatabase->delPGN(mCurrentLine, quint32(n), mCurrentDirection);
    mCurrentPGN = -1;
    updateData(ObjectDataBase::ChangeSet(ObjectDataBase::ChangeSet::ProjectChanged));
}

void J1939SignalForm::copyPGNSlot() { menuActionRequest(Copy); }
void J1939SignalForm::cutPGNSlot() { menuActionRequest(Cut); }
void J1939SignalForm::pastePGNSlot() { menuActionRequest(Paste); }

// Copies the PGN of the selected item's direction (set by getCurPGN).
void J1939SignalForm::copyPgn(quint32 pgn)
{
    if (!mProjectDatabase || !mProjectDatabase->existsPGN(mCurrentLine, pgn, mCurrentDirection))
        return;
    ObjectDataBase::PGN record;
    mProjectDatabase->getPGNData(mCurrentLine, pgn, mCurrentDirection, record);
    record.number = pgn;
    mPGNClipboard = record;
    mSPNClipboard.clear();
    for (quint32 spn : mProjectDatabase->getSPNs(mCurrentLine, pgn, mCurrentDirection)) {
        ObjectDataBase::SPN spnRecord;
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
    if (n != -1) {
        suggestion = quint32(n);
        while (mProjectDatabase->existsPGN(mCurrentLine, suggestion, mCurrentDirection))
            ++suggestion;
    }
    PgnDestinationDialog dialog(mPGNClipboard.name, suggestion, this);
    dialog.setModal(true);
    Prompt::current().exec(&dialog);
    const quint32 destination = dialog.getPgn();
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
    mPGNClipboard.name = dialog.getName();
    mPGNClipboard.direction = direction;
    ObjectDataBase::PGN record = mPGNClipboard;
    record.number = destination;
    mProjectDatabase->addPGN(mCurrentLine, destination, record);
    for (ObjectDataBase::SPN spn : mSPNClipboard) {
        spn.pgnnumber = destination;
        spn.direction = direction;
        mProjectDatabase->addSPN(mCurrentLine, destination, direction, spn.spnnumber, spn);
    }
}

void J1939SignalForm::menuActionRequest(BaseMainForm::MenuActionType action)
{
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
