#include "syncmaskforms.h"

#include "cnumber.h"
#include "maskwidgets.h"
#include "servicetemplate.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace maskwidgets;

namespace {

constexpr quint16 CobIdSync = 0x1005;
constexpr quint16 CyclePeriod = 0x1006;
constexpr quint16 WindowLength = 0x1007;
constexpr quint16 CounterOverflow = 0x1019;
constexpr quint32 ProducerBit = 0x40000000;

} // namespace

SyncIntervalMaskForm::SyncIntervalMaskForm(QWidget *parent)
    : BaseObjectMask(parent)
{
    setWindowTitle(tr("Form"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title(this, "label_2", tr("Communication Cycle Period")));
    auto *row = new QHBoxLayout;
    row->addWidget(named(new QLabel(tr("Value:"), this), "label_3"));
    mValue = spinBox(this, "spValue", 0, 999999999, 100, QStringLiteral(" µs"), 0);
    row->addWidget(mValue);
    row->addStretch();
    layout->addLayout(row);
    layout->addWidget(named(new QLabel(tr("Description:"), this), "label_4"));
    auto *browser = named(new QTextBrowser(this), "textBrowser");
    browser->setReadOnly(true);
    browser->setHtml(tr("<p align=\"justify\">This object shall provide the communication cycle period. This period "
                        "defines the <b>SYNC</b> interval.</p>"
                        "<p align=\"justify\">The value shall be given in multiple of μs. If the value is set to "
                        "0x00000000  the transmission of <b>SYNC</b> messages shall be disabled. By changing the value "
                        "from 0x00000000 and the synchronous counter overflow value is greater than 0 the first "
                        "<b>SYNC</b> message shall start with the counter value reset to 1.</p>"
                        "<p align=\"justify\">The transmission of <b>SYNC</b> messages shall start within one "
                        "communication cycle period as given by the value after it is set to the new value.</p>"));
    layout->addWidget(browser);
    connect(mValue, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { setModified(true); });
}

bool SyncIntervalMaskForm::updateData()
{
    // Read as a signed number: a text above 2147483647 reads as 0.
    if (mProjectDatabase)
        mLoaded = readCInt32(mProjectDatabase->getSubIndexValue(mLine, CyclePeriod, 0));
    mValue->setValue(mLoaded);
    setModified(false);
    return true;
}

bool SyncIntervalMaskForm::saveData()
{
    setModified(false);
    const int value = mValue->value();
    if (value == mLoaded)
        return true;
    if (!mProjectDatabase)
        return false;
    return mProjectDatabase->setSubIndexValue(mLine, CyclePeriod, 0, tr("%1").arg(value));
}

SyncServiceMaskForm::SyncServiceMaskForm(QWidget *parent)
    : BaseObjectMask(parent)
{
    setWindowTitle(tr("Form"));
    auto *layout = new QVBoxLayout(this);
    auto *group = named(new QGroupBox(tr("SYNC Settings"), this), "groupBox");
    auto *grid = new QGridLayout(group);
    rbProd = named(new QRadioButton(tr("Sync Producer"), group), "rbProd");
    rbCon = named(new QRadioButton(tr("Sync Consumer"), group), "rbCon");
    cbSyncInterval = named(new QCheckBox(tr("Communication Cycle Period:"), group), "cbSyncInterval");
    spCycle = spinBox(group, "spCycle", 0, 999999999, 1000, QStringLiteral(" µs"), 100000);
    cbSyncWindow = named(new QCheckBox(tr("Synchronous Window Length:"), group), "cbSyncWindow");
    spWindowLength = spinBox(group, "spWindowLength", 0, 999999999, 1, QStringLiteral(" µs"), 0);
    cbSyncCounter = named(new QCheckBox(tr("Sync Counter Value:"), group), "cbSyncCounter");
    spSyncCounter = spinBox(group, "spSyncCounter", 0, 240, 1, QString(), 0);
    grid->addWidget(rbProd, 0, 0);
    grid->addWidget(rbCon, 1, 0);
    grid->addWidget(cbSyncInterval, 2, 0);
    grid->addWidget(spCycle, 2, 1);
    grid->addWidget(cbSyncWindow, 3, 0);
    grid->addWidget(spWindowLength, 3, 1);
    grid->addWidget(cbSyncCounter, 4, 0);
    grid->addWidget(spSyncCounter, 4, 1);
    layout->addWidget(group);
    layout->addStretch();
    QMetaObject::connectSlotsByName(this);
}

void SyncServiceMaskForm::on_rbProd_clicked(bool checked)
{
    if (!checked)
        return;
    // A producer always gets its cycle period.
    cbSyncInterval->setChecked(true);
    cbSyncInterval->setEnabled(false);
    spCycle->setEnabled(true);
}

void SyncServiceMaskForm::on_rbCon_clicked(bool checked)
{
    if (checked)
        cbSyncInterval->setEnabled(true);
}

void SyncServiceMaskForm::on_cbSyncWindow_clicked(bool checked)
{
    spWindowLength->setEnabled(checked);
}

void SyncServiceMaskForm::on_cbSyncCounter_clicked(bool checked)
{
    spSyncCounter->setEnabled(checked);
}

void SyncServiceMaskForm::on_cbSyncInterval_clicked(bool checked)
{
    spCycle->setEnabled(checked);
}

void SyncServiceMaskForm::on_cbSyncInterval_toggled(bool checked)
{
    spCycle->setEnabled(checked);
}

bool SyncServiceMaskForm::updateData()
{
    spWindowLength->setEnabled(false);
    spSyncCounter->setEnabled(false);
    return true;
}

bool SyncServiceMaskForm::saveData()
{
    const bool producer = rbProd->isChecked();
    if (!producer && !rbCon->isChecked())
        return true;
    if (!mProjectDatabase)
        return false;
    ObjectDataBase *db = mProjectDatabase;
    ObjectDataBase templates;
    if (!openServiceTemplate(templates, QStringLiteral("objects.data")))
        return false;

    // Each object is asked about and created in turn: a declined question
    // leaves the earlier ones made.
    auto create = [&](quint16 index) {
        if (!checkForExistingIndex(mLine, index))
            return false;
        db->copyLineFromDatabase(&templates, 0, mLine, index, index);
        return true;
    };
    if (!create(CobIdSync))
        return false;
    if (producer) {
        const quint32 cobId = readCUInt32(db->getSubIndexValue(mLine, CobIdSync, 0)) | ProducerBit;
        db->setSubIndexValue(mLine, CobIdSync, 0, tr("0x%1").arg(cobId, 4, 16, QLatin1Char('0')));
    }
    const struct {
        bool wanted;
        quint16 index;
        QSpinBox *value;
    } parts[] = {{producer || cbSyncInterval->isChecked(), CyclePeriod, spCycle},
                 {cbSyncWindow->isChecked(), WindowLength, spWindowLength},
                 {cbSyncCounter->isChecked(), CounterOverflow, spSyncCounter}};
    for (const auto &part : parts) {
        if (!part.wanted)
            continue;
        if (!create(part.index))
            return false;
        db->setSubIndexValue(mLine, part.index, 0, tr("%1").arg(part.value->value()));
    }
    return true;
}
