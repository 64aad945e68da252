/*
 * Keeps a numbered device list and the options of its devices in the project's EnergyBus settings
 * and turns them into CANopen objects on Apply. Clicking an entry first stores the options on
 * show, then loads those of the clicked one; Add and Delete sort and renumber the list and move
 * the options to the new numbers. Apply builds the objects through mBuilder in a separate working
 * database, shows the differences for review and then writes to the project. Edits raise a setting
 * that a completed Apply clears, and mRefreshDeviceTree holds off list reloads while the page
 * itself writes settings.
 */
#include "pavrost.h"
#include "ui_pavrost.h"

#include "cnumber.h"
#include "cohelper.h"
#include "ebdeviceselectiondialog.h"
#include "helper.h"
#include "importedobject.h"
#include "projectdiffdialog.h"
#include "prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// Value of mShownDevice while the option table belongs to no device. It lies outside the numbers 1
// to 16 that renumber gives to the entries, so storeShownDevice can take it as "nothing to store".
constexpr quint8 NoDevice = 255;
// Limits both what updateData reads and what Add accepts. The 1-based positions derived from the
// list therefore stay small enough for the qint8 and quint8 casts in buildVirtualDevices.
constexpr int MaxDevices = 16;
constexpr int BlinkIntervalMs = 500;

// These kind names are compared letter by letter with the dialog's selection and with the text
// after the number in a list entry, and they are stored in the project as part of that entry. Keep
// them untranslated and in step with the keys in findIcon; changing one orphans the entries of
// existing projects.
const QString Controller = QStringLiteral("EnergyBus Controller");
const QString Battery = QStringLiteral("Battery");
const QString MotorController = QStringLiteral("Motor Controller Unit");
const QString Security = QStringLiteral("Security Device/Extension");
const QString ManufacturerPassive = QStringLiteral("Manufacturer specific device (passive)");
const QString ManufacturerActive = QStringLiteral("Manufacturer specific device (active)");

// Holds "1" from the first edit of the list or of an option until Apply reaches its end, which
// writes "0".
const QString ModificationWithoutApply = QStringLiteral("modificationWithoutApply");

// The option that a device of a kind keeps under its own number; empty for
// the kinds without one (the controller's settings carry no number, the
// list holds one controller at most).
QString perDeviceKey(const QString &kindName)
{
    // The "%1" stays in the returned key. Callers fill in the device number with arg(), and
    // renumber cuts the key at the placeholder to recognise stored options of any number.
    if (kindName == Battery)
        return QStringLiteral("bat_%1_req_lim_support");
    if (kindName == MotorController)
        return QStringLiteral("mcu_%1_lim_support");
    if (kindName == Security)
        return QStringLiteral("sec_%1_kind");
    return QString();
}

const QStringList &perDeviceKinds()
{
    // Must name the same kinds for which perDeviceKey returns a key: renumber removes leftover
    // options by going through this list, so a kind absent here would keep options under numbers
    // it no longer holds.
    static const QStringList kinds = {Battery, MotorController, Security};
    return kinds;
}

// The controller's rows 1 to 9: label and setting of each text item.
struct ControllerRow
{
    const char *label;
    const char *setting;
};
// The order of the entries is the order of the table rows: entry 0 goes to row 1, entry 8 to row
// 9, and ToolRow follows at 10. Both updateVirtualConf and saveVirtualConf count along this array,
// so an added or removed entry needs ToolRow to move with it, or texts and settings no longer line
// up. The labels are marked for translation here and translated by tr() when shown.
const ControllerRow ControllerTextRows[] = {
    {QT_TRANSLATE_NOOP("Pavrost", "Max. number of devices in network"), "ebc_max_dev_number"},
    {QT_TRANSLATE_NOOP("Pavrost", "Max. number of batteries in network"), "ebc_max_bat_number"},
    {QT_TRANSLATE_NOOP("Pavrost", "Max. number of motor controllers in network"), "ebc_max_mcu_number"},
    {QT_TRANSLATE_NOOP("Pavrost", "Max. number of displays in network"), "ebc_max_hmi_number"},
    {QT_TRANSLATE_NOOP("Pavrost", "Max. number of load monitoring devices in network"), "ebc_max_lmd_number"},
    {QT_TRANSLATE_NOOP("Pavrost", "Max. number of security devices in network"), "ebc_max_sec_number"},
    {QT_TRANSLATE_NOOP("Pavrost", "Max. number of voltage converters in network"), "ebc_max_vc_number"},
    {QT_TRANSLATE_NOOP("Pavrost", "Max. number of manufacturer specific devices (passive) in network"),
     "ebc_max_manup_number"},
    {QT_TRANSLATE_NOOP("Pavrost", "Max. number of manufacturer specific devices (active) in network"),
     "ebc_max_manua_number"},
};
constexpr int ToolRow = 10;
const QString InCharger = QStringLiteral("ebc_in_charger");
const QString ToolSupported = QStringLiteral("ebc_tool_supported");

// A stored value read as a decimal number, of which the low eight bits
// count; absent and non-numeric values read as 0.
quint8 decimal8(const QString &text)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 10);
    // The cast keeps the value modulo 256: "300" reads as 44, and "256" reads as 0, just like a
    // text that is no number.
    return ok ? quint8(value) : 0;
}

// A stored value read as a number in C notation; non-numeric values read
// as 0.
qulonglong cValue(const QString &text)
{
    bool ok = false;
    const qulonglong value = readCNumber(text, &ok);
    return ok ? value : 0;
}

// Without the editable and selectable flags the label column cannot be changed by the user. The
// table that receives the item through setItem owns it from then on.
QTableWidgetItem *labelItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

} // namespace

// Orders entries by the first word of their kind, without regard to case, with the controller in
// front. "4 Battery" compares as "battery" and "1 EnergyBus Controller" as "energybus", so the
// controller comes first although "battery" is smaller. The two manufacturer kinds both compare as
// "manufacturer" and count as equal; callers use a stable sort so that such entries, and two
// devices of one kind, keep their relative order.
bool sortByEBFWRules(const QString &a, const QString &b)
{
    const QString wa = a.split(QLatin1Char(' '), Qt::KeepEmptyParts).value(1).toLower();
    const QString wb = b.split(QLatin1Char(' '), Qt::KeepEmptyParts).value(1).toLower();
    const QString controller = QStringLiteral("energybus");
    if (wa == controller && wb != controller)
        return true;
    // Reached with two controllers as well, where neither may come before the other; the sort
    // needs this strict ordering.
    if (wb == controller)
        return false;
    return wa < wb;
}

