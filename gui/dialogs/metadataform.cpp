/*
 * Shows metadata in a two-column table and lets the user add, remove, copy and paste rows. New
 * rows come from the input dialog, the context menu's fixed keys, the database's stored pair or
 * pairs read from other objects, and they all end in insertNewMetaData(). The table itself is the
 * state: setMetaData() fills it and getAllIndexMetaData() reads it back. While a key is typed, the
 * input dialog asks this form whether the key is taken, and the form answers by calling back into
 * the dialog. Without a database, copy, paste and the list of existing pairs do nothing.
 */
#include "metadataform.h"

#include "ui_metadataform.h"

#include "metadatainputdialog.h"
#include "prompt.h"

#include <QAction>
#include <QEvent>
#include <QMenu>

MetaDataForm::MetaDataForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui_MetaDataForm)
{
    ui->setupUi(this);
    // Qt emits this signal only while the table's context menu policy is Qt::CustomContextMenu.
    connect(ui->tblMetaData, &QWidget::customContextMenuRequested, this, &MetaDataForm::tblMetaDataContextMenuRequest);
    mInputDialog = new MetaDataInputDialog(this);
    // Direct: the dialog learns whether the key is taken before its own
    // handling of the text change ends.
    connect(mInputDialog.data(), &MetaDataInputDialog::keyChanged, this, &MetaDataForm::inputTextChanged,
            Qt::DirectConnection);
}

MetaDataForm::~MetaDataForm()
{
    delete ui;
}

void MetaDataForm::setObjectDatabase(ObjectDataBase *database)
{
    mDatabase = database;
}

void MetaDataForm::setMetaData(QMap<QString, QString> metaData)
{
    ui->tblMetaData->setRowCount(0);
    for (auto it = metaData.cbegin(); it != metaData.cend(); ++it)
        insertNewMetaData(it.key(), it.value());
}

QMap<QString, QString> MetaDataForm::getAllIndexMetaData() const
{
    QMap<QString, QString> map;
    const QTableWidget *table = ui->tblMetaData;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *key = table->item(row, 0);
        const QTableWidgetItem *value = table->item(row, 1);
        // insert() replaces an earlier value: rows a=1 and a=2 give the single entry a=2. A cell
        // without an item counts as empty text.
        map.insert(key ? key->text() : QString(), value ? value->text() : QString());
    }
    return map;
}

QList<QMap<QString, QString>> MetaDataForm::getAllMetaData() const
{
    // One map per object, read object by object: the database's list of
    // all metadata maps merges equal maps, and the menu offers the pairs
    // of every object.
    QList<QMap<QString, QString>> list;
    if (!mDatabase)
        return list;
    for (const quint16 index : mDatabase->getIndices(0, 0x1000, 0xFFFF)) {
        // Declared inside the loop so that no metadata of the previous object is carried into the
        // next one.
        ObjectDataBase::INDEX_DATA_T object;
        if (mDatabase->getIndexData(0, index, object) && !object.metadata.isEmpty())
            list.append(object.metadata);
    }
    return list;
}

void MetaDataForm::insertNewMetaData(const QString &key, const QString &value)
{
    QTableWidget *table = ui->tblMetaData;
    const int row = table->rowCount();
    table->insertRow(row);
    // The table takes ownership of both items and deletes them with the row.
    table->setItem(row, 0, new QTableWidgetItem(key));
    table->setItem(row, 1, new QTableWidgetItem(value));
}

void MetaDataForm::on_btnAddNewMetaData_clicked()
{
    if (!mInputDialog)
        return;
    if (Prompt::current().exec(mInputDialog) != QDialog::Accepted)
        return;
    // A cancelled dialog keeps its texts for the next time.
    QString key;
    QString value;
    // Emptying the key field emits keyChanged("") at once, so inputTextChanged() runs inside this
    // call. The new row is added afterwards, and the dialog is left with OK disabled for its next
    // use.
    mInputDialog->getValues(key, value);
    insertNewMetaData(key, value);
}

void MetaDataForm::inputTextChanged(QString key)
{
    // The comparison is exact and case-sensitive, so Foo and foo are two keys. The answer goes
    // back even when the key is free, because that is what clears the warning and enables OK.
    bool exists = false;
    const QTableWidget *table = ui->tblMetaData;
    for (int row = 0; row < table->rowCount() && !exists; ++row) {
        const QTableWidgetItem *item = table->item(row, 0);
        exists = item && item->text() == key;
    }
    if (mInputDialog)
        mInputDialog->setKeyExistsAlready(exists);
}

