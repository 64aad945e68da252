/*
 * Lets the user add objects to one line of a project database in three ways: a new object with a
 * typed index, an object copied from an import source, or a CANopen service set up through a mask.
 * setMember supplies the line, both databases and the expert flag that the button handlers rely
 * on; updateData then proposes an index and colours the import entries already present. The
 * handlers write straight to the project database or have the current mask save, so the form holds
 * no pending edits of its own. Outside expert mode, inExpertRange limits which indices can be
 * added and services are refused.
 */
#include "manufacturersegmentform.h"

#include "ui_manufacturersegmentform.h"

#include "baseobjectmask.h"
#include "cohelper.h"
#include "emergencyservicemaskform.h"
#include "heartbeatservicemaskform.h"
#include "importedobject.h"
#include "overwritemark.h"
#include "pdoservicemaskform.h"
#include "prompt.h"
#include "smallservicemasks.h"
#include "srdoservicemaskform.h"
#include "syncmaskforms.h"
#include "timecobidmaskform.h"

#include <QBrush>
#include <QCoreApplication>
#include <QSet>
#include <QSettings>

namespace {

// The services of "Add CANopen service", in the order of the box.
const char *const Services[] = {
    QT_TRANSLATE_NOOP("ManufacturerSegmentForm", "PDO"),
    QT_TRANSLATE_NOOP("ManufacturerSegmentForm", "Heartbeat"),
    QT_TRANSLATE_NOOP("ManufacturerSegmentForm", "SYNC"),
    QT_TRANSLATE_NOOP("ManufacturerSegmentForm", "SDO Client"),
    QT_TRANSLATE_NOOP("ManufacturerSegmentForm", "Node Guarding"),
    QT_TRANSLATE_NOOP("ManufacturerSegmentForm", "Time Stamp"),
    QT_TRANSLATE_NOOP("ManufacturerSegmentForm", "Emergency"),
    QT_TRANSLATE_NOOP("ManufacturerSegmentForm", "NMT master inhibit time"),
    QT_TRANSLATE_NOOP("ManufacturerSegmentForm", "SRDO"),
};

// "0x" and at least four lower-case hexadecimal digits.
QString indexText(quint16 index)
{
    // The prefix matters beyond display: updateData puts this text in the index field, and
    // on_commandLinkButton_clicked parses it with base 0. Without "0x", "2000" would be read as
    // decimal, that is 0x7D0.
    return QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0'));
}

} // namespace

ManufacturerSegmentForm::ManufacturerSegmentForm(QWidget *parent)
    : BaseTreeForm(parent)
    , ui(new Ui::ManufacturerSegmentForm)
{
    ui->setupUi(this);
}

ManufacturerSegmentForm::~ManufacturerSegmentForm()
{
    delete ui;
}

// Call this before setMember, which reads the flag once, while filling the import list.
void ManufacturerSegmentForm::setImportFinishedFlag(bool finished)
{
    mImportFinished = finished;
}

// Call once per form: entries are appended to both boxes without clearing them first. The
// databases stay owned by the caller, and either may be null.
bool ManufacturerSegmentForm::setMember(quint8 line, ObjectDataBase *projectDatabase,
                                        ObjectDataBase *additionalDatabase, bool expert)
{
    mLine = line;
    mProjectDatabase = projectDatabase;
    mImportSource = additionalDatabase;
    mExpertFlag = expert;

    if (mImportFinished) {
        // The imported objects wait in line 255 of the additional database.
        const QList<quint16> indices =
            mImportSource ? mImportSource->getIndices(255, 0x1000, 0xFFFF) : QList<quint16>();
        for (const quint16 index : indices) {
            // The index travels as int item data, which showsObject, markExistingObjects and
            // on_btnAdd_clicked read back; the text is for display only.
            ui->cbObjectList->addItem(indexText(index) + QStringLiteral(" - ")
                                          + mImportSource->getIndexName(255, index),
                                      int(index));
        }
        if (indices.isEmpty()) {
            ui->groupBox_2->setEnabled(false);
        } else {
            QSettings settings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
            settings.beginGroup(QStringLiteral("General"));
            ui->lblLastFileName->setText(settings.value(QStringLiteral("importpath")).toString());
        }
    }

    // "-" matches no service, so choosing it makes createServiceMask return null and leaves the
    // page area empty.
    ui->cbCoService->addItem(QStringLiteral("-"));
    for (const char *service : Services)
        ui->cbCoService->addItem(tr(service));
    return true;
}

void ManufacturerSegmentForm::setStartIndex(quint16 index)
{
    mStartIndex = index;
}

