#include "eb_6000_maskform.h"

#include "ui_eb_6000_maskform.h"

#include "cnumber.h"
#include "fieldnumberdelegate.h"

#include <QComboBox>

namespace {
constexpr int ColClass = 0;
constexpr int ColOffset = 1;
constexpr int ColNumber = 2;
constexpr int ColFunction = 3;
constexpr int ColumnWidth = 100;

struct Function
{
    int code;
    const char *text;
};
const Function Functions[] = {
    {0, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "reserved")},
    {1, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "reserved")},
    {2, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "GAO")},
    {3, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "reserved")},
    {4, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "EBC")},
    {5, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "Voltage Converter")},
    {6, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "Battery Pack")},
    {7, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "Motor Controller Unit")},
    {8, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "Load Monitoring Unit")},
    {9, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "HMI Control Unit")},
    {10, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "Security Unit")},
    {11, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "Sensor Unit")},
    {12, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "Gateway Unit")},
    {13, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "Generator Unit")},
    {14, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "Load Unit")},
    {0x80, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "Manufacturer Specific (passive)")},
    {0x81, QT_TRANSLATE_NOOP("EB_6000_MaskForm", "Manufacturer Specific (active)")},
};
} // namespace

EB_6000_MaskForm::EB_6000_MaskForm(QWidget *parent)
    : BaseObjectMask(parent)
    , ui(new Ui::EB_6000_MaskForm)
{
    ui->setupUi(this);
    for (int column = ColClass; column <= ColFunction; ++column)
        ui->tableWidget->setColumnWidth(column, ColumnWidth);
    auto *cells = new FieldNumberDelegate(ui->tableWidget);
    for (int column = ColClass; column <= ColNumber; ++column)
        cells->setMaximum(column, 0xFF);
    ui->tableWidget->setItemDelegate(cells);
    // The fill blocks the table's signals: a changed cell is the user's.
    connect(ui->tableWidget, &QTableWidget::cellChanged, this, [this] { setModified(true); });
}

EB_6000_MaskForm::~EB_6000_MaskForm()
{
    delete ui;
}

QComboBox *EB_6000_MaskForm::functionBox(int row) const
{
    return qobject_cast<QComboBox *>(ui->tableWidget->cellWidget(row, ColFunction));
}

int EB_6000_MaskForm::entryCount() const
{
    const int count = readCInt32(mProjectDatabase->getSubIndexValue(mLine, mIndex, 0)) & 0xFF;
    return count >= 128 ? MaxEntries : count;
}

bool EB_6000_MaskForm::updateData()
{
    QTableWidget *table = ui->tableWidget;
    const QSignalBlocker quiet(table);
    table->setRowCount(0);
    if (mProjectDatabase) {
        const int count = entryCount();
        for (int k = 1; k <= count; ++k) {
            // A row goes only directly below the others: after a missing
            // sub-index the following entries are not shown.
            if (!mProjectDatabase->existSubIndex(mLine, mIndex, quint8(k)) || table->rowCount() != k - 1)
                continue;
            const quint32 value = readCUInt32(mProjectDatabase->getSubIndexValue(mLine, mIndex, quint8(k)));
            const int row = k - 1;
            table->insertRow(row);
            table->setItem(row, ColClass, new QTableWidgetItem(tr("%1").arg(value >> 24)));
            table->setItem(row, ColOffset, new QTableWidgetItem(tr("%1").arg((value >> 16) & 0xFF)));
            table->setItem(row, ColNumber, new QTableWidgetItem(tr("%1").arg((value >> 8) & 0xFF)));
            auto *box = new QComboBox(table);
            for (const Function &function : Functions)
                box->addItem(tr(function.text), function.code);
            const int code = int(value & 0xFF);
            // A code without item gets one of its own, so that it shows and
            // a save keeps it unless the user picks a function.
            if (!setComboboxValue(box, code)) {
                box->addItem(tr("0x%1 (unknown)").arg(code, 2, 16, QLatin1Char('0')), code);
                box->setCurrentIndex(box->count() - 1);
            }
            connect(box, QOverload<int>::of(&QComboBox::activated), this, [this] { setModified(true); });
            table->setCellWidget(row, ColFunction, box);
        }
    }
    setModified(false);
    return true;
}

bool EB_6000_MaskForm::saveData()
{
    setModified(false);
    if (!mProjectDatabase)
        return true;
    QTableWidget *table = ui->tableWidget;
    const int count = entryCount();
    for (int k = 1; k <= count; ++k) {
        if (!mProjectDatabase->existSubIndex(mLine, mIndex, quint8(k)))
            continue;
        const quint32 old = readCUInt32(mProjectDatabase->getSubIndexValue(mLine, mIndex, quint8(k)));
        const int row = k - 1;
        if (row >= table->rowCount() || !table->item(row, ColClass))
            continue;
        auto field = [table, row](int column) {
            const QTableWidgetItem *item = table->item(row, column);
            return item ? quint32(readCInt32(item->text())) : 0u;
        };
        const QComboBox *box = functionBox(row);
        const quint32 function = box ? quint32(box->currentData().toInt()) : 0u;
        const quint32 value = (field(ColClass) << 24) | (field(ColOffset) << 16) | (field(ColNumber) << 8) | function;
        // An unchanged entry keeps its stored text, whatever its notation.
        if (value == old)
            continue;
        mProjectDatabase->setSubIndexValue(mLine, mIndex, quint8(k),
                                           QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0')));
    }
    return true;
}
