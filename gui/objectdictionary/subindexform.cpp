/*
 * Shows one sub-index of the project database in two tables, a description field and a meta data
 * tab, and writes the user's changes back. setMember supplies the address and the database and has
 * to come before a refresh. refresh reads the record, builds new selectors, applies the rules for
 * data type, user level and stack objects, and then takes the shown values as the base that edits
 * are measured against. Choosing a type, a limit check or an implementation runs slots that lock
 * or refill dependent rows, also while refresh fills the form, so its order of steps matters.
 * saveData applies the changed fields to the record as the database holds it at that moment.
 */
#include "subindexform.h"

#include "ui_subindexform.h"

#include "cohelper.h"
#include "datatypetable.h"
#include "metadatafield.h"
#include "metadataform.h"
#include "helper.h"
#include "importedobject.h"
#include "prompt.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QSettings>
#include <QTextCursor>

namespace {

// Rows of the attribute table.
enum AttributeRow {
    // The numbers are row positions in tblAttributes, whose rows come from the .ui file, so a row
    // moved there has to move here too. The same holds for the implementation table below.
    RowName = 0,
    RowDataType,
    RowAccess,
    RowLowLimit,
    RowUpLimit,
    RowValue,
    RowPDO,
    RowDefault,
    RowLimitCheck,
    RowRefuseRead,
    RowRefuseWrite,
    RowDefaultInEDS
};

// Rows of the implementation table.
enum ImplementationRow { RowImplementation = 0, RowVarName, RowSize, RowShared, RowNonVolatile };

// The fields of the form: where each shows its value. Their names are
// those of the record fields they write.
enum FieldPlace { AttributeText, AttributeBox, ImplementationText, ImplementationBox, DescriptionText, MetaData };
// Ties an edit key to the place that shows it. The name has to equal the key used in bindFields,
// because refresh hands the changed keys to showValue, which looks them up here. The row has no
// meaning for the description and the meta data.
struct Field
{
    const char *name;
    FieldPlace place;
    int row;
};
// The data type first: putting a kept type back into its box adjusts the
// limit and size rows, which the fields after it then set.
const Field Fields[] = {
    {"datatype", AttributeBox, RowDataType},
    {"name", AttributeText, RowName},
    {"accesstype", AttributeBox, RowAccess},
    {"lowlimit", AttributeText, RowLowLimit},
    {"uplimit", AttributeText, RowUpLimit},
    {"defaultvalue", AttributeText, RowValue},
    {"pdomapping", AttributeBox, RowPDO},
    {"defaultineds", AttributeBox, RowDefault},
    {"limitineds", AttributeBox, RowLimitCheck},
    {"refuseread", AttributeBox, RowRefuseRead},
    {"refusewrite", AttributeBox, RowRefuseWrite},
    {"writedefaulttoeds", AttributeBox, RowDefaultInEDS},
    {"implementation", ImplementationBox, RowImplementation},
    {"varname", ImplementationText, RowVarName},
    {"size", ImplementationText, RowSize},
    {"sharedlines", ImplementationBox, RowShared},
    {"nvstorage", ImplementationBox, RowNonVolatile},
    {"description", DescriptionText, 0},
    {"metadata", MetaData, 0},
};


// Without the selectable flag a cell can be edited but not highlighted. Rows that are locked get
// Qt::NoItemFlags instead, which also greys them.
const Qt::ItemFlags Editable = Qt::ItemIsEnabled | Qt::ItemIsEditable;
const Qt::ItemFlags EditableSelectable = Editable | Qt::ItemIsSelectable;

// DOMAIN counts as a string here, so callers test for it once more inside their string branch to
// hide the implementation table.
bool isStringType(int type)
{
    return type == CAN::VISIBLE_STRING || type == CAN::OCTET_STRING || type == CAN::DOMAIN || type == 124;
}

// A cell without an item is skipped. Changing flags emits the table's itemChanged just as a new
// text does, which is one reason why refresh blocks the signals of the attribute table.
void setFlags(QTableWidget *table, int row, Qt::ItemFlags flags)
{
    if (QTableWidgetItem *item = table->item(row, 0))
        item->setFlags(flags);
}

// Puts box into the cell. The table deletes the box it replaces later, from
// the event loop; until then it is hidden so that it does not show through.
void place(QTableWidget *table, int row, QComboBox *box)
{
    if (QWidget *old = table->cellWidget(row, 0))
        old->hide();
    table->setCellWidget(row, 0, box);
}

// Emits itemChanged unless the table's signals are blocked. On the value row that also lets the
// size of a string follow, see on_tblAttributes_itemChanged.
void setText(QTableWidget *table, int row, const QString &text)
{
    if (QTableWidgetItem *item = table->item(row, 0))
        item->setText(text);
}

} // namespace

SubIndexForm::SubIndexForm(QWidget *parent)
    : BaseTreeForm(parent)
    , ui(new Ui::SubIndexForm)
{
    ui->setupUi(this);
    // Needs the widgets that setupUi has just created. The meta data field is missing from this
    // binding: refresh binds it after it has asked for the meta data tab.
    bindFields();

    // Each table is no higher than its rows.
    for (QTableWidget *table : findChildren<QTableWidget *>()) {
        table->resizeRowsToContents();
        int height = table->horizontalHeader()->height();
        for (int row = 0; row < table->rowCount(); ++row)
            height += table->rowHeight(row);
        // Header and rows plus one pixel between neighbouring rows: a header of 25 and five rows
        // of 30 give 175 + 4 = 179. setMember later replaces this limit for its two tables.
        table->setMaximumHeight(height + table->rowCount() - 1);
    }
}

SubIndexForm::~SubIndexForm()
{
    delete ui;
}