Pavrost::Pavrost(QWidget *parent)
    : BaseMainForm(parent)
    , ui(new Ui_Pavrost)
{
    // The on_... slots get no connect call in this constructor. Qt connects them by object and
    // signal name during setupUi, so renaming such a slot or its widget cuts the link without a
    // compile error.
    ui->setupUi(this);
    mRefreshDeviceTree = true;
    mShownDevice = NoDevice;
    mBuilder.setSecurityExtensionPosition(-1);

    // The attribute boxes carry "no" at index 0 and "yes" at index 1, the same numbers that are
    // stored in the settings, so updateData can set the stored value as the index and
    // attributeIsYes can test for 1.
    for (int row = 0; row < 3; ++row) {
        auto *box = new QComboBox(this);
        box->addItem(tr("no"), 0);
        box->addItem(tr("yes"), 1);
        ui->tblConfig->setCellWidget(row, 1, box);
    }

    mBuilder.startRun();

    // The timer is set up but not running; startBlink and stopBlink switch it.
    mBlinkTimer = new QTimer(this);
    mBlinkTimer->setObjectName(QStringLiteral("blinkTimer"));
    mBlinkTimer->setInterval(BlinkIntervalMs);
    connect(mBlinkTimer, &QTimer::timeout, this, &Pavrost::timerBlinkTimeout);

    ui->tblConfig->setColumnWidth(1, 50);
    ui->tbVirtualConfig->setColumnWidth(1, 50);
    fitAttributeColumn(ui->tblConfig);
}

void Pavrost::fitAttributeColumn(QTableWidget *table)
{
    // The attribute texts read in full: the column is at least as wide as
    // its longest text, never narrower than the form made it.
    table->resizeColumnToContents(0);
    const int formWidth = table->horizontalHeader()->defaultSectionSize();
    if (table->columnWidth(0) < formWidth)
        table->setColumnWidth(0, formWidth);
}

Pavrost::~Pavrost()
{
    delete ui;
}

// ---------------------------------------------------------------------------
// Device entries and queries
// ---------------------------------------------------------------------------

quint8 Pavrost::entryNumber(const QString &entry)
{
    // Takes the text before the first blank: "12 Battery" gives 12. An entry that doesn't start
    // with a number gives 0.
    return decimal8(entry.section(QLatin1Char(' '), 0, 0));
}

QString Pavrost::entryKind(const QString &entry)
{
    // Cuts at the first blank so that kinds of several words stay whole: "3 Motor Controller Unit"
    // gives "Motor Controller Unit". An entry without a blank has no kind and gives an empty text.
    const int blank = entry.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : entry.mid(blank + 1).trimmed();
}

QIcon Pavrost::findIcon(const QString &kindName)
{
    static const QHash<QString, QString> icons = {
        {QStringLiteral("Battery"), QStringLiteral(":/icon/icon/battery32.png")},
        {QStringLiteral("Charger"), QStringLiteral(":/icon/icon/charger32.png")},
        {QStringLiteral("Voltage Converter"), QStringLiteral(":/icon/icon/charger32.png")},
        {QStringLiteral("Motor Controller Unit"), QStringLiteral(":/icon/icon/motor32.png")},
        {QStringLiteral("EnergyBus Controller"), QStringLiteral(":/icon/icon/ebc32.png")},
        {QStringLiteral("Display"), QStringLiteral(":/icon/icon/display32.png")},
        {QStringLiteral("Load Monitoring Device"), QStringLiteral(":/icon/icon/lmd_32.png")},
        {QStringLiteral("Security Device/Extension"), QStringLiteral(":/icon/icon/lock_32.png")},
    };
    const auto found = icons.constFind(kindName);
    // Kinds without a picture, such as the manufacturer specific ones, get a null icon, which the
    // tree shows as text without a symbol.
    return found == icons.constEnd() ? QIcon() : QIcon(found.value());
}

quint8 Pavrost::componentAlreadyPresent(const QString &kindName) const
{
    quint8 count = 0;
    for (int i = 0; i < ui->trDevices->topLevelItemCount(); ++i) {
        if (entryKind(ui->trDevices->topLevelItem(i)->text(0)) == kindName)
            ++count;
    }
    return count;
}

// Gives the virtual device number of the first entry whose kind converts to "vc", or -1 without
// one. It relies on the list being numbered in sorted order, which renumber ensures, and on the
// extension position that buildVirtualDevices sets, so it has to run after that method within an
// Apply.
int Pavrost::findChargerPosition() const
{
    int position = -1;
    for (int i = 0; i < ui->trDevices->topLevelItemCount(); ++i) {
        const QString entry = ui->trDevices->topLevelItem(i)->text(0);
        if (COHelper::convertEBType(entryKind(entry)) == QLatin1String("vc")) {
            position = entryNumber(entry);
            break;
        }
    }
    // The security extension takes no virtual device number.
    const int extension = mBuilder.securityExtensionPosition();
    // Devices behind the extension move down by one: a charger entry with number 4 and the
    // extension at place 3 give virtual device 3. With no charger the position is -1, the
    // comparison fails and -1 is returned unchanged.
    if (extension > 0 && extension < position)
        return position - 1;
    return position;
}

// ---------------------------------------------------------------------------
// Refresh
// ---------------------------------------------------------------------------

void Pavrost::saveData()
{
    // Goes through the same reload as an outside settings change. The options in the device table
    // reach the project by storeShownDevice instead.
    updateData(ObjectDataBase::ChangeSet(ObjectDataBase::ChangeSet::EnergyBusSettingsChanged));
}

void Pavrost::handleExpertMode(bool) {}

