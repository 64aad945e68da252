#include "pdomappingmaskform.h"

#include "ui_pdomappingmaskform.h"

#include "cnumber.h"
#include "cohelper.h"
#include "helper.h"
#include "prompt.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QRandomGenerator>

#include <algorithm>

namespace {

enum Column { ColIndex = 0, ColSub, ColSize, ColName };

constexpr int MaxEntries = 64;

QString indexText(quint16 index)
{
    return QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0'));
}

// Length in bits of a mapped value of the data type.
quint8 dataTypeBits(quint16 dataType)
{
    switch (dataType) {
    case 0x01:
        return 1;
    case 0x02:
    case 0x05:
        return 8;
    case 0x03:
    case 0x06:
        return 16;
    case 0x10:
    case 0x16:
        return 24;
    case 0x04:
    case 0x07:
    case 0x08:
        return 32;
    case 0x18:
        return 40;
    case 0x19:
        return 48;
    case 0x1A:
        return 56;
    case 0x1B:
        return 64;
    default:
        return quint8(COHelper::getDataLengthBits(dataType));
    }
}

// The dummy entries a receive mapping may take, each when the description
// setting of its name is "1".
struct Dummy
{
    const char *setting;
    quint16 index;
    quint8 bits;
    const char *name;
};
const Dummy Dummies[] = {
    {"Dummy0001", 0x0001, 1, QT_TRANSLATE_NOOP("PdoMappingMaskForm", "Dummy BOOLEAN")},
    {"Dummy0002", 0x0002, 8, QT_TRANSLATE_NOOP("PdoMappingMaskForm", "Dummy INTEGER8")},
    {"Dummy0003", 0x0003, 16, QT_TRANSLATE_NOOP("PdoMappingMaskForm", "Dummy INTEGER16")},
    {"Dummy0004", 0x0004, 32, QT_TRANSLATE_NOOP("PdoMappingMaskForm", "Dummy INTEGER32")},
    {"Dummy0005", 0x0005, 8, QT_TRANSLATE_NOOP("PdoMappingMaskForm", "Dummy UNSIGNED8")},
    {"Dummy0006", 0x0006, 16, QT_TRANSLATE_NOOP("PdoMappingMaskForm", "Dummy UNSIGNED16")},
    {"Dummy0007", 0x0007, 32, QT_TRANSLATE_NOOP("PdoMappingMaskForm", "Dummy UNSIGNED32")},
};

QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

quint32 cellNumber(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? readCUInt32(item->text()) : 0;
}

} // namespace

PdoMappingMaskForm::PdoMappingMaskForm(PDO_Type type, QWidget *parent)
    : BaseObjectMask(parent)
    , ui(new Ui::PdoMappingMaskForm)
    , mType(type)
{
    ui->setupUi(this);
    // A row is one entry, its value the index, sub-index and length its
    // cells show; rows are added, removed and moved, never edited.
    mEntries = std::make_unique<StoredEntries>(ui->tblMappedObjects, 4, 0xFFFFFFFFu);
    mEntries->bindField(
        ColIndex, 0, 0xFFFFFFFFu, [](quint64 field) { return QVariant(quint32(field)); },
        [](const QVariant &cell) { return quint64(cell.toUInt()); },
        [this](int row) { return QVariant(rowValue(row)); }, [](int, const QVariant &) {});

    for (QTableWidget *table : {ui->tblMappableObjects, ui->tblMappedObjects}) {
        table->setColumnWidth(ColIndex, 52);
        table->setColumnWidth(ColSub, 33);
        table->setColumnWidth(ColSize, 35);
        table->viewport()->installEventFilter(this);
    }
    ui->tblMappedObjects->installEventFilter(this);
    connect(ui->tblMappedObjects, &QWidget::customContextMenuRequested, this,
            &PdoMappingMaskForm::displayMappedContextMenu);
    connect(ui->tblMappableObjects, &QWidget::customContextMenuRequested, this,
            &PdoMappingMaskForm::displayMappableContextMenu);
    // The user's count of active entries (dynamic mode) is an edit too.
    connect(ui->spActiveMapping, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] {
        if (!mFilling)
            setModified(true);
    });

    mUpAction = new QAction(tr("Move up"), this);
    mUpAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    addAction(mUpAction);
    connect(mUpAction, &QAction::triggered, this, &PdoMappingMaskForm::upMappedObject);
    mDownAction = new QAction(tr("Move down"), this);
    mDownAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    addAction(mDownAction);
    connect(mDownAction, &QAction::triggered, this, &PdoMappingMaskForm::downMappedObject);
}