// Points the form to a sub-index without reading it; the fields are filled by the next updateData.
// With editable false, refresh leaves just the value editable, and not even that for an entry
// count.
bool SubIndexForm::setMember(quint8 line, quint16 index, quint8 sub, ObjectDataBase *projectDatabase,
                             bool editable)
{
    mLine = line;
    mIndex = index;
    mSubIndex = sub;
    mProjectDatabase = projectDatabase;
    // The meta data form may not exist yet, since refresh is what calls addMetaDataTab.
    if (mMetaDataForm)
        mMetaDataForm->setObjectDatabase(projectDatabase);
    mExpertFlag = editable;

    ui->tblImplementation->setContextMenuPolicy(Qt::CustomContextMenu);
    ui->tblAttributes->setContextMenuPolicy(Qt::CustomContextMenu);
    // setMember may run more than once on the same form. Without the unique connection a right
    // click would then open the menu once per call.
    connect(ui->tblImplementation, &QWidget::customContextMenuRequested, this,
            &SubIndexForm::displayContextMenuImplementation, Qt::UniqueConnection);
    connect(ui->tblAttributes, &QWidget::customContextMenuRequested, this,
            &SubIndexForm::displayContextMenuAttributes, Qt::UniqueConnection);

    // Both actions are created on the first call and reused by the context menus; the form owns
    // them as their parent.
    if (!mSizeAction) {
        mSizeAction = new QAction(tr("Set size for current string"), this);
        connect(mSizeAction, &QAction::triggered, this, &SubIndexForm::adjustSize);
    }
    if (!mConversionAction) {
        mConversionAction = new QAction(tr("Convert hex <-> dec"), this);
        connect(mConversionAction, &QAction::triggered, this, &SubIndexForm::convertHexDec);
    }

    QTableWidget *attributes = ui->tblAttributes;
    // Takes one row's height for all rows: 12 rows of 30 with a header of 24 give 360 + 24 + 2 =
    // 386.
    attributes->setMaximumHeight(attributes->rowCount() * attributes->rowHeight(0)
                                 + attributes->horizontalHeader()->height() + 2);
    QTableWidget *implementation = ui->tblImplementation;
    implementation->setMaximumHeight(implementation->rowCount() * implementation->rowHeight(1)
                                     + implementation->horizontalHeader()->height() + 2);
    return true;
}

// Refreshes through updateData, so edits not saved yet survive the change of the setting.
void SubIndexForm::setHideRarelyUsedSettings(bool hide)
{
    mHideRarelyUsed = hide;
    updateData();
}

// Identifies the tab by its title, which setActiveTab accepts again, possibly on another form
// whose tabs are in a different order.
QString SubIndexForm::getActiveTab() const
{
    return ui->tabWidget->tabText(ui->tabWidget->currentIndex());
}

// Compares the titles as shown, that is translated. The first match wins; an unknown title leaves
// the current tab as it is.
void SubIndexForm::setActiveTab(const QString &title)
{
    for (int i = 0; i < ui->tabWidget->count(); ++i) {
        if (ui->tabWidget->tabText(i) == title) {
            ui->tabWidget->setCurrentIndex(i);
            return;
        }
    }
}

// Decides from the address alone whether lockStackRows fixes the implementation settings. Some
// objects count as a whole, others for certain sub-indices: 0x1010 gives true for sub-index 2 and
// false for 4, and 0x1F90 gives false for sub-index 0 alone.
bool SubIndexForm::isStackObject(quint16 index, quint8 sub)
{
    switch (index) {
    case 0x1003:
    case 0x1005:
    case 0x1006:
    case 0x100C:
    case 0x100D:
    case 0x1014:
    case 0x1015:
    case 0x1017:
    case 0x1019:
    case 0x102A:
    case 0x1032:
        return true;
    case 0x1010:
    case 0x1011:
        return sub >= 1 && sub <= 3;
    case 0x1029:
        return sub == 1;
    case 0x1016:
    case 0x1028:
    case 0x1F2C:
    case 0x1F90:
        return sub != 0;
    default:
        break;
    }
    // In these ranges sub-index 0 counts as well, unlike in the parameter ranges below: 0x1600
    // sub-index 0 gives true, 0x1800 sub-index 0 gives false.
    if ((index >= 0x1301 && index <= 0x13FF) || (index >= 0x1600 && index <= 0x17FF)
        || (index >= 0x1A00 && index <= 0x1BFF) || (index >= 0x1F80 && index <= 0x1F82))
        return true;
    // Communication and SDO parameters: the stack keeps everything but the
    // entry count.
    if ((index >= 0x1200 && index <= 0x12FF) || (index >= 0x1400 && index <= 0x15FF)
        || (index >= 0x1800 && index <= 0x19FF))
        return sub != 0;
    return false;
}

// ---------------------------------------------------------------------------
// Display
// ---------------------------------------------------------------------------

QComboBox *SubIndexForm::newBox(QTableWidget *table, int row, const QList<QPair<QString, QVariant>> &choices,
                                const QVariant &value)
{
    // The value is chosen before the caller gets the box and connects to it, so the initial choice
    // runs no slot. Callers therefore set the dependent rows themselves. A refresh builds new
    // boxes, so a pointer to one should not be kept beyond it.
    auto *box = new QComboBox(this);
    for (const auto &choice : choices)
        box->addItem(choice.first, choice.second);
    setValueInCombobox(box, value);
    place(table, row, box);
    return box;
}

// "no" stands at position 0 and "yes" at 1. Code that calls setCurrentIndex(0) on such a box
// relies on this order.
QComboBox *SubIndexForm::yesNoBox(QTableWidget *table, int row, bool value)
{
    return newBox(table, row, {{tr("no"), false}, {tr("yes"), true}}, value);
}

