#include "mpdo_dispachterform.h"

#include "ui_mpdo_dispachterform.h"

#include "cnumber.h"
#include "fieldnumberdelegate.h"

namespace {
constexpr int Columns = 6;
// Where each column's field starts in the entry, and its width.
constexpr int Shift[Columns] = {56, 40, 32, 16, 8, 0};
constexpr quint64 Mask[Columns] = {0xFF, 0xFFFF, 0xFF, 0xFFFF, 0xFF, 0xFF};
} // namespace

MPDO_DispachterForm::MPDO_DispachterForm(QWidget *parent)
    : BaseObjectMask(parent)
    , ui(new Ui::MPDO_DispachterForm)
{
    ui->setupUi(this);
    auto *cells = new FieldNumberDelegate(ui->tblDispatcher);
    for (int column = 0; column < Columns; ++column)
        cells->setMaximum(column, Mask[column]);
    ui->tblDispatcher->setItemDelegate(cells);
    // Any edit of a cell is the user's: the mask's own fills block the
    // table's signals.
    connect(ui->tblDispatcher, &QTableWidget::cellChanged, this, [this] { setModified(true); });
}

MPDO_DispachterForm::~MPDO_DispachterForm()
{
    delete ui;
}

void MPDO_DispachterForm::insertEntry(int row, const QStringList &cells)
{
    QTableWidget *table = ui->tblDispatcher;
    const QSignalBlocker quiet(table);
    table->insertRow(row);
    for (int column = 0; column < Columns; ++column)
        table->setItem(row, column, new QTableWidgetItem(cells.value(column)));
}

bool MPDO_DispachterForm::updateData()
{
    QTableWidget *table = ui->tblDispatcher;
    {
        const QSignalBlocker quiet(table);
        for (int row = table->rowCount() - 1; row >= 0; --row)
            table->removeRow(row);
    }
    if (mProjectDatabase) {
        for (const quint8 sub : mProjectDatabase->getSubIndices(mLine, mIndex, 1)) {
            const quint64 value = readCUInt64(mProjectDatabase->getSubIndexValue(mLine, mIndex, sub));
            QStringList cells;
            for (int column = 0; column < Columns; ++column) {
                const quint64 field = (value >> Shift[column]) & Mask[column];
                // The two index columns are hexadecimal, the others decimal.
                cells << (Mask[column] == 0xFFFF ? tr("0x%1").arg(field, 4, 16, QLatin1Char('0'))
                                                 : tr("%1").arg(field));
            }
            insertEntry(table->rowCount(), cells);
        }
    }
    setModified(false);
    return true;
}

bool MPDO_DispachterForm::saveData()
{
    setModified(false);
    if (!mProjectDatabase)
        return true;
    ObjectDataBase *db = mProjectDatabase;
    // Every entry is written from the record of the lowest entry as stored
    // before the save; an empty list takes the entries' profile type.
    const QList<quint8> subs = db->getSubIndices(mLine, mIndex, 1);
    ObjectDataBase::SUBINDEX_DATA_T record;
    if (subs.isEmpty() || !db->getSubIndexData(mLine, mIndex, subs.first(), record)) {
        record = ObjectDataBase::SUBINDEX_DATA_T();
        record.datatype = CAN::UNSIGNED64;
        record.accesstype = QStringLiteral("rw");
    }
    for (const quint8 sub : subs)
        db->delSubIndex(mLine, mIndex, sub, false);

    QTableWidget *table = ui->tblDispatcher;
    const int rows = qMin(table->rowCount(), MaxEntries);
    for (int k = 1; k <= rows; ++k) {
        quint64 value = 0;
        for (int column = 0; column < Columns; ++column) {
            const QTableWidgetItem *item = table->item(k - 1, column);
            value += (item ? readCUInt64(item->text()) : 0) << Shift[column];
        }
        record.defaultvalue = QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0'));
        record.name = QStringLiteral("Dispatch %1").arg(k);
        db->addSubIndex(mLine, mIndex, quint8(k), record);
    }
    db->setSubIndexValue(mLine, mIndex, 0, QStringLiteral("%1").arg(rows));
    return true;
}

void MPDO_DispachterForm::on_btnAdd_clicked()
{
    QTableWidget *table = ui->tblDispatcher;
    if (table->rowCount() >= MaxEntries)
        return;
    const int current = table->currentRow();
    insertEntry(current >= 0 ? current + 1 : table->rowCount(), {});
    setModified(true);
}

void MPDO_DispachterForm::on_btnRemove_clicked()
{
    QTableWidget *table = ui->tblDispatcher;
    const int current = table->currentRow();
    if (current < 0)
        return;
    table->removeRow(current);
    setModified(true);
}

void MPDO_DispachterForm::on_btnRemoveAll_clicked()
{
    QTableWidget *table = ui->tblDispatcher;
    if (table->rowCount() == 0)
        return;
    for (int row = table->rowCount() - 1; row >= 0; --row)
        table->removeRow(row);
    setModified(true);
}
