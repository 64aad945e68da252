// The merge actions of the CANopen tree: import an object or a sub-index
// from the other project, or delete one from the open project. They write
// to the open project only and rebuild nothing; the next comparison run
// shows the new state.

#include "projectdiffdialog.h"

#include "ui_projectdiffdialog.h"

#include "importedobject.h"
#include "prompt.h"
#include "projectdiffitem.h"

#include <QMenu>

using namespace ProjectDiff;

void ProjectDiffDialog::on_treeWidget_customContextMenuRequested(const QPoint &position)
{
    if (mEBWizardMode && !mExpertMode)
        return;
    QTreeWidget *tree = ui->treeWidget;
    QTreeWidgetItem *item = tree->itemAt(position);
    if (!item)
        return;
    // The menu acts on the item under the pointer.
    tree->setCurrentItem(item);

    const ItemKind kind = itemKind(item);
    if (kind != ItemKind::Object && kind != ItemKind::SubIndex)
        return;
    QList<QAction *> entries;
    switch (itemState(item)) {
    case ItemState::Other:
    case ItemState::ToBeAdded:
        entries << mImportAction;
        break;
    case ItemState::Current:
    case ItemState::ToBeRemoved:
        entries << mDeleteAction;
        break;
    case ItemState::Different:
        entries << mImportAction;
        if (mExpertMode)
            entries << mImportCompleteAction;
        break;
    case ItemState::Equal:
        if (mEBWizardMode && mExpertMode)
            entries << mImportCompleteAction;
        break;
    }
    if (entries.isEmpty())
        return;
    // A differing object is not replaced whole while the assistant's
    // configuration is reviewed.
    mImportAction->setEnabled(!(mEBWizardMode && kind == ItemKind::Object && itemState(item) == ItemState::Different));

    QMenu menu(this);
    menu.addActions(entries);
    Prompt::current().exec(&menu, tree->viewport()->mapToGlobal(position));
}

void ProjectDiffDialog::importItem()
{
    importCurrentItem(true);
}

void ProjectDiffDialog::importItemDefault()
{
    importCurrentItem(false);
}

void ProjectDiffDialog::importCurrentItem(bool keepOpenValues)
{
    QTreeWidgetItem *item = ui->treeWidget->currentItem();
    if (!item || !bothDatabases())
        return;
    ObjectDataBase *open = mProjectDatabase.data();
    ObjectDataBase *other = mAdditionalDatabase.data();
    const quint8 line = mCurrentLine;
    const quint16 index = quint16(itemIndex(item));

    // Outside review mode a variable taken over is named against every
    // other holder of the device, as the imports name theirs; the review's
    // configuration was named against the project when it was built, and
    // its objects share the roots of their expressions on purpose.
    const bool name = !mEBWizardMode;
    ImportedObject::VariableNames names;
    QList<ImportedObject::Renamed> renamed;
    switch (itemKind(item)) {
    case ItemKind::Object:
        // Replaces the open project's object, its sub-indices and PDO links.
        if (open->copyIndexFromDatabase(other, line, index, line, index, true) && name) {
            names.takeDevice(*open, line, {ImportedObject::VariableNames::objectHolderOf(line, index)});
            renamed = ImportedObject::nameCopiedVariables(*open, line, index, names);
        }
        break;
    case ItemKind::SubIndex: {
        const quint8 sub = quint8(itemSubIndex(item));
        ObjectDataBase::SUBINDEX_DATA_T record;
        // Without the other project's record there is nothing to import.
        if (!other->getSubIndexData(line, index, sub, record))
            return;
        ObjectDataBase::SUBINDEX_DATA_T local;
        const bool hadLocal = open->getSubIndexData(line, index, sub, local);
        open->delSubIndex(line, index, sub, false);
        if (keepOpenValues && mEBWizardMode && hadLocal) {
            record.name = local.name;
            record.defaultvalue = local.defaultvalue;
            record.description = local.description;
            record.changedbyuser = local.changedbyuser;
        }
        if (open->addSubIndex(line, index, sub, record) && name) {
            names.takeDevice(*open, line, {ImportedObject::VariableNames::objectHolderOf(line, index)});
            renamed = ImportedObject::nameCopiedVariable(*open, line, index, sub, names);
        }
        break;
    }
    default:
        break;
    }
    reportRenamed(renamed);
}

void ProjectDiffDialog::reportRenamed(const QList<ImportedObject::Renamed> &renamed)
{
    if (renamed.isEmpty())
        return;
    Prompt::Message box;
    box.parent = this;
    box.icon = QMessageBox::Information;
    box.title = Prompt::applicationTitle();
    box.text = tr("Variables taken over were given new names:");
    box.informativeText = ImportedObject::renamedNotes(renamed);
    box.buttons = QMessageBox::Ok;
    Prompt::current().message(box);
}

void ProjectDiffDialog::deleteItem()
{
    QTreeWidgetItem *item = ui->treeWidget->currentItem();
    if (!item || !mProjectDatabase)
        return;
    const quint16 index = quint16(itemIndex(item));
    switch (itemKind(item)) {
    case ItemKind::Object:
        mProjectDatabase->delIndex(mCurrentLine, index, false);
        break;
    case ItemKind::SubIndex:
        mProjectDatabase->delSubIndex(mCurrentLine, index, quint8(itemSubIndex(item)), false);
        break;
    default:
        break;
    }
}