// Null when the cell holds no selector. That happens in dataTypeChanged during the first fill,
// when the type is chosen before the limit check exists.
QComboBox *SubIndexForm::box(const QTableWidget *table, int row) const
{
    return qobject_cast<QComboBox *>(table->cellWidget(row, 0));
}

// A cell without an item reads as an empty text, which the size code then turns into 0.
QString SubIndexForm::text(const QTableWidget *table, int row) const
{
    const QTableWidgetItem *item = table->item(row, 0);
    return item ? item->text() : QString();
}

// The type the user sees, saved or not; 0 before the first fill. The type as last read from the
// project is in mLoadedDataType.
int SubIndexForm::shownDataType() const
{
    return mDataTypeBox ? mDataTypeBox->currentData().toInt() : 0;
}

bool SubIndexForm::updateData()
{
    return refresh(true);
}

// Fills the whole form from the database. With keepEdits the unsaved edits are put back on top of
// the new values; without it they are lost. Returns false just for a missing database; a sub-index
// that has vanished still gives true.
bool SubIndexForm::refresh(bool keepEdits)
{
    if (!mProjectDatabase)
        return false;
    // A form whose sub-index is gone stays as it is: disabled, saving nothing.
    if (isItemGone())
        return true;
    // The edits live in the widgets themselves, so they have to be collected before the first
    // widget is overwritten.
    const QHash<QString, QVariant> pending = keepEdits ? changedFields() : QHash<QString, QVariant>();
    // Only a form filled before can lose its sub-index. One that was never filled goes on and
    // shows the record even if the database has no such sub-index.
    if (!mProjectDatabase->existSubIndex(mLine, mIndex, mSubIndex) && mFilled) {
        showItemGone(BaseTreeForm::itemName(mIndex, mSubIndex), !pending.isEmpty());
        ui->lblHint->setText(tr("This sub-index no longer exists in the project."));
        return true;
    }
    QTableWidget *attributes = ui->tblAttributes;
    QTableWidget *implementation = ui->tblImplementation;
    // Stays in force until refresh returns. Otherwise writing the name row would call saveData in
    // the middle of the fill. The selectors in the cells are objects of their own and still send
    // their signals, so dataTypeChanged does run.
    const QSignalBlocker block(attributes);
    closeOpenEditor(attributes);
    {
        const QSignalBlocker quiet(ui->tblImplementation);
        closeOpenEditor(ui->tblImplementation);
    }

    // What an earlier refresh or an edit switched off comes back; the
    // rules below decide anew.
    setEnabled(true);
    attributes->setEnabled(true);
    implementation->setEnabled(true);
    implementation->setVisible(true);

    ObjectDataBase::SUBINDEX_DATA_T record;
    mProjectDatabase->getSubIndexData(mLine, mIndex, mSubIndex, record);
    ObjectDataBase::INDEX_DATA_T object;
    mProjectDatabase->getIndexData(mLine, mIndex, object);
    // Kept for saveData, which checks managedbyqzt on the record last shown.
    mRecord = record;
    // In an ARRAY or RECORD, sub-index 0 holds the number of the highest sub-index and the page's
    // commands maintain it. In a VAR it is the value itself and stays editable for non-experts.
    const bool entryCount = mSubIndex == 0 && (object.objecttype == CANopen::ARRAY
                                               || object.objecttype == CANopen::RECORD);

    // The attributes go first, because choosing the type there also empties the size and shows or
    // hides the implementation table. showImplementation then restores the size from the record,
    // and applyDataTypeRules has the last word.
    QComboBox *limitCheck = showAttributes(record, object);
    showImplementation(record);

    // A shared sub-index is edited in line 0 and copied to the others.
    if (record.sharedlines && mLine != 0)
        attributes->setEnabled(false);
    applyDataTypeRules(record, limitCheck);

    // setPlainText moves the cursor to the start. The position is noted here so that someone
    // typing a description while a change notice arrives can go on at the same place.
    const int cursor = ui->txtDescription->textCursor().position();
    ui->txtDescription->setPlainText(record.description);
    addMetaDataTab(ui->tabWidget, tr("Meta data"));
    if (mMetaDataForm) {
        mMetaDataForm->setMetaData(record.metadata);
        // Binding happens once, on the first refresh that has a meta data form, and before the
        // base is taken below.
        if (!mEdits.fields().contains(QStringLiteral("metadata")))
            bindMetaData();
    }
    if (!mExpertFlag)
        lockForNonExpert(entryCount);

    QComboBox *nonVolatile = yesNoBox(implementation, RowNonVolatile, record.nvstorage != 0);
    nonVolatile->setToolTip(tr("Set non-volatile storage flag for subindex"));

    // saveData compares the chosen type with this one to decide whether PDO mapping entries need a
    // new length.
    mLoadedDataType = record.datatype;

    // Disables the form as a whole, on top of the locks set so far. saveData makes the same test
    // of the setting, so both places have to change together.
    if (record.managedbyqzt) {
        QSettings settings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
        settings.beginGroup(QStringLiteral("General"));
        if (!settings.value(QStringLiteral("ignoreqzt"), false).toBool())
            setEnabled(false);
    }

    lockStackRows();
    showRarelyUsedRows();

    // Each field's base is what it shows of the project; the user's edits
    // not saved yet go back into their fields.
    mEdits.markStored();
    // From here on differences count as edits. The base has to be taken before the loop below:
    // with "Speed" in the project and "Speed2" typed, the base is "Speed" and the restored
    // "Speed2" is still a change. Taken afterwards, the typed name would pass for stored and not
    // be saved. Values the rules forced, such as a limit check set to "no" for a string, belong to
    // the base and are no edits.
    mFilled = true;
    for (const Field &field : Fields) {
        const auto kept = pending.constFind(QLatin1String(field.name));
        if (kept != pending.constEnd())
            showValue(kept.key(), kept.value());
    }
    if (pending.contains(QStringLiteral("description"))) {
        QTextCursor at = ui->txtDescription->textCursor();
        // characterCount includes the final paragraph mark: five letters count as 6, and 5 is the
        // last valid position. The limit matters when the restored text is shorter than the noted
        // position.
        at.setPosition(qMin(cursor, ui->txtDescription->document()->characterCount() - 1));
        ui->txtDescription->setTextCursor(at);
    }
    return true;
}

