/*
 * Lets form fields edit sub-index records of the database and write them back. SubIndexEdits
 * groups the bound fields by index and sub-index, so the fields of one record are loaded and
 * stored together. BaseObjectMask holds such a set for its line: loadEdits and fillEdits bring
 * stored values to the fields, storeEdits writes changes and reports rows that have vanished.
 * refresh stores before it fills, so pending input is not overwritten. Masks without bindings go
 * through saveData and updateData instead, and list masks hand their rows to StoredEntries.
 */
#include "baseobjectmask.h"

#include "cnumber.h"
#include "prompt.h"

#include <QAbstractButton>

#include <QComboBox>
#include <QCoreApplication>

namespace {
// Shared by all masks of the process; while it is empty, templatePath falls back to the "data"
// folder beside the program.
QString templateFolder;
} // namespace

// ---------------------------------------------------------------------------
// Fields bound to sub-indices
// ---------------------------------------------------------------------------

SubIndexEdits::Text SubIndexEdits::hexText(int digits)
{
    // digits is a minimum width, not a limit: with 4, 0x1a becomes "0x001a", while with 2, 0x1234
    // stays "0x1234".
    return [digits](quint32 value) { return QStringLiteral("0x%1").arg(value, digits, 16, QLatin1Char('0')); };
}

SubIndexEdits::Text SubIndexEdits::decimalText()
{
    return [](quint32 value) { return QString::number(value); };
}

// Finds the group or creates it, so a pair of index and sub-index has one group at most. New
// groups go to the end, which makes the order of first binding the order in which store writes.
SubIndexEdits::Group &SubIndexEdits::group(quint16 index, quint8 sub)
{
    for (Group &g : mGroups) {
        if (g.index == index && g.sub == sub)
            return g;
    }
    mGroups.append(Group{index, sub, {}});
    return mGroups.last();
}

// The first group holding the key wins, so keys have to be unique across all groups for isChanged
// and value to reach the right field. An unbound key gives null.
const SubIndexEdits::Group *SubIndexEdits::groupOf(const QString &key) const
{
    for (const Group &g : mGroups) {
        if (g.edits.fields().contains(key))
            return &g;
    }
    return nullptr;
}

void SubIndexEdits::bind(quint16 index, quint8 sub, const QString &key, const EditField &field, Get get, Put put)
{
    group(index, sub).edits.bind(key, field, std::move(get), std::move(put));
}

// Binds a field to some bits of the default value. With bits 0x0F00 the shift is 8: a stored
// 0x1234 shows 2, and entering 5 gives 0x1034 | 0x0500 = 0x1534.
void SubIndexEdits::bindBits(quint16 index, quint8 sub, const QString &key, const EditField &field, quint32 bits,
                             Text text)
{
    int shift = 0;
    // Counts up to the lowest set bit. The bound of 31 ends the loop for an empty mask and keeps
    // the shift within the 32-bit width.
    while (shift < 31 && !(bits & (1u << shift)))
        ++shift;
    // A check box's value is whether it is checked.
    const bool flag = field.value().type() == QVariant::Bool;
    bind(
        index, sub, key, field,
        [bits, shift, flag](const Record &r) {
            // For a check box one set bit of the mask is enough to show it checked; writing sets
            // or clears all of them.
            const quint32 part = (readCUInt32(r.defaultvalue) & bits) >> shift;
            return flag ? QVariant(part != 0) : QVariant(qulonglong(part));
        },
        [bits, shift, flag, text](Record &r, const QVariant &v) {
            // The mask cuts off what does not fit: 0x12 entered for bits 0x0F00 becomes 0x1200 and
            // then 0x0200.
            const quint32 part = flag ? (v.toBool() ? bits : 0u) : quint32(v.toULongLong() << shift) & bits;
            r.defaultvalue = text((readCUInt32(r.defaultvalue) & ~bits) | part);
        });
}

void SubIndexEdits::clear()
{
    mGroups.clear();
}

namespace {

// Without a database or sub-index the result is a default-constructed record, so the fields get
// defaults instead of another row's values.
SubIndexEdits::Record readRecord(const ObjectDataBase *db, quint8 line, quint16 index, quint8 sub)
{
    SubIndexEdits::Record record;
    if (db && db->existSubIndex(line, index, sub))
        db->getSubIndexData(line, index, sub, record);
    return record;
}

} // namespace

void SubIndexEdits::load(const ObjectDataBase *db, quint8 line)
{
    for (Group &g : mGroups)
        g.edits.load(readRecord(db, line, g.index, g.sub));
}

void SubIndexEdits::fill(const ObjectDataBase *db, quint8 line)
{
    for (Group &g : mGroups)
        g.edits.fill(readRecord(db, line, g.index, g.sub));
}