PdoMappingMaskForm::~PdoMappingMaskForm()
{
    delete ui;
}

bool PdoMappingMaskForm::enabledHere(const QWidget *widget) const
{
    return widget->isEnabledTo(this);
}

bool PdoMappingMaskForm::isDynamic() const
{
    return ui->comboBox->currentIndex() == 1;
}

// ---------------------------------------------------------------------------
// Refresh
// ---------------------------------------------------------------------------

bool PdoMappingMaskForm::updateData()
{
    if (!mProjectDatabase)
        return false;
    ObjectDataBase *db = mProjectDatabase;
    mFilling = true;

    bool ok = false;
    mMaxMappingLength =
        db->getGeneralSettingsValue(QStringLiteral("canfd_supported")).toInt(&ok, 10) == 1 ? 512 : 64;

    ui->edtIndex->setText(indexText(mIndex));
    QString typeText;
    int number = 0;
    switch (mType) {
    case RPDO:
        typeText = QStringLiteral("RPDO");
        number = int(mIndex) - 0x15FF;
        break;
    case TPDO:
        typeText = QStringLiteral("TPDO");
        number = int(mIndex) - 0x19FF;
        break;
    case SRDO:
        typeText = QStringLiteral("SRDO");
        number = int(mIndex) - 0x1380;
        break;
    }
    ui->cbPdoType->clear();
    ui->cbPdoType->addItem(typeText);
    ui->edtPdoNum->setText(QString::number(number));

    // The MPDO states follow the sub-index 0 read now; a mapping that is no
    // longer an MPDO gets the plain controls back.
    mDamFlag = false;
    ui->label_7->setText(tr("Mapping:"));
    ui->comboBox->setEnabled(true);
    ui->tblMappableObjects->setEnabled(true);
    ui->tblMappedObjects->setEnabled(true);

    fillMappedTable();

    ui->comboBox->clear();
    ui->comboBox->addItem(tr("static"));
    ui->comboBox->addItem(tr("dynamic"));
    ui->comboBox->setCurrentIndex(0);
    ObjectDataBase::SUBINDEX_DATA_T count;
    if (db->getSubIndexData(mLine, mIndex, 0, count) && count.accesstype == QLatin1String("rw"))
        ui->comboBox->setCurrentIndex(1);

    const quint8 entries = quint8(readCUInt32(db->getSubIndexValue(mLine, mIndex, 0)));
    ui->spActiveMapping->setValue(entries);
    if (isDynamic()) {
        ui->spActiveMapping->setEnabled(true);
        ui->lblMappingCnt->setEnabled(true);
    }
    if (mType == SRDO) {
        // SRDO mappings are always static.
        ui->comboBox->setCurrentIndex(0);
        ui->spActiveMapping->setEnabled(false);
        ui->lblMappingCnt->setEnabled(false);
        ui->comboBox->setEnabled(false);
    }
    if (entries > MaxEntries) {
        if (entries == 255) {
            ui->comboBox->setItemText(0, tr("DAM"));
            mDamFlag = true;
        } else if (entries == 254) {
            // A source-address MPDO has no mapping of its own to edit.
            ui->comboBox->setItemText(0, tr("SAM"));
            ui->tblMappableObjects->setEnabled(false);
            ui->tblMappedObjects->setEnabled(false);
        }
        ui->label_7->setText(tr("MPDO Mode:"));
        ui->comboBox->setEnabled(false);
    }

    // The mode switches above each asked for the offer; it depends only on
    // the final mode, so it is built once.
    fillMappableTable();
    mFilling = false;
    setModified(false);
    rememberSaved();
    return true;
}

quint32 PdoMappingMaskForm::rowValue(int row) const
{
    const QTableWidget *table = ui->tblMappedObjects;
    return (cellNumber(table, row, ColIndex) << 16) + (cellNumber(table, row, ColSub) << 8)
        + cellNumber(table, row, ColSize);
}

void PdoMappingMaskForm::on_comboBox_currentIndexChanged(int index)
{
    ui->spActiveMapping->setEnabled(index != 0);
    ui->lblMappingCnt->setEnabled(index != 0);
    if (mFilling)
        return;
    setModified(true);
    // The empty entry is offered in dynamic mode only.
    fillMappableTable();
}

void PdoMappingMaskForm::appendMappedRow(const QStringList &texts)
{
    QTableWidget *table = ui->tblMappedObjects;
    const int row = table->rowCount();
    table->insertRow(row);
    for (int column = 0; column < texts.size(); ++column)
        table->setItem(row, column, cell(texts.at(column)));
}