// Gives the edit tracker a way to read and write each field in a record, except the meta data. The
// conversions make the record's value comparable with the item data of the selectors, for example
// int for numeric choices and bool for yes and no; a mismatch would show up as an edit nobody
// made.
void SubIndexForm::bindFields()
{
    using Record = ObjectDataBase::SUBINDEX_DATA_T;
    using V = QVariant;
    QTableWidget *a = ui->tblAttributes;
    QTableWidget *i = ui->tblImplementation;
    // Each cell keeps its base in its item; the selectors the refresh puts
    // into the cells are read through the cell.
    mEdits.bind(QStringLiteral("datatype"), EditField(a, RowDataType, 0),
                [](const Record &r) { return V(int(r.datatype)); },
                [](Record &r, const V &v) { r.datatype = quint16(v.toUInt()); });
    mEdits.bind(QStringLiteral("name"), EditField(a, RowName, 0), &Record::name);
    mEdits.bind(QStringLiteral("accesstype"), EditField(a, RowAccess, 0), &Record::accesstype);
    mEdits.bind(QStringLiteral("lowlimit"), EditField(a, RowLowLimit, 0), &Record::lowlimit);
    mEdits.bind(QStringLiteral("uplimit"), EditField(a, RowUpLimit, 0), &Record::uplimit);
    mEdits.bind(QStringLiteral("defaultvalue"), EditField(a, RowValue, 0), &Record::defaultvalue);
    mEdits.bind(QStringLiteral("pdomapping"), EditField(a, RowPDO, 0),
                [](const Record &r) { return V(int(quint8(r.pdomapping.toUInt()))); },
                [](Record &r, const V &v) { r.pdomapping.setValue(PDOMapping::PDOMappingType(v.toUInt())); });
    mEdits.bind(QStringLiteral("defaultineds"), EditField(a, RowDefault, 0), &Record::defaultineds);
    mEdits.bind(QStringLiteral("limitineds"), EditField(a, RowLimitCheck, 0), &Record::limitineds);
    mEdits.bind(QStringLiteral("refuseread"), EditField(a, RowRefuseRead, 0), &Record::refuseread);
    mEdits.bind(QStringLiteral("refusewrite"), EditField(a, RowRefuseWrite, 0), &Record::refusewrite);
    mEdits.bind(QStringLiteral("writedefaulttoeds"), EditField(a, RowDefaultInEDS, 0),
                [](const Record &r) { return V(int(r.writedefaulttoeds)); },
                [](Record &r, const V &v) { r.writedefaulttoeds = quint8(v.toUInt()); });
    mEdits.bind(QStringLiteral("implementation"), EditField(i, RowImplementation, 0),
                [](const Record &r) { return V(int(r.implementation)); },
                [](Record &r, const V &v) { r.implementation = quint8(v.toUInt()); });
    // Blanks around and inside a variable name are no change of it.
    mEdits.bind(QStringLiteral("varname"),
                EditField(
                    i, RowVarName, 0, [this] { return V(text(ui->tblImplementation, RowVarName).simplified()); },
                    [this](const V &v) { setText(ui->tblImplementation, RowVarName, v.toString()); },
                    [](const V &v) { return V(v.toString().simplified()); }),
                &Record::varname);
    // A variable name typed and not stored yet counts in the device's names.
    mEdits.fields().bindName(
        QStringLiteral("varname"), [this] { return mProjectDatabase.data(); },
        [this] { return ImportedObject::VariableNames::subIndexHolder(mLine, mIndex, mSubIndex); });
    // This table's signals are not blocked while refresh fills it, so the notice also goes out
    // when the name is set from the project.
    connect(i, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (item->row() == RowVarName)
            mEdits.fields().tellNames();
    });
    // An empty or non-numeric text is stored as 0, "12" as 12. For types without a size the cell
    // is shown empty and that is also its base, so saving another field leaves the stored size
    // alone.
    mEdits.bind(QStringLiteral("size"), EditField(i, RowSize, 0),
                [](const Record &r) { return V(QString::number(r.size)); },
                [](Record &r, const V &v) {
                    bool ok = false;
                    r.size = v.toString().toUInt(&ok, 10);
                    if (!ok)
                        r.size = 0;
                });
    // Only the network management objects may be shared by all lines.
    mEdits.bind(QStringLiteral("sharedlines"), EditField(i, RowShared, 0), [](const Record &r) { return V(r.sharedlines); },
                [this](Record &r, const V &v) { r.sharedlines = mIndex >= 0x1F80 && v.toBool(); });
    // The record holds a number and the selector a yes or no: a value other than 0 reads as yes,
    // and yes is written as 1.
    mEdits.bind(QStringLiteral("nvstorage"), EditField(i, RowNonVolatile, 0),
                [](const Record &r) { return V(r.nvstorage != 0); },
                [](Record &r, const V &v) { r.nvstorage = v.toBool() ? 1 : 0; });
    mEdits.bind(QStringLiteral("description"),
                EditField(
                    ui->txtDescription, [this] { return V(ui->txtDescription->toPlainText()); },
                    [this](const V &v) { ui->txtDescription->setPlainText(v.toString()); }),
                &Record::description);
}

void SubIndexForm::bindMetaData()
{
    MetaDataField::bind(mEdits, mMetaDataForm);
}

