/*
 * Three dependent lists, line, object and position, are filled from the project, and the entry
 * shown in each is read back as a number. Every entry begins with its number, so the entry text is
 * the only store of the result. A change of line refills objects and positions, a change of object
 * refills positions, and either ends by refreshing the overwrite hint.
 */
#include "subselectdialog.h"

#include "ui_subselectdialog.h"

#include "cnumber.h"

#include <QPushButton>

namespace {

// The first word of an entry ("0x2001 Motor", "6 free sub") as a number
// in C notation; 0 for an empty list or a word that is no number.
quint32 firstNumber(const QComboBox *box)
{
    const QString word = box->currentText().section(QLatin1Char(' '), 0, 0);
    bool ok = false;
    const qulonglong value = readCNumber(word, &ok);
    return ok ? quint32(value) : 0;
}

} // namespace

SubSelectDialog::SubSelectDialog(ObjectDataBase *database, quint16 dataType, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_SubSelectDialog)
    , mDatabase(database)
    , mDataType(dataType)
{
    ui->setupUi(this);
    if (mDatabase) {
        // Lines below 128 only, which also keeps the object clipboard (254)
        // and the import staging (255) out.
        for (const quint8 line : mDatabase->getNodes()) {
            if (line < 128)
                ui->cbLine->addItem(QString::number(line));
        }
    }
    // The first line added becomes current and raises the change signal; an empty list raises
    // none, so the slot runs by hand to leave OK disabled.
    if (ui->cbLine->count() == 0)
        on_cbLine_currentIndexChanged(-1);
    fillSubs(quint8(getLine()), quint16(getIndex()));
    updateHint();
}

SubSelectDialog::~SubSelectDialog()
{
    delete ui;
}

quint32 SubSelectDialog::getLine() const
{
    return firstNumber(ui->cbLine);
}

quint32 SubSelectDialog::getIndex() const
{
    return firstNumber(ui->cbIndex);
}

quint32 SubSelectDialog::getSub() const
{
    return firstNumber(ui->cbSub);
}

void SubSelectDialog::fillIndices(quint8 line)
{
    ui->cbIndex->clear();
    if (mDatabase) {
        for (const quint16 index : mDatabase->getIndices(line, 0x2000, 0xBFFF)) {
            ObjectDataBase::INDEX_DATA_T record;
            if (!mDatabase->getIndexData(line, index, record))
                continue;
            // The elements of an ARRAY (8) share one data type, so it must equal the moved one; a
            // RECORD (9) takes any type.
            const bool offered = record.objecttype == 9 || (record.objecttype == 8 && record.datatype == mDataType);
            if (offered)
                ui->cbIndex->addItem(QStringLiteral("0x%1 %2").arg(index, 4, 16, QLatin1Char('0')).arg(record.name));
        }
    }
    // Without an object to move to there is nothing to confirm.
    if (QPushButton *ok = ui->buttonBox->button(QDialogButtonBox::Ok))
        ok->setEnabled(ui->cbIndex->count() > 0);
}

void SubSelectDialog::fillSubs(quint8 line, quint16 index)
{
    ui->cbSub->clear();
    if (!mDatabase)
        return;
    for (const quint8 sub : mDatabase->getSubIndices(line, index, 0)) {
        if (sub == 0)
            continue;
        ui->cbSub->addItem(QStringLiteral("%1 %2").arg(sub).arg(mDatabase->getSubIndexName(line, index, sub, true)));
        // The position behind each used one is offered if free: subs 1, 2 and 5 give 1, 2, 3 free,
        // 5 and 6 free.
        if (sub < 255 && !mDatabase->existSubIndex(line, index, quint8(sub + 1)))
            ui->cbSub->addItem(QStringLiteral("%1 free sub").arg(sub + 1));
    }
    // An object without entries above 0 still gets a position to choose.
    if (!mDatabase->existSubIndex(line, index, 128))
        ui->cbSub->addItem(QStringLiteral("128 free sub"));
}

void SubSelectDialog::on_cbLine_currentIndexChanged(int)
{
    fillIndices(quint8(getLine()));
    fillSubs(quint8(getLine()), quint16(getIndex()));
    updateHint();
}

// activated comes from a user's choice only, so refilling this list from the line slot does not
// run this slot too.
void SubSelectDialog::on_cbIndex_activated(int)
{
    fillSubs(quint8(getLine()), quint16(getIndex()));
    updateHint();
}

void SubSelectDialog::on_cbSub_activated(int)
{
    updateHint();
}

void SubSelectDialog::updateHint()
{
    const bool overwritten = mDatabase && ui->cbSub->count() > 0
        && mDatabase->existSubIndex(quint8(getLine()), quint16(getIndex()), quint8(getSub()));
    ui->lblHint->setText(overwritten ? tr("SubIndex will be overwritten") : QString());
}