bool SubIndexEdits::hasChanges() const
{
    for (const Group &g : mGroups) {
        if (g.edits.hasChanges())
            return true;
    }
    return false;
}

bool SubIndexEdits::isChanged(const QString &key) const
{
    const Group *g = groupOf(key);
    return g && g->edits.fields().isChanged(key);
}

QVariant SubIndexEdits::value(const QString &key) const
{
    const Group *g = groupOf(key);
    return g ? g->edits.fields().value(key) : QVariant();
}

// Stores each group on its own; a missing or failed row does not stop the later ones. The result
// is the worst outcome, in the order Failed, RowGone, Written, Unchanged. A null database gives
// Failed before any group is touched.
ObjectDataBase::RowWrite SubIndexEdits::store(ObjectDataBase *db, quint8 line,
                                              const std::function<void(quint16, quint8)> &gone)
{
    using RowWrite = ObjectDataBase::RowWrite;
    if (!db)
        return RowWrite::Failed;
    bool written = false;
    RowWrite worst = RowWrite::Unchanged;
    for (Group &g : mGroups) {
        const RowWrite result = g.edits.store([&](const RecordEdits<Record>::Change &change) {
            return db->modifySubIndex(line, g.index, g.sub, change);
        });
        if (result == RowWrite::Written)
            written = true;
        else if (result == RowWrite::RowGone) {
            // The edits of a vanished row are reverted before the caller is told which row it was.
            g.edits.revert();
            if (gone)
                gone(g.index, g.sub);
            if (worst != RowWrite::Failed)
                worst = RowWrite::RowGone;
        } else if (result == RowWrite::Failed)
            worst = RowWrite::Failed;
    }
    // Written, RowGone and Unchanged from three groups give RowGone, although the first group was
    // stored; Written is returned only if nothing worse happened.
    return worst == RowWrite::Unchanged && written ? RowWrite::Written : worst;
}

// Lays the bound fields over a copy of the caller's record without writing to the database. A
// record with no group comes back as it was passed.
SubIndexEdits::Record SubIndexEdits::composed(quint16 index, quint8 sub, Record record) const
{
    for (const Group &g : mGroups) {
        if (g.index == index && g.sub == sub)
            g.edits.applyAll(record);
    }
    return record;
}

// Several groups can share an index, so each index is listed once, in order of first binding.
QList<quint16> SubIndexEdits::objects() const
{
    QList<quint16> indices;
    for (const Group &g : mGroups) {
        if (!indices.contains(g.index))
            indices.append(g.index);
    }
    return indices;
}

// ---------------------------------------------------------------------------
// The mask
// ---------------------------------------------------------------------------

BaseObjectMask::BaseObjectMask(QWidget *parent)
    : BaseTreeForm(parent)
{
    // Not a line yet: 240 is above every real line.
    mLine = 240;
    mExpertFlag = false;
}

// Loads nothing. storeEdits writes to the line set at that moment, so pending edits have to be
// stored before the line changes.
bool BaseObjectMask::setNode(quint8 line)
{
    mLine = line;
    return true;
}

bool BaseObjectMask::setProjectDatabase(ObjectDataBase *database)
{
    if (!database)
        return false;
    mProjectDatabase = database;
    return true;
}

void BaseObjectMask::setCreateServiceFlag(bool create)
{
    mCreateService = create;
}

// True for a vanished item, where nothing is left to refresh. A mask with bindings also returns
// true after a failed store, because storeEdits has already reported it.
bool BaseObjectMask::refresh()
{
    if (isItemGone())
        return true;
    if (mEdits.isEmpty()) {
        if (isModified())
            saveData();
        return updateData();
    }
    storeEdits();
    fillEdits();
    return true;
}

// The mask's own index comes first, even if no field is bound to it.
QList<quint16> BaseObjectMask::shownObjects() const
{
    QList<quint16> indices{mIndex};
    for (quint16 index : mEdits.objects()) {
        if (!indices.contains(index))
            indices.append(index);
    }
    return indices;
}

bool BaseObjectMask::storeEdits()
{
    if (!mProjectDatabase || isItemGone())
        return false;
    // Losing the mask's own object is only noted in the callback and shown after the loop, so two
    // vanished sub-indices of it lead to one notice. Other losses are reported at once, naming the
    // sub-index if its object still exists and otherwise the object.
    bool objectGone = false;
    const ObjectDataBase::RowWrite result =
        mEdits.store(mProjectDatabase, mLine, [this, &objectGone](quint16 index, quint8 sub) {
            if (mProjectDatabase->existIndex(mLine, index))
                StoredEdits::reportGone(BaseTreeForm::itemName(index, sub));
            else if (index == mIndex)
                objectGone = true;
            else
                StoredEdits::reportGone(BaseTreeForm::itemName(index));
        });
    if (objectGone)
        showItemGone(BaseTreeForm::itemName(mIndex), true);
    else if (result == ObjectDataBase::RowWrite::Failed)
        StoredEdits::reportFailed(BaseTreeForm::itemName(mIndex));
    setModified(false);
    return result == ObjectDataBase::RowWrite::Written || result == ObjectDataBase::RowWrite::Unchanged;
}

