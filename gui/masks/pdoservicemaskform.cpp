#include "pdoservicemaskform.h"

#include "ui_pdoservicemaskform.h"

#include "servicetemplate.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

constexpr quint16 ReceiveBase = 0x1400;
constexpr quint16 TransmitBase = 0x1800;
// Distance from a communication object to its mapping object: 0x1400 pairs with 0x1600, and 0x1800
// with 0x1A00.
constexpr quint16 MappingOffset = 0x200;
// Equal to MappingOffset, so the ranges never overlap: receive PDO 512 uses 0x15FF and 0x17FF,
// just below the first mapping and the first transmit object.
constexpr int MaxPdoNumber = 512;

// Any other text, an empty one included, counts as a transmit type.
bool isReceiveType(const QString &type)
{
    return type == QLatin1String("Receive PDO") || type == QLatin1String("Receive MPDO");
}

} // namespace

PDOServiceMaskForm::PDOServiceMaskForm(QWidget *parent)
    : BaseObjectMask(parent)
    , ui(new Ui::PDOServiceMaskForm)
{
    ui->setupUi(this);
    auto *pause = new QTimer(this);
    pause->setSingleShot(true);
    pause->setInterval(100);
    connect(pause, &QTimer::timeout, this, [this] {
        ui->labelMapping->setEnabled(true);
        ui->cbMapping->setEnabled(true);
    });
    // Until this assignment the pointer is null, which on_cbType_currentIndexChanged checks for.
    mMappingPause = pause;
}

PDOServiceMaskForm::~PDOServiceMaskForm()
{
    delete ui;
}

bool PDOServiceMaskForm::isEnergyBusEdition() const
{
    return QCoreApplication::applicationName() == QLatin1String("EnergyBus Brelvant");
}

// Transmit PDO 2, at 0x1801, gets "$NODEID+0x280"; PDO 5, at 0x1804, falls to the default, whose
// set bit 31 marks the COB-ID as not valid.
QString PDOServiceMaskForm::defaultCobId(quint16 communicationIndex)
{
    // The predefined connection set for the first four PDOs of each
    // direction; every other PDO starts invalid.
    switch (communicationIndex) {
    case 0x1400:
        return QStringLiteral("$NODEID+0x200");
    case 0x1401:
        return QStringLiteral("$NODEID+0x300");
    case 0x1402:
        return QStringLiteral("$NODEID+0x400");
    case 0x1403:
        return QStringLiteral("$NODEID+0x500");
    case 0x1800:
        return QStringLiteral("$NODEID+0x180");
    case 0x1801:
        return QStringLiteral("$NODEID+0x280");
    case 0x1802:
        return QStringLiteral("$NODEID+0x380");
    case 0x1803:
        return QStringLiteral("$NODEID+0x480");
    default:
        return QStringLiteral("0x80000000");
    }
}

// ---------------------------------------------------------------------------
// Controls
// ---------------------------------------------------------------------------

void PDOServiceMaskForm::on_cbInhibit_clicked()
{
    ui->spInhits->setEnabled(ui->cbInhibit->isChecked());
}

void PDOServiceMaskForm::on_cbEvent_clicked()
{
    ui->spEvent->setEnabled(ui->cbEvent->isChecked());
}

void PDOServiceMaskForm::on_chSyncCounter_clicked()
{
    ui->edtSyncCounter->setEnabled(ui->chSyncCounter->isChecked());
}

void PDOServiceMaskForm::on_cbMapping_activated(const QString &)
{
}

// Qt emits activated only for a choice by the user; a change made by code reaches just
// on_cbType_currentIndexChanged.
void PDOServiceMaskForm::on_cbType_activated(const QString &text)
{
    const bool receive = isReceiveType(text);
    // Outside the EnergyBus edition the type affects only the SYNC counter, which a receive PDO
    // does not use.
    if (!isEnergyBusEdition()) {
        if (receive)
            ui->chSyncCounter->setChecked(false);
        ui->chSyncCounter->setEnabled(!receive);
        return;
    }
    // Without the expert flag a receive PDO is fixed to the last transmission type, 255, with no
    // inhibit time or event timer. With the flag both boxes start checked and can be changed.
    if (receive) {
        if (!mExpertFlag)
            ui->cbTranstype->setCurrentIndex(ui->cbTranstype->count() - 1);
        ui->cbTranstype->setEnabled(mExpertFlag);
        ui->cbInhibit->setChecked(mExpertFlag);
        ui->cbInhibit->setEnabled(mExpertFlag);
        ui->cbEvent->setChecked(mExpertFlag);
        ui->cbEvent->setEnabled(mExpertFlag);
        ui->chSyncCounter->setChecked(false);
        ui->chSyncCounter->setEnabled(false);
    } else {
        // Going back to a transmit type unlocks the controls whatever the expert flag is, but
        // leaves their values and check marks alone.
        ui->cbTranstype->setEnabled(true);
        ui->cbInhibit->setEnabled(true);
        ui->cbEvent->setEnabled(true);
        ui->chSyncCounter->setEnabled(true);
    }
}

