#include "safetyconfigurationsignatureform.h"

#include "ui_safetyconfigurationsignatureform.h"

#include "cnumber.h"
#include "prompt.h"

#include <QMap>
#include <QSignalBlocker>

#include <algorithm>

namespace {

constexpr quint16 Signatures = 0x13FF;
constexpr int ColSrdo = 0;
constexpr int ColCrc = 1;

void appendLittleEndian(QByteArray &bytes, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

} // namespace

SafetyConfigurationSignatureForm::SafetyConfigurationSignatureForm(QWidget *parent)
    : BaseObjectMask(parent)
    , ui(new Ui::SafetyConfigurationSignatureForm)
{
    ui->setupUi(this);
}

SafetyConfigurationSignatureForm::~SafetyConfigurationSignatureForm()
{
    delete ui;
}

bool SafetyConfigurationSignatureForm::saveData()
{
    return true;
}

void SafetyConfigurationSignatureForm::clearTable()
{
    for (int row = ui->tblCrc->rowCount() - 1; row >= 0; --row)
        ui->tblCrc->removeRow(row);
}

QString SafetyConfigurationSignatureForm::storedSignature(quint8 srdo) const
{
    if (!mProjectDatabase || !mProjectDatabase->existSubIndex(mLine, Signatures, srdo))
        return QString();
    const quint32 stored = readCUInt32(mProjectDatabase->getSubIndexValue(mLine, Signatures, srdo));
    return tr("0x%1").arg(stored & 0xFFFF, 4, 16, QLatin1Char('0'));
}

void SafetyConfigurationSignatureForm::addRow(quint8 srdo, const QString &crc, const QString &toolTip)
{
    QTableWidget *table = ui->tblCrc;
    const int row = table->rowCount();
    table->insertRow(row);
    auto *number = new QTableWidgetItem(QString::number(srdo));
    number->setFlags(Qt::NoItemFlags);
    table->setItem(row, ColSrdo, number);
    auto *value = new QTableWidgetItem();
    if (!toolTip.isEmpty())
        value->setToolTip(toolTip);
    table->setItem(row, ColCrc, value);
    // The cell's base is the signature the project holds (empty for none):
    // a cell that shows anything else, recalculated or typed, is what
    // "Apply CRC checksums" writes.
    EditField cell(table, row, ColCrc);
    cell.load(storedSignature(srdo));
    if (!EditField::same(cell.value(), crc))
        value->setText(crc);
}

bool SafetyConfigurationSignatureForm::updateData()
{
    clearTable();
    if (!mProjectDatabase)
        return true;
    for (const quint8 sub : mProjectDatabase->getSubIndices(mLine, Signatures, 1))
        addRow(sub, storedSignature(sub));
    return true;
}

bool SafetyConfigurationSignatureForm::refresh()
{
    if (!mProjectDatabase || isItemGone())
        return true;
    QTableWidget *table = ui->tblCrc;
    const QSignalBlocker quiet(table);
    closeOpenEditor(table);

    // The rows the user recalculated or typed stay as they are; every
    // other row shows the project's signature, and the project's
    // signatures decide which rows there are. A typed or recalculated row
    // whose stored signature was removed elsewhere is dropped (its
    // signature is not brought back), and the output says so.
    struct Pending
    {
        QString text;
        QString toolTip;
    };
    QMap<quint8, Pending> pending;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *number = table->item(row, ColSrdo);
        const QTableWidgetItem *crc = table->item(row, ColCrc);
        const EditField cell(table, row, ColCrc);
        if (!number || !crc || !cell.isChanged())
            continue;
        const quint8 srdo = quint8(readCUInt32(number->text()));
        if (!cell.base().toString().isEmpty() && storedSignature(srdo).isEmpty()) {
            StoredEdits::reportGone(BaseTreeForm::itemName(Signatures, srdo));
            continue;
        }
        pending.insert(srdo, Pending{crc->text(), crc->toolTip()});
    }
    QList<quint8> rows = mProjectDatabase->getSubIndices(mLine, Signatures, 1);
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        if (!rows.contains(it.key()))
            rows.append(it.key());
    }
    std::sort(rows.begin(), rows.end());
    clearTable();
    for (const quint8 srdo : rows) {
        const auto kept = pending.constFind(srdo);
        if (kept == pending.cend())
            addRow(srdo, storedSignature(srdo));
        else
            addRow(srdo, kept->text, kept->toolTip);
    }
    return true;
}

