// The page's commands on objects and sub-indices, and the segment menu's
// commands that set one attribute of every sub-index. Every command writes
// to the project database only; the tree and the shown form follow its
// change notifications.

#include "objectdictionaryform.h"

#include "ui_objectdictionaryform.h"

#include "basetreeform.h"
#include "cnumber.h"
#include "indexdestinationdialog.h"
#include "prompt.h"
#include "selectsubindexdialog.h"
#include "sharedsubindex.h"
#include "subselectdialog.h"
#include "tavrintreewidget.h"

#include <QAction>
#include <QSettings>
#include <QTreeWidgetItemIterator>

namespace {

struct SubItem
{
    quint16 index;
    quint8 sub;
};

SubItem subAddressOf(const QTreeWidgetItem *item)
{
    return {ObjectDictionaryForm::parseIndexString(item->parent()->text(0)),
            ObjectDictionaryForm::parseSubIndexString(item->text(0))};
}

bool warnBeforeDeleting()
{
    QSettings settings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
    settings.beginGroup(QStringLiteral("General"));
    return settings.value(QStringLiteral("warnbeforedeleting"), 0).toInt() == 1;
}

// Sub-index 0's value read as a number (0 when it is none), low byte.
int entryCountValue(const ObjectDataBase &db, quint8 line, quint16 index)
{
    bool ok = false;
    return int(quint8(readCNumber(db.getSubIndexValue(line, index, 0), &ok)));
}

// Sets sub-index 0's value to the object's highest sub-index, without a
// change notification; nothing for an object without sub-indices.
void setHighestAsEntryCount(ObjectDataBase &db, quint8 line, quint16 index)
{
    const QList<quint8> subs = db.getSubIndices(line, index, 0);
    if (!subs.isEmpty())
        db.setSubIndexValue(line, index, 0, QString::number(subs.last()));
}

} // namespace

QList<QTreeWidgetItem *> ObjectDictionaryForm::selectedItemsOfKind(int kind) const
{
    QList<QTreeWidgetItem *> items;
    for (QTreeWidgetItemIterator it(ui->treeWidget, QTreeWidgetItemIterator::Selected); *it; ++it) {
        if (itemKind(*it) == kind)
            items.append(*it);
    }
    return items;
}

bool ObjectDictionaryForm::isCompoundObject(quint16 index) const
{
    // An object that cannot be read counts as VAR.
    ObjectDataBase::INDEX_DATA_T object;
    return mProjectDatabase && mProjectDatabase->getIndexData(mCurrentLine, index, object)
           && (object.objecttype == 8 || object.objecttype == 9);
}

bool ObjectDictionaryForm::confirmDeletion(int count)
{
    if (count < 2 || !warnBeforeDeleting())
        return true;
    Prompt::Message box;
    box.text = tr("Do you really want to delete %1 items?").arg(count);
    box.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    box.defaultButton = QMessageBox::Ok;
    if (Prompt::current().message(box) == QMessageBox::Ok)
        return true;
    ui->treeWidget->setFocus(Qt::OtherFocusReason);
    return false;
}

void ObjectDictionaryForm::releaseShownEditorOf(quint16 index)
{
    // The editor would otherwise write its sub-index back under the old
    // number when it is next saved, over whatever now stands there. One
    // that cannot save now (write protection) keeps its edits: the command's
    // own writes are refused as well.
    if (mShownIndex == 0 || mShownIndex != index)
        return;
    if (BaseTreeForm *form = shownForm()) {
        if (!form->saveData())
            return;
    }
    clearAndRemoveForm(true);
}

// ---------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------

void ObjectDictionaryForm::copyIndex()
{
    copyCurrentIndex();
}

bool ObjectDictionaryForm::copyCurrentIndex()
{
    if (!mProjectDatabase || getCurSelectionType() != IndexSelection)
        return false;
    const quint16 index = getCurrentIndex();
    if (index == 0)
        return false;
    // The shown form writes its edits first, so that the copy holds them.
    setFocus(Qt::OtherFocusReason);
    saveData();
    return mProjectDatabase->saveIndex(mCurrentLine, index);
}

