#include "nmt_1f81_maskform.h"

#include "ui_nmt_1f81_maskform.h"

#include "cnumber.h"
#include "tablerowmenu.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QSpinBox>

namespace {
constexpr int Flags = 7;
constexpr int ColRetry = 7;
constexpr int ColGuard = 8;
constexpr int RowHeight = 37;
constexpr quint8 NewEntry = 255;

// The bit of a flag column: column 0 is bit 0, the others skip bit 1.
int flagShift(int column)
{
    return column == 0 ? 0 : column + 1;
}

quint32 flagBit(int column)
{
    return 1u << flagShift(column);
}
} // namespace

NMT_1F81_MaskForm::NMT_1F81_MaskForm(QWidget *parent)
    : BaseObjectMask(parent)
    , ui(new Ui::NMT_1F81_MaskForm)
{
    ui->setupUi(this);
    // Bit 1 is not shown and written as 0.
    mEntries = std::make_unique<StoredEntries>(ui->tableWidget, 4, 0xFFFFFFFDu);
    for (int column = 0; column < Flags; ++column)
        mEntries->bindBitField(column, flagShift(column));
    mEntries->bindSpinField(ColRetry, 8, 0xFF, 255);
    // The whole 16-bit field, so that a stored guard time survives a save.
    mEntries->bindSpinField(ColGuard, 16, 0xFFFF, 65535);
    mAddAction = new QAction(tr("Add node"), this);
    mDeleteAction = new QAction(tr("Delete node"), this);
    connect(mAddAction.data(), &QAction::triggered, this, &NMT_1F81_MaskForm::addEntry);
    connect(mDeleteAction.data(), &QAction::triggered, this, &NMT_1F81_MaskForm::deleteEntry);
    connect(ui->tableWidget, &QWidget::customContextMenuRequested, this, &NMT_1F81_MaskForm::displayContextMenu);
}

NMT_1F81_MaskForm::~NMT_1F81_MaskForm()
{
    delete ui;
}

QCheckBox *NMT_1F81_MaskForm::flagBox(int row, int column) const
{
    const QWidget *container = ui->tableWidget->cellWidget(row, column);
    return container ? container->findChild<QCheckBox *>() : nullptr;
}

QSpinBox *NMT_1F81_MaskForm::spinBox(int row, int column) const
{
    return qobject_cast<QSpinBox *>(ui->tableWidget->cellWidget(row, column));
}

void NMT_1F81_MaskForm::addRow(quint8 row, quint8 sub)
{
    quint32 value = 0;
    if (sub != NewEntry && mProjectDatabase)
        value = readCUInt32(mProjectDatabase->getSubIndexValue(mLine, mIndex, sub));
    QTableWidget *table = ui->tableWidget;
    table->insertRow(row);
    table->setRowHeight(row, RowHeight);

    for (int column = 0; column < Flags; ++column) {
        auto *container = new QWidget(table);
        auto *layout = new QHBoxLayout(container);
        layout->setAlignment(Qt::AlignCenter);
        layout->setSpacing(0);
        auto *box = new QCheckBox(container);
        box->setChecked(value & flagBit(column));
        connect(box, &QCheckBox::clicked, this, [this] { setModified(true); });
        layout->addWidget(box);
        table->setCellWidget(row, column, container);
    }
    auto *retry = new QSpinBox(table);
    retry->setRange(0, 255);
    retry->setValue(int((value >> 8) & 0xFF));
    // The whole 16-bit field, so that a stored guard time survives a save.
    auto *guard = new QSpinBox(table);
    guard->setRange(0, 65535);
    guard->setValue(int(value >> 16));
    for (QSpinBox *box : {retry, guard}) {
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this, &NMT_1F81_MaskForm::displayContextMenu);
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { setModified(true); });
        box->installEventFilter(this);
    }
    table->setCellWidget(row, ColRetry, retry);
    table->setCellWidget(row, ColGuard, guard);
}

bool NMT_1F81_MaskForm::updateData()
{
    bindEntries(*mEntries);
    // Gaps in the numbering close: the i-th entry is row i.
    mEntries->fill([this](int row, const StoredEntries::Record &) { addRow(quint8(row), NewEntry); });
    setModified(false);
    return true;
}

bool NMT_1F81_MaskForm::saveData()
{
    // New entries are copies of sub-index 1 (or of the lowest entry).
    saveEntries(*mEntries, StoredEntries::Rules());
    return true;
}

void NMT_1F81_MaskForm::addEntry()
{
    QTableWidget *table = ui->tableWidget;
    const int current = table->currentRow();
    if (current < 0 || table->rowCount() >= MaxEntries)
        return;
    addRow(quint8(current + 1), NewEntry);
    setModified(true);
}

void NMT_1F81_MaskForm::deleteEntry()
{
    // The first row, sub-index 1, is the model of every new entry.
    const int current = ui->tableWidget->currentRow();
    if (current <= 0)
        return;
    ui->tableWidget->removeRow(current);
    setModified(true);
}

void NMT_1F81_MaskForm::displayContextMenu(const QPoint &pos)
{
    TableRowMenu::show(this, ui->tableWidget, sender(), pos, mAddAction, mDeleteAction);
}

bool NMT_1F81_MaskForm::eventFilter(QObject *watched, QEvent *event)
{
    // The wheel over a spin box of the table goes to the mask instead of
    // changing the value.
    if (event->type() == QEvent::Wheel) {
        QCoreApplication::sendEvent(this, event);
        return true;
    }
    return BaseObjectMask::eventFilter(watched, event);
}
