#include "heartbeatservicemaskform.h"

#include "ui_heartbeatservicemaskform.h"

#include "heartbeatconsumermaskform.h"
#include "servicetemplate.h"

#include <QCoreApplication>

namespace {

constexpr quint16 ConsumerTimes = 0x1016;
constexpr quint16 ProducerTime = 0x1017;

} // namespace

HeartbeatServiceMaskForm::HeartbeatServiceMaskForm(QWidget *parent)
    : BaseObjectMask(parent)
    , ui(new Ui::HeartbeatServiceMaskForm)
{
    ui->setupUi(this);
}

HeartbeatServiceMaskForm::~HeartbeatServiceMaskForm()
{
    delete ui;
}

void HeartbeatServiceMaskForm::on_rbProd_clicked(bool checked)
{
    if (!checked)
        return;
    ui->label->setEnabled(true);
    ui->spProd->setEnabled(true);
    for (QWidget *consumer : {static_cast<QWidget *>(ui->label_2), static_cast<QWidget *>(ui->spCon),
                              static_cast<QWidget *>(ui->label_3), static_cast<QWidget *>(ui->spConTime)})
        consumer->setEnabled(false);
}

void HeartbeatServiceMaskForm::on_rbCon_clicked(bool checked)
{
    if (!checked)
        return;
    for (QWidget *consumer : {static_cast<QWidget *>(ui->label_2), static_cast<QWidget *>(ui->spCon),
                              static_cast<QWidget *>(ui->label_3), static_cast<QWidget *>(ui->spConTime)})
        consumer->setEnabled(true);
    ui->label->setEnabled(false);
    ui->spProd->setEnabled(false);
}

bool HeartbeatServiceMaskForm::updateData()
{
    return true;
}

bool HeartbeatServiceMaskForm::saveData()
{
    if (!mProjectDatabase)
        return false;
    ObjectDataBase *db = mProjectDatabase;

    if (ui->rbProd->isChecked()) {
        if (!checkForExistingIndex(mLine, ProducerTime))
            return false;
        ObjectDataBase templates;
        if (!openServiceTemplate(templates, QStringLiteral("mt.data")))
            return false;
        db->copyIndexFromDatabase(&templates, 0, ProducerTime, mLine, ProducerTime, true);
        db->setSubIndexValue(mLine, ProducerTime, 0, tr("%1").arg(ui->spProd->value()));
    }
    if (!ui->rbCon->isChecked())
        return true;

    if (!checkForExistingIndex(mLine, ConsumerTimes))
        return false;
    ObjectDataBase templates;
    if (!openServiceTemplate(templates, QStringLiteral("objects.data")))
        return false;
    db->copyIndexFromDatabase(&templates, 0, ConsumerTimes, mLine, ConsumerTimes, true);
    // With no consumer the template's first entry stays beside the count 0.
    const int consumers = ui->spCon->value();
    db->setSubIndexValue(mLine, ConsumerTimes, 0, tr("%1").arg(consumers));
    for (int node = 1; node <= consumers; ++node) {
        const quint8 sub = quint8(node);
        if (!db->existSubIndex(mLine, ConsumerTimes, sub))
            HeartbeatConsumerMaskForm::createEntry(db, mLine, ConsumerTimes, sub);
        // Entry i watches node i with the default time.
        const quint32 value = (quint32(node) << 16) + quint32(ui->spConTime->value());
        db->setSubIndexValue(mLine, ConsumerTimes, sub, HeartbeatConsumerMaskForm::entryText(value));
    }
    return true;
}
