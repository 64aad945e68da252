#include "safetyconfigurationsignatureform.h"

#include "ui_safetyconfigurationsignatureform.h"

#include "cnumber.h"
#include "prompt.h"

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

void SafetyConfigurationSignatureForm::addRow(quint8 srdo, const QString &crc, const QString &toolTip)
{
    QTableWidget *table = ui->tblCrc;
    const int row = table->rowCount();
    table->insertRow(row);
    auto *number = new QTableWidgetItem(QString::number(srdo));
    number->setFlags(Qt::NoItemFlags);
    table->setItem(row, ColSrdo, number);
    auto *value = new QTableWidgetItem(crc);
    if (!toolTip.isEmpty())
        value->setToolTip(toolTip);
    table->setItem(row, ColCrc, value);
}

bool SafetyConfigurationSignatureForm::updateData()
{
    clearTable();
    if (!mProjectDatabase)
        return true;
    for (const quint8 sub : mProjectDatabase->getSubIndices(mLine, Signatures, 1)) {
        const quint32 stored = readCUInt32(mProjectDatabase->getSubIndexValue(mLine, Signatures, sub));
        addRow(sub, tr("0x%1").arg(stored & 0xFFFF, 4, 16, QLatin1Char('0')));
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
    QTableWidget *table = ui->tblCrc;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *crc = table->item(row, ColCrc);
        const QTableWidgetItem *number = table->item(row, ColSrdo);
        if (!crc || !number)
            continue;
        // "Cannot be calculated." is no number and is skipped. A number is
        // stored as typed, in the user's notation; the model check reports
        // one that does not fit the object's UNSIGNED16.
        bool ok = false;
        crc->text().toUInt(&ok, 0);
        if (!ok)
            continue;
        const quint8 sub = quint8(readCUInt32(number->text()));
        if (db->existSubIndex(mLine, Signatures, sub)) {
            db->setSubIndexValue(mLine, Signatures, sub, crc->text());
            continue;
        }
        ObjectDataBase::SUBINDEX_DATA_T record;
        record.name = tr("SRDO%1 Signature").arg(sub);
        record.datatype = 6;
        record.accesstype = QStringLiteral("rw");
        record.defaultvalue = crc->text();
        db->addSubIndex(mLine, Signatures, sub, record);
    }
}