// Puts a kept edit back into its widget. Setting a selector runs its slot as if the user had
// chosen it, so a restored type refills the limits. A name that is not in Fields does nothing.
void SubIndexForm::showValue(const QString &name, const QVariant &value)
{
    for (const Field &field : Fields) {
        if (name != QLatin1String(field.name))
            continue;
        switch (field.place) {
        case AttributeText:
            setText(ui->tblAttributes, field.row, value.toString());
            break;
        case ImplementationText:
            setText(ui->tblImplementation, field.row, value.toString());
            break;
        case AttributeBox:
        case ImplementationBox:
            // The two tables number their rows separately, and 1 is the data type in one and the
            // variable name in the other. A row therefore has to be read together with its place.
            if (field.row == RowDataType && field.place == AttributeBox)
                showDataTypeInCombobox(box(ui->tblAttributes, RowDataType), value);
            else
                setValueInCombobox(box(field.place == AttributeBox ? ui->tblAttributes : ui->tblImplementation,
                                       field.row),
                                   value);
            break;
        case DescriptionText:
            ui->txtDescription->setPlainText(value.toString());
            break;
        case MetaData:
            if (mMetaDataForm)
                mMetaDataForm->setMetaData(MetaDataField::pairs(value));
            break;
        }
    }
}

// Maps the key of each changed field to the value it shows now. Before the first fill there is no
// base to compare with, so the result is empty.
QHash<QString, QVariant> SubIndexForm::changedFields() const
{
    QHash<QString, QVariant> changed;
    if (!mFilled || !mDataTypeBox)
        return changed;
    for (const QString &key : mEdits.changedKeys())
        changed.insert(key, mEdits.fields().value(key));
    return changed;
}

bool SubIndexForm::hasUserEdits() const
{
    return !changedFields().isEmpty();
}

// Returns the limit check selector because applyDataTypeRules may have to switch it to "no" and
// disable it.
QComboBox *SubIndexForm::showAttributes(const ObjectDataBase::SUBINDEX_DATA_T &record,
                                        const ObjectDataBase::INDEX_DATA_T &object)
{
    QTableWidget *attributes = ui->tblAttributes;

    // The data type first: choosing it adjusts the limit and size rows,
    // which the steps after it set again from the record.
    auto *dataTypes = new QComboBox(this);
    fillDataTypesInCombobox(dataTypes);
    connect(dataTypes, qOverload<int>(&QComboBox::currentIndexChanged), this, &SubIndexForm::dataTypeChanged);
    // Set before the type is chosen below, since that choice runs dataTypeChanged, which reads the
    // type from this member. The list was filled before the connection, so adding the entries runs
    // nothing.
    mDataTypeBox = dataTypes;
    setText(attributes, RowName, record.name);
    showDataTypeInCombobox(dataTypes, QVariant(int(record.datatype)));
    place(attributes, RowDataType, dataTypes);

    setText(attributes, RowValue, record.defaultvalue);
    setText(attributes, RowLowLimit, record.lowlimit);
    setText(attributes, RowUpLimit, record.uplimit);

    newBox(attributes, RowAccess,
           {{tr("Constant"), QStringLiteral("const")},
            {tr("Read Only"), QStringLiteral("ro")},
            {tr("Write Only"), QStringLiteral("wo")},
            {tr("Read Write"), QStringLiteral("rw")},
            {tr("Read Write Read"), QStringLiteral("rwr")},
            {tr("Read Write Write"), QStringLiteral("rww")}},
           record.accesstype);

    // The type can be chosen from 0x2000 on, but not in an ARRAY nor for the entry count of a
    // RECORD. In a RECORD at 0x2100, sub-index 0 is fixed and sub-index 1 is free.
    if (mIndex < 0x2000 || object.objecttype == CANopen::ARRAY
        || (object.objecttype == CANopen::RECORD && mSubIndex == 0))
        dataTypes->setEnabled(false);
    ui->txtDescription->setEnabled(!(mSubIndex == 0 && object.objecttype == CANopen::VAR));

    newBox(attributes, RowPDO,
           {{tr("Forbidden"), 0}, {tr("Allowed"), 1}, {tr("Default"), 2}, {tr("RPDO"), 3}, {tr("TPDO"), 4}},
           int(quint8(record.pdomapping.toUInt())));
    yesNoBox(attributes, RowDefault, record.defaultineds);
    QComboBox *limitCheck = yesNoBox(attributes, RowLimitCheck, record.limitineds);
    connect(limitCheck, qOverload<int>(&QComboBox::currentIndexChanged), this, &SubIndexForm::limitCheckChanged);
    // Set directly because the selector got its value before limitCheckChanged was connected.
    setFlags(attributes, RowLowLimit, record.limitineds ? Editable : Qt::NoItemFlags);
    setFlags(attributes, RowUpLimit, record.limitineds ? Editable : Qt::NoItemFlags);

    yesNoBox(attributes, RowRefuseRead, record.refuseread);
    yesNoBox(attributes, RowRefuseWrite, record.refusewrite);
    newBox(attributes, RowDefaultInEDS, {{tr("no"), 0}, {tr("as defaultvalue"), 1}, {tr("yes"), 2}},
           int(record.writedefaulttoeds));
    return limitCheck;
}

// The item data 0 to 3 equal the positions in the list. implementationChanged depends on that, as
// it tests the position and not the data.
void SubIndexForm::showImplementation(const ObjectDataBase::SUBINDEX_DATA_T &record)
{
    QTableWidget *implementation = ui->tblImplementation;
    QComboBox *kind = newBox(implementation, RowImplementation,
                             {{tr("Managed Variable"), 0},
                              {tr("Managed Const"), 1},
                              {tr("Variable"), 2},
                              {tr("Virtual Object"), 3}},
                             int(record.implementation));
    setText(implementation, RowVarName, record.varname);
    setText(implementation, RowSize, QString::number(record.size));
    connect(kind, qOverload<int>(&QComboBox::currentIndexChanged), this, &SubIndexForm::implementationChanged);
    yesNoBox(implementation, RowShared, record.sharedlines)->setEnabled(true);
}