void BaseObjectMask::loadEdits()
{
    mEdits.load(mProjectDatabase, mLine);
    setModified(false);
}

// Unlike loadEdits, this leaves the modified flag alone.
void BaseObjectMask::fillEdits()
{
    mEdits.fill(mProjectDatabase, mLine);
}

// Writes one default value at once, past the bound fields, and leaves the record's other members
// as they are.
bool BaseObjectMask::writeValue(quint16 index, quint8 sub, const QString &text)
{
    if (!mProjectDatabase || isItemGone())
        return false;
    const ObjectDataBase::RowWrite result = mProjectDatabase->modifySubIndex(
        mLine, index, sub, [&text](ObjectDataBase::SUBINDEX_DATA_T &record) { record.defaultvalue = text; });
    if (result == ObjectDataBase::RowWrite::RowGone)
        showItemGone(index == mIndex ? BaseTreeForm::itemName(index) : BaseTreeForm::itemName(index, sub), true);
    else if (result == ObjectDataBase::RowWrite::Failed)
        StoredEdits::reportFailed(BaseTreeForm::itemName(index, sub));
    return result == ObjectDataBase::RowWrite::Written || result == ObjectDataBase::RowWrite::Unchanged;
}

void BaseObjectMask::setExpertFlag(bool flag)
{
    mExpertFlag = flag;
}

// Selects the first entry whose user data equals value. Entries without data count as 0. Without a
// match both the selection and *position stay unchanged.
bool BaseObjectMask::setComboboxValue(QComboBox *box, int value, int *position)
{
    if (!box)
        return false;
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemData(i, Qt::UserRole).toInt() == value) {
            box->setCurrentIndex(i);
            if (position)
                *position = i;
            return true;
        }
    }
    return false;
}

bool BaseObjectMask::checkForExistingIndex(quint8 line, quint16 index)
{
    return confirmOverwrite(mProjectDatabase, line, index);
}

// True means the caller may write: the index is free, or the user agreed. Nothing is deleted here,
// and a null database answers false without asking.
bool BaseObjectMask::confirmOverwrite(const ObjectDataBase *database, quint8 line, quint16 index)
{
    if (!database)
        return false;
    if (!database->existIndex(line, index))
        return true;
    Prompt::Message box;
    box.icon = QMessageBox::Warning;
    box.title = QCoreApplication::applicationName();
    box.text = tr("The existing index 0x%1 must be overwritten. Proceed?").arg(index, 4, 16, QLatin1Char('0'));
    box.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    box.defaultButton = QMessageBox::Ok;
    // Escape answers Cancel, the box's escape button.
    return Prompt::current().message(box) == QMessageBox::Ok;
}

QString BaseObjectMask::templatePath(const QString &file)
{
    const QString folder = templateFolder.isEmpty()
        ? QCoreApplication::applicationDirPath() + QStringLiteral("/data")
        : templateFolder;
    return folder + QLatin1Char('/') + file;
}

void BaseObjectMask::setTemplateFolder(const QString &folder)
{
    templateFolder = folder;
}

// The index is captured by value, so the naming function does not depend on the mask or on a later
// change of mIndex. Sub-index 0 is named as the object itself.
void BaseObjectMask::bindEntries(StoredEntries &entries) const
{
    const quint16 index = mIndex;
    entries.setObject(mProjectDatabase, mLine, index, [index](quint8 sub) {
        return sub == 0 ? BaseTreeForm::itemName(index) : BaseTreeForm::itemName(index, sub);
    });
}

bool BaseObjectMask::saveEntries(StoredEntries &entries, const StoredEntries::Rules &rules)
{
    if (!mProjectDatabase || isItemGone())
        return false;
    // Text typed into a cell and not yet committed is an edit too.
    closeOpenEditor(entries.rows().table());
    // Read after the open editor is closed, since committing its text can set the flag, and
    // cleared before the existence check, so it is down on every path below.
    const bool edited = isModified();
    setModified(false);
    // A list removed elsewhere is not brought back.
    if (!mProjectDatabase->existIndex(mLine, mIndex)) {
        showItemGone(BaseTreeForm::itemName(mIndex), edited);
        return false;
    }
    if (edited)
        return entries.store(rules);
    // With no edits of its own the table may be older than the database, so it is reloaded before
    // being stored. The flag is cleared again in case the reload set it.
    updateData();
    setModified(false);
    return entries.store(rules, true);
}