void MetaDataForm::tblMetaDataContextMenuRequest(QPoint position)
{
    const bool selected = !ui->tblMetaData->selectionModel()->selectedIndexes().isEmpty();
    // The pairs are read before the menu is built, anew every time.
    const QList<QMap<QString, QString>> existing = getAllMetaData();

    auto *menu = new QMenu(this);
    connect(menu->addAction(tr("Add new entry")), &QAction::triggered, this,
            &MetaDataForm::on_btnAddNewMetaData_clicked);
    if (selected)
        connect(menu->addAction(tr("Delete entry")), &QAction::triggered, this, &MetaDataForm::removeMetaDataRow);
    menu->addSeparator();
    connect(menu->addAction(tr("Add eds_define")), &QAction::triggered, this, &MetaDataForm::addEDSDefine);
    connect(menu->addAction(tr("Add objectdefine")), &QAction::triggered, this, &MetaDataForm::addObjDefine);
    connect(menu->addAction(tr("Add subdefine")), &QAction::triggered, this, &MetaDataForm::addSubDefine);
    connect(menu->addAction(tr("Add eds_datatype")), &QAction::triggered, this, &MetaDataForm::addEdsData);
    menu->addSeparator();
    if (selected)
        connect(menu->addAction(tr("Copy entry")), &QAction::triggered, this, &MetaDataForm::copyEntry);
    connect(menu->addAction(tr("Paste entry")), &QAction::triggered, this, &MetaDataForm::pasteEntry);
    menu->addSeparator();
    for (const QMap<QString, QString> &map : existing) {
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            QAction *action = menu->addAction(QStringLiteral("%1 : %2").arg(it.key(), it.value()));
            // Key and value travel as properties because the menu text cannot be split back
            // reliably: the text "a : b : c" may be key "a" with value "b : c" or key "a : b" with
            // value "c". insertExistingMetaData() reads them from the sender.
            action->setProperty("key", it.key());
            action->setProperty("value", it.value());
            connect(action, &QAction::triggered, this, &MetaDataForm::insertExistingMetaData);
        }
    }
    // The chosen action emits its own triggered() signal.
    Prompt::current().exec(menu, ui->tblMetaData->viewport()->mapToGlobal(position));
    // The menu also owns its actions, so it must outlive the slots that ask sender() for the
    // chosen one.
    delete menu;
}

void MetaDataForm::removeMetaDataRow()
{
    const QModelIndexList selected = ui->tblMetaData->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    // Removes one row, that of the first selected index, even when the selection spans several
    // rows.
    ui->tblMetaData->removeRow(selected.first().row());
}

void MetaDataForm::insertExistingMetaData()
{
    const auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    insertNewMetaData(action->property("key").toString(), action->property("value").toString());
}

void MetaDataForm::pasteEntry()
{
    if (!mDatabase)
        return;
    const QPair<QString, QString> pair = mDatabase->getTempMetadata();
    // Both halves must be filled. A row copied while its value was still empty therefore adds
    // nothing here.
    if (pair.first.isEmpty() || pair.second.isEmpty())
        return;
    insertNewMetaData(pair.first, pair.second);
}

void MetaDataForm::copyEntry()
{
    // Copying goes by the table's current row, which is -1 when there is none, and not by the
    // selection.
    const int row = ui->tblMetaData->currentRow();
    if (row < 0 || !mDatabase)
        return;
    const QTableWidgetItem *key = ui->tblMetaData->item(row, 0);
    const QTableWidgetItem *value = ui->tblMetaData->item(row, 1);
    mDatabase->saveTempMetadata(key ? key->text() : QString(), value ? value->text() : QString());
}

void MetaDataForm::addEDSDefine()
{
    // The fixed keys are added with an empty value and without a check for duplicates; equal keys
    // collapse when the table is read back as a map.
    insertNewMetaData(QStringLiteral("eds_define"), QString());
}

void MetaDataForm::addObjDefine()
{
    insertNewMetaData(QStringLiteral("objectdefine"), QString());
}

void MetaDataForm::addSubDefine()
{
    insertNewMetaData(QStringLiteral("subdefine"), QString());
}

void MetaDataForm::addEdsData()
{
    insertNewMetaData(QStringLiteral("eds_datatype"), QString());
}

void MetaDataForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
