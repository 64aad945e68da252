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

int EB_6000_MaskForm::shownEntries() const
{
    // A row goes only directly below the others: after a missing sub-index
    // the following entries are not shown.
    int shown = 0;
    if (!mProjectDatabase)
        return shown;
    const int count = entryCount();
    while (shown < count && mProjectDatabase->existSubIndex(mLine, mIndex, quint8(shown + 1)))
        ++shown;
    return shown;
}

bool EB_6000_MaskForm::updateData()
{
    QTableWidget *table = ui->tableWidget;
    const QSignalBlocker quiet(table);
    table->setRowCount(0);
    mEdits.clear();
    const int shown = shownEntries();
    const SubIndexEdits::Text text = SubIndexEdits::hexText(8);
    for (int row = 0; row < shown; ++row) {
        const quint8 sub = quint8(row + 1);
        const quint32 value = readCUInt32(mProjectDatabase->getSubIndexValue(mLine, mIndex, sub));
        table->insertRow(row);
        // Class, instance offset and number are the bytes 3, 2 and 1 of the
        // entry, each a cell of its own.
        for (const int column : {ColClass, ColOffset, ColNumber}) {
            table->setItem(row, column, new QTableWidgetItem());
            const int shift = 8 * (3 - column);
            mEdits.bind(
                mIndex, sub, QStringLiteral("%1/%2").arg(row).arg(column), EditField(table, row, column),
                [shift](const SubIndexEdits::Record &r) {
                    return QVariant(QString::number((readCUInt32(r.defaultvalue) >> shift) & 0xFF));
                },
                [shift, text](SubIndexEdits::Record &r, const QVariant &v) {
                    const quint32 byte = (quint32(readCInt32(v.toString())) & 0xFF) << shift;
                    r.defaultvalue = text((readCUInt32(r.defaultvalue) & ~(0xFFu << shift)) | byte);
                });
        }
        auto *box = new QComboBox(table);
        for (const Function &function : Functions)
            box->addItem(tr(function.text), function.code);
        const int code = int(value & 0xFF);
        // A code without item gets one of its own, so that it shows and a
        // save keeps it unless the user picks a function.
        if (box->findData(code) < 0)
            box->addItem(tr("0x%1 (unknown)").arg(code, 2, 16, QLatin1Char('0')), code);
        connect(box, QOverload<int>::of(&QComboBox::activated), this, [this] { setModified(true); });
        table->setCellWidget(row, ColFunction, box);
        mEdits.bindBits(mIndex, sub, QStringLiteral("%1/%2").arg(row).arg(ColFunction),
                        EditField(table, row, ColFunction), 0xFFu, text);
    }
    loadEdits();
    return true;
}

bool EB_6000_MaskForm::refresh()
{
    if (isItemGone())
        return true;
    storeEdits();
    // The same entries: the user's changes stay; other entries are shown
    // anew.
    if (shownEntries() == ui->tableWidget->rowCount()) {
        const QSignalBlocker quiet(ui->tableWidget);
        fillEdits();
        return true;
    }
    return updateData();
}

bool EB_6000_MaskForm::saveData()
{
    // True whatever the writes answered; a refused write is reported in the
    // output.
    storeEdits();
    return true;
}
