#include "indexform.h"

#include "ui_indexform.h"

#include "baseobjectmask.h"
#include "cohelper.h"
#include "metadatafield.h"
#include "metadataform.h"
#include "helper.h"
#include "importedobject.h"
#include "objectclassfactory.h"
#include "prompt.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QSettings>
#include <QTextCursor>

namespace {

enum OverviewColumn {
    ColSub = 0,
    ColName,
    ColDataType,
    ColDefault,
    ColAccess,
    ColPDO,
    ColImplementation,
    ColHasDefault,
    ColDefaultInEDS,
    ColVariable,
    ColumnCount
};

QSettings userSettings()
{
    return QSettings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
}

// A cell that reads as a decimal number; ok false otherwise.
qulonglong decimal(const QTableWidget *table, int row, int column, bool *ok)
{
    const QTableWidgetItem *item = table->item(row, column);
    if (!item) {
        *ok = false;
        return 0;
    }
    return item->text().toULongLong(ok, 10);
}

// The item data role of an overview cell's text as filled.
constexpr int FilledTextRole = Qt::UserRole + 1;


} // namespace

IndexForm::IndexForm(QWidget *parent)
    : BaseTreeForm(parent)
    , ui(new Ui::IndexForm)
{
    ui->setupUi(this);

    auto *category = new QComboBox(this);
    category->addItem(tr("Mandatory"), 0);
    category->addItem(tr("Optional"), 1);
    category->addItem(tr("Conditional"), 2);
    ui->tableWidget->setCellWidget(2, 0, category);
    mCategoryBox = category;
    bindFields();

    // Each table is no higher than its rows.
    for (QTableWidget *table : findChildren<QTableWidget *>()) {
        table->resizeRowsToContents();
        int height = table->horizontalHeader()->height();
        for (int row = 0; row < table->rowCount(); ++row)
            height += table->rowHeight(row);
        table->setMaximumHeight(height + table->rowCount() - 1);
    }

    ui->btnReset->setEnabled(false);
    ui->tblOverview->setContextMenuPolicy(Qt::CustomContextMenu);

    mCopyAction = new QAction(tr("Copy values from 1st row to other rows"), this);
    connect(mCopyAction, &QAction::triggered, this, &IndexForm::copyValuesInOverview);
}

IndexForm::~IndexForm()
{
    delete ui;
}

bool IndexForm::setMember(quint8 line, quint16 index, ObjectDataBase *database, bool editable,
                          ObjectDataBase *additionalDatabase)
{
    if (!database)
        return false;
    mProjectDatabase = database;
    if (mMetaDataForm)
        mMetaDataForm->setObjectDatabase(database);
    mIndex = index;
    mExpertFlag = editable;
    mLine = line;
    mAdditionalDatabase = additionalDatabase;
    return true;
}

QString IndexForm::getActiveTab() const
{
    return ui->tabWidget->tabBar()->tabText(ui->tabWidget->currentIndex());
}