// Reloads the device list and the three attribute boxes from the project. Other change kinds are
// ignored. The flag mRefreshDeviceTree is false while renumber or the build phase of Apply runs,
// so a notification arriving then cannot clear the tree that they are reading or filling.
void Pavrost::updateData(ObjectDataBase::ChangeSet modification)
{
    if (modification.kind != ObjectDataBase::ChangeSet::EnergyBusSettingsChanged
        && modification.kind != ObjectDataBase::ChangeSet::ProjectChanged)
        return;
    if (mRefreshDeviceTree && mProjectDatabase) {
        ui->trDevices->clear();
        bool ok = false;
        // A count that is missing or no number leaves ok false and gives an empty list.
        const uint stored = mProjectDatabase->getEnergyBusSettingsValue(QStringLiteral("device_cnt")).toUInt(&ok, 10);
        // The list never holds more than 16 entries; a larger count reads
        // no further.
        const int count = ok ? int(qMin<uint>(stored, MaxDevices)) : 0;
        for (int n = 1; n <= count; ++n) {
            // A gap in the stored entries is skipped; the following entries keep the number
            // written in their text.
            const QString entry = mProjectDatabase->getEnergyBusSettingsValue(QStringLiteral("device_%1").arg(n));
            if (entry.isEmpty())
                continue;
            auto *item = new QTreeWidgetItem(ui->trDevices, QStringList{entry});
            item->setIcon(0, findIcon(entryKind(entry)));
        }
        if (qobject_cast<QComboBox *>(ui->tblConfig->cellWidget(0, 1))) {
            const QString attributes[] = {QStringLiteral("user_changeable"),
                                          QStringLiteral("manufacturer_functionality"),
                                          QStringLiteral("bootloader_support")};
            for (int row = 0; row < 3; ++row) {
                if (auto *box = qobject_cast<QComboBox *>(ui->tblConfig->cellWidget(row, 1)))
                    box->setCurrentIndex(decimal8(mProjectDatabase->getEnergyBusSettingsValue(attributes[row])));
            }
        }
    }
    // The number on show belonged to the previous project. Forgetting it without storing keeps the
    // old table contents from being written into the new project.
    if (modification.kind == ObjectDataBase::ChangeSet::ProjectChanged)
        showNoDevice();
}

// ---------------------------------------------------------------------------
// Virtual configuration table
// ---------------------------------------------------------------------------

void Pavrost::updateVirtualConf(quint8 deviceNumber, const QString &kindName)
{
    // Fills the option table for one device from the stored settings. Setting the row count to 0
    // also disposes of the cell widgets of the device shown before. A kind without options, or the
    // empty kind from showNoDevice, leaves the table empty.
    QTableWidget *table = ui->tbVirtualConfig;
    table->clearContents();
    table->setRowCount(0);
    if (!mProjectDatabase)
        return;
    auto stored = [&](const QString &key) { return mProjectDatabase->getEnergyBusSettingsValue(key); };
    // The stored number serves directly as the index of the entry, so the order of `first` and
    // `second` fixes the meaning of the setting: for the security kind 0 is "Extension" and 1 is
    // "Device", which buildVirtualDevices relies on. A missing setting reads as 0 and shows the
    // first entry.
    auto comboRow = [&](int row, const QString &label, const QString &first, const QString &second,
                        const QString &key) {
        table->setItem(row, 0, labelItem(label));
        auto *box = new QComboBox;
        box->addItem(first);
        box->addItem(second);
        // A value outside the entries shows none.
        box->setCurrentIndex(decimal8(stored(key)));
        table->setCellWidget(row, 1, box);
    };
    const QString number = QString::number(deviceNumber);

    if (kindName == Battery) {
        table->setRowCount(1);
        comboRow(0, tr("Request Limiting Support"), tr("no"), tr("yes"),
                 QStringLiteral("bat_%1_req_lim_support").arg(number));
    } else if (kindName == MotorController) {
        table->setRowCount(1);
        comboRow(0, tr("Limiting Support"), tr("no"), tr("yes"), QStringLiteral("mcu_%1_lim_support").arg(number));
    } else if (kindName == Security) {
        table->setRowCount(1);
        comboRow(0, tr("Kind of security function"), tr("Extension"), tr("Device"),
                 QStringLiteral("sec_%1_kind").arg(number));
    } else if (kindName == Controller) {
        table->setAlternatingRowColors(true);
        // Eleven rows, 0 to 10: the charger box, the nine text settings and the tool check box.
        // saveVirtualConf compares against this same row count before it trusts the table to be
        // the controller's.
        table->setRowCount(ToolRow + 1);
        comboRow(0, tr("EBC used in Charger"), tr("no"), tr("yes"), InCharger);
        int row = 1;
        for (const ControllerRow &text : ControllerTextRows) {
            table->setItem(row, 0, labelItem(tr(text.label)));
            auto *value = new QTableWidgetItem(stored(QLatin1String(text.setting)));
            value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable);
            table->setItem(row, 1, value);
            ++row;
        }
        table->setItem(ToolRow, 0, labelItem(tr("Service/Diagnostic tool (125) supported")));
        auto *tool = new QCheckBox;
        // Compares as a number, so a 1 written in another C notation, for instance "0x1", ticks
        // the box too.
        tool->setChecked(cValue(stored(ToolSupported)) == 1);
        table->setCellWidget(ToolRow, 1, tool);
    }
    fitAttributeColumn(table);
}

