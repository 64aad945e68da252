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
    // Text typed into a cell is an edit before it is committed.
    connect(cells, &FieldNumberDelegate::typed, this, [this] { setModified(true); });
    mEntries = std::make_unique<StoredEntries>(ui->tblDispatcher, 8);
    for (int column = 0; column < Columns; ++column) {
        // The two index columns are hexadecimal, the others decimal.
        const bool hex = Mask[column] == 0xFFFF;
        mEntries->bindField(
            column, Shift[column], Mask[column],
            [hex](quint64 field) {
                return QVariant(hex ? tr("0x%1").arg(field, 4, 16, QLatin1Char('0')) : tr("%1").arg(field));
            },
            [](const QVariant &cell) { return readCUInt64(cell.toString()); });
    }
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
    bindEntries(*mEntries);
    {
        // The cells the fill sets are no edits of the user.
        const QSignalBlocker quiet(ui->tblDispatcher);
        mEntries->fill([this](int row, const StoredEntries::Record &) { insertEntry(row, {}); });
    }
    setModified(false);
    return true;
}

bool MPDO_DispachterForm::saveData()
{
    // Every entry written at a new place takes the record of the lowest
    // entry as stored before the save; an empty list takes the entries'
    // profile type.
    const StoredEntries::Rules rules = mEntries->uniform(CAN::UNSIGNED64, QStringLiteral("Dispatch %1"));
    const QSignalBlocker quiet(ui->tblDispatcher);
    saveEntries(*mEntries, rules);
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
