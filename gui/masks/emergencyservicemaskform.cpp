#include "emergencyservicemaskform.h"

#include "ui_emergencyservicemaskform.h"

#include "servicetemplate.h"

namespace {

constexpr quint16 CobIdEmcy = 0x1014;
constexpr quint16 InhibitTime = 0x1015;
constexpr quint16 Consumers = 0x1028;
constexpr quint32 EmcyBase = 0x80;

} // namespace

EmergenyServiceMaskForm::EmergenyServiceMaskForm(QWidget *parent)
    : BaseObjectMask(parent)
    , ui(new Ui::EmergenyServiceMaskForm)
{
    ui->setupUi(this);
}

EmergenyServiceMaskForm::~EmergenyServiceMaskForm()
{
    delete ui;
}

void EmergenyServiceMaskForm::on_rbConsumer_clicked()
{
    ui->spConCount->setEnabled(true);
    ui->cbInhibit->setEnabled(false);
    ui->spInhibit->setEnabled(false);
}

void EmergenyServiceMaskForm::on_rbProducer_clicked()
{
    ui->spConCount->setEnabled(false);
    ui->cbInhibit->setEnabled(true);
    ui->spInhibit->setEnabled(true);
}

void EmergenyServiceMaskForm::on_cbInhibit_clicked(bool)
{
}

bool EmergenyServiceMaskForm::updateData()
{
    return true;
}

bool EmergenyServiceMaskForm::saveData()
{
    const bool consumer = ui->rbConsumer->isChecked();
    if (!consumer && !ui->rbProducer->isChecked())
        return true;
    if (!mProjectDatabase)
        return false;
    ObjectDataBase *db = mProjectDatabase;
    ObjectDataBase templates;
    if (!openServiceTemplate(templates, QStringLiteral("objects.data")))
        return false;

    if (consumer) {
        if (!checkForExistingIndex(mLine, Consumers))
            return false;
        db->copyIndexFromDatabase(&templates, 0, Consumers, mLine, Consumers, true);
        // With the count 0 the template's first entry stays beside it.
        const int count = ui->spConCount->value();
        db->setSubIndexValue(mLine, Consumers, 0, tr("%1").arg(count));
        for (int node = 1; node <= count; ++node) {
            db->copySubIndex(mLine, Consumers, 1, quint8(node));
            db->setSubIndexValue(mLine, Consumers, quint8(node),
                                 tr("0x%1").arg(EmcyBase + quint32(node), 4, 16, QLatin1Char('0')));
        }
        return true;
    }

    if (!checkForExistingIndex(mLine, CobIdEmcy))
        return false;
    // The COB-ID keeps the template's node-ID formula.
    db->copyIndexFromDatabase(&templates, 0, CobIdEmcy, mLine, CobIdEmcy, true);
    if (ui->cbInhibit->isChecked()) {
        if (!checkForExistingIndex(mLine, InhibitTime))
            return false;
        db->copyIndexFromDatabase(&templates, 0, InhibitTime, mLine, InhibitTime, true);
        // The field counts ms, the object 100 µs.
        db->setSubIndexValue(mLine, InhibitTime, 0, tr("%1").arg(quint16(ui->spInhibit->value() * 10)));
    }
    return true;
}