// Writes the option table back under the given number and kind. The caller must make sure that the
// table still shows that device, since the cells carry no device number; storeShownDevice does so
// with mShownDevice and mShownKind.
void Pavrost::saveVirtualConf(quint8 deviceNumber, const QString &kindName)
{
    qDebug() << "saveVirtualConf" << deviceNumber << kindName;
    if (!mProjectDatabase)
        return;
    QTableWidget *table = ui->tbVirtualConfig;
    // Row 0 holds a combo box for every kind that has options, so a null box means that the table
    // is empty or was not filled for such a device. The branches below return on null before
    // storeCombo uses the box.
    auto *box = table->rowCount() > 0 ? qobject_cast<QComboBox *>(table->cellWidget(0, 1)) : nullptr;
    bool modified = false;
    // Writes a value that differs from the stored one and marks the
    // configuration as changed; equal values stay as they are.
    auto store = [&](const QString &key, const QString &value, bool differs) {
        if (!differs)
            return;
        modified = true;
        mProjectDatabase->setEnergyBusSettingsValue(key, value);
    };
    auto storeCombo = [&](const QString &key) {
        // A box that shows no entry (its stored value lay outside them)
        // leaves the setting alone.
        if (box->currentIndex() < 0)
            return;
        const qulonglong current = qulonglong(box->currentIndex());
        // Compared as numbers rather than texts: a stored "0x1" equals index 1, and a missing
        // setting equals index 0. Opening a device and leaving it at its defaults therefore
        // neither creates a setting nor marks the configuration as changed.
        store(key, QString::number(current), current != cValue(mProjectDatabase->getEnergyBusSettingsValue(key)));
    };
    const QString number = QString::number(deviceNumber);

    if (kindName == Battery || kindName == MotorController || kindName == Security) {
        if (!box)
            return;
        storeCombo(perDeviceKey(kindName).arg(number));
    } else if (kindName == Controller) {
        if (!box || table->rowCount() != ToolRow + 1)
            return;
        // The texts of all rows are gathered before the first write, so a missing cell ends the
        // method with the controller's settings untouched instead of half stored.
        QStringList texts;
        for (int row = 1; row < ToolRow; ++row) {
            const QTableWidgetItem *item = table->item(row, 1);
            if (!item)
                return;
            texts << item->text();
        }
        storeCombo(InCharger);
        int row = 0;
        for (const ControllerRow &text : ControllerTextRows) {
            const QString key = QLatin1String(text.setting);
            // Text settings are compared as they stand, without conversion: changing "8" to "0x8"
            // counts as a modification.
            store(key, texts.at(row), texts.at(row) != mProjectDatabase->getEnergyBusSettingsValue(key));
            ++row;
        }
        const auto *tool = qobject_cast<QCheckBox *>(table->cellWidget(ToolRow, 1));
        const qulonglong checked = tool && tool->isChecked() ? 1 : 0;
        store(ToolSupported, QString::number(checked),
              checked != cValue(mProjectDatabase->getEnergyBusSettingsValue(ToolSupported)));
    }
    if (modified)
        mProjectDatabase->setEnergyBusSettingsValue(ModificationWithoutApply, QStringLiteral("1"));
}

void Pavrost::on_trDevices_itemClicked(QTreeWidgetItem *item, int)
{
    if (!item)
        return;
    // The table is the sole holder of the edits made to the previous device, so they must be
    // stored before updateVirtualConf empties it. The shown number and kind are replaced after
    // that, because storeShownDevice identifies the old device by them.
    storeShownDevice();
    const QString entry = item->text(0);
    mShownDevice = entryNumber(entry);
    updateVirtualConf(mShownDevice, entryKind(entry));
    mShownKind = entryKind(entry);
}

// Stores the option table if its device is still in the list. Add, Delete, Apply and a click on
// another entry call this before they use or replace the settings.
void Pavrost::storeShownDevice()
{
    if (mShownDevice == NoDevice)
        return;
    // The entry of that number must still be of the shown kind; after Delete
    // another kind may stand there.
    for (int i = 0; i < ui->trDevices->topLevelItemCount(); ++i) {
        const QString entry = ui->trDevices->topLevelItem(i)->text(0);
        if (entryNumber(entry) == mShownDevice) {
            if (entryKind(entry) == mShownKind)
                saveVirtualConf(mShownDevice, mShownKind);
            return;
        }
    }
}

// Discards the table without storing it. Add and Delete call storeShownDevice beforehand, as the
// number on show may stand for another device once the list is renumbered.
void Pavrost::showNoDevice()
{
    mShownDevice = NoDevice;
    mShownKind.clear();
    updateVirtualConf(0, QString());
}

// ---------------------------------------------------------------------------
// Add, Delete, Apply
// ---------------------------------------------------------------------------

void Pavrost::warn(const QString &text)
{
    Prompt::Message box;
    box.icon = QMessageBox::Warning;
    box.title = QCoreApplication::applicationName();
    box.text = text;
    box.buttons = QMessageBox::Ok;
    box.defaultButton = QMessageBox::Ok;
    Prompt::current().message(box);
}

void Pavrost::on_btnAdd_clicked()
{
    if (!mProjectDatabase)
        return;
    if (ui->trDevices->topLevelItemCount() >= MaxDevices) {
        warn(tr("The number of supported devices is exceeded."));
        return;
    }
    EBDeviceSelectionDialog dialog;
    Prompt::current().exec(&dialog);
    // The selection decides, not the dialog's result code: an empty selection ends Add without a
    // change.
    const QString kind = dialog.getSelection();
    if (kind.isEmpty())
        return;

    // Counted before the new entry is appended, hence the comparisons with the limit itself: with
    // two batteries in the list `present` is 2 and a third is refused. A kind named in none of the
    // branches is bound by the total of 16 alone.
    const quint8 present = componentAlreadyPresent(kind);
    if (kind == Controller || kind == Security || kind == QLatin1String("Voltage Converter")) {
        if (present >= 1) {
            warn(tr("Only one instance of %1 is supported. A 2nd one cannot be added.").arg(kind));
            return;
        }
    } else if (kind == Battery || kind == MotorController || kind == QLatin1String("Display")
               || kind == QLatin1String("Load Monitoring Device")) {
        if (present >= 2) {
            warn(tr("Only up to 2 instances of %1 are supported. A 3rd one cannot be added.").arg(kind));
            return;
        }
    } else if (kind == ManufacturerPassive || kind == ManufacturerActive) {
        if (present >= 1) {
            warn(tr("Only up to 1 instances of %1 are supported. A 2nd one cannot be added.").arg(kind));
            return;
        }
    }

    // Stored while the old numbers still hold, so that renumber finds the latest options under
    // them and can move them along.
    storeShownDevice();
    showNoDevice();
    if (kind == ManufacturerPassive || kind == ManufacturerActive)
        mProjectDatabase->setEnergyBusSettingsValue(QStringLiteral("manufacturer_functionality"), QStringLiteral("1"));
    mProjectDatabase->setEnergyBusSettingsValue(ModificationWithoutApply, QStringLiteral("1"));
    // The number is provisional, one past the current entries. The entry has to be appended at the
    // end because renumber recognises the new device as the last one in the tree.
    const QString entry = QStringLiteral("%1 %2").arg(ui->trDevices->topLevelItemCount() + 1).arg(kind);
    auto *item = new QTreeWidgetItem(ui->trDevices, QStringList{entry});
    item->setIcon(0, findIcon(kind));
    renumber(true, 0);
}