void ObjectDictionaryForm::cutIndex()
{
    // Only the copied object goes, and only once its copy is safe.
    const quint16 index = getCurrentIndex();
    if (getCurSelectionType() != IndexSelection || !isEditable(index))
        return;
    if (!copyCurrentIndex())
        return;
    saveAndRemoveForm(true);
    deleteObject(index);
}

void ObjectDictionaryForm::pasteIndex()
{
    if (!mProjectDatabase || getCurSelectionType() != IndexSelection)
        return;
    const quint16 index = getCurrentIndex();
    if (!isEditable(index))
        return;
    const quint16 destination = mProjectDatabase->getNextFreeIndex(mCurrentLine, index);
    if (isEditable(destination))
        mProjectDatabase->pasteSavedIndex(mCurrentLine, destination);
}

void ObjectDictionaryForm::pasteIndexAt()
{
    if (!mProjectDatabase || getCurSelectionType() != IndexSelection)
        return;
    ObjectDataBase *db = mProjectDatabase;
    ObjectDataBase::INDEX_DATA_T saved;
    if (!db->getSavedIndex(saved))
        return;
    IndexDestinationDialog dialog(saved.name, db->getNextFreeIndex(mCurrentLine, getCurrentIndex()), this);
    Prompt::current().exec(&dialog);
    // 0 after Cancel or a text that is no number.
    const quint16 destination = dialog.getIndex();
    if (!isEditable(destination) || !db->pasteSavedIndex(mCurrentLine, destination))
        return;
    ObjectDataBase::INDEX_DATA_T pasted;
    if (db->getIndexData(mCurrentLine, destination, pasted)) {
        pasted.name = dialog.getName();
        db->addIndex(mCurrentLine, destination, pasted);
    }
}

void ObjectDictionaryForm::duplicateIndex()
{
    if (!mProjectDatabase)
        return;
    ObjectDataBase *db = mProjectDatabase;
    const quint8 line = mCurrentLine;
    const QList<QTreeWidgetItem *> selected = selectedItemsOfKind(IndexSelection);

    if (selected.size() > 1) {
        QList<quint16> indices;
        for (const QTreeWidgetItem *item : selected) {
            const quint16 index = parseIndexString(item->text(0));
            if (!isEditable(index))
                return;
            indices.append(index);
        }
        setFocus(Qt::OtherFocusReason);
        saveData();
        // Each copy stays in the shown line, shared or not.
        for (const quint16 index : indices) {
            const quint16 destination = db->getNextFreeIndex(line, index);
            if (isEditable(destination))
                db->copyIndex(line, index, line, destination);
        }
        return;
    }

    if (getCurSelectionType() != IndexSelection)
        return;
    const quint16 current = getCurrentIndex();
    db->cacheAllSubNames(line, current);
    if (!isEditable(current))
        return;
    setFocus(Qt::OtherFocusReason);
    saveData();
    const quint16 destination = db->getNextFreeIndex(line, current);
    if (!isEditable(destination) || !db->copyIndex(line, current, line, destination))
        return;
    // A shared object exists in every line: so does its copy.
    ObjectDataBase::SUBINDEX_DATA_T zero;
    if (db->getSubIndexData(line, destination, 0, zero) && zero.sharedlines) {
        for (const quint8 other : SharedSubIndex::otherProjectLines(*db, line))
            db->copyIndex(line, destination, other, destination);
    }
}

void ObjectDictionaryForm::deleteIndex()
{
    if (!mProjectDatabase)
        return;
    // Every object is checked before the first one goes.
    QList<quint16> indices;
    for (const QTreeWidgetItem *item : selectedItemsOfKind(IndexSelection)) {
        const quint16 index = parseIndexString(item->text(0));
        if (!isEditable(index))
            return;
        indices.append(index);
    }
    if (indices.isEmpty() || !confirmDeletion(indices.size()))
        return;
    for (const quint16 index : indices) {
        saveAndRemoveForm(true);
        deleteObject(index);
    }
}

