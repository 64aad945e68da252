#include "emergencyservicemaskform.h"

#include "maskwidgets.h"
#include "servicetemplate.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace maskwidgets;

namespace {

constexpr quint16 CobIdEmcy = 0x1014;
constexpr quint16 InhibitTime = 0x1015;
constexpr quint16 Consumers = 0x1028;
constexpr quint32 EmcyBase = 0x80;

} // namespace

EmergenyServiceMaskForm::EmergenyServiceMaskForm(QWidget *parent)
    : BaseObjectMask(parent)
{
    setWindowTitle(tr("Form"));
    auto *layout = new QVBoxLayout(this);
    auto *group = named(new QGroupBox(tr("Emergency Settings"), this), "groupBox");
    auto *grid = new QGridLayout(group);
    rbProducer = named(new QRadioButton(tr("Emergency Producer"), group), "rbProducer");
    rbConsumer = named(new QRadioButton(tr("Emergency Consumer"), group), "rbConsumer");
    cbInhibit = named(new QCheckBox(tr("Producer Inhibit Time:"), group), "cbInhibit");
    spInhibit = spinBox(group, "spInhibit", 0, 6553, 1, QStringLiteral(" ms"), 0);
    spConCount = spinBox(group, "spConCount", 0, 127, 1, QString(), 1);
    grid->addWidget(rbProducer, 0, 0);
    grid->addWidget(cbInhibit, 1, 0);
    grid->addWidget(spInhibit, 1, 1);
    grid->addWidget(rbConsumer, 2, 0);
    grid->addWidget(named(new QLabel(tr("Number of EMCY Consumers:"), group), "label"), 3, 0);
    grid->addWidget(spConCount, 3, 1);
    layout->addWidget(group);
    layout->addStretch();
    QMetaObject::connectSlotsByName(this);
}

void EmergenyServiceMaskForm::on_rbConsumer_clicked()
{
    spConCount->setEnabled(true);
    cbInhibit->setEnabled(false);
    spInhibit->setEnabled(false);
}

void EmergenyServiceMaskForm::on_rbProducer_clicked()
{
    spConCount->setEnabled(false);
    cbInhibit->setEnabled(true);
    spInhibit->setEnabled(true);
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
    const bool consumer = rbConsumer->isChecked();
    if (!consumer && !rbProducer->isChecked())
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
        const int count = spConCount->value();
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
    if (cbInhibit->isChecked()) {
        if (!checkForExistingIndex(mLine, InhibitTime))
            return false;
        db->copyIndexFromDatabase(&templates, 0, InhibitTime, mLine, InhibitTime, true);
        // The field counts ms, the object 100 µs.
        db->setSubIndexValue(mLine, InhibitTime, 0, tr("%1").arg(quint16(spInhibit->value() * 10)));
    }
    return true;
}