void Pavrost::on_btnDelete_clicked()
{
    if (!mProjectDatabase)
        return;
    QTreeWidgetItem *item = ui->trDevices->currentItem();
    if (!item)
        return;
    // Even when the shown device is the one being deleted, storing first does no harm: renumber
    // removes options whose number no longer holds their kind and moves those of the devices that
    // stay.
    storeShownDevice();
    showNoDevice();
    // Destroying the item also takes it out of the tree, so renumber sees the remaining entries.
    delete item;
    mProjectDatabase->setEnergyBusSettingsValue(ModificationWithoutApply, QStringLiteral("1"));
    renumber(false, 1);
}

// Sorts the entries, numbers them from 1 without gaps and carries the per-device options over,
// then rewrites the stored list. Example: from controller 1, battery 2 and motor controller 3 the
// battery is deleted. The motor controller becomes 2, the value of "mcu_3_lim_support" goes to
// "mcu_2_lim_support", the old key and "bat_2_req_lim_support" are removed, and so is "device_3".
void Pavrost::renumber(bool added, int removedCount)
{
    // Each entry with whether Add has just appended it (it has no options
    // yet, whatever its number held before).
    QList<QPair<QString, bool>> entries;
    const int last = ui->trDevices->topLevelItemCount() - 1;
    for (int i = 0; i <= last; ++i)
        entries.append({ui->trDevices->topLevelItem(i)->text(0), added && i == last});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const QPair<QString, bool> &a, const QPair<QString, bool> &b) {
                         return sortByEBFWRules(a.first, b.first);
                     });

    ui->trDevices->clear();
    // Stays false until the new list is completely written; a reload in between would rebuild the
    // tree from a mixture of old and new entries while the loops below still read it.
    mRefreshDeviceTree = false;

    // Every option is read under the entry's old number before any is
    // written under a new one.
    struct Moved
    {
        // Setting name with "%1" in place of the number; it is filled with the old number for
        // reading and the new one for writing.
        QString key;
        quint8 newNumber;
        // Tells an option that was stored with an empty value from one that was not stored at all.
        bool exists;
        QString value;
    };
    QList<Moved> moved;
    QStringList newKinds;
    quint8 n = 1;
    for (const auto &entry : entries) {
        const QString &old = entry.first;
        const QString kind = entryKind(old);
        newKinds << kind;
        auto *item = new QTreeWidgetItem(ui->trDevices, QStringList{QStringLiteral("%1 %2").arg(n).arg(kind)});
        item->setIcon(0, findIcon(kind));
        const QString key = perDeviceKey(kind);
        if (!key.isEmpty()) {
            // A device just added keeps exists at false without a lookup. Its provisional number
            // may still have a setting from an earlier device, which must not pass to the new one.
            Moved m{key, n, false, QString()};
            if (!entry.second) {
                const QString oldKey = key.arg(entryNumber(old));
                m.exists = mProjectDatabase->existEnergyBusSettingsValue(oldKey);
                m.value = mProjectDatabase->getEnergyBusSettingsValue(oldKey);
            }
            moved << m;
        }
        ++n;
    }
    // Done in a second pass because numbers overlap: when battery 2 becomes 3 and battery 3
    // becomes 4, writing the first move at once would overwrite the value that the second has yet
    // to read. An option that did not exist is removed under the new number, so the device falls
    // back to the default rather than taking the previous holder's value.
    for (const Moved &m : moved) {
        if (m.exists)
            mProjectDatabase->setEnergyBusSettingsValue(m.key.arg(m.newNumber), m.value);
        else
            mProjectDatabase->removeEnergyBusSettingsValue(m.key.arg(m.newNumber));
    }
    // Options under numbers that no longer hold their kind would show for
    // another device and count for the generated header.
    for (const QString &kind : perDeviceKinds()) {
        const QString key = perDeviceKey(kind);
        const int at = key.indexOf(QLatin1String("%1"));
        // Built from the key itself: for the battery it matches "bat_", digits and
        // "_req_lim_support" as a whole. The anchors keep longer setting names that merely contain
        // this text out of the match.
        const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(key.left(at))
                                         + QStringLiteral("(\\d+)") + QRegularExpression::escape(key.mid(at + 2))
                                         + QLatin1Char('$'));
        for (const QString &stored : mProjectDatabase->getEnergyBusKeys()) {
            const QRegularExpressionMatch match = pattern.match(stored);
            if (!match.hasMatch())
                continue;
            const int number = match.captured(1).toInt();
            // The range is tested before newKinds is read at number - 1. Digits too long for an
            // int read as 0 and are removed as well.
            if (number < 1 || number > newKinds.size() || newKinds.at(number - 1) != kind)
                mProjectDatabase->removeEnergyBusSettingsValue(stored);
        }
    }

    // After Delete the list is one shorter than the stored one, so the entry behind the new end is
    // dropped: two devices left and removedCount 1 remove "device_3". After Add removedCount is 0
    // and the loop does nothing.
    const int count = entries.size();
    for (int surplus = count + 1; surplus <= count + removedCount; ++surplus)
        mProjectDatabase->removeEnergyBusSettingsValue(QStringLiteral("device_%1").arg(surplus));
    mProjectDatabase->setEnergyBusSettingsValue(QStringLiteral("device_cnt"), QString::number(count));
    for (int i = 0; i < count; ++i)
        mProjectDatabase->setEnergyBusSettingsValue(QStringLiteral("device_%1").arg(i + 1),
                                                    ui->trDevices->topLevelItem(i)->text(0));
    mRefreshDeviceTree = true;
}