// Nothing is pending here, because each add action writes at the moment it is clicked.
bool ManufacturerSegmentForm::saveData()
{
    return true;
}

// The index field is overwritten with the next free index counted from mStartIndex, so a number
// typed but not yet added is lost.
bool ManufacturerSegmentForm::updateData()
{
    if (mProjectDatabase)
        ui->lineEdit->setText(indexText(mProjectDatabase->getNextFreeIndex(mLine, mStartIndex)));
    markExistingObjects();
    return true;
}

bool ManufacturerSegmentForm::showsObject(quint16 index) const
{
    return ui->cbObjectList->findData(int(index)) >= 0;
}

void ManufacturerSegmentForm::markExistingObjects()
{
    QComboBox *list = ui->cbObjectList;
    if (list->count() == 0)
        return;
    // One read of the line for the whole list: every notice of the line
    // renews the marks.
    const QList<quint16> held =
        mProjectDatabase ? mProjectDatabase->getIndices(mLine, 0x1000, 0xFFFF) : QList<quint16>();
    const QSet<quint16> existing(held.cbegin(), held.cend());
    for (int row = 0; row < list->count(); ++row) {
        const bool exists = existing.contains(quint16(list->itemData(row).toInt()));
        // The invalid QVariant removes an earlier brush, so an entry returns to its normal colour
        // once its object has left the line.
        list->setItemData(row, exists ? QVariant(QBrush(OverwriteMark::colour())) : QVariant(), Qt::ForegroundRole);
    }
}

bool ManufacturerSegmentForm::isSub0Changeable(quint16 index) const
{
    return ImportedObject::isSub0Changeable(index);
}

// True means the index may be added, not that it needs expert mode. Without the expert flag 0x2000
// and 0x5FFF pass, while 0x1FFF and 0x6000 do not.
bool ManufacturerSegmentForm::inExpertRange(quint16 index) const
{
    return mExpertFlag || (index >= 0x2000 && index <= 0x5FFF);
}

void ManufacturerSegmentForm::warn(const QString &text) const
{
    Prompt::Message box;
    box.icon = QMessageBox::Warning;
    box.title = QCoreApplication::applicationName();
    box.text = text;
    box.buttons = QMessageBox::Ok;
    Prompt::current().message(box);
}

// Creates an empty object from the typed index and the chosen object code. With base 0, "0x2001"
// and "8193" name the same index, a leading 0 means octal, and "0x12000" is cut to 0x2000.
void ManufacturerSegmentForm::on_commandLinkButton_clicked()
{
    // C notation; a text that is no number gives 0. Only the low 16 bits
    // make the index.
    const quint16 index = quint16(ui->lineEdit->text().toLongLong(nullptr, 0));
    // Checked before the expert range, so expert mode does not lift this limit. Text that is no
    // number ends here too, as index 0.
    if (index <= 0x1FFF) {
        warn(tr("It is not allowed to add an index in the communication segment manually. Please use "
                "'add service' or import an object."));
        return;
    }
    const CANopen::ObjectCode code = COHelper::string2objectCode(ui->comboBox->currentText());
    if (!inExpertRange(index)) {
        warn(tr("The action is only supported in the expert mode."));
        return;
    }
    if (!mProjectDatabase)
        return;
    // A new object never replaces one in use: its sub-indices would be
    // left behind under a reset sub-index 0.
    if (mProjectDatabase->existIndex(mLine, index)) {
        warn(tr("Object 0x%1 exists already.").arg(index, 4, 16, QLatin1Char('0')));
        return;
    }

    ObjectDataBase::INDEX_DATA_T object;
    object.objecttype = qint32(code);
    mProjectDatabase->addIndex(mLine, index, object);
    mProjectDatabase->addSubIndex(mLine, index, 0, ObjectDataBase::SUBINDEX_DATA_T());
    // Other object codes are complete with a default sub-index 0. An array or record goes on to
    // have its sub-index 0 written again as the entry count.
    if (code != CANopen::ARRAY && code != CANopen::RECORD)
        return;

    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = QStringLiteral("Highest sub-index supported");
    sub.datatype = 5;
    // Matches the single sub-index added below; the two must change together.
    sub.defaultvalue = QStringLiteral("1");
    sub.lowlimit = QStringLiteral("0");
    sub.uplimit = QStringLiteral("255");
    sub.implementation = 1;
    mProjectDatabase->addSubIndex(mLine, index, 0, sub);
    // The same record is reused, so sub-index 1 inherits the data type and the limits 0 to 255
    // from sub-index 0.
    sub.name = QStringLiteral("Subindex 1");
    sub.defaultvalue.clear();
    sub.implementation = 0;
    mProjectDatabase->addSubIndex(mLine, index, 1, sub);
}