void PdoMappingMaskForm::fillMappedTable()
{
    ui->tblMappedObjects->setRowCount(0);
    if (!mProjectDatabase)
        return;
    ObjectDataBase *db = mProjectDatabase;
    bindEntries(*mEntries);
    // Every entry present counts, whether sub-index 0 makes it active or not.
    mEntries->fill([this, db](int, const ObjectDataBase::SUBINDEX_DATA_T &entry) {
        const quint32 value = quint32(mEntries->value(entry));
        const quint16 index = quint16(value >> 16);
        const quint8 subIndex = quint8(value >> 8);
        const quint8 bits = quint8(value);

        const QString objectName = db->getIndexName(mLine, index);
        QString subText = db->getSubIndexName(mLine, index, subIndex, true);
        if (subText.isEmpty()) {
            if (index == 0)
                subText = tr("Empty Mapping Entry");
            else if (index <= 7)
                subText = tr("Dummy Mapping");
            else
                subText = tr("Object NOT found");
        } else {
            subText = Helper::substituteVariables(subText, index, subIndex);
        }
        const QString name = subIndex != 0 ? objectName + QLatin1Char(':') + subText : subText;
        appendMappedRow({indexText(index), QString::number(subIndex), QString::number(bits), name});
    });
}

// ---------------------------------------------------------------------------
// Mappable objects
// ---------------------------------------------------------------------------

void PdoMappingMaskForm::fillMappableTable()
{
    QTableWidget *table = ui->tblMappableObjects;
    table->setRowCount(0);
    if (!mProjectDatabase)
        return;
    ObjectDataBase *db = mProjectDatabase;

    // The candidates come ordered by object: each object's sub-indices and
    // name are read once, in one statement each.
    quint16 row = 0;
    quint16 object = 0;
    bool objectRead = false;
    QString objectName;
    QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> records;
    for (const ObjectDataBase::SubAddress &address : db->getMappableSubs(mLine, 0x1000)) {
        if (!objectRead || address.index != object) {
            object = address.index;
            objectRead = true;
            records.clear();
            db->getLineSubIndexData(mLine, object, records);
            objectName = db->getIndexName(mLine, object);
        }
        const auto found = records.constFind((quint32(address.index) << 8) | address.subIndex);
        if (found == records.constEnd())
            continue;
        const ObjectDataBase::SUBINDEX_DATA_T &record = found.value();
        const PDOMapping &kind = record.pdomapping;
        bool suits = kind.isEqualToType(PDOMapping::MAPPABLE) || kind.isEqualToType(PDOMapping::DEFAULT_MAPPED);
        if (kind.isEqualToType(PDOMapping::RPDO_ONLY))
            suits = mType == RPDO || mType == SRDO;
        else if (kind.isEqualToType(PDOMapping::TPDO_ONLY))
            suits = mType == TPDO || mType == SRDO;
        if (!suits || record.accesstype == QLatin1String("const"))
            continue;
        const QString name = Helper::substituteVariables(record.name, address.index, address.subIndex);
        insertMappableRow(address.index, address.subIndex, dataTypeBits(record.datatype),
                          address.subIndex != 0 ? objectName + QLatin1Char(':') + name : name, row++);
    }

    if (ui->cbPdoType->itemText(0) == QLatin1String("RPDO")) {
        db->setDescriptionSettingsLine(mLine);
        for (const Dummy &dummy : Dummies) {
            if (db->getDescriptionSettingsValue(QLatin1String(dummy.setting)) == QLatin1String("1"))
                addMappableObject(dummy.index, 0, dummy.bits, tr(dummy.name), row++);
        }
    }

    ObjectDataBase::SUBINDEX_DATA_T count;
    if (db->getSubIndexData(mLine, mIndex, 0, count)
        && (count.accesstype == QLatin1String("rw") || enabledHere(ui->lblMappingCnt)))
        addMappableObject(0, 0, 0, tr("Empty Mapping Entry"), row++);
}

void PdoMappingMaskForm::addMappableObject(quint16 index, quint8 subIndex, quint8 bits, const QString &name,
                                           quint16 row)
{
    QString shown = name;
    if (subIndex != 0 && mProjectDatabase)
        shown = mProjectDatabase->getIndexName(mLine, index) + QLatin1Char(':') + name;
    insertMappableRow(index, subIndex, bits, shown, row);
}