void ObjectDictionaryForm::deleteObject(quint16 index)
{
    ObjectDataBase *db = mProjectDatabase;
    ObjectDataBase::SUBINDEX_DATA_T zero;
    const bool shared = db->getSubIndexData(mCurrentLine, index, 0, zero) && zero.sharedlines;
    if (!db->delIndex(mCurrentLine, index, false) || !shared)
        return;
    for (const quint8 other : SharedSubIndex::otherProjectLines(*db, mCurrentLine))
        db->delIndex(other, index, false);
}

// ---------------------------------------------------------------------------
// Sub-indices
// ---------------------------------------------------------------------------

bool ObjectDictionaryForm::updateEntryCount(quint16 index)
{
    ObjectDataBase *db = mProjectDatabase;
    ObjectDataBase::SUBINDEX_DATA_T zero;
    if (!db->getSubIndexData(mCurrentLine, index, 0, zero))
        return false;
    const QList<quint8> subs = db->getSubIndices(mCurrentLine, index, 0);
    if (!subs.isEmpty()) {
        zero.defaultvalue = QString::number(subs.last());
        db->addSubIndex(mCurrentLine, index, 0, zero);
        // The shown editor of the object saved before the command: it reads
        // the new count, which its next save would otherwise undo.
        if (mShownIndex != 0 && mShownIndex == index)
            updateForm();
    }
    return zero.sharedlines;
}

bool ObjectDictionaryForm::copySubToFreePlace(quint16 index, quint8 sub)
{
    ObjectDataBase *db = mProjectDatabase;
    const quint8 free = db->getNextFreeSubIndex(mCurrentLine, index, sub);
    // 0xFF: no free place; a number not above sub: the run went past 255.
    if (free == 0xFF || free <= sub || !db->copySubIndex(mCurrentLine, index, sub, free))
        return false;
    if (updateEntryCount(index)) {
        // The other lines get the new sub-index and the new entry count.
        updateSharedSub(mCurrentLine, index, free);
        updateSharedSub(mCurrentLine, index, 0);
    }
    return true;
}

void ObjectDictionaryForm::duplicateSub()
{
    if (!mProjectDatabase)
        return;
    const QList<QTreeWidgetItem *> selected = selectedItemsOfKind(SubIndexSelection);
    if (selected.size() < 2) {
        quint16 index = 0;
        quint8 sub = 0;
        if (!getCurrentSubIndex(index, sub) || !isEditable(index))
            return;
        setFocus(Qt::OtherFocusReason);
        saveData();
        if (isCompoundObject(index))
            copySubToFreePlace(index, sub);
        return;
    }

    QList<SubItem> subs;
    for (const QTreeWidgetItem *item : selected) {
        const SubItem address = subAddressOf(item);
        if (!isEditable(address.index))
            return;
        subs.append(address);
    }
    setFocus(Qt::OtherFocusReason);
    saveData();
    for (const SubItem &address : subs) {
        if (!isCompoundObject(address.index))
            continue;
        if (!copySubToFreePlace(address.index, address.sub))
            return;
    }
}

QList<quint8> ObjectDictionaryForm::getIndexGaps(quint16 index) const
{
    QList<quint8> gaps;
    if (!mProjectDatabase)
        return gaps;
    const QList<quint8> subs = mProjectDatabase->getSubIndices(mCurrentLine, index, 0);
    for (int s = 1; !subs.isEmpty() && s < subs.last(); ++s) {
        if (!subs.contains(quint8(s)))
            gaps.append(quint8(s));
    }
    return gaps;
}