// Repeats the locks for the stored type. dataTypeChanged alone is not enough: it does not run when
// the stored type is the entry that a new selector already stands on.
void SubIndexForm::applyDataTypeRules(const ObjectDataBase::SUBINDEX_DATA_T &record, QComboBox *limitCheck)
{
    QTableWidget *attributes = ui->tblAttributes;
    QTableWidget *implementation = ui->tblImplementation;
    if (isStringType(record.datatype)) {
        // Remembers the length of the stored text. When the value is edited, a size equal to it is
        // taken to follow the text.
        mStringLength = quint16(record.defaultvalue.size());
        setFlags(attributes, RowLowLimit, Qt::NoItemFlags);
        setFlags(attributes, RowUpLimit, Qt::NoItemFlags);
        limitCheck->setCurrentIndex(0);
        limitCheck->setEnabled(false);
        if (record.datatype == CAN::DOMAIN)
            implementation->setVisible(false);
    } else {
        setText(implementation, RowSize, QString());
        if (record.datatype > 0x14) {
            // If this is a change, limitCheckChanged locks both limit rows. If the selector
            // already stood at "no", showAttributes has locked them.
            limitCheck->setCurrentIndex(0);
            limitCheck->setEnabled(false);
        }
    }
}

void SubIndexForm::lockForNonExpert(bool entryCount)
{
    QTableWidget *attributes = ui->tblAttributes;
    // lockStackRows runs later and may give the cells of this table their edit flags back, but the
    // disabled table keeps them out of reach.
    ui->tblImplementation->setEnabled(false);
    for (int row = 0; row < attributes->rowCount(); ++row) {
        setFlags(attributes, row, Qt::NoItemFlags);
        if (QWidget *widget = attributes->cellWidget(row, 0))
            widget->setEnabled(false);
    }
    // The value stays editable, but for an entry count.
    if (!entryCount)
        setFlags(attributes, RowValue, Editable);
}

void SubIndexForm::lockStackRows()
{
    // The stack's own sub-indices: every implementation setting but the
    // non-volatile flag is fixed.
    QTableWidget *implementation = ui->tblImplementation;
    const bool stack = isStackObject(mIndex, mSubIndex);
    // For a stack object the last row, the non-volatile flag, is left out: of five rows, 0 to 3
    // are locked. For others the loop covers the full table, because items and row labels outlive
    // a refresh and may still carry the lock, tooltip and grey colour.
    const int lastRow = stack ? implementation->rowCount() - 1 : implementation->rowCount();
    const QString stackTip = stack ? tr("Not editable - managed by stack") : QString();
    for (int row = 0; row < lastRow; ++row) {
        if (QTableWidgetItem *item = implementation->item(row, 0)) {
            item->setFlags(stack ? Qt::NoItemFlags : EditableSelectable);
            item->setToolTip(stackTip);
        }
        if (QWidget *widget = implementation->cellWidget(row, 0)) {
            widget->setEnabled(!stack);
            // The tooltip of an unlocked selector is left alone: clearing it would remove the hint
            // that refresh gives the non-volatile selector.
            if (stack)
                widget->setToolTip(stackTip);
        }
        if (QTableWidgetItem *label = implementation->verticalHeaderItem(row))
            label->setForeground(QBrush(stack ? Qt::lightGray : Qt::black, Qt::SolidPattern));
    }
}

void SubIndexForm::showRarelyUsedRows()
{
    const int rarelyUsed[2][2] = {{RowRefuseRead, RowRefuseWrite}, {RowShared, RowNonVolatile}};
    for (int row : rarelyUsed[0])
        ui->tblAttributes->setRowHidden(row, mHideRarelyUsed);
    for (int row : rarelyUsed[1])
        ui->tblImplementation->setRowHidden(row, mHideRarelyUsed);
    // The hint appears from 0x2000 on and only while rows are hidden. The other branch clears it,
    // as a former refresh may have set it.
    if (mHideRarelyUsed && mIndex >= 0x2000) {
        ui->lblHint->setText(tr("Additional attributes may be enabled in the settings dialog."));
        ui->lblHint->setToolTip(
            tr("These are CiA 306 ObjFlags, a non-volatile storage flag and a flag for shared objects."));
    } else {
        ui->lblHint->setText(QString());
        ui->lblHint->setToolTip(QString());
    }
}

// Reloads the stored values without collecting the edits first, which discards them.
void SubIndexForm::on_btnResetChanges_clicked()
{
    refresh(false);
}

// ---------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------

