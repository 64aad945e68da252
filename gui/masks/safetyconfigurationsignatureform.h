#ifndef SAFETYCONFIGURATIONSIGNATUREFORM_H
#define SAFETYCONFIGURATIONSIGNATUREFORM_H

#include "baseobjectmask.h"

#include <QByteArray>

namespace Ui {
class SafetyConfigurationSignatureForm;
}

// The mask of object 0x13FF "Safety configuration signature": lists the
// stored SRDO signatures, recomputes those of every SRDO of the line and,
// once the user confirms, writes them into 0x13FF. It never changes
// sub-index 0 of 0x13FF nor object 0x13FE.
class SafetyConfigurationSignatureForm : public BaseObjectMask
{
    Q_OBJECT

public:
    explicit SafetyConfigurationSignatureForm(QWidget *parent = nullptr);
    ~SafetyConfigurationSignatureForm() override;

    // Writes nothing: signatures are stored only by "Apply CRC checksums".
    bool saveData() override;
    // Lists the stored signatures, sub-index 1 upwards.
    bool updateData() override;
    // A notice: the rows the user recalculated or typed stay, the others
    // show the project's signatures.
    bool refresh() override;

    // The signature of SRDO srdo from the stored values of its
    // communication and mapping objects. Sets *valid to false (never to
    // true) when a COB-ID counts as 0, which a "$NODEID" formula does.
    quint16 calcCheckSum(quint8 srdo, bool *valid) const;
    // The bytes the signature of SRDO srdo is computed over, in order.
    QByteArray signatureStream(quint8 srdo, bool *valid) const;
    // CRC-16 with the polynomial 0x1021, start value 0, no reflection and
    // no final XOR.
    static quint16 crc16(const QByteArray &bytes);

public slots:
    void on_btnRecalc_clicked();
    void on_btnTakeOver_clicked();

private:
    void clearTable();
    // A row showing crc, its base the stored signature of srdo.
    void addRow(quint8 srdo, const QString &crc, const QString &toolTip = QString());
    // The stored signature of srdo as the table shows it; empty for none.
    QString storedSignature(quint8 srdo) const;

    Ui::SafetyConfigurationSignatureForm *ui;
};

#endif // SAFETYCONFIGURATIONSIGNATUREFORM_H