void ObjectDictionaryForm::addSpecificSub()
{
    quint16 index = 0;
    quint8 sub = 0;
    if (!mProjectDatabase || !getCurrentSubIndex(index, sub) || !isEditable(index) || !isCompoundObject(index))
        return;
    ObjectDataBase *db = mProjectDatabase;
    const QList<quint8> present = db->getSubIndices(mCurrentLine, index, 0);
    if (present.isEmpty())
        return;
    // The gaps, the place after the highest sub-index and 128.
    QList<quint8> offered = getIndexGaps(index);
    if (present.last() != 255)
        offered.append(quint8(present.last() + 1));
    if (present.last() < 128)
        offered.append(128);

    SelectSubindexDialog dialog(this);
    dialog.fillSubs(offered);
    if (Prompt::current().exec(&dialog) != QDialog::Accepted)
        return;
    // The user may type any number: only a free one from 1 to 255 counts.
    const int chosen = dialog.getSubValue();
    if (chosen < 1 || chosen > 255 || db->existSubIndex(mCurrentLine, index, quint8(chosen)))
        return;
    setFocus(Qt::OtherFocusReason);
    saveData();
    if (db->copySubIndex(mCurrentLine, index, sub, quint8(chosen)))
        updateEntryCount(index);
}

void ObjectDictionaryForm::deleteSub()
{
    if (!mProjectDatabase)
        return;
    QList<SubItem> subs;
    for (const QTreeWidgetItem *item : selectedItemsOfKind(SubIndexSelection)) {
        const SubItem address = subAddressOf(item);
        if (!isEditable(address.index))
            return;
        subs.append(address);
    }
    if (subs.isEmpty() || !confirmDeletion(subs.size()))
        return;
    for (const SubItem &address : subs) {
        saveAndRemoveForm(true);
        if (mProjectDatabase->delSubIndex(mCurrentLine, address.index, address.sub, false))
            updateEntryCount(address.index);
    }
}

void ObjectDictionaryForm::insertSubGapBefore()
{
    quint16 index = 0;
    quint8 sub = 0;
    if (!mProjectDatabase || !getCurrentSubIndex(index, sub) || !isEditable(index))
        return;
    ObjectDataBase *db = mProjectDatabase;
    // With sub-index 0 nothing moves.
    const QList<quint8> run = sub != 0 ? db->getSubIndices(mCurrentLine, index, sub) : QList<quint8>();
    // There is no place above 255: such a run does not move at all.
    if (sub != 0 && (run.isEmpty() || run.last() == 255))
        return;
    // The moved sub-indices and the count change under the shown editor.
    releaseShownEditorOf(index);
    for (int i = run.size() - 1; i >= 0; --i) {
        // A sub-index goes from its old place only once its copy stands.
        if (!db->copySubIndex(mCurrentLine, index, run.at(i), quint8(run.at(i) + 1)))
            return;
        db->delSubIndex(mCurrentLine, index, run.at(i), false);
    }
    db->setSubIndexValue(mCurrentLine, index, 0, QString::number(entryCountValue(*db, mCurrentLine, index) + 1));
}

void ObjectDictionaryForm::insertSubGapAfter()
{
    quint16 index = 0;
    quint8 sub = 0;
    if (!mProjectDatabase || !getCurrentSubIndex(index, sub) || !isEditable(index))
        return;
    ObjectDataBase *db = mProjectDatabase;
    // The place below must be free: nothing is overwritten.
    if (sub > 1 && db->existSubIndex(mCurrentLine, index, quint8(sub - 1)))
        return;
    // The moved sub-indices and the count change under the shown editor.
    releaseShownEditorOf(index);
    if (sub > 1) {
        for (const quint8 s : db->getSubIndices(mCurrentLine, index, sub)) {
            if (!db->copySubIndex(mCurrentLine, index, s, quint8(s - 1)))
                return;
            db->delSubIndex(mCurrentLine, index, s, false);
        }
    }
    const int count = qMax(0, entryCountValue(*db, mCurrentLine, index) - 1);
    db->setSubIndexValue(mCurrentLine, index, 0, QString::number(count));
}

