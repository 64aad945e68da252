#include "mpdo_scannermaskform.h"

#include "ui_mpdo_scannermaskform.h"

#include "cantypes.h"
#include "cnumber.h"
#include "fieldnumberdelegate.h"

namespace {
constexpr int ColIndex = 0;
constexpr int ColSub = 1;
constexpr int ColBlock = 2;
constexpr int ColName = 3;
} // namespace

MPDO_ScannerMaskForm::MPDO_ScannerMaskForm(QWidget *parent)
    : BaseObjectMask(parent)
    , ui(new Ui::MPDO_ScannerMaskForm)
{
    ui->setupUi(this);
    auto *cells = new FieldNumberDelegate(ui->tblScannerList);
    cells->setMaximum(ColIndex, 0xFFFF);
    cells->setMaximum(ColSub, 0xFF);
    cells->setMaximum(ColBlock, 0xFF);
    ui->tblScannerList->setItemDelegate(cells);
}

MPDO_ScannerMaskForm::~MPDO_ScannerMaskForm()
{
    delete ui;
}

void MPDO_ScannerMaskForm::insertEntry(int row, const QStringList &cells, const QString &name)
{
    QTableWidget *table = ui->tblScannerList;
    table->insertRow(row);
    for (int column = ColIndex; column <= ColBlock; ++column)
        table->setItem(row, column, new QTableWidgetItem(cells.value(column)));
    // The name follows from index and sub-index: shown, never edited.
    auto *nameItem = new QTableWidgetItem(name);
    nameItem->setFlags(Qt::NoItemFlags);
    table->setItem(row, ColName, nameItem);
}

bool MPDO_ScannerMaskForm::updateData()
{
    QTableWidget *table = ui->tblScannerList;
    mBusy = true;
    for (int row = table->rowCount() - 1; row >= 0; --row)
        table->removeRow(row);
    if (mProjectDatabase) {
        for (const quint8 sub : mProjectDatabase->getSubIndices(mLine, mIndex, 1)) {
            const quint32 value = readCUInt32(mProjectDatabase->getSubIndexValue(mLine, mIndex, sub));
            const quint16 index = quint16((value >> 8) & 0xFFFF);
            const quint8 subIndex = quint8(value & 0xFF);
            insertEntry(table->rowCount(),
                        {tr("0x%1").arg(index, 4, 16, QLatin1Char('0')),
                         tr("0x%1").arg(subIndex, 2, 16, QLatin1Char('0')), tr("%1").arg(value >> 24)},
                        mProjectDatabase->getSubIndexName(mLine, index, subIndex, true));
        }
    }
    mBusy = false;
    setModified(false);
    return true;
}

bool MPDO_ScannerMaskForm::saveData()
{
    setModified(false);
    if (!mProjectDatabase)
        return true;
    ObjectDataBase *db = mProjectDatabase;
    mBusy = true;
    // Every entry is written from the record of the lowest entry as stored
    // before the save; an empty list takes the entries' profile type.
    const QList<quint8> subs = db->getSubIndices(mLine, mIndex, 1);
    ObjectDataBase::SUBINDEX_DATA_T record;
    if (subs.isEmpty() || !db->getSubIndexData(mLine, mIndex, subs.first(), record)) {
        record = ObjectDataBase::SUBINDEX_DATA_T();
        record.datatype = CAN::UNSIGNED32;
        record.accesstype = QStringLiteral("rw");
    }
    for (const quint8 sub : subs)
        db->delSubIndex(mLine, mIndex, sub, false);

    QTableWidget *table = ui->tblScannerList;
    const int rows = qMin(table->rowCount(), MaxEntries);
    auto cell = [table](int row, int column) {
        const QTableWidgetItem *item = table->item(row, column);
        return item ? readCUInt32(item->text()) : 0;
    };
    for (int k = 1; k <= rows; ++k) {
        const quint32 value = cell(k - 1, ColSub) + cell(k - 1, ColIndex) * 0x100u + cell(k - 1, ColBlock) * 0x1000000u;
        record.defaultvalue = QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0'));
        record.name = QStringLiteral("Scan %1").arg(k);
        db->addSubIndex(mLine, mIndex, quint8(k), record);
    }
    db->setSubIndexValue(mLine, mIndex, 0, QStringLiteral("%1").arg(rows));
    mBusy = false;
    return true;
}

void MPDO_ScannerMaskForm::on_btnAdd_clicked()
{
    QTableWidget *table = ui->tblScannerList;
    if (table->rowCount() >= MaxEntries)
        return;
    mBusy = true;
    const int current = table->currentRow();
    insertEntry(current >= 0 ? current + 1 : table->rowCount(), {}, QString());
    mBusy = false;
    setModified(true);
}

void MPDO_ScannerMaskForm::on_btnRemove_clicked()
{
    QTableWidget *table = ui->tblScannerList;
    const int current = table->currentRow();
    if (current < 0)
        return;
    mBusy = true;
    table->removeRow(current);
    mBusy = false;
    setModified(true);
}

void MPDO_ScannerMaskForm::on_btnRemoveAll_clicked()
{
    QTableWidget *table = ui->tblScannerList;
    if (table->rowCount() == 0)
        return;
    mBusy = true;
    for (int row = table->rowCount() - 1; row >= 0; --row)
        table->removeRow(row);
    mBusy = false;
    setModified(true);
}

void MPDO_ScannerMaskForm::on_tblScannerList_cellChanged(int row, int column)
{
    if (mBusy || column > ColBlock)
        return;
    setModified(true);
    QTableWidget *table = ui->tblScannerList;
    if (column == ColBlock || !table->item(row, ColIndex))
        return;
    const QTableWidgetItem *sub = table->item(row, ColSub);
    const quint32 index = readCUInt32(table->item(row, ColIndex)->text());
    const quint32 subIndex = sub ? readCUInt32(sub->text()) : 0;
    const QString name = mProjectDatabase
        ? mProjectDatabase->getSubIndexName(mLine, quint16(index & 0xFFFF), quint8(subIndex & 0xFF), true)
        : QString();
    if (QTableWidgetItem *nameItem = table->item(row, ColName))
        nameItem->setText(name);
}