void IndexForm::setActiveTab(const QString &title)
{
    if (mMaskFocus)
        return;
    for (int i = 0; i < ui->tabWidget->count(); ++i) {
        if (ui->tabWidget->tabBar()->tabText(i) == title) {
            ui->tabWidget->setCurrentIndex(i);
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Display
// ---------------------------------------------------------------------------

bool IndexForm::updateData()
{
    return refresh(true);
}

bool IndexForm::refresh(bool keepEdits)
{
    if (!mProjectDatabase)
        return false;
    ObjectDataBase *db = mProjectDatabase;
    // A form whose object is gone stays as it is: disabled, saving nothing.
    if (isItemGone())
        return true;
    const QHash<QString, QVariant> pending = keepEdits ? changedFields() : QHash<QString, QVariant>();
    if (mFilled && !db->existIndex(mLine, mIndex)) {
        showItemGone(BaseTreeForm::itemName(mIndex), hasUserEdits());
        return true;
    }
    // Overview cells edited in expert editing stay until they are saved or
    // reset.
    const bool keepOverview = keepEdits && mExpertEditing && mModified;
    const QSignalBlocker blockAttributes(ui->tblAttributes_2);
    closeOpenEditor(ui->tblAttributes_2);
    {
        const QSignalBlocker quiet(ui->tableWidget);
        closeOpenEditor(ui->tableWidget);
    }

    const quint16 profile = quint16(db->getSubIndexValue(mLine, 0x1000, 0).toUInt(nullptr, 0));

    if (!mMask) {
        const bool canFD = db->getGeneralSettingsValue(QStringLiteral("canfd_supported")).toInt(nullptr, 10) > 0;
        if (!(canFD && mIndex == 0x1000))
            mMask = ObjectClassFactory::getObjectMask(mLine, mIndex, profile, this);
    }

    QSettings settings = userSettings();
    settings.beginGroup(QStringLiteral("General"));
    const bool focusOverview = settings.value(QStringLiteral("focusoverview"), 0).toInt() == 1;
    // A newly shown object fills its mask; a notice for an object the mask
    // shows stores the mask's pending edits and refills the rest.
    const bool fresh = !mFilled;
    if (mMask) {
        mMask->setNode(mLine);
        mMask->setProjectDatabase(db);
        if (fresh || !keepEdits)
            mMask->updateData();
        else
            mMask->refresh();
        if (ui->tabWidget->indexOf(mMask) < 0)
            ui->tabWidget->addTab(mMask, tr("Mask"));
    }
    // The tab is chosen for a newly shown object only: a refresh caused by
    // another window's write keeps the user's tab and focus.
    if (fresh) {
        if (mMask) {
            ui->tabWidget->setCurrentIndex(0);
            mMaskFocus = settings.value(QStringLiteral("focusmask"), 0).toInt() == 1;
            if (mMaskFocus)
                ui->tabWidget->setCurrentIndex(3);
        } else {
            ui->tabWidget->setCurrentIndex(0);
        }
        if (focusOverview) {
            ui->tabWidget->setCurrentIndex(2);
            ui->cbFocusOverview->setChecked(true);
        }
    }

    ObjectDataBase::INDEX_DATA_T record;
    db->getIndexData(mLine, mIndex, record);
    mRecord = record;

    // The data type box is made once, so that a refresh leaves the focus
    // where it is.
    QComboBox *dataTypeBox = mDataTypeBox;
    if (!dataTypeBox) {
        dataTypeBox = new QComboBox(nullptr);
        fillDataTypesInCombobox(dataTypeBox);
    }
    ui->tblAttributes_2->item(0, 0)->setText(record.name);
    QTableWidgetItem *objectType = ui->tblAttributes_2->item(1, 0);
    objectType->setText(COHelper::objectCode2String(CANopen::ObjectCode(record.objecttype)));
    objectType->setFlags(Qt::NoItemFlags);
    const int cursor = ui->textEdit->textCursor().position();
    ui->textEdit->setText(record.description);
    ui->textEdit->document()->setModified(false);
    showDataTypeInCombobox(dataTypeBox, QVariant(int(record.datatype)));
    mLoadedDataType = record.datatype;
    if (mIndex < 0x2000)
        dataTypeBox->setEnabled(false);
    if (dataTypeBox != mDataTypeBox)
        ui->tblAttributes_2->setCellWidget(2, 0, dataTypeBox);
    mDataTypeBox = dataTypeBox;

    if (record.objecttype == CANopen::VAR || mMask)
        ui->btnAddSubIndex->setEnabled(false);
    if (!mExpertFlag)
        setEnabled(false);

    ui->tableWidget->item(0, 0)->setText(record.device_class);
    ui->tableWidget->item(1, 0)->setText(record.fwsupported ? QStringLiteral("1") : QStringLiteral("0"));
    mCategoryBox->setCurrentIndex(mCategoryBox->findData(int(quint8(record.category))));

    addMetaDataTab(ui->tabWidget, tr("Meta data"));
    if (mMetaDataForm) {
        mMetaDataForm->setMetaData(record.metadata);
        if (!mEdits.fields().contains(QStringLiteral("metadata")))
            bindMetaData();
    }

    if (!keepOverview) {
        fillOverview();
        // Filling the overview marks it modified; a fresh form is not.
        mModified = false;
        ui->lblChanges->setText(QString());
    }

    // Each field's base is what it shows of the project; the user's edits
    // not saved yet go back into their fields.
    mEdits.markStored();
    mFilled = true;
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        showValue(it.key(), it.value());
    if (pending.contains(QStringLiteral("description"))) {
        QTextCursor at = ui->textEdit->textCursor();
        at.setPosition(qMin(cursor, ui->textEdit->document()->characterCount() - 1));
        ui->textEdit->setTextCursor(at);
        ui->textEdit->document()->setModified(true);
    }
    return true;
}

void IndexForm::bindFields()
{
    using Record = ObjectDataBase::INDEX_DATA_T;
    using V = QVariant;
    // Each cell keeps its base in its item; the data type and category
    // selectors are read through their cells.
    mEdits.bind(QStringLiteral("name"), EditField(ui->tblAttributes_2, 0, 0), &Record::name);
    mEdits.bind(QStringLiteral("description"), EditField(ui->textEdit), &Record::description);
    // "-" stands for a stored type the box does not offer.
    mEdits.bind(QStringLiteral("datatype"), EditField(ui->tblAttributes_2, 2, 0),
                [](const Record &r) { return V(int(r.datatype)); },
                [](Record &r, const V &v) {
                    if (v.toInt() > 0)
                        r.datatype = quint16(v.toInt());
                });
    mEdits.bind(QStringLiteral("device_class"), EditField(ui->tableWidget, 0, 0), &Record::device_class);
    mEdits.bind(QStringLiteral("fwsupported"), EditField(ui->tableWidget, 1, 0),
                [](const Record &r) { return V(r.fwsupported ? QStringLiteral("1") : QStringLiteral("0")); },
                [](Record &r, const V &v) {
                    bool ok = false;
                    r.fwsupported = v.toString().toInt(&ok, 10) != 0 && ok;
                });
    // A category the box does not offer (shown without selection) stays.
    mEdits.bind(QStringLiteral("category"), EditField(ui->tableWidget, 2, 0),
                [](const Record &r) { return V(int(quint8(r.category))); },
                [](Record &r, const V &v) {
                    if (v.isValid())
                        r.category = qint32(v.toUInt());
                });
}

void IndexForm::bindMetaData()
{
    MetaDataField::bind(mEdits, mMetaDataForm);
}

void IndexForm::showValue(const QString &name, const QVariant &value)
{
    if (name == QLatin1String("name"))
        ui->tblAttributes_2->item(0, 0)->setText(value.toString());
    else if (name == QLatin1String("description"))
        ui->textEdit->setPlainText(value.toString());
    else if (name == QLatin1String("datatype"))
        showDataTypeInCombobox(mDataTypeBox, value);
    else if (name == QLatin1String("device_class"))
        ui->tableWidget->item(0, 0)->setText(value.toString());
    else if (name == QLatin1String("fwsupported"))
        ui->tableWidget->item(1, 0)->setText(value.toString());
    else if (name == QLatin1String("category") && mCategoryBox)
        mCategoryBox->setCurrentIndex(mCategoryBox->findData(value));
    else if (name == QLatin1String("metadata") && mMetaDataForm)
        mMetaDataForm->setMetaData(MetaDataField::pairs(value));
}

QHash<QString, QVariant> IndexForm::changedFields() const
{
    QHash<QString, QVariant> changed;
    if (!mFilled)
        return changed;
    for (const QString &key : mEdits.changedKeys())
        changed.insert(key, mEdits.fields().value(key));
    return changed;
}

bool IndexForm::hasUserEdits() const
{
    return !changedFields().isEmpty() || (mMask && mMask->isModified()) || (mExpertEditing && mModified);
}

bool IndexForm::showsObject(quint16 index) const
{
    return mMask && mMask->shownObjects().contains(index);
}

void IndexForm::fillOverview()
{
    QTableWidget *table = ui->tblOverview;
    ObjectDataBase *db = mProjectDatabase;
    // The cells of the names go with their rows.
    mOverviewNames.clear();
    table->setRowCount(0);
    const int widths[] = {30, 170, 90, 80, 70, 110, 130, 80, 80};
    for (int column = 0; column < 9; ++column)
        table->setColumnWidth(column, widths[column]);

    const QColor palette[6] = {Qt::black, Qt::darkGreen, Qt::darkBlue, Qt::darkYellow, Qt::darkRed, Qt::darkMagenta};
    const QString dataTypeTip = QStringLiteral("2 .. INTEGER8\n5 .. UNSIGNED8\n7 .. UNSIGNED32\n(object index of datatype)\n");
    const QString pdoTip = QStringLiteral("0 .. no\n1 .. optional\n2 .. optional, TPDO\n3 .. optional, RPDO\n");
    const QString implementationTip = QStringLiteral(
        "0 .. Managed Variable\n1 .. Managed Const\n2 .. Application Variable\n3 .. Virtual Object\n");

    // Colour runs: a column's colour moves on at each change of its value
    // down the table, from row 2 on.
    const int runColumns[6] = {ColDataType, ColAccess, ColPDO, ColImplementation, ColHasDefault, ColDefaultInEDS};
    quint8 counters[6] = {};
    QString previous[6];

    const QList<quint8> subs = db->getSubIndices(mLine, mIndex, 0);
    db->cacheAllSubs(mLine, mIndex);
    int row = 0;
    for (quint8 sub : subs) {
        ObjectDataBase::SUBINDEX_DATA_T record;
        db->getSubIndexData(mLine, mIndex, sub, record);
        const QString values[6] = {QString::number(record.datatype), record.accesstype,
                                   QString::number(quint8(record.pdomapping.toUInt())),
                                   QString::number(record.implementation),
                                   QString::number(int(record.defaultineds)),
                                   QString::number(record.writedefaulttoeds)};
        QString texts[ColumnCount];
        texts[ColSub] = QStringLiteral("%1").arg(sub);
        texts[ColDefault] = record.defaultvalue;
        texts[ColAccess] = record.accesstype;
        texts[ColHasDefault] = QStringLiteral("%1").arg(record.defaultineds ? 1 : 0);
        // 0, 1 or 2, as stored, so that a save gives back what it showed.
        texts[ColDefaultInEDS] = QStringLiteral("%1").arg(record.writedefaulttoeds);
        if (mExpertEditing) {
            texts[ColName] = record.name;
            texts[ColDataType] = QStringLiteral("%1").arg(record.datatype);
            texts[ColPDO] = QStringLiteral("%1").arg(record.pdomapping.toUInt());
            texts[ColImplementation] = QStringLiteral("%1").arg(record.implementation);
            texts[ColVariable] = record.varname;
        } else {
            texts[ColName] = Helper::substituteVariables(record.name, mIndex, sub);
            texts[ColDataType] = COHelper::index2DataTypeString(record.datatype);
            texts[ColPDO] = COHelper::pdoMapping2String(record.pdomapping);
            texts[ColImplementation] = COHelper::implementation2String(record.implementation);
            texts[ColVariable] = Helper::substituteVariables(record.varname, mIndex, sub);
        }

        if (row == 1) {
            for (int i = 0; i < 6; ++i)
                previous[i] = values[i];
        } else if (row > 1) {
            for (int i = 0; i < 6; ++i) {
                if (values[i] != previous[i]) {
                    ++counters[i];
                    previous[i] = values[i];
                }
            }
        }

        table->insertRow(row);
        for (int column = 0; column < ColumnCount; ++column) {
            auto *item = new QTableWidgetItem(texts[column]);
            // The text as filled: a save writes only cells whose text the
            // user changed.
            item->setData(FilledTextRole, texts[column]);
            Qt::ItemFlags flags = Qt::ItemIsEnabled;
            if (mExpertEditing) {
                if (column == ColName || column == ColVariable)
                    flags |= Qt::ItemIsEditable;
                else if (column != ColSub)
                    flags |= Qt::ItemIsSelectable | Qt::ItemIsEditable;
            }
            item->setFlags(flags);
            for (int i = 0; i < 6; ++i) {
                if (runColumns[i] == column && row > 0)
                    item->setForeground(QBrush(palette[counters[i] % 6]));
            }
            if (row == 0 && mRecord.objecttype != CANopen::VAR)
                item->setBackground(QBrush(QColor(240, 255, 255)));
            if (mExpertEditing && column == ColDataType)
                item->setToolTip(dataTypeTip);
            else if (mExpertEditing && column == ColPDO)
                item->setToolTip(pdoTip);
            else if (mExpertEditing && column == ColImplementation)
                item->setToolTip(implementationTip);
            table->setItem(row, column, item);
        }
        if (mExpertEditing) {
            const QString key = QString::number(sub);
            mOverviewNames.bind(key, EditField(table, row, ColVariable));
            mOverviewNames.load(key, texts[ColVariable]);
            mOverviewNames.bindName(
                key, [this] { return mProjectDatabase.data(); },
                [this, sub] { return ImportedObject::VariableNames::subIndexHolder(mLine, mIndex, sub); });
        }
        ++row;
    }
    db->clearCachedSubs(mLine);
}

void IndexForm::on_cbFocusOverview_clicked(bool checked)
{
    QSettings settings = userSettings();
    settings.beginGroup(QStringLiteral("General"));
    settings.setValue(QStringLiteral("focusoverview"), checked ? 1 : 0);
}

void IndexForm::on_tblOverview_customContextMenuRequested(const QPoint &pos)
{
    const QList<QTableWidgetSelectionRange> ranges = ui->tblOverview->selectedRanges();
    if (ranges.isEmpty() || ranges.first().rowCount() <= 1)
        return;
    QMenu menu(this);
    menu.addAction(mCopyAction);
    // The menu triggers the chosen action itself.
    Prompt::current().exec(&menu, ui->tblOverview->viewport()->mapToGlobal(pos));
}

void IndexForm::copyValuesInOverview()
{
    const QList<QTableWidgetSelectionRange> ranges = ui->tblOverview->selectedRanges();
    if (ranges.isEmpty() || ranges.first().rowCount() <= 1)
        return;
    const QTableWidgetSelectionRange range = ranges.first();
    for (int column = range.leftColumn(); column <= range.rightColumn(); ++column) {
        const QTableWidgetItem *top = ui->tblOverview->item(range.topRow(), column);
        const QString text = top ? top->text() : QString();
        for (int row = range.topRow() + 1; row <= range.bottomRow(); ++row) {
            if (QTableWidgetItem *item = ui->tblOverview->item(row, column))
                item->setText(text);
        }
    }
}

// ---------------------------------------------------------------------------
// Saving and commands
// ---------------------------------------------------------------------------

void IndexForm::writeBackOverview()
{
    ObjectDataBase *db = mProjectDatabase;
    const QTableWidget *table = ui->tblOverview;
    for (int row = table->rowCount() - 1; row >= 0; --row) {
        bool ok = false;
        const quint8 sub = quint8(decimal(table, row, ColSub, &ok));
        if (!ok)
            continue;
        // The cells the user changed, each over the sub-index as the
        // project holds it; a sub-index that is gone is not brought back.
        auto edited = [table, row](int column) {
            const QTableWidgetItem *item = table->item(row, column);
            return item && item->text() != item->data(FilledTextRole).toString();
        };
        bool any = false;
        for (int column = ColName; column < ColumnCount; ++column)
            any = any || edited(column);
        if (!any)
            continue;
        const ObjectDataBase::RowWrite result = db->modifySubIndex(mLine, mIndex, sub, [&](ObjectDataBase::SUBINDEX_DATA_T &record) {
            auto text = [table, row](int column) { return table->item(row, column)->text(); };
            bool isNumber = false;
            if (edited(ColName))
                record.name = text(ColName);
            // A cell that is no decimal number keeps the stored field.
            qulonglong number = decimal(table, row, ColDataType, &isNumber);
            if (edited(ColDataType) && isNumber)
                record.datatype = quint16(number);
            if (edited(ColDefault))
                record.defaultvalue = text(ColDefault);
            if (edited(ColAccess))
                record.accesstype = text(ColAccess);
            number = decimal(table, row, ColPDO, &isNumber);
            if (edited(ColPDO) && isNumber && number <= PDOMapping::TPDO_ONLY)
                record.pdomapping = PDOMapping(PDOMapping::PDOMappingType(number));
            number = decimal(table, row, ColImplementation, &isNumber);
            if (edited(ColImplementation) && isNumber)
                record.implementation = quint8(number);
            number = decimal(table, row, ColHasDefault, &isNumber);
            if (edited(ColHasDefault) && isNumber)
                record.defaultineds = number != 0;
            number = decimal(table, row, ColDefaultInEDS, &isNumber);
            if (edited(ColDefaultInEDS) && isNumber)
                record.writedefaulttoeds = quint8(number);
            if (edited(ColVariable))
                record.varname = text(ColVariable);
        });
        // The row's edits are dropped either way; the output says so.
        if (result == ObjectDataBase::RowWrite::RowGone)
            StoredEdits::reportGone(BaseTreeForm::itemName(mIndex, sub));
        else if (result == ObjectDataBase::RowWrite::Failed)
            StoredEdits::reportFailed(BaseTreeForm::itemName(mIndex, sub));
    }
    // Every typed name is written or dropped: none is shown beside the
    // project any more.
    mOverviewNames.markStored();
}

bool IndexForm::saveData()
{
    if (!mProjectDatabase)
        return false;
    ObjectDataBase *db = mProjectDatabase;
    if (isItemGone())
        return false;

    if (mExpertEditing && mModified)
        writeBackOverview();

    // Only what the user changed in the mask goes back: a mask writes in
    // its own notation, which would replace formulas and access types of
    // an object that was merely looked at.
    if (mMask && mMask->isModified()) {
        // No mask brings back an object removed elsewhere.
        if (!db->existIndex(mLine, mIndex)) {
            showItemGone(BaseTreeForm::itemName(mIndex), true);
            return false;
        }
        mMask->saveData();
    }

    // Only the fields the user changed are written, each over the object
    // as the project holds it now.
    if (!mFilled || !mEdits.hasChanges())
        return true;
    const bool renamed = mEdits.fields().isChanged(QStringLiteral("name"));
    const bool retyped = mEdits.fields().isChanged(QStringLiteral("datatype"));

    ObjectDataBase::INDEX_DATA_T written;
    const ObjectDataBase::RowWrite result = mEdits.store(
        [&](const RecordEdits<ObjectDataBase::INDEX_DATA_T>::Change &change) {
            return db->modifyIndex(mLine, mIndex, change);
        },
        [&written](ObjectDataBase::INDEX_DATA_T &record) { written = record; });
    if (result == ObjectDataBase::RowWrite::RowGone) {
        showItemGone(BaseTreeForm::itemName(mIndex), true);
        return false;
    }
    if (result == ObjectDataBase::RowWrite::Failed) {
        StoredEdits::reportFailed(BaseTreeForm::itemName(mIndex));
        return false;
    }
    if (result == ObjectDataBase::RowWrite::Unchanged)
        return true;

    const bool typeChanged = retyped && written.datatype != mLoadedDataType;
    if (typeChanged) {
        const quint8 length = quint8(COHelper::getDataLengthBits(written.datatype));
        if (written.objecttype == CANopen::VAR) {
            if (db->isObjectMapped(mLine, mIndex, 0))
                updatePDOMapping(mIndex, 0, length);
        } else if (written.objecttype == CANopen::ARRAY) {
            for (quint8 sub : db->getSubIndices(mLine, mIndex, 1)) {
                if (db->isObjectMapped(mLine, mIndex, sub))
                    updatePDOMapping(mIndex, sub, length);
            }
        }
    }

    if (written.objecttype == CANopen::VAR && (renamed || typeChanged)) {
        // Sub-index 0 of a VAR is the object: it takes its name and type.
        const ObjectDataBase::RowWrite sub =
            db->modifySubIndex(mLine, mIndex, 0, [&](ObjectDataBase::SUBINDEX_DATA_T &record) {
                if (renamed)
                    record.name = written.name;
                if (typeChanged) {
                    record.datatype = written.datatype;
                    COHelper::getDefaultLimits(written.datatype, record.lowlimit, record.uplimit);
                }
                record.changedbyuser = true;
            });
        if (sub == ObjectDataBase::RowWrite::Failed)
            return false;
    } else if (written.objecttype == CANopen::ARRAY && typeChanged) {
        for (quint8 number : db->getSubIndices(mLine, mIndex, 1)) {
            db->modifySubIndex(mLine, mIndex, number, [&written](ObjectDataBase::SUBINDEX_DATA_T &record) {
                record.datatype = written.datatype;
                COHelper::getDefaultLimits(written.datatype, record.lowlimit, record.uplimit);
                record.changedbyuser = true;
            });
        }
    }
    return true;
}

void IndexForm::on_tblAttributes_2_itemChanged(QTableWidgetItem *item)
{
    if (item && item->tableWidget() == ui->tblAttributes_2 && item->row() == 0)
        saveData();
}

void IndexForm::on_tblOverview_cellChanged(int, int column)
{
    if (column == ColVariable)
        mOverviewNames.tellNames();
    mModified = true;
    ui->lblChanges->setText(tr("modified"));
}

void IndexForm::on_tblOverview_currentCellChanged(int, int, int, int)
{
}

void IndexForm::on_btnExpertEditing_clicked()
{
    mExpertEditing = true;
    mModified = false;
    updateData();
    mModified = false;
    ui->lblChanges->setText(QString());
    ui->btnReset->setEnabled(true);
}

void IndexForm::on_btnReset_clicked()
{
    mExpertEditing = false;
    mModified = false;
    updateData();
    mModified = false;
    ui->lblChanges->setText(QString());
    ui->btnReset->setEnabled(false);
}

void IndexForm::on_btnResetChanges_2_clicked()
{
    refresh(false);
}

QString IndexForm::nextSubIndexName(const QString &previous, quint8 newSub) const
{
    int end = previous.size() - 1;
    while (end >= 0 && !(previous.at(end) >= QLatin1Char('0') && previous.at(end) <= QLatin1Char('9')))
        --end;
    if (end < 0)
        return QStringLiteral("Subindex %1").arg(newSub);
    int start = end;
    while (start > 0 && previous.at(start - 1) >= QLatin1Char('0') && previous.at(start - 1) <= QLatin1Char('9'))
        --start;
    const QString digits = previous.mid(start, end - start + 1);
    QString name = previous;
    return name.replace(digits, QString::number(digits.toULongLong() + 1), Qt::CaseSensitive);
}

void IndexForm::on_btnAddSubIndex_clicked()
{
    if (!mProjectDatabase)
        return;
    ObjectDataBase *db = mProjectDatabase;
    const QList<quint8> subs = db->getSubIndices(mLine, mIndex, 0);
    if (!subs.isEmpty() && subs.last() >= 254)
        return;
    const quint8 newSub = subs.isEmpty() ? 0 : quint8(subs.last() + 1);

    ObjectDataBase::SUBINDEX_DATA_T record;
    if (mIndex < 0x2000 && mAdditionalDatabase && mAdditionalDatabase->existSubIndex(255, mIndex, newSub)) {
        // The reference profile's definition of the same entry.
        mAdditionalDatabase->getSubIndexData(255, mIndex, newSub, record);
    } else {
        ObjectDataBase::INDEX_DATA_T object;
        db->getIndexData(mLine, mIndex, object);
        if (newSub > 0)
            db->getSubIndexData(mLine, mIndex, quint8(newSub - 1), record);
        if (object.objecttype == CANopen::ARRAY)
            record.datatype = object.datatype;
        record.name = nextSubIndexName(record.name, newSub);
    }
    db->addSubIndex(mLine, mIndex, newSub, record);

    // Sub-index 0 holds the highest sub-index.
    ObjectDataBase::SUBINDEX_DATA_T entries;
    const QList<quint8> now = db->getSubIndices(mLine, mIndex, 0);
    if (!now.isEmpty() && db->getSubIndexData(mLine, mIndex, 0, entries)) {
        entries.defaultvalue = QString::number(now.last());
        db->addSubIndex(mLine, mIndex, 0, entries);
    }
}