namespace {

const char *const TemplatePath = ":/databases/data/p454_database.data";

// Switches the page's wait cursor on for the build and off on every way out.
class WaitCursor
{
public:
    // Processing the pending events makes the cursor change visible before the build blocks the
    // event loop. The guard works by its lifetime, so it must be a named local in the function
    // that does the work.
    explicit WaitCursor(QWidget *page)
        : mPage(page)
    {
        mPage->setCursor(Qt::WaitCursor);
        QCoreApplication::processEvents();
    }
    ~WaitCursor()
    {
        mPage->unsetCursor();
        QCoreApplication::processEvents();
    }

private:
    QWidget *mPage;
};

// True when the attribute table's combo box in that row shows "yes".
bool attributeIsYes(const QTableWidget *table, int row)
{
    // A missing box and a box without a selection both count as "no".
    auto *box = qobject_cast<QComboBox *>(table->cellWidget(row, 1));
    return box && box->currentIndex() == 1;
}

// The names and variable names of every sub-index with their variables
// replaced.
void resolveVariables(ObjectDataBase *w)
{
    // Puts each record back under its own index and sub-index after the substitution. Apply runs
    // this once the device and controller objects are in place, so that objects from every builder
    // are covered, and before nameVirtualDeviceSubIndices, whose device names then replace the
    // resolved ones.
    for (const quint16 index : w->getIndices(0, 0x1000, 0xFFFF)) {
        for (const quint8 sub : w->getSubIndices(0, index, 0)) {
            ObjectDataBase::SUBINDEX_DATA_T record;
            w->getSubIndexData(0, index, sub, record);
            record.name = Helper::substituteVariables(record.name, index, sub);
            record.varname = Helper::substituteVariables(record.varname, index, sub);
            w->addSubIndex(0, index, sub, record);
        }
    }
}

// The sub-indices 1 to deviceCount of the template's virtual-device
// objects from 0x5FFF up are named after the kind of the device at that
// virtual position.
void nameVirtualDeviceSubIndices(ObjectDataBase *w, ObjectDataBase *t, int deviceCount, const QStringList &positions)
{
    QList<quint16> named = EnergyBusBuilder::classList(t, QString());
    named += EnergyBusBuilder::classList(t, QStringLiteral("act"));
    named += EnergyBusBuilder::classList(t, QStringLiteral("sec"));
    for (const quint16 index : qAsConst(named)) {
        ObjectDataBase::INDEX_DATA_T object;
        // The class lists come from the template, so an object may be absent from the working
        // database; such objects, those below 0x5FFF and those without fwsupported keep their
        // names.
        if (index < 0x5FFF || !w->getIndexData(0, index, object) || !object.fwsupported)
            continue;
        for (int s = 1; s <= deviceCount; ++s) {
            ObjectDataBase::SUBINDEX_DATA_T record;
            if (!w->existSubIndex(0, index, quint8(s)) || !w->getSubIndexData(0, index, quint8(s), record))
                continue;
            // With a security extension in the list there is one virtual device fewer than
            // entries, and the last position is empty. value() also gives an empty text past the
            // end, so an existing sub-index without a device gets an empty name.
            record.name = Pavrost::entryKind(positions.value(s)).trimmed();
            w->addSubIndex(0, index, quint8(s), record);
        }
    }
}

// Sub-index 0 of every array and record (but 0x1003 and the PDO mappings)
// counts its highest sub-index.
void setHighestSubIndices(ObjectDataBase *w)
{
    for (const quint16 index : w->getIndices(0, 0x1000, 0xFFFF)) {
        // Sub-index 0 has another meaning in these objects: 0x1003 counts the errors recorded and
        // a PDO mapping counts the objects mapped. The highest sub-index would be a wrong value
        // for either.
        if (index == 0x1003 || (index >= 0x1600 && index <= 0x17FF))
            continue;
        ObjectDataBase::INDEX_DATA_T object;
        // 8 and 9 are the CANopen object codes for arrays and records; a plain variable keeps its
        // value in sub-index 0 and must not be overwritten.
        if (!w->getIndexData(0, index, object) || (object.objecttype != 8 && object.objecttype != 9))
            continue;
        const QList<quint8> subs = w->getSubIndices(0, index, 0);
        // The highest sub-index counts, not the number of entries: an array with sub-indices 0, 1,
        // 2 and 0x80 gets "128". This takes the list to be in ascending order.
        if (!subs.isEmpty())
            w->setSubIndexValue(0, index, 0, QString::number(subs.last()));
    }
}

// The build's application variables are named against every name the
// project keeps: the objects the build replaces or removes give theirs up,
// and a root that another holder keeps (a manufacturer object, an SPN or a
// signal of any line) is renamed in all the build's expressions alike.
void nameAgainstProject(ObjectDataBase *w, const ObjectDataBase *project)
{
    // Names held by the objects about to be replaced are left out of the names taken. Otherwise
    // applying the same configuration again would find its own earlier names in use and rename the
    // variables on every run.
    QSet<QString> replaced;
    for (const quint16 index : w->getIndices(0, 0x1000, 0xFFFF))
        replaced.insert(ImportedObject::VariableNames::objectHolderOf(0, index));
    for (const quint16 index : project->specialEBObsolete(w, 0))
        replaced.insert(ImportedObject::VariableNames::objectHolderOf(0, index));
    ImportedObject::VariableNames names;
    names.takeDevice(*project, 0, replaced);
    ImportedObject::makeSetNamesUnique(*w, 0, names);
}

} // namespace

// Composes the value of object 0x1000: the profile number 454 (0x1C6) in the low half and flags
// above it. A network with a controller and a battery that is user changeable gives 0x1C6 with
// bits 16, 24 and 25 set, that is 0x030101C6. Bit 24 is shared by four kinds, so several of them
// set it just once.
quint32 Pavrost::deviceTypeValue(const QMap<QString, quint8> &built, bool changeable, bool manufacturerFunctionality)
{
    quint32 value = 454;
    if (built.value(QStringLiteral("ebc")) != 0)
        value |= 1u << 16;
    for (const char *kind : {"bat", "mcu", "ebc", "manua"})
        if (built.value(QLatin1String(kind)) != 0)
            value |= 1u << 24;
    if (changeable)
        value |= 1u << 25;
    if (manufacturerFunctionality)
        value |= 1u << 26;
    return value;
}

// Prepares the settings of the working database and returns the entries in list order for
// buildVirtualDevices. The device list and the three attributes are taken from the widgets and
// written over the copied values, so the build follows what the page shows.
QStringList Pavrost::copySettingsToWorking(ObjectDataBase *working)
{
    ObjectDataBase *project = mProjectDatabase;
    // The working database starts from the project's settings, without the
    // recorded positions: this build records its own.
    for (const QString &key : project->getEnergyBusKeys())
        working->setEnergyBusSettingsValue(key, project->getEnergyBusSettingsValue(key));
    for (const char *kind : {"bat", "mcu", "ebc", "lmd", "hmi", "sec", "vc", "manup", "manua"}) {
        working->removeEnergyBusSettingsValue(QStringLiteral("int_offset_") + QLatin1String(kind));
        working->removeEnergyBusSettingsValue(QStringLiteral("ext_start_pos_") + QLatin1String(kind));
    }

    QStringList list;
    for (int i = 0; i < ui->trDevices->topLevelItemCount(); ++i)
        list << ui->trDevices->topLevelItem(i)->text(0);
    const int n = list.size();
    working->setEnergyBusSettingsValue(QStringLiteral("device_cnt"), QString::number(n));
    for (int i = 0; i < n; ++i)
        working->setEnergyBusSettingsValue(QStringLiteral("device_%1").arg(i + 1), list.at(i));
    const QString attributes[] = {QStringLiteral("user_changeable"), QStringLiteral("manufacturer_functionality"),
                                  QStringLiteral("bootloader_support")};
    for (int row = 0; row < 3; ++row)
        working->setEnergyBusSettingsValue(attributes[row],
                                           attributeIsYes(ui->tblConfig, row) ? QStringLiteral("1") : QStringLiteral("0"));
    return list;
}