void SubIndexForm::dataTypeChanged(int index)
{
    // Adapts the dependent rows to a new type, chosen by the user or set by refresh. Strings get a
    // size and no limits. Numeric types without generated limit checks get empty, locked limits.
    // The remaining types get default limits and no size.
    if (!mDataTypeBox)
        return;
    QTableWidget *attributes = ui->tblAttributes;
    QTableWidget *implementation = ui->tblImplementation;
    const int type = mDataTypeBox->itemData(index).toInt();
    QComboBox *limitCheck = box(attributes, RowLimitCheck);
    // Brings the table back when the type before was DOMAIN, which hides it.
    implementation->setVisible(true);
    if (isStringType(type)) {
        setFlags(attributes, RowLowLimit, Qt::NoItemFlags);
        setFlags(attributes, RowUpLimit, Qt::NoItemFlags);
        if (limitCheck) {
            limitCheck->setCurrentIndex(0);
            limitCheck->setEnabled(false);
        }
        setFlags(implementation, RowSize, Editable);
        if (type == CAN::DOMAIN)
            implementation->setVisible(false);
    } else if (const DataTypeTable::Row *row = DataTypeTable::find(quint16(type));
               row && (row->isInteger() || row->kind == DataTypeTable::Kind::Real64) && !row->limitsGenerated) {
        // The stack checks no limits of these types (the data type table).
        setText(attributes, RowLowLimit, QString());
        setText(attributes, RowUpLimit, QString());
        setFlags(attributes, RowLowLimit, Qt::NoItemFlags);
        setFlags(attributes, RowUpLimit, Qt::NoItemFlags);
        if (limitCheck) {
            limitCheck->setCurrentIndex(0);
            limitCheck->setEnabled(false);
        }
    } else {
        // Also reached for a type that the data type table does not know, as row is null then.
        setText(implementation, RowSize, QString());
        setFlags(implementation, RowSize, Qt::NoItemFlags);
        // This just makes the selector usable again. Coming from a string it still says "no", so
        // the default limits filled in below stay locked until the user switches the check on.
        if (limitCheck)
            limitCheck->setEnabled(true);
        QString low;
        QString high;
        COHelper::getDefaultLimits(quint16(type), low, high);
        setText(attributes, RowLowLimit, low);
        setText(attributes, RowUpLimit, high);
    }
}

void SubIndexForm::limitCheckChanged(int index)
{
    // Position 0 is "no". The texts stay in place, so switching the check off and on again loses
    // no limits.
    const Qt::ItemFlags flags = index == 0 ? Qt::NoItemFlags : Editable;
    setFlags(ui->tblAttributes, RowLowLimit, flags);
    setFlags(ui->tblAttributes, RowUpLimit, flags);
}

void SubIndexForm::implementationChanged(int index)
{
    // Positions 2 and 3 are "Variable" and "Virtual Object". For the two managed kinds the
    // variable name is locked.
    setFlags(ui->tblImplementation, RowVarName, index == 2 || index == 3 ? EditableSelectable : Qt::NoItemFlags);
}

// Runs when the user finishes a cell and when code such as convertHexDec writes one, but not
// during refresh.
void SubIndexForm::on_tblAttributes_itemChanged(QTableWidgetItem *item)
{
    if (!item || !item->tableWidget())
        return;
    if (item->row() == RowName) {
        // A new name is saved at once, and the other pending edits go with it, since saveData
        // stores whatever has changed.
        saveData();
        return;
    }
    if (item->row() != RowValue)
        return;
    auto *types = qobject_cast<QComboBox *>(ui->tblAttributes->cellWidget(RowDataType, 0));
    if (!types)
        return;
    const QString type = types->currentText();
    const QString value = item->text();
    int size = 0;
    // The size is counted in bytes for the "|x" notation: "|x0A1B" has 6 characters, and 6 / 2 - 1
    // gives 2. Other text counts one per character.
    if (type == QLatin1String("VISIBLE_STRING") || type == QLatin1String("OCTET_STRING")) {
        size = value.size();
        // "|x" and two hexadecimal digits per byte.
        if (value.startsWith(QLatin1String("|x")))
            size = size / 2 - 1;
    } else if (type == QLatin1String("UTF8_STRING")) {
        size = Helper::UTF8String2ByteArray(value).size();
    } else {
        return;
    }
    // A size the user set by hand stays.
    const quint16 shown = quint16(text(ui->tblImplementation, RowSize).toUInt(nullptr, 10));
    // With "Motor" stored and size 5, typing "Motor1" gives size 6, and both numbers move on
    // together. With size 20 the comparison fails and 20 stays. An empty or zero size counts as
    // not set.
    if (shown == mStringLength || shown == 0) {
        setText(ui->tblImplementation, RowSize, QString::number(size));
        mStringLength = quint16(size);
    }
}

// Offers the action just for the size row of a VISIBLE_STRING. The test uses the table's current
// row, not the click position. The point is relative to the viewport, so it is mapped from there
// to the screen.
void SubIndexForm::displayContextMenuImplementation(QPoint point)
{
    QMenu menu(this);
    menu.addAction(mSizeAction);
    if (ui->tblImplementation->currentRow() != RowSize || shownDataType() != CAN::VISIBLE_STRING)
        return;
    // The menu triggers the chosen action itself.
    Prompt::current().exec(&menu, ui->tblImplementation->viewport()->mapToGlobal(point));
}

void SubIndexForm::displayContextMenuAttributes(QPoint point)
{
    QMenu menu(this);
    // Menus do not show the tooltips of their actions by default, and here the tooltip says why
    // the conversion is disabled.
    menu.setToolTipsVisible(true);
    menu.addAction(mConversionAction);
    if (ui->tblAttributes->currentRow() != RowValue)
        return;
    if (hasIndexMask(mIndex)) {
        mConversionAction->setEnabled(false);
        mConversionAction->setToolTip(tr("Conversion cannot be used for indices with index masks."));
    } else {
        mConversionAction->setEnabled(true);
        mConversionAction->setToolTip(tr("Conversion from hex to dec or vice versa"));
    }
    // Other types get no menu at all, signed integers included, whereas an index mask merely
    // disables its entry.
    const int type = shownDataType();
    if (type != CAN::UNSIGNED8 && type != CAN::UNSIGNED16 && type != CAN::UNSIGNED32 && type != CAN::UNSIGNED64)
        return;
    Prompt::current().exec(&menu, ui->tblAttributes->viewport()->mapToGlobal(point));
}

// Takes the number of characters as the size, which fits because the menu offers this for
// VISIBLE_STRING alone.
void SubIndexForm::adjustSize()
{
    setText(ui->tblImplementation, RowSize, QString::number(text(ui->tblAttributes, RowValue).size()));
}