void PdoMappingMaskForm::insertMappableRow(quint16 index, quint8 subIndex, quint8 bits, const QString &shown,
                                           int row)
{
    QTableWidget *table = ui->tblMappableObjects;
    table->insertRow(row);
    table->setItem(row, ColIndex, cell(indexText(index)));
    table->setItem(row, ColSub, cell(QString::number(subIndex)));
    table->setItem(row, ColSize, cell(QString::number(bits)));
    table->setItem(row, ColName, cell(shown));
}

void PdoMappingMaskForm::limitMessage(const QString &text, const QString &informative) const
{
    Prompt::Message box;
    box.icon = QMessageBox::Warning;
    box.title = tr("PDO Mapping");
    box.text = text;
    box.informativeText = informative;
    box.buttons = QMessageBox::Ok;
    Prompt::current().message(box);
}

void PdoMappingMaskForm::addMappableObject()
{
    QTableWidget *mapped = ui->tblMappedObjects;
    const QTableWidget *mappable = ui->tblMappableObjects;

    // Whether the mapping takes one more entry; a refusal is told.
    auto roomForEntry = [this, mapped] {
        const int n = mapped->rowCount();
        if (mDamFlag && n > 0) {
            limitMessage(tr("Number of mapped objects exceeds limit."),
                         tr("Only 1 mapped objects is supported by an MPDO."));
            return false;
        }
        if (!mDamFlag && n >= MaxEntries) {
            limitMessage(tr("Number of mapped objects exceeds limit."), QString());
            return false;
        }
        return true;
    };

    if (!roomForEntry())
        return;
    quint32 total = 0;
    for (int row = 0; row < mapped->rowCount(); ++row)
        total += cellNumber(mapped, row, ColSize);

    for (const int row : selectedRows(mappable)) {
        const quint16 index = quint16(cellNumber(mappable, row, ColIndex));
        const quint8 subIndex = quint8(cellNumber(mappable, row, ColSub));
        const quint8 bits = quint8(cellNumber(mappable, row, ColSize));
        const QTableWidgetItem *nameItem = mappable->item(row, ColName);
        const QString name = nameItem ? nameItem->text() : QString();

        if (!roomForEntry())
            return;
        // SRDO mappings are not limited in size here.
        if (total + bits > mMaxMappingLength && mType != SRDO) {
            limitMessage(tr("Size of mapped objects exceeds limit."),
                         tr("Only %1 bits are allowed for a PDO.").arg(mMaxMappingLength));
            return;
        }
        appendMappedRow({indexText(index), QString::number(subIndex), QString::number(bits), name});
        total += bits;
        setModified(true);
        if (!enabledHere(ui->spActiveMapping))
            ui->spActiveMapping->setValue(ui->spActiveMapping->value() + 1);
    }
}

// ---------------------------------------------------------------------------
// Reordering and removing
// ---------------------------------------------------------------------------

QList<int> PdoMappingMaskForm::selectedRows(const QTableWidget *table)
{
    QList<int> rows;
    for (const QTableWidgetItem *item : table->selectedItems()) {
        if (!rows.contains(item->row()))
            rows.append(item->row());
    }
    return rows;
}

QList<QTableWidgetItem *> PdoMappingMaskForm::takeRow(QTableWidget *table, int row)
{
    QList<QTableWidgetItem *> items;
    for (int column = 0; column < table->columnCount(); ++column)
        items.append(table->takeItem(row, column));
    return items;
}

void PdoMappingMaskForm::setRow(QTableWidget *table, int row, const QList<QTableWidgetItem *> &items)
{
    for (int column = 0; column < items.size(); ++column)
        table->setItem(row, column, items.at(column));
}

void PdoMappingMaskForm::swapRows(int first, int second)
{
    if (first == second)
        return;
    QTableWidget *table = ui->tblMappedObjects;
    const QList<QTableWidgetItem *> a = takeRow(table, first);
    const QList<QTableWidgetItem *> b = takeRow(table, second);
    setRow(table, first, b);
    setRow(table, second, a);
    setModified(true);
}