// Builds one virtual device per entry in sorted order, except for a security extension, which
// belongs to the controller and gets no number of its own. For controller, battery, extension and
// voltage converter the virtual devices are 1, 2 and 3, with the converter at 3. The method leaves
// the extension position and the position list in mBuilder for the later steps of Apply.
void Pavrost::buildVirtualDevices(ObjectDataBase *w, ObjectDataBase *t, const QStringList &list)
{
    int securityNumber = 0;
    for (const QString &entry : list) {
        if (entry.contains(QLatin1String("security dev"), Qt::CaseInsensitive)) {
            // The option "sec_%1_kind" is stored under the number in the entry, which is not
            // necessarily the place in the sorted list, so the number is looked up before sorting.
            securityNumber = entryNumber(entry);
            break;
        }
    }
    QStringList sorted = list;
    std::stable_sort(sorted.begin(), sorted.end(), sortByEBFWRules);
    mBuilder.setDeviceEntries(sorted);

    mBuilder.setSecurityExtensionPosition(-1);
    for (int i = 0; i < sorted.size(); ++i) {
        if (entryKind(sorted.at(i)) != Security)
            continue;
        // 0 stands for "Extension" in the option table; a missing setting reads as 0 too, so a
        // security entry is an extension unless the user chose "Device".
        if (decimal8(mProjectDatabase->getEnergyBusSettingsValue(QStringLiteral("sec_%1_kind").arg(securityNumber)))
            == 0) {
            mBuilder.setSecurityExtensionPosition(qint8(i + 1));
            break;
        }
    }

    // One slot per entry plus the unused slot 0, so that a virtual device number can serve
    // directly as the index.
    QStringList positions;
    for (int i = 0; i <= list.size(); ++i)
        positions << QString();
    int position = 1;
    bool skipped = false;
    for (int i = 0; i < sorted.size(); ++i) {
        if (!skipped && mBuilder.securityExtensionPosition() > 0 && i + 1 == mBuilder.securityExtensionPosition()) {
            skipped = true;
            qDebug() << "skip security extension at pos" << i + 1;
            qDebug() << "mSecurityExtensionPosition == " << mBuilder.securityExtensionPosition();
            continue;
        }
        qDebug() << "addVDNObjects(, .," << entryKind(sorted.at(i)) << "at " << position;
        mBuilder.addVDNObjects(w, t, entryKind(sorted.at(i)), quint8(position));
        positions[position] = sorted.at(i);
        ++position;
    }
    mBuilder.setVirtualDevicePositions(positions);
    const int built = position - 1;

    // Needed for an extension as well as for a security device with a number of its own.
    // Sub-indices run to entryCount - 1, so built + 1 yields one per virtual device: three devices
    // pass 4 and get sub-indices 1 to 3. It runs after the loop because the number of devices is
    // known only then.
    if (mBuilder.securityExtensionPosition() > 0 || mBuilder.componentCount(QStringLiteral("sec")) != 0) {
        qDebug() << "addSecExtension";
        mBuilder.addSecExtension(w, t, quint8(built + 1));
    }
}

// Must follow buildVirtualDevices, since both the bounds check and the charger position depend on
// the counts and the extension position of this run. The check comes before the controller's
// objects are written, and on false the caller gives up the build with the project's objects
// unchanged.
bool Pavrost::addControllerObjects(ObjectDataBase *w, ObjectDataBase *t)
{
    const QString setting = mBuilder.boundsViolation(w, t);
    if (!setting.isEmpty()) {
        mRefreshDeviceTree = true;
        warn(tr("Cannot apply configuration. The EnergyBus Controller setting \"%1\" does not fit the network.")
                 .arg(setting));
        return false;
    }
    mBuilder.setProjectDatabase(mProjectDatabase);
    mBuilder.setChargerPosition(findChargerPosition());
    mBuilder.addNewEBCSettings(w, t);
    return true;
}

bool Pavrost::securityCheckPasses(ObjectDataBase *w, bool controller)
{
    // Refuses a controller whose network allows security devices while the list holds neither a
    // security device nor an extension. A maximum of 0, or a configuration without a controller,
    // passes.
    if (controller && mBuilder.componentCount(QStringLiteral("sec")) == 0 && mBuilder.securityExtensionPosition() <= 0
        && decimal8(w->getEnergyBusSettingsValue(QStringLiteral("ebc_max_sec_number"))) != 0) {
        mRefreshDeviceTree = true;
        warn(tr("Cannot apply configuration. Add a security extension to the EBC in order to use security devices in "
                "the network."));
        QCoreApplication::processEvents();
        return false;
    }
    return true;
}

void Pavrost::writeDeviceTypeAndFirmware(ObjectDataBase *w, ObjectDataBase *t)
{
    ObjectDataBase::SUBINDEX_DATA_T deviceType;
    w->getSubIndexData(0, 0x1000, 0, deviceType);
    // Eight hexadecimal digits with leading zeros: 454 alone gives "0x000001c6". The record is
    // read first and written back whole, so its other fields stay as the template set them.
    deviceType.defaultvalue = QStringLiteral("0x%1").arg(
        deviceTypeValue(mBuilder.componentCounts(), attributeIsYes(ui->tblConfig, 0), attributeIsYes(ui->tblConfig, 1)),
        8, 16, QLatin1Char('0'));
    w->addSubIndex(0, 0x1000, 0, deviceType);

    // 0x1F51 exists in the result exactly when the bootloader attribute is "yes". The deletion
    // covers the case that the basic communication objects have already brought it in.
    if (attributeIsYes(ui->tblConfig, 2))
        w->copyIndexFromDatabase(t, 0, 0x1F51, 0, 0x1F51, true);
    else
        w->delIndex(0, 0x1F51, false);
}