void PDOServiceMaskForm::on_cbType_currentIndexChanged(int index)
{
    const bool multiplexed = index == 2 || index == 3;
    ui->labelMapping->setText(multiplexed ? tr("MPDO Mode:") : tr("Mapping:"));
    // Only the texts change, so the selected position stays. The text is also what saveData passes
    // to configurePDO as the mapping mode.
    ui->cbMapping->setItemText(0, multiplexed ? tr("DAM") : tr("static"));
    ui->cbMapping->setItemText(1, multiplexed ? tr("SAM") : tr("dynamic"));
    // A short pause of the mapping choice after a type switch, kept by a
    // timer of the mask: no event loop runs inside this slot, so a click
    // elsewhere that destroys the mask cannot pull it away under the slot.
    ui->labelMapping->setEnabled(false);
    ui->cbMapping->setEnabled(false);
    if (mMappingPause)
        mMappingPause->start();
}

bool PDOServiceMaskForm::updateData()
{
    // Each entry carries its numeric code as item data, and saveData reads that code, so the list
    // position need not match it.
    QComboBox *types = ui->cbTranstype;
    types->clear();
    if (mProjectDatabase && mProjectDatabase->existIndex(mLine, 0x1005)) {
        types->addItem(tr("0 - synchronous (acyclic)"), 0);
        types->addItem(tr("1 - synchronous (cyclic every SYNC)"), 1);
        types->addItem(tr("2 - synchronous (cyclic every 2nd SYNC)"), 2);
        types->addItem(tr("3 - synchronous (cyclic every 3rd SYNC)"), 3);
        // Both %1 marks are replaced by the same number: 4 gives "4 - synchronous (cyclic every
        // 4th SYNC)".
        for (int n = 4; n <= 240; ++n)
            types->addItem(tr("%1 - synchronous (cyclic every %1th SYNC)").arg(n), n);
    }
    types->addItem(tr("253 - RTR-only (event-driven)"), 253);
    types->addItem(tr("254 - event-driven (manufacturer-specific)"), 254);
    types->addItem(tr("255 - event-driven (profile specific)"), 255);
    // Counting from the end selects 254 whether the list has three entries or 244.
    types->setCurrentIndex(types->count() - 2);

    // The slots are called directly because no click has happened yet; they match each value field
    // to its check box.
    on_cbInhibit_clicked();
    on_cbEvent_clicked();
    on_chSyncCounter_clicked();

    if (isEnergyBusEdition()) {
        types->setCurrentIndex(types->count() - 1);
        if (!mExpertFlag) {
            ui->cbInhibit->setChecked(false);
            ui->cbEvent->setChecked(false);
            ui->chSyncCounter->setChecked(false);
        }
        types->setEnabled(mExpertFlag);
        ui->cbInhibit->setEnabled(mExpertFlag);
        ui->cbEvent->setEnabled(mExpertFlag);
        ui->chSyncCounter->setEnabled(mExpertFlag);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Creating the PDOs
// ---------------------------------------------------------------------------

bool PDOServiceMaskForm::saveData()
{
    if (!mProjectDatabase)
        return false;
    ObjectDataBase *db = mProjectDatabase;

    const QString type = ui->cbType->currentText();
    const QString mapping = ui->cbMapping->currentText();
    bool ok = false;
    // Decimal only: "0x10" fails to parse, becomes 0 and is turned away by the range check below.
    int number = ui->edtNumber->text().toInt(&ok, 10);
    if (!ok)
        number = 0;
    const quint8 transmissionType = quint8(ui->cbTranstype->currentData().toInt());
    const bool inhibit = ui->cbInhibit->isChecked();
    const bool event = ui->cbEvent->isChecked();
    const bool sync = ui->chSyncCounter->isChecked();
    const int count = ui->spCount->value();

    // Every PDO of the request must have a number from 1 to 512.
    if (number < 1 || number > MaxPdoNumber || number + count - 1 > MaxPdoNumber)
        return false;

    ObjectDataBase templates;
    if (!openServiceTemplate(templates, QStringLiteral("objects.data")))
        return false;

    const bool receive = isReceiveType(type);
    const quint16 base = receive ? ReceiveBase : TransmitBase;
    for (int i = 0; i < count; ++i) {
        // Receive PDO 3 gives 0x1400 + 3 - 1 = 0x1402, with its mapping at 0x1602.
        const quint16 communication = quint16(base + number - 1 + i);
        const quint16 mappingIndex = quint16(communication + MappingOffset);
        // PDOs made before a declined question stay.
        if (!checkForExistingIndex(mLine, communication) || !checkForExistingIndex(mLine, mappingIndex))
            return false;

        templates.copyIndex(0, base, 0, communication);
        templates.copyIndex(0, quint16(base + MappingOffset), 0, mappingIndex);
        // This must come before the copy into the project, since it changes only the template. The
        // inhibit, event and SYNC values are read from the form in there; only their check marks
        // are passed.
        configurePDO(&templates, communication, mapping, 0, inhibit, event, sync);

        db->copyLineFromDatabase(&templates, 0, mLine, communication, communication);
        db->copyLineFromDatabase(&templates, 0, mLine, mappingIndex, mappingIndex);
        // The copies made in the template are in the project now; the
        // template keeps its own objects only, so that each copy reads a
        // line of the same small size however many PDOs are asked for.
        if (communication != base)
            templates.delIndex(0, communication, false);
        // PDO number 1 uses the base pair itself. It has to stay, because every later round copies
        // from it.
        if (mappingIndex != base + MappingOffset)
            templates.delIndex(0, mappingIndex, false);
        db->setSubIndexValue(mLine, communication, 2, QStringLiteral("%1").arg(transmissionType));
        // Sub-index 6 holds the SYNC start value, which only transmit PDOs keep.
        if (receive)
            db->delSubIndex(mLine, communication, 6, false);
    }
    return true;
}

bool PDOServiceMaskForm::configurePDO(ObjectDataBase *database, quint16 communicationIndex,
                                      const QString &mappingMode, quint8 entryCount, bool inhibit, bool event,
                                      bool sync)
{
    const quint16 c = communicationIndex;
    const quint16 m = quint16(c + MappingOffset);

    // Sub-index 0 of the mapping object with the count, access type and
    // implementation kind of the mode; every other attribute as stored.
    auto setCount = [database, m](const QString &value, const char *access, quint8 implementation) {
        ObjectDataBase::SUBINDEX_DATA_T record;
        // Without sub-index 0 there is no record to build on, and the mapping object stays as it
        // is.
        if (!database->getSubIndexData(0, m, 0, record))
            return;
        record.defaultvalue = value;
        record.accesstype = QLatin1String(access);
        record.implementation = implementation;
        database->addSubIndex(0, m, 0, record);
    };
    // A mode that matches none of the four texts leaves the mapping object as copied.
    if (mappingMode == QLatin1String("static")) {
        database->delSubIndex(0, m, 1, false);
        setCount(QStringLiteral("0"), "const", 1);
    } else if (mappingMode == QLatin1String("dynamic")) {
        setCount(QString::number(entryCount), "rw", 0);
        database->delSubIndex(0, m, 1, false);
    } else if (mappingMode == QLatin1String("DAM")) {
        // A transmit MPDO in destination-address mode keeps its entry.
        if (c <= 0x17FF)
            database->delSubIndex(0, m, 1, false);
        // Here sub-index 0 holds the MPDO mode instead of a number of entries: 0xff for DAM, 0xfe
        // for SAM.
        setCount(QStringLiteral("0xff"), "const", 1);
    } else if (mappingMode == QLatin1String("SAM")) {
        database->delSubIndex(0, m, 1, false);
        setCount(QStringLiteral("0xfe"), "const", 1);
    }

    database->setSubIndexValue(0, c, 1, defaultCobId(c));

    // Highest sub-index in use, not a count: inhibit and SYNC without event give 6. The blocks
    // below must run in ascending order, as each overwrites the value.
    int highest = 2;
    // The spin box value is in milliseconds, so 5 ms is stored as 50.
    if (inhibit) {
        // The object counts in 100 µs.
        database->setSubIndexValue(0, c, 3, QString::number(ui->spInhits->value() * 10));
        highest = 3;
    } else {
        // An option left unchecked loses its sub-index, so no value from the template reaches the
        // project.
        database->delSubIndex(0, c, 3, false);
    }
    if (event) {
        database->setSubIndexValue(0, c, 5, QString::number(ui->spEvent->value()));
        highest = 5;
    } else {
        database->delSubIndex(0, c, 5, false);
    }
    if (sync) {
        // Stored as typed; the model check reports a text that is no number.
        database->setSubIndexValue(0, c, 6, ui->edtSyncCounter->text());
        highest = 6;
    } else {
        database->delSubIndex(0, c, 6, false);
    }
    database->setSubIndexValue(0, c, 0, QString::number(highest));
    return true;
}