void PdoMappingMaskForm::upMappedObject()
{
    QTableWidget *table = ui->tblMappedObjects;
    const QList<QTableWidgetItem *> selected = table->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = selected.first()->row();
    if (row == 0)
        return;
    swapRows(row, row - 1);
    table->clearSelection();
    table->setCurrentCell(row - 1, ColIndex, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void PdoMappingMaskForm::downMappedObject()
{
    QTableWidget *table = ui->tblMappedObjects;
    const QList<QTableWidgetItem *> selected = table->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = selected.first()->row();
    if (row + 1 >= table->rowCount())
        return;
    swapRows(row, row + 1);
    table->clearSelection();
    table->setCurrentCell(row + 1, ColIndex, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void PdoMappingMaskForm::deleteMappedObject()
{
    QTableWidget *table = ui->tblMappedObjects;
    QList<int> rows = selectedRows(table);
    if (rows.isEmpty())
        return;
    // From the bottom up, so that the row numbers stay valid.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (const int row : rows)
        table->removeRow(row);
    setModified(true);
    // In static mode the count follows the rows; in dynamic mode it is the
    // user's.
    if (!enabledHere(ui->spActiveMapping))
        ui->spActiveMapping->setValue(ui->spActiveMapping->value() - rows.size());
}

void PdoMappingMaskForm::reverseMappedObjects()
{
    const QList<QTableWidgetItem *> selected = ui->tblMappedObjects->selectedItems();
    if (selected.isEmpty())
        return;
    // The rows of the first and the last selected item, in selection order.
    const int a = selected.first()->row();
    const int b = selected.last()->row();
    const int d = b - a;
    if (d / 2 == 0) {
        swapRows(a, b);
        return;
    }
    // A block selected upwards is left alone.
    if (d < 2)
        return;
    for (int i = 0; a + i < b - i; ++i)
        swapRows(a + i, b - i);
}

void PdoMappingMaskForm::shuffleMappedObjects()
{
    const QList<int> rows = selectedRows(ui->tblMappedObjects);
    if (rows.isEmpty())
        return;
    // The block from the topmost to the bottommost selected row, however
    // the selection was made.
    const int a = *std::min_element(rows.begin(), rows.end());
    const int b = *std::max_element(rows.begin(), rows.end());
    int h = (b - a) / 2;
    if (h == 0)
        h = 1;
    for (int draw = 0; draw < 3; ++draw) {
        const int k = int(QRandomGenerator::securelySeeded().generate() % quint32(h));
        swapRows(a + k, b - k);
    }
}

// ---------------------------------------------------------------------------
// Menus, mouse and keys
// ---------------------------------------------------------------------------

void PdoMappingMaskForm::displayMappedContextMenu(const QPoint &point)
{
    QTableWidget *table = ui->tblMappedObjects;
    const QList<int> rows = selectedRows(table);
    if (rows.isEmpty())
        return;
    QMenu menu(this);
    if (rows.size() > 1) {
        connect(menu.addAction(tr("Remove selected objects")), &QAction::triggered, this,
                &PdoMappingMaskForm::deleteMappedObject);
        menu.addSeparator();
        connect(menu.addAction(tr("Reverse order of selected objects")), &QAction::triggered, this,
                &PdoMappingMaskForm::reverseMappedObjects);
        connect(menu.addAction(tr("Shuffle order of selected objects")), &QAction::triggered, this,
                &PdoMappingMaskForm::shuffleMappedObjects);
    } else {
        const int current = table->currentRow();
        if (current < 0 || !table->item(current, ColIndex))
            return;
        const quint16 index = quint16(cellNumber(table, current, ColIndex));
        const quint8 subIndex = quint8(cellNumber(table, current, ColSub));
        const QString address =
            QStringLiteral("0x%1:%2").arg(index, 4, 16, QLatin1Char('0')).arg(subIndex, 2, 16, QLatin1Char('0'));
        connect(menu.addAction(tr("Remove mapped object (%1)").arg(address)), &QAction::triggered, this,
                &PdoMappingMaskForm::deleteMappedObject);
        const int row = rows.first();
        if (row != 0) {
            mUpAction->setText(tr("Move up object (%1)").arg(address));
            menu.addAction(mUpAction);
        }
        if (row != table->rowCount() - 1) {
            mDownAction->setText(tr("Move down object (%1)").arg(address));
            menu.addAction(mDownAction);
        }
    }
    // The chosen action runs its slot itself.
    Prompt::current().exec(&menu, table->viewport()->mapToGlobal(point));
}

void PdoMappingMaskForm::displayMappableContextMenu(const QPoint &point)
{
    QTableWidget *table = ui->tblMappableObjects;
    const QList<int> rows = selectedRows(table);
    if (rows.isEmpty())
        return;
    QMenu menu(this);
    QAction *add = nullptr;
    if (rows.size() > 1) {
        add = menu.addAction(tr("Add mappable objects"));
    } else {
        const int current = table->currentRow();
        if (current < 0 || !table->item(current, ColIndex))
            return;
        const quint16 index = quint16(cellNumber(table, current, ColIndex));
        const quint8 subIndex = quint8(cellNumber(table, current, ColSub));
        add = menu.addAction(tr("Add mappable object (0x%1:%2)")
                                 .arg(index, 4, 16, QLatin1Char('0'))
                                 .arg(subIndex, 2, 16, QLatin1Char('0')));
    }
    connect(add, &QAction::triggered, this, QOverload<>::of(&PdoMappingMaskForm::addMappableObject));
    Prompt::current().exec(&menu, table->viewport()->mapToGlobal(point));
}

bool PdoMappingMaskForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == ui->tblMappableObjects->viewport()) {
            addMappableObject();
            return true;
        }
        if (watched == ui->tblMappedObjects->viewport()) {
            deleteMappedObject();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress && watched == ui->tblMappedObjects
               && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        deleteMappedObject();
        return true;
    }
    return BaseObjectMask::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Saving
// ---------------------------------------------------------------------------

bool PdoMappingMaskForm::saveData()
{
    if (!mProjectDatabase)
        return false;
    ObjectDataBase *db = mProjectDatabase;
    const bool edited = isModified();
    const bool modeChanged = edited && EditField(ui->comboBox, EditField::Combo::Index).isChanged();
    const bool activeChanged = edited && EditField(ui->spActiveMapping).isChanged();

    StoredEntries::Rules rules;
    // New entries are made after entry 1, or after the record defaults.
    rules.fresh = [this, db](quint8 entry) {
        ObjectDataBase::SUBINDEX_DATA_T model;
        db->getSubIndexData(mLine, mIndex, 1, model);
        return newEntry(model, entry);
    };
    // An MPDO's 254 or 255 stays. In static mode the count follows the
    // entries where the rows or the mode changed, in dynamic mode it is
    // the user's; a save without an edit writes either.
    rules.count = [this, db, edited, modeChanged, activeChanged](int entries, bool rearranged) {
        if (readCUInt32(db->getSubIndexValue(mLine, mIndex, 0)) > MaxEntries)
            return QString();
        if (isDynamic())
            return activeChanged || !edited ? tr("%1").arg(ui->spActiveMapping->value()) : QString();
        return rearranged || modeChanged || !edited ? tr("%1").arg(entries) : QString();
    };
    if (!saveEntries(*mEntries, rules))
        return false;

    // The mode the user chose, or else the one the project holds now.
    ObjectDataBase::SUBINDEX_DATA_T count;
    const bool storedDynamic =
        db->getSubIndexData(mLine, mIndex, 0, count) && count.accesstype == QLatin1String("rw") && mType != SRDO;
    const bool mode = modeChanged ? isDynamic() : storedDynamic;
    const bool written = applyMode(mode ? QStringLiteral("rw") : QStringLiteral("const"), mode ? 0 : 1);
    if (!written)
        StoredEdits::reportFailed(BaseTreeForm::itemName(mIndex));
    rememberSaved();
    return written;
}

ObjectDataBase::SUBINDEX_DATA_T PdoMappingMaskForm::newEntry(const ObjectDataBase::SUBINDEX_DATA_T &model,
                                                              quint8 entry) const
{
    const bool dynamic = isDynamic();
    ObjectDataBase::SUBINDEX_DATA_T record = model;
    record.name = tr("Mapping Entry %1").arg(entry);
    record.datatype = 7;
    record.defaultineds = true;
    record.limitineds = false;
    record.accesstype = dynamic ? QStringLiteral("rw") : QStringLiteral("const");
    record.implementation = dynamic ? 0 : 1;
    return record;
}

bool PdoMappingMaskForm::applyMode(const QString &access, quint8 implementation)
{
    // The mode decides the access type of every sub-index; records that
    // have it already are not written again.
    ObjectDataBase *db = mProjectDatabase;
    bool written = true;
    for (const quint8 sub : db->getSubIndices(mLine, mIndex, 0)) {
        const ObjectDataBase::RowWrite w =
            db->modifySubIndex(mLine, mIndex, sub, [&](ObjectDataBase::SUBINDEX_DATA_T &record) {
                record.accesstype = access;
                record.implementation = implementation;
            });
        written = written && w != ObjectDataBase::RowWrite::Failed;
    }
    return written;
}

void PdoMappingMaskForm::rememberSaved()
{
    EditField(ui->comboBox, EditField::Combo::Index).markStored();
    EditField(ui->spActiveMapping).markStored();
}
