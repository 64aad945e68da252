/*
 * Carries one set of target settings between the caller and the widgets, either as typed values
 * (setValues, getValues) or as texts under fixed names (shownTexts, showText). The text pair lets
 * an entry be shown again exactly as typed, even one that getValues would read as 0. Five values
 * sit in column 1 of a table, the defines in a text box.
 */
#include "targetsettingsform.h"

#include "cnumber.h"
#include "highlighters.h"
#include "ui_targetsettingsform.h"

#include <QCheckBox>
#include <QComboBox>

namespace {
// These numbers must match the row order of tblTarget in the form design; a row moved there but
// not here would put values into the wrong cells.
enum Row { TimerRow = 0, EndianRow = 1, FilterRow = 2, GroupFilterRow = 3, TargetIdRow = 4 };
constexpr int ValueColumn = 1;
} // namespace

TargetSettingsForm::TargetSettingsForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::TargetSettingsForm)
{
    ui->setupUi(this);
    // The entry order is the stored value: index 0 is little and index 1 big endian. The table
    // takes ownership of the widgets set into its cells.
    auto *endian = new QComboBox(this);
    endian->addItem(tr("Little Endian"));
    endian->addItem(tr("Big Endian"));
    ui->tblTarget->setCellWidget(EndianRow, ValueColumn, endian);
    ui->tblTarget->setCellWidget(FilterRow, ValueColumn, new QCheckBox(this));
    ui->tblTarget->setCellWidget(GroupFilterRow, ValueColumn, new QCheckBox(this));
    mHighlighter = new AnsiCHighlighter(ui->txtTargetDefines->document());
}

TargetSettingsForm::~TargetSettingsForm()
{
    delete ui;
}

void TargetSettingsForm::setValues(unsigned int timer, unsigned char endian, unsigned char filter,
                                   unsigned char groupFilter, const QString &defines,
                                   const QString &targetId)
{
    QTableWidget *table = ui->tblTarget;
    if (QTableWidgetItem *item = table->item(TimerRow, ValueColumn))
        item->setText(QString::number(timer));
    // With two entries, 0 and 1 select one, while 2 or 255 gives -1 and clears the box.
    if (auto *box = qobject_cast<QComboBox *>(table->cellWidget(EndianRow, ValueColumn)))
        box->setCurrentIndex(endian < box->count() ? int(endian) : -1);
    if (auto *box = qobject_cast<QCheckBox *>(table->cellWidget(FilterRow, ValueColumn)))
        box->setChecked(filter != 0);
    if (auto *box = qobject_cast<QCheckBox *>(table->cellWidget(GroupFilterRow, ValueColumn)))
        box->setChecked(groupFilter != 0);
    if (QTableWidgetItem *item = table->item(TargetIdRow, ValueColumn))
        item->setText(targetId);
    ui->txtTargetDefines->setPlainText(defines);
}

void TargetSettingsForm::getValues(unsigned int &timer, unsigned char &endian,
                                   unsigned char &filter, unsigned char &groupFilter,
                                   QString &defines, QString &targetId)
{
    QTableWidget *table = ui->tblTarget;
    if (QTableWidgetItem *item = table->item(TimerRow, ValueColumn))
        timer = readCUInt32(item->text());
    // An empty box has index -1, which narrows to 255. Passing 255 back to setValues clears the
    // box again, so the empty state survives the round trip.
    if (auto *box = qobject_cast<QComboBox *>(table->cellWidget(EndianRow, ValueColumn)))
        endian = quint8(box->currentIndex());
    if (auto *box = qobject_cast<QCheckBox *>(table->cellWidget(FilterRow, ValueColumn)))
        filter = box->isChecked() ? 1 : 0;
    if (auto *box = qobject_cast<QCheckBox *>(table->cellWidget(GroupFilterRow, ValueColumn)))
        groupFilter = box->isChecked() ? 1 : 0;
    if (QTableWidgetItem *item = table->item(TargetIdRow, ValueColumn))
        targetId = item->text();
    defines = ui->txtTargetDefines->toPlainText();
}

// A timer typed as 0x10 is returned here as "0x10", where getValues gives 16. A missing cell gives
// an empty text and a missing check box "0".
QMap<QString, QString> TargetSettingsForm::shownTexts() const
{
    QMap<QString, QString> texts;
    const QTableWidget *table = ui->tblTarget;
    auto cell = [table](int row) {
        const QTableWidgetItem *item = table->item(row, ValueColumn);
        return item ? item->text() : QString();
    };
    auto check = [table](int row) {
        const auto *box = qobject_cast<const QCheckBox *>(table->cellWidget(row, ValueColumn));
        return QString::number(box && box->isChecked() ? 1 : 0);
    };
    texts.insert(QStringLiteral("timer"), cell(TimerRow));
    // Without the box the key is left out of the map; an empty box is stored as "-1".
    if (const auto *box = qobject_cast<const QComboBox *>(table->cellWidget(EndianRow, ValueColumn)))
        texts.insert(QStringLiteral("endianess"), QString::number(box->currentIndex()));
    texts.insert(QStringLiteral("fullcan"), check(FilterRow));
    texts.insert(QStringLiteral("groupfilter"), check(GroupFilterRow));
    texts.insert(QStringLiteral("targetid"), cell(TargetIdRow));
    texts.insert(QStringLiteral("defines"), ui->txtTargetDefines->toPlainText());
    return texts;
}

void TargetSettingsForm::showText(const QString &name, const QString &text)
{
    QTableWidget *table = ui->tblTarget;
    auto setCell = [table](int row, const QString &value) {
        if (QTableWidgetItem *item = table->item(row, ValueColumn))
            item->setText(value);
    };
    // Only the exact text "1" switches the box on; an empty text or "true" switches it off.
    auto setCheck = [table](int row, const QString &value) {
        if (auto *box = qobject_cast<QCheckBox *>(table->cellWidget(row, ValueColumn)))
            box->setChecked(value == QLatin1String("1"));
    };
    if (name == QLatin1String("timer")) {
        setCell(TimerRow, text);
    } else if (name == QLatin1String("endianess")) {
        // "-1" from shownTexts clears the box again. A text that is no number converts to 0 and so
        // selects little endian.
        if (auto *box = qobject_cast<QComboBox *>(table->cellWidget(EndianRow, ValueColumn)))
            box->setCurrentIndex(text.toInt());
    } else if (name == QLatin1String("fullcan")) {
        setCheck(FilterRow, text);
    } else if (name == QLatin1String("groupfilter")) {
        setCheck(GroupFilterRow, text);
    } else if (name == QLatin1String("targetid")) {
        setCell(TargetIdRow, text);
    } else if (name == QLatin1String("defines")) {
        ui->txtTargetDefines->setPlainText(text);
    }
}
