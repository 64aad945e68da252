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
    // Text typed into a cell is an edit before it is committed.
    connect(cells, &FieldNumberDelegate::typed, this, [this] { setModified(true); });

    mEntries = std::make_unique<StoredEntries>(ui->tblScannerList, 8, 0xFFFFFFFFu);
    const auto number = [](const QVariant &cell) { return readCUInt64(cell.toString()); };
    mEntries->bindField(
        ColIndex, 8, 0xFFFF, [](quint64 field) { return QVariant(tr("0x%1").arg(field, 4, 16, QLatin1Char('0'))); },
        number);
    mEntries->bindField(
        ColSub, 0, 0xFF, [](quint64 field) { return QVariant(tr("0x%1").arg(field, 2, 16, QLatin1Char('0'))); },
        number);
    mEntries->bindField(
        ColBlock, 24, 0xFF, [](quint64 field) { return QVariant(tr("%1").arg(field)); }, number);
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
    bindEntries(*mEntries);
    mBusy = true;
    mEntries->fill([this](int row, const StoredEntries::Record &record) {
        const quint32 value = quint32(mEntries->value(record));
        insertEntry(row, {}, entryName(quint16((value >> 8) & 0xFFFF), quint8(value & 0xFF)));
    });
    mBusy = false;
    setModified(false);
    return true;
}

QString MPDO_ScannerMaskForm::entryName(quint16 index, quint8 subIndex) const
{
    return mProjectDatabase ? mProjectDatabase->getSubIndexName(mLine, index, subIndex, true) : QString();
}

bool MPDO_ScannerMaskForm::saveData()
{
    // Every entry written at a new place takes the record of the lowest
    // entry as stored before the save; an empty list takes the entries'
    // profile type.
    const StoredEntries::Rules rules = mEntries->uniform(CAN::UNSIGNED32, QStringLiteral("Scan %1"));
    mBusy = true;
    saveEntries(*mEntries, rules);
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
    const QString name = entryName(quint16(index & 0xFFFF), quint8(subIndex & 0xFF));
    if (QTableWidgetItem *nameItem = table->item(row, ColName))
        nameItem->setText(name);
}