void SubIndexForm::convertHexDec()
{
    // The same number in the other notation, read and written as every
    // reader of the value reads it: a hexadecimal text becomes decimal, a
    // decimal or octal one hexadecimal. Of a node-ID formula only the
    // number changes. A text that is no number of the type stays as it is.
    const quint16 type = quint16(shownDataType());
    const QString value = text(ui->tblAttributes, RowValue);
    QString number = value;
    const bool formula = COHelper::splitNodeIdFormula(value, &number);
    const COHelper::IntegerValue read = COHelper::readInteger(type, number);
    if (!read.isOk())
        return;
    // An UNSIGNED8 value 0x1F was read with base 16 and is written as 31; 31 goes back to
    // hexadecimal, and so does an octal text. In $NODEID+0x10 just the 0x10 is replaced. Writing
    // the cell counts as a user edit, so the result is saved like typed text.
    const QString converted = COHelper::integerText(type, read, read.base == 16 ? 10 : 16);
    setText(ui->tblAttributes, RowValue, formula ? COHelper::replaceNodeIdOffset(value, converted) : converted);
}

// ---------------------------------------------------------------------------
// Saving
// ---------------------------------------------------------------------------

bool SubIndexForm::saveData()
{
    // True means that nothing is left to save, also when there were no edits. False tells callers
    // such as releaseShownEditorOf that the edits are not stored, so that they keep the form open.
    if (!mProjectDatabase)
        return false;
    ObjectDataBase *db = mProjectDatabase;
    if (!mDataTypeBox)
        return true; // never shown: nothing edited
    if (isItemGone())
        return false;

    // The network tool owns these sub-indices; the form edits them only
    // when the user lets it, and then saves them as well.
    if (mRecord.managedbyqzt) {
        QSettings settings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
        settings.beginGroup(QStringLiteral("General"));
        if (!settings.value(QStringLiteral("ignoreqzt"), false).toBool())
            return false;
    }

    // Only the fields the user changed are written, each over the
    // sub-index as the project holds it now.
    if (!mFilled || !mEdits.hasChanges())
        return true;
    const bool typeChanged = mEdits.fields().isChanged(QStringLiteral("datatype"));
    // The mapping entries take the new length before the sub-index is
    // written, so that its notice finds them updated.
    const quint16 newType = quint16(shownDataType());
    // Changing a mapped object from UNSIGNED16 to UNSIGNED32 would otherwise leave mapping entries
    // that still say 16 bits. The mask fits the length into the 8 bits a mapping entry has for it.
    if (typeChanged && newType != mLoadedDataType && db->existSubIndex(mLine, mIndex, mSubIndex)
        && db->isObjectMapped(mLine, mIndex, mSubIndex))
        updatePDOMapping(mIndex, mSubIndex, quint8(COHelper::getDataLengthBits(newType) & 0xFF));

    // A copy of the record as it goes to the database. The steps after the write use it instead of
    // the widgets, because fields the user did not change may have been altered in the project
    // since the last refresh.
    ObjectDataBase::SUBINDEX_DATA_T written;
    const ObjectDataBase::RowWrite result = mEdits.store(
        [&](const RecordEdits<ObjectDataBase::SUBINDEX_DATA_T>::Change &change) {
            return db->modifySubIndex(mLine, mIndex, mSubIndex, change);
        },
        [&](ObjectDataBase::SUBINDEX_DATA_T &record) {
            if (record.datatype == CAN::DOMAIN) {
                // A DOMAIN is always the application's own variable, named
                // after its place; in a RECORD of virtual objects it is
                // virtual too.
                record.implementation = 2;
                ObjectDataBase::INDEX_DATA_T object;
                ObjectDataBase::SUBINDEX_DATA_T first;
                if (db->getIndexData(mLine, mIndex, object) && object.objecttype == CANopen::RECORD
                    && db->getSubIndexData(mLine, mIndex, 0, first) && first.implementation == 3)
                    record.implementation = 3;
                // Both numbers are written in decimal: index 0x2000, sub-index 5 gives "v_81925".
                // A name typed by the user is replaced.
                record.varname = QStringLiteral("v_%1%2").arg(mIndex).arg(mSubIndex);
            }
            record.changedbyuser = true;
            written = record;
        });
    // The sub-index was deleted after the form last looked. The form goes into the same state as
    // in refresh and saves nothing more.
    if (result == ObjectDataBase::RowWrite::RowGone) {
        showItemGone(BaseTreeForm::itemName(mIndex, mSubIndex), true);
        ui->lblHint->setText(tr("This sub-index no longer exists in the project."));
        return false;
    }
    if (result == ObjectDataBase::RowWrite::Failed) {
        StoredEdits::reportFailed(BaseTreeForm::itemName(mIndex, mSubIndex));
        return false;
    }
    // Nothing was written, so neither the object nor the other lines need an update, and the copy
    // above must not be used.
    if (result == ObjectDataBase::RowWrite::Unchanged)
        return true;

    if (mSubIndex == 0) {
        // Sub-index 0 of a VAR is the object: it takes its name and type.
        const ObjectDataBase::RowWrite object =
            db->modifyIndex(mLine, mIndex, [&written](ObjectDataBase::INDEX_DATA_T &record) {
                if (record.objecttype == CANopen::VAR) {
                    record.name = written.name;
                    record.datatype = written.datatype;
                }
            });
        // An object that already has this name and type is reported as unchanged, which is no
        // failure. If the write does fail, the sub-index itself is already stored and the copy to
        // the other lines is skipped.
        if (object == ObjectDataBase::RowWrite::Failed)
            return false;
    }

    // Looks at the flag as just saved: switching sharing on copies the sub-index to the other
    // lines at once, while switching it off leaves their copies as they are.
    if (written.sharedlines)
        updateSharedSub(mLine, mIndex, mSubIndex);
    return true;
}