void ObjectDictionaryForm::moveSubTo()
{
    quint16 index = 0;
    quint8 sub = 0;
    if (!mProjectDatabase || !getCurrentSubIndex(index, sub) || sub == 0)
        return;
    ObjectDataBase::INDEX_DATA_T object;
    if (!mProjectDatabase->getIndexData(mCurrentLine, index, object))
        return;
    SubSelectDialog dialog(mProjectDatabase, object.datatype);
    if (Prompt::current().exec(&dialog) != QDialog::Accepted)
        return;
    // moveSub refuses a move onto its own place and a target outside the
    // part of the dictionary the user may edit.
    moveSub(index, sub, quint8(dialog.getLine()), quint16(dialog.getIndex()), quint8(dialog.getSub()));
}

bool ObjectDictionaryForm::moveSub(quint16 index, quint8 sub, quint8 targetLine, quint16 targetIndex,
                                   quint8 targetSub)
{
    if (!mProjectDatabase || sub == 0 || targetSub == 0 || !isEditable(index) || !isEditable(targetIndex))
        return false;
    // Onto its own place nothing moves.
    if (targetLine == mCurrentLine && targetIndex == index && targetSub == sub)
        return false;
    ObjectDataBase *db = mProjectDatabase;
    ObjectDataBase::SUBINDEX_DATA_T record;
    if (!db->existIndex(targetLine, targetIndex) || !db->existSubIndex(mCurrentLine, index, sub))
        return false;
    // The shown editor writes its edits first, so that they move along.
    releaseShownEditorOf(index);
    if (targetLine == mCurrentLine)
        releaseShownEditorOf(targetIndex);
    if (!db->getSubIndexData(mCurrentLine, index, sub, record))
        return false;
    if (!db->addSubIndex(targetLine, targetIndex, targetSub, record))
        return false;
    db->delSubIndex(mCurrentLine, index, sub, false);
    setHighestAsEntryCount(*db, targetLine, targetIndex);
    setHighestAsEntryCount(*db, mCurrentLine, index);
    return true;
}

// ---------------------------------------------------------------------------
// One attribute for every sub-index
// ---------------------------------------------------------------------------

void ObjectDictionaryForm::handleHiddenExtraCommand()
{
    if (!mProjectDatabase)
        return;
    ObjectDataBase *db = mProjectDatabase;
    const QObject *action = sender();
    const auto is = [this, action](ActionField field) { return action && action == mActions[field]; };
    // Every sub-index of the line, by object and then sub-index (the
    // database's property query takes real columns only).
    QList<ObjectDataBase::SubAddress> all;
    for (const quint16 index : db->getIndices(mCurrentLine, 0, 0xFFFF)) {
        for (const quint8 sub : db->getSubIndices(mCurrentLine, index, 0))
            all.append(ObjectDataBase::SubAddress(index, sub));
    }
    for (const ObjectDataBase::SubAddress &address : qAsConst(all)) {
        // Outside the expert mode only the manufacturer segment changes.
        if (!isEditable(address.index))
            continue;
        ObjectDataBase::SUBINDEX_DATA_T record;
        if (!db->getSubIndexData(mCurrentLine, address.index, address.subIndex, record))
            continue;
        if (is(SetDefaultAction))
            record.defaultineds = true;
        else if (is(ClearDefaultAction))
            record.defaultineds = false;
        else if (is(SetLimitAction))
            record.limitineds = true;
        else if (is(ClearLimitAction))
            record.limitineds = false;
        else if (is(SetDefaultEdsAction))
            record.writedefaulttoeds = 1;
        else if (is(ClearDefaultEdsAction))
            record.writedefaulttoeds = 0;
        else if (is(ManagedVariablesAction)) {
            // The entry count of an ARRAY or RECORD keeps its kind.
            if (address.subIndex != 0 || !isCompoundObject(address.index))
                record.implementation = 0;
        }
        db->addSubIndex(mCurrentLine, address.index, address.subIndex, record);
    }
}