void ManufacturerSegmentForm::on_btnAdd_clicked()
{
    const quint16 index = quint16(ui->cbObjectList->currentData().toInt());
    if (!inExpertRange(index)) {
        warn(tr("The action is only supported in the expert mode."));
        return;
    }
    if (!mProjectDatabase)
        return;
    // The object the line holds now, edits of the user included, is
    // replaced only when the user agrees.
    if (mImportSource && mImportSource->existIndex(255, index)
        && !BaseObjectMask::confirmOverwrite(mProjectDatabase, mLine, index))
        return;
    mProjectDatabase->copyIndexFromDatabase(mImportSource, 255, index, mLine, index, true);
    ImportedObject::updateSub0Values(*mProjectDatabase, mLine, index);
    // The object keeps its kinds; an Application Variable keeps its name
    // only where the check takes it and the rest of the device leaves it
    // free (the object it replaces gives its names up).
    ImportedObject::VariableNames names;
    // The names in use must be collected before nameCopiedVariables checks against them. The copy
    // is already in the project, so it is passed as an exception; otherwise its own names would
    // count as taken.
    names.takeDevice(*mProjectDatabase, mLine, {ImportedObject::VariableNames::objectHolderOf(mLine, index)});
    const QList<ImportedObject::Renamed> renamed =
        ImportedObject::nameCopiedVariables(*mProjectDatabase, mLine, index, names);
    if (renamed.isEmpty())
        return;
    // A name the device held already was replaced: the user learns which.
    Prompt::Message box;
    box.icon = QMessageBox::Information;
    box.title = QCoreApplication::applicationName();
    box.text = tr("Variables of the added object were given new names:");
    box.informativeText = ImportedObject::renamedNotes(renamed);
    box.buttons = QMessageBox::Ok;
    Prompt::current().message(box);
}

// Compares against the same translations that filled the box, so the positions here must follow
// the order of Services: entry 3, "SDO Client", gives SDOClientMaskForm. The new mask is a child
// of this form; unknown text gives null.
BaseObjectMask *ManufacturerSegmentForm::createServiceMask(const QString &service)
{
    if (service == tr(Services[0]))
        return new PDOServiceMaskForm(this);
    if (service == tr(Services[1]))
        return new HeartbeatServiceMaskForm(this);
    if (service == tr(Services[2]))
        return new SyncServiceMaskForm(this);
    if (service == tr(Services[3]))
        return new SDOClientMaskForm(this);
    if (service == tr(Services[4]))
        return new NodeGuardingServiceMaskForm(this);
    if (service == tr(Services[5]))
        return new TimeCobIdMaskForm(this);
    if (service == tr(Services[6]))
        return new EmergenyServiceMaskForm(this);
    if (service == tr(Services[7]))
        return new NMTMasterMaskForm(this);
    if (service == tr(Services[8]))
        return new SRDOServiceMaskForm(this);
    return nullptr;
}

// Qt sends activated even when the same entry is picked again, so each pick starts a fresh mask
// and drops what was entered in the previous one without saving it.
void ManufacturerSegmentForm::on_cbCoService_activated(const QString &arg1)
{
    // Removed masks are hidden, not destroyed: they stay children of the
    // form until it goes.
    while (QWidget *page = ui->stackedWidget->widget(0)) {
        // removeWidget shifts the remaining pages down, so taking page 0 repeatedly empties the
        // stack.
        ui->stackedWidget->removeWidget(page);
        page->hide();
    }
    BaseObjectMask *mask = createServiceMask(arg1);
    if (!mask)
        return;
    // The mask gets its database, line and flags before updateData, so that its first fill can use
    // them.
    mask->setProjectDatabase(mProjectDatabase);
    mask->setNode(mLine);
    mask->setExpertFlag(mExpertFlag);
    mask->setCreateServiceFlag(true);
    mask->updateData();
    ui->stackedWidget->addWidget(mask);
    ui->stackedWidget->setCurrentWidget(mask);
}

void ManufacturerSegmentForm::on_btnAddService_clicked()
{
    if (!mExpertFlag) {
        warn(tr("The action is only supported in the expert mode."));
        return;
    }
    // The stack holds at most one mask after a service is chosen, so page 0 is the current one.
    // With no page, or a page of another type, the cast gives null and nothing is saved.
    if (auto *mask = qobject_cast<BaseObjectMask *>(ui->stackedWidget->widget(0)))
        mask->saveData();
}