// Runs the whole build on a working copy and touches the project's objects only after the review
// is accepted or through merges the user makes in it. The order matters: devices before controller
// objects, which use their counts; all objects before the naming and counting passes; those before
// the comparison. Each early return leaves modificationWithoutApply as it was.
void Pavrost::on_btnApply_clicked()
{
    if (!qobject_cast<QComboBox *>(ui->tblConfig->cellWidget(0, 1)) || !mProjectDatabase)
        return;
    ObjectDataBase *project = mProjectDatabase;

    mRefreshDeviceTree = false;
    // The builders and the settings copy read options from the project, so edits still in the
    // table must be stored first.
    storeShownDevice();
    // Clears counts and positions from an earlier Apply, which would otherwise add up with this
    // run's devices.
    mBuilder.startRun();

    auto templateDb = std::make_unique<ObjectDataBase>();
    auto working = std::make_unique<ObjectDataBase>();
    if (!templateDb->openDataBase(QLatin1String(TemplatePath), true) || !working->createNewDataBase()) {
        mRefreshDeviceTree = true;
        warn(tr("Cannot apply configuration. The EnergyBus template cannot be opened."));
        return;
    }
    const QStringList list = copySettingsToWorking(working.get());

    WaitCursor cursor(this);
    ObjectDataBase *w = working.get();
    ObjectDataBase *t = templateDb.get();
    mBuilder.addBasicCommunicationObjects(w, t);
    buildVirtualDevices(w, t, list);
    const bool controller = mBuilder.componentCount(QStringLiteral("ebc")) != 0;
    if (controller && !addControllerObjects(w, t))
        return;
    resolveVariables(w);
    if (!securityCheckPasses(w, controller))
        return;
    nameVirtualDeviceSubIndices(w, t, list.size(), mBuilder.virtualDevicePositions());
    writeDeviceTypeAndFirmware(w, t);

    // From here on the project changes through the review and the final copy, and the page should
    // follow those changes again. The early returns above restore the flag themselves.
    mRefreshDeviceTree = true;

    // Comes after the last step that adds or removes objects, so the counts match the final
    // sub-indices. The variable names are made unique last, when their variables have been
    // replaced by indices.
    setHighestSubIndices(w);
    nameAgainstProject(w, project);

    ProjectDiffDialog dialog;
    dialog.setProjectDatabase(project);
    dialog.setAdditionalDatabase(w);
    dialog.setEBWizardMode(true);
    dialog.hideJ1939();
    dialog.hideCANRAW();
    dialog.setManufacturerDevices(mBuilder.componentCount(QStringLiteral("manup")) != 0
                                  || mBuilder.componentCount(QStringLiteral("manua")) != 0);
    dialog.checkForCANopenDifferences();
    // The review writes to the project only through the user's merge
    // actions, so any change while it is open is a merge.
    bool merged = false;
    const QMetaObject::Connection mergeWatch = connect(
        project, &ObjectDataBase::updateNotify, this, [&merged](const ObjectDataBase::ChangeSet &) { merged = true; });
    const int answer = Prompt::current().exec(&dialog);
    // The lambda refers to the local variable `merged`, so the connection must end before the
    // method returns. Disconnecting here also keeps the page's own writes below from counting as
    // merges.
    disconnect(mergeWatch);
    if (answer != QDialog::Accepted)
        return;

    // In expert mode the user has already merged single items by hand: the
    // configuration's settings (device attributes, recorded positions) go
    // with them, and nothing when nothing was merged. Otherwise the whole
    // configuration is merged; it counts as applied only once that succeeded.
    if (!dialog.expertMode()) {
        if (!project->specialEBCopy(w, 0)) {
            warn(tr("Cannot apply configuration. The project refused the changes."));
            return;
        }
    } else if (merged) {
        for (const QString &key : w->getEnergyBusKeys())
            project->setEnergyBusSettingsValue(key, w->getEnergyBusSettingsValue(key));
    }
    // Cleared after the settings have been copied, because the working database started with the
    // project's value, which may be "1", and would bring it back.
    project->setEnergyBusSettingsValue(ModificationWithoutApply, QStringLiteral("0"));
    w->setEnergyBusSettingsValue(ModificationWithoutApply, QStringLiteral("0"));
    // The controller's stack settings, asked for during the build.
    for (const auto &setting : mBuilder.pendingGeneralSettings())
        project->setGeneralSettingsValue(setting.first, setting.second);
    project->setDescriptionSettingsLine(0);
    if (controller)
        for (const auto &setting : mBuilder.pendingDescriptionSettings())
            project->setDescriptionSettingsValue(setting.first, setting.second);
    project->setGeneralSettingsValue(QStringLiteral("lss_supported"), QStringLiteral("1"));
    project->setDescriptionSettingsValue(QStringLiteral("LSS_Supported"), QStringLiteral("1"));
    // A controller becomes NMT master. Any other node gets node id 255, the LSS value for "not
    // configured", but just when the project has none yet, so an id already chosen is kept.
    if (controller)
        project->setGeneralSettingsValueLine(QStringLiteral("nmtmaster"), QStringLiteral("1"), 0);
    else if (project->getGeneralSettingsValueLine(QStringLiteral("co_node_id"), 0).isEmpty())
        project->setGeneralSettingsValueLine(QStringLiteral("co_node_id"), QStringLiteral("255"), 0);
}

// ---------------------------------------------------------------------------
// Blinking Apply button
// ---------------------------------------------------------------------------

void Pavrost::timerBlinkTimeout()
{
    // The button's style sheet is itself the blink state: empty turns orange, anything else turns
    // empty. With the interval of 500 ms a full cycle takes one second. A style sheet given to the
    // button elsewhere would be wiped by this toggle.
    if (ui->btnApply->styleSheet().isEmpty())
        ui->btnApply->setStyleSheet(QStringLiteral("background-color: orange"));
    else
        ui->btnApply->setStyleSheet(QString());
}

void Pavrost::startBlink()
{
    // The first orange phase begins after one interval; a call while the timer runs starts the
    // interval anew.
    mBlinkTimer->start();
}

void Pavrost::stopBlink()
{
    mBlinkTimer->stop();
    // The timer may stop during an orange phase, so the style is reset to keep the button from
    // staying orange.
    ui->btnApply->setStyleSheet(QString());
}
