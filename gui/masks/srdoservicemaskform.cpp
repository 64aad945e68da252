#include "srdoservicemaskform.h"

#include "ui_srdoservicemaskform.h"

#include "cnumber.h"
#include "servicetemplate.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

constexpr quint16 GlobalFailSafe = 0x1300;
constexpr quint16 FirstCommunication = 0x1301;
constexpr quint16 FirstMapping = 0x1381;
constexpr quint16 ConfigurationValid = 0x13FE;
constexpr quint16 Signatures = 0x13FF;
constexpr quint32 MaxSrdoNumber = 64;

} // namespace

SRDOServiceMaskForm::SRDOServiceMaskForm(QWidget *parent)
    : BaseObjectMask(parent)
    , ui(new Ui::SRDOServiceMaskForm)
{
    ui->setupUi(this);
}

SRDOServiceMaskForm::~SRDOServiceMaskForm()
{
    delete ui;
}

bool SRDOServiceMaskForm::updateData()
{
    // An existing global fail-safe command object is neither asked about
    // nor copied again.
    const bool present = mProjectDatabase && mProjectDatabase->existIndex(mLine, GlobalFailSafe);
    ui->chGFC->setEnabled(!present);
    ui->chGFC->setChecked(present);
    return true;
}

bool SRDOServiceMaskForm::saveData()
{
    if (!mProjectDatabase)
        return false;
    ObjectDataBase *db = mProjectDatabase;

    // "08" reads octal and is no number: it counts as 0.
    const quint32 first = readCUInt32(ui->edtNumber->text()) % 256;
    const quint32 count = quint32(ui->spCount->value()) % 256;
    const QString type = ui->cbType->currentText();
    const bool gfc = ui->chGFC->isChecked();

    // The SRDO objects end at 0x1340 and 0x13C0: a request that reaches
    // beyond them, or starts below 1, creates none of them. A first number
    // outside 1 to 64 still lets "GFC" create the fail-safe object alone.
    const bool firstInRange = first >= 1 && first <= MaxSrdoNumber;
    const bool srdos = firstInRange && first + count - 1 <= MaxSrdoNumber;
    if (!srdos && !(gfc && !firstInRange))
        return false;

    ObjectDataBase templates;
    if (!openServiceTemplate(templates, QStringLiteral("objects.data"))) {
        qDebug() << "SRDO Database failed";
        return false;
    }

    if (gfc && ui->chGFC->isEnabled()) {
        if (!checkForExistingIndex(mLine, GlobalFailSafe))
            return false;
        db->copyLineFromDatabase(&templates, 0, mLine, GlobalFailSafe, GlobalFailSafe);
    }

    if (srdos && count > 0) {
        // An existing configuration-valid or signature object stays as it is.
        for (const quint16 shared : {ConfigurationValid, Signatures}) {
            if (!db->existIndex(mLine, shared))
                db->copyLineFromDatabase(&templates, 0, mLine, shared, shared);
        }
        const QString direction = type == QLatin1String("Receive SRDO")    ? QStringLiteral("2")
                                  : type == QLatin1String("Transmit SRDO") ? QStringLiteral("1")
                                                                           : QStringLiteral("0");
        for (quint32 k = 0; k < count; ++k) {
            const quint8 n = quint8(first + k);
            const quint16 communication = quint16(0x1300 + n);
            const quint16 mapping = quint16(0x1380 + n);
            // SRDOs made before a declined question stay.
            if (!checkForExistingIndex(mLine, communication) || !checkForExistingIndex(mLine, mapping))
                return false;

            // SRDO 1 uses the template objects in place.
            templates.copyIndex(0, FirstCommunication, 0, communication);
            templates.copyIndex(0, FirstMapping, 0, mapping);
            templates.setSubIndexValue(0, communication, 1, direction);
            templates.setSubIndexValue(0, communication, 2, QString::number(ui->spSct->value()));
            templates.setSubIndexValue(0, communication, 3, QString::number(ui->spSrvt->value()));
            templates.setSubIndexValue(0, communication, 4, QStringLiteral("254"));
            // The first SRDO has the predefined COB-ID pair of the node;
            // every other one starts invalid.
            const bool predefined = communication == FirstCommunication;
            const QString invalid = QStringLiteral("0x80000000");
            templates.setSubIndexValue(0, communication, 5, predefined ? QStringLiteral("0xff + 2 * $NODEID") : invalid);
            templates.setSubIndexValue(0, communication, 6, predefined ? QStringLiteral("0x100 + 2 * $NODEID") : invalid);

            db->copyLineFromDatabase(&templates, 0, mLine, communication, communication);
            db->copyLineFromDatabase(&templates, 0, mLine, mapping, mapping);
            // The copies are in the project now; the template keeps its own
            // objects only, so each copy reads a line of the same size.
            if (communication != FirstCommunication)
                templates.delIndex(0, communication, false);
            if (mapping != FirstMapping)
                templates.delIndex(0, mapping, false);

            // Each new SRDO gets a signature entry modelled on the first
            // one; sub-index 0 of 0x13FF is left to the model check.
            const QList<quint8> entries = db->getSubIndices(mLine, Signatures, 1);
            if (!entries.isEmpty())
                db->copySubIndex(mLine, Signatures, entries.first(), n);
        }
    }

    updateData();
    return true;
}