QByteArray SafetyConfigurationSignatureForm::signatureStream(quint8 srdo, bool *valid) const
{
    QByteArray bytes;
    if (!mProjectDatabase)
        return bytes;
    const ObjectDataBase *db = mProjectDatabase;
    const quint16 communication = quint16(0x1300 + srdo);
    const quint16 mapping = quint16(0x1380 + srdo);
    auto value = [db, this](quint16 index, quint8 sub) { return db->getSubIndexValue(mLine, index, sub); };

    appendLittleEndian(bytes, readCUInt32(value(communication, 1)), 1);
    appendLittleEndian(bytes, readCUInt32(value(communication, 2)), 2);
    appendLittleEndian(bytes, readCUInt32(value(communication, 3)), 1);
    // The COB-IDs as signed numbers: "0x80000000" and formulas count as 0,
    // and an SRDO with such a COB-ID cannot be signed.
    const qint32 cobId1 = readCInt32(value(communication, 5));
    const qint32 cobId2 = readCInt32(value(communication, 6));
    appendLittleEndian(bytes, quint32(cobId1), 4);
    appendLittleEndian(bytes, quint32(cobId2), 4);
    if ((cobId1 == 0 || cobId2 == 0) && valid)
        *valid = false;

    // Each mapping entry preceded by its sub-index; a missing one is 0.
    const quint8 entries = quint8(readCUInt32(value(mapping, 0)) & 0xFF);
    bytes.append(char(entries));
    for (int i = 1; i <= entries; ++i) {
        bytes.append(char(i));
        appendLittleEndian(bytes, quint32(readCUInt64(value(mapping, quint8(i))) & 0xFFFFFFFFu), 4);
    }
    return bytes;
}

quint16 SafetyConfigurationSignatureForm::crc16(const QByteArray &bytes)
{
    quint16 crc = 0;
    for (const char byte : bytes) {
        crc ^= quint16(quint8(byte) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

quint16 SafetyConfigurationSignatureForm::calcCheckSum(quint8 srdo, bool *valid) const
{
    return crc16(signatureStream(srdo, valid));
}

void SafetyConfigurationSignatureForm::on_btnRecalc_clicked()
{
    clearTable();
    if (!mProjectDatabase)
        return;
    // Only SRDOs with a communication object; a missing mapping object
    // counts as no entries.
    for (const quint16 index : mProjectDatabase->getIndices(mLine, 0x1301, 0x1340)) {
        const quint8 srdo = quint8(index - 0x1300);
        bool valid = true;
        const quint16 crc = calcCheckSum(srdo, &valid);
        if (valid)
            addRow(srdo, tr("0x%1").arg(crc, 4, 16, QLatin1Char('0')));
        else
            addRow(srdo, tr("Cannot be calculated."),
                   tr("Either a COB-ID is 0 or contains a formular with the node-Id."));
    }
}

void SafetyConfigurationSignatureForm::on_btnTakeOver_clicked()
{
    Prompt::Message question;
    question.parent = this;
    question.text = tr("Do you really want to take over these values into the sub indices?");
    question.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    question.defaultButton = QMessageBox::Ok;
    if (Prompt::current().message(question) != QMessageBox::Ok || !mProjectDatabase)
        return;

    ObjectDataBase *db = mProjectDatabase;
    // Signatures are never written into an object removed elsewhere.
    if (isItemGone())
        return;
    if (!db->existIndex(mLine, Signatures)) {
        showItemGone(BaseTreeForm::itemName(Signatures), true);
        return;
    }
    QTableWidget *table = ui->tblCrc;
    closeOpenEditor(table);
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *crc = table->item(row, ColCrc);
        const QTableWidgetItem *number = table->item(row, ColSrdo);
        EditField cell(table, row, ColCrc);
        // Only what the user recalculated or typed: a row that shows the
        // stored signature keeps the project's notation.
        if (!crc || !number || !cell.isChanged())
            continue;
        // "Cannot be calculated." is no number and is skipped. A number is
        // stored as typed, in the user's notation; the model check reports
        // one that does not fit the object's UNSIGNED16.
        bool ok = false;
        crc->text().toUInt(&ok, 0);
        if (!ok)
            continue;
        const quint8 sub = quint8(readCUInt32(number->text()));
        const QString text = crc->text();
        const bool shownStored = !cell.base().toString().isEmpty();
        ObjectDataBase::RowWrite result = ObjectDataBase::RowWrite::Written;
        if (shownStored || db->existSubIndex(mLine, Signatures, sub)) {
            // Over the sub-index as the project holds it now; one the mask
            // showed and that was removed elsewhere is not brought back.
            result = db->modifySubIndex(mLine, Signatures, sub,
                                        [&text](ObjectDataBase::SUBINDEX_DATA_T &record) { record.defaultvalue = text; });
        } else {
            ObjectDataBase::SUBINDEX_DATA_T record;
            record.name = tr("SRDO%1 Signature").arg(sub);
            record.datatype = 6;
            record.accesstype = QStringLiteral("rw");
            record.defaultvalue = text;
            if (!db->addSubIndex(mLine, Signatures, sub, record))
                result = ObjectDataBase::RowWrite::Failed;
        }
        if (result == ObjectDataBase::RowWrite::RowGone)
            StoredEdits::reportGone(BaseTreeForm::itemName(Signatures, sub));
        else if (result == ObjectDataBase::RowWrite::Failed)
            StoredEdits::reportFailed(BaseTreeForm::itemName(Signatures, sub));
        else
            cell.markStored();
    }
}
