/*
 * Keeps a tree of the object dictionary of one line of the project beside a single editor form in
 * a splitter. The tree has three levels: segments, objects and sub-indices; what an item stands
 * for is read back from its depth and its text, so the text formats are part of the logic.
 * Choosing an item saves and deletes the form shown before and puts a new one in its place.
 * Database changes arrive through updateData, which adds, renames or deletes single items and
 * refreshes the form when it shows the changed object. mCurrentLine, mShownIndex and
 * mShownSubIndex tie the two sides together and must match what is on screen.
 */
#include "objectdictionaryform.h"

#include "ui_objectdictionaryform.h"

#include "emtytreeform.h"
#include "helper.h"
#include "indexform.h"
#include "manufacturersegmentform.h"
#include "prompt.h"
#include "subindexform.h"
#include "tavrintreewidget.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QSettings>

#include <algorithm>

namespace {

// Both ends belong to the range, and the ranges do not overlap, so an index lies in at most one
// segment.
struct SegmentRange
{
    // Untranslated source text. The tree shows tr(name), and itemChosen and clearSegment compare
    // an item's text with tr(name) to recognise the segment, so every use has to go through the
    // same translation.
    const char *name;
    quint16 first;
    quint16 last;
};

// Top-level items of the tree, in their order.
const SegmentRange Segments[5] = {
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Communication Segment"), 0x1000, 0x1FFF},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Manufacturer Segment"), 0x2000, 0x5FFF},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Device Profile Segment"), 0x6000, 0x9FFF},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Network Variable Segment"), 0xA000, 0xAFFF},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "CANopen Gateway Variable Segment"), 0xB000, 0xBFFF},
};

// The segment of an index: 0 to 4, or -1 when the tree does not show it.
int segmentOf(quint16 index)
{
    // For 0x2100 the first range ends at 0x1FFF and fails, the second matches, and the result is
    // 1. Indices below 0x1000 or above 0xBFFF match none.
    for (int i = 0; i < 5; ++i) {
        if (index >= Segments[i].first && index <= Segments[i].last)
            return i;
    }
    return -1;
}

// Pairs a device class, as the object record stores it, with the text colour of its tree item.
struct DeviceClassColour
{
    const char *deviceClass;
    QRgb colour;
};

// Classes are compared as whole strings, so "man", "manup" and "manua" are three separate entries
// and their order does not matter.
const DeviceClassColour DeviceClassColours[] = {
    {"ebc", qRgb(255, 0, 0)},     {"bat", qRgb(0, 0, 255)},     {"vc", qRgb(0, 155, 155)},
    {"sec", qRgb(150, 155, 0)},   {"act", qRgb(0, 255, 0)},     {"mcu", qRgb(100, 100, 100)},
    {"lmd", qRgb(130, 170, 50)},  {"hmi", qRgb(170, 130, 30)},  {"man", qRgb(199, 21, 133)},
    {"manup", qRgb(209, 21, 133)}, {"manua", qRgb(255, 21, 113)},
};

// Colours an object item by its device class; "man" counts only with
// withManufacturer. An item whose class has no colour keeps its own.
void colourItem(QTreeWidgetItem *item, const QString &deviceClass, bool withManufacturer)
{
    for (const DeviceClassColour &entry : DeviceClassColours) {
        // This leaves out the entry "man" alone; "manup" and "manua" still colour the item.
        if (!withManufacturer && qstrcmp(entry.deviceClass, "man") == 0)
            continue;
        if (deviceClass == QLatin1String(entry.deviceClass)) {
            item->setForeground(0, QBrush(QColor(entry.colour)));
            return;
        }
    }
}

// Always four lower-case hex digits, such as 0x1018 or 0x20ff. The fixed width makes the
// alphabetical order of object items equal to their numeric order, and no index can be the
// beginning of another.
QString indexPrefix(quint16 index)
{
    return QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0'));
}

// The separator belongs to the prefix: "1 - " does not match an item "10 - ...", which a bare "1"
// would.
QString subPrefix(int subIndex)
{
    return QStringLiteral("%1 - ").arg(subIndex);
}

// Looks at direct children only and returns the first match, or nullptr when there is none.
QTreeWidgetItem *childWithPrefix(QTreeWidgetItem *parent, const QString &prefix)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0).startsWith(prefix, Qt::CaseSensitive))
            return parent->child(i);
    }
    return nullptr;
}

// QSettings cannot be copied; returning it by value works because the language builds the
// temporary directly in the caller's variable.
QSettings userSettings()
{
    return QSettings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
}

// Reads a switch from the group "General"; a key that was never written counts as false.
bool generalSetting(const char *key)
{
    QSettings settings = userSettings();
    settings.beginGroup(QStringLiteral("General"));
    return settings.value(QLatin1String(key), false).toBool();
}

} // namespace

// Builds the splitter so that the form beside the tree stands at position 1, where shownForm looks
// for it. The empty form fills that place until something is chosen.
ObjectDictionaryForm::ObjectDictionaryForm(QWidget *parent)
    : BaseMainForm(parent)
    , ui(new Ui::ObjectDictionaryForm)
{
    ui->setupUi(this);

    // The palette is a copy, so the changes take effect only with the setPalette call after the
    // loop.
    QPalette palette = ui->leFilter->palette();
    const QBrush translucent(QColor(255, 255, 255, 75), Qt::SolidPattern);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setBrush(group, QPalette::Button, translucent);
        palette.setBrush(group, QPalette::Base, translucent);
        palette.setBrush(group, QPalette::Window, translucent);
        palette.setBrush(group, QPalette::Highlight,
                         QBrush(group == QPalette::Disabled ? QColor(51, 153, 255) : QColor(167, 222, 255)));
    }
    ui->leFilter->setPalette(palette);

    // A context-menu request that no child handles ends here and shows nothing.
    setContextMenuPolicy(Qt::CustomContextMenu);

    ui->splitter->addWidget(new EmtyTreeForm(this));
    ui->splitter->setSizes({300});
    ui->splitter->setStretchFactor(1, 2);

    ui->treeWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->treeWidget, &QWidget::customContextMenuRequested, this, &ObjectDictionaryForm::displayContextMenu);
    createActions();
    // Lets eventFilter see the tree's key presses before the tree does, which is how the Delete
    // key reaches menuActionRequest.
    ui->treeWidget->installEventFilter(this);
    ui->treeWidget->addHeaderButton();
}

// The open editor is saved first, while the splitter and the database pointer are still usable.
// The hidden segments must go before the base class destroys the tree, because dropHiddenSegments
// asks each item whether it is in a tree.
ObjectDictionaryForm::~ObjectDictionaryForm()
{
    saveAndRemoveForm(false);
    delete mSegmentForm.data();
    dropHiddenSegments();
    delete ui;
}

// Creates the actions once from a table; the context menus reuse them each time. Several entries
// share a slot: both "Duplicate Sub" and "Add Sub at next free position" run duplicateSub.
void ObjectDictionaryForm::createActions()
{
    using Slot = void (ObjectDictionaryForm::*)();
    struct ActionEntry
    {
        // The place in mActions; the table's own order has no effect on it.
        ActionField field;
        const char *text;
        // Resource path of the icon, or nullptr for an action without one.
        const char *icon;
        // Whether the tree rather than this form becomes the parent and so deletes the action.
        bool treeOwned;
        Slot slot;
    };
    using F = ObjectDictionaryForm;
    // In the order of creation.
    const ActionEntry entries[ActionCount] = {
        {RemoveIndexAction, QT_TR_NOOP("Remove Index"), nullptr, true, &F::deleteIndex},
        {RemoveSubAction, QT_TR_NOOP("Remove Sub"), nullptr, true, &F::deleteSub},
        {DuplicateIndexAction, QT_TR_NOOP("Duplicate Index"), nullptr, false, &F::duplicateIndex},
        {DuplicateSubAction, QT_TR_NOOP("Duplicate Sub"), nullptr, false, &F::duplicateSub},
        {AddSubNextAction, QT_TR_NOOP("Add Sub at next free position"), nullptr, false, &F::duplicateSub},
        {AddSubAtAction, QT_TR_NOOP("Add Sub at defined position"), nullptr, false, &F::addSpecificSub},
        {IncrementSubAction, QT_TR_NOOP("Increment sub index"), nullptr, false, &F::insertSubGapBefore},
        {DecrementSubAction, QT_TR_NOOP("Decrement sub index"), nullptr, false, &F::insertSubGapAfter},
        {MoveSubAction, QT_TR_NOOP("Move sub index to ..."), nullptr, false, &F::moveSubTo},
        {CopyIndexAction, QT_TR_NOOP("Copy Index"), ":/icon/icon/copy32.png", false, &F::copyIndex},
        {PasteIndexAction, QT_TR_NOOP("Paste Index .. "), ":/icon/icon/paste32.png", false, &F::pasteIndexAt},
        {CutIndexAction, QT_TR_NOOP("Cut Index"), ":/icon/icon/cut32.png", false, &F::cutIndex},
        {SetDefaultAction, QT_TR_NOOP("Set 'default' attribute for all objects"), nullptr, false,
         &F::handleHiddenExtraCommand},
        {ClearDefaultAction, QT_TR_NOOP("Clear 'default' attribute for all objects"), nullptr, false,
         &F::handleHiddenExtraCommand},
        {SetLimitAction, QT_TR_NOOP("Set 'limit check' attribute for all objects"), nullptr, false,
         &F::handleHiddenExtraCommand},
        {ClearLimitAction, QT_TR_NOOP("Clear 'limit check' attribute for all objects"), nullptr, false,
         &F::handleHiddenExtraCommand},
        {SetDefaultEdsAction, QT_TR_NOOP("Set 'default in EDS' attribute for all objects to 'as defaultvalue'"),
         nullptr, false, &F::handleHiddenExtraCommand},
        {ClearDefaultEdsAction, QT_TR_NOOP("Clear 'default EDS' attribute for all objects"), nullptr, false,
         &F::handleHiddenExtraCommand},
        {ManagedVariablesAction, QT_TR_NOOP("Implementation type 'managed variables' for all objects"), nullptr,
         false, &F::handleHiddenExtraCommand},
        {ClearSegmentAction, QT_TR_NOOP("Clear segment (delete all objects)"), nullptr, false, &F::clearSegment},
    };
    for (const ActionEntry &entry : entries) {
        // The cast gives both branches one pointer type; without it the conditional would mix two
        // unrelated widget classes.
        QObject *owner = entry.treeOwned ? static_cast<QObject *>(ui->treeWidget) : this;
        auto *action = entry.icon ? new QAction(QIcon(QLatin1String(entry.icon)), tr(entry.text), owner)
                                 : new QAction(tr(entry.text), owner);
        mActions[entry.field] = action;
        connect(action, &QAction::triggered, this, entry.slot);
    }
}

// Deletes the segment items the tree does not own and forgets the others. It has to run before the
// tree is cleared: afterwards the pointers to the shown segments dangle, and asking them for their
// tree would read freed memory.
void ObjectDictionaryForm::dropHiddenSegments()
{
    // A variable segment without objects is kept out of the tree, so the
    // tree does not delete it with the others.
    for (QTreeWidgetItem *&segment : mSegments) {
        if (segment && !segment->treeWidget())
            delete segment;
        // The loop variable is a reference, so this resets the member itself, also for segments
        // that the tree still owns.
        segment = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Driven by the main window
// ---------------------------------------------------------------------------

void ObjectDictionaryForm::lineHandle(quint8 line)
{
    // With the line switched first, change sets that the save below may raise for the previous
    // line are ignored by updateData.
    mCurrentLine = line;
    // updateAllTree throws the shown form away without saving, so its edits have to be written
    // before.
    saveData();
    updateAllTree();
}

// Turns one database notice into the smallest tree update that fits: a rebuild for a changed
// project, otherwise one object or one sub-index. Kinds without a case leave the tree as it is.
void ObjectDictionaryForm::updateData(ObjectDataBase::ChangeSet modification)
{
    // The tree holds a single line, so the same index on another line must not touch it.
    if (modification.line != mCurrentLine)
        return;
    switch (modification.kind) {
    case ObjectDataBase::ChangeSet::ProjectChanged:
        updateAllTree();
        break;
    case ObjectDataBase::ChangeSet::IndexChanged:
        addOrModifyIndex(modification.index);
        break;
    case ObjectDataBase::ChangeSet::SubIndexChanged:
        addOrModifySub(modification.index, modification.subIndex);
        break;
    case ObjectDataBase::ChangeSet::IndexDeleted:
        updateDelete(modification.index);
        break;
    case ObjectDataBase::ChangeSet::SubIndexDeleted:
        updateDelete(modification.index, modification.subIndex);
        break;
    default:
        break;
    }
}

void ObjectDictionaryForm::saveData()
{
    if (BaseTreeForm *form = shownForm())
        form->saveData();
}

// The editors receive their editing rights when they are created. The open one is therefore saved
// and replaced by the empty form, and the next selection builds an editor with the new rights.
void ObjectDictionaryForm::handleExpertMode(bool exportModeActive)
{
    mExpertFlag = exportModeActive;
    saveAndRemoveForm(true);
}

// Sets the same flag as handleExpertMode but leaves the open form alone; the new value counts from
// the next selection or menu on.
void ObjectDictionaryForm::setOnlyCia510Flag(bool flag)
{
    mExpertFlag = flag;
}

// A null pointer is refused with false, and the database set earlier stays in use.
bool ObjectDictionaryForm::setAdditionalDataBase(ObjectDataBase *database)
{
    if (!database)
        return false;
    mAdditionalDatabase = database;
    return true;
}

// Sends the Delete key in the tree down the same path as the Edit menu. Returning true ends the
// event, so the tree does not process the key as well.
bool ObjectDictionaryForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->treeWidget && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        menuActionRequest(BaseMainForm::Delete);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Current selection
// ---------------------------------------------------------------------------

int ObjectDictionaryForm::getCurSelectionType() const
{
    return itemKind(ui->treeWidget->currentItem());
}

// The order of the tests matters: items without a parent are segments whatever their text, and
// below them the text decides. "0x2001 - Speed" is an object, while "1 - Speed" starts with a
// decimal number and is a sub-index.
int ObjectDictionaryForm::itemKind(const QTreeWidgetItem *item)
{
    if (!item)
        return NoSelection;
    if (!item->parent())
        return SegmentSelection;
    if (item->text(0).startsWith(QLatin1String("0x"), Qt::CaseSensitive))
        return IndexSelection;
    return SubIndexSelection;
}

// Meaningful for object items only. A segment's name does not parse and gives 0, and a sub-index
// item gives its own number: "3 - Speed" returns 3. Callers check the kind of selection or use
// getCurrentSubIndex.
quint16 ObjectDictionaryForm::getCurrentIndex() const
{
    const QTreeWidgetItem *item = ui->treeWidget->currentItem();
    return item ? parseIndexString(item->text(0)) : 0;
}

// Takes the index from the parent item and the sub-index from the item itself. When it returns
// false, both arguments keep the values the caller gave them.
bool ObjectDictionaryForm::getCurrentSubIndex(quint16 &index, quint8 &subIndex) const
{
    if (getCurSelectionType() != SubIndexSelection)
        return false;
    const QTreeWidgetItem *item = ui->treeWidget->currentItem();
    index = parseIndexString(item->parent()->text(0));
    subIndex = parseSubIndexString(item->text(0));
    return true;
}

// Reads the first word with base 0, so that the 0x prefix selects hexadecimal: "0x2100 - Speed"
// gives 8448. Text without a number gives 0, which the callers treat as no object.
quint16 ObjectDictionaryForm::parseIndexString(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.section(QLatin1Char(' '), 0, 0).toLongLong(&ok, 0);
    return ok ? quint16(value) : 0;
}

// Here a failed parse cannot be told from sub-index 0, since both return 0. itemChosen parses the
// text itself for that reason.
quint8 ObjectDictionaryForm::parseSubIndexString(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.section(QLatin1Char(' '), 0, 0).toLongLong(&ok, 0);
    return ok ? quint8(value) : 0;
}

// ---------------------------------------------------------------------------
// The form beside the tree
// ---------------------------------------------------------------------------

BaseTreeForm *ObjectDictionaryForm::shownForm() const
{
    // The tree takes position 0 of the splitter and the form position 1. The result is nullptr
    // when nothing stands there or the widget is no BaseTreeForm.
    return dynamic_cast<BaseTreeForm *>(ui->splitter->widget(1));
}

// The splitter appends the form and becomes its parent, which is why the editors can be created
// without one. The previous form must be gone by then, or the new one would land at position 2,
// where shownForm does not see it.
void ObjectDictionaryForm::showForm(BaseTreeForm *form)
{
    ui->splitter->addWidget(form);
}

// Pass false when another form follows at once, and true to leave the empty form in the place.
void ObjectDictionaryForm::saveAndRemoveForm(bool addEmpty)
{
    if (BaseTreeForm *form = shownForm()) {
        // A refused save (write protection) drops the edits all the same.
        form->saveData();
        // Deleting a widget also takes it out of the splitter, which frees position 1 for the next
        // form.
        delete form;
        mShownIndex = 0;
        // 0xFF stands for the editor of a whole object; any other value names the sub-index whose
        // editor is open. Together with index 0 it means that no object is shown.
        mShownSubIndex = 0xFF;
    }
    if (addEmpty)
        showForm(new EmtyTreeForm(this));
}

// The counterpart of saveAndRemoveForm that drops the edits, for when the object is gone or the
// whole tree is read again.
void ObjectDictionaryForm::clearAndRemoveForm(bool addEmpty)
{
    if (BaseTreeForm *form = shownForm()) {
        delete form;
        mShownIndex = 0;
        mShownSubIndex = 0xFF;
    }
    if (addEmpty)
        showForm(new EmtyTreeForm(this));
}

void ObjectDictionaryForm::updateForm()
{
    if (BaseTreeForm *form = shownForm())
        form->updateData();
}

// ---------------------------------------------------------------------------
// Building the tree
// ---------------------------------------------------------------------------

QTreeWidgetItem *ObjectDictionaryForm::createIndexItem(quint16 index, const QString &name) const
{
    // Both texts are filled in by one arg call, so a name that itself contains "%1" is not
    // expanded.
    return new QTreeWidgetItem(QStringList(QStringLiteral("%1 - %2").arg(indexPrefix(index), name)));
}

// Reads the name from the database, which suits a single change. A rebuild uses the overload below
// with names already read, saving a query for each item.
QString ObjectDictionaryForm::subIndexText(quint16 index, quint8 subIndex) const
{
    return subIndexText(index, subIndex, mProjectDatabase->getSubIndexName(mCurrentLine, index, subIndex, true));
}

QString ObjectDictionaryForm::subIndexText(quint16 index, quint8 subIndex, const QString &name)
{
    const QString shown = Helper::substituteVariables(name, index, subIndex);
    // "<sub> - <name>", built in one allocation: a tree of a large project
    // holds tens of thousands.
    const int digits = subIndex >= 100 ? 3 : subIndex >= 10 ? 2 : 1;
    // The size must be exact, because the characters start uninitialised and each one is written
    // below. Sub-index 12 with the name "Speed" needs 2 + 3 + 5 = 10.
    QString text(digits + 3 + shown.size(), Qt::Uninitialized);
    QChar *out = text.data();
    // Fills the digits from the right: for 12 it writes '2' at position 1, then '1' at position 0.
    // Sub-index 0 has one digit and gives '0'.
    for (int at = digits - 1, value = subIndex; at >= 0; --at, value /= 10)
        out[at] = QLatin1Char(char('0' + value % 10));
    out += digits;
    *out++ = QLatin1Char(' ');
    *out++ = QLatin1Char('-');
    *out++ = QLatin1Char(' ');
    std::copy(shown.constBegin(), shown.constEnd(), out);
    return text;
}

// The new items have no parent yet; the caller hands them to the object item, which then owns
// them.
QList<QTreeWidgetItem *> ObjectDictionaryForm::createSubIndexItems(quint16 index,
                                                                 const QMap<quint32, QString> &names)
{
    // The names are keyed (index << 8) | sub: an object's sub-indices follow
    // each other in ascending order.
    QList<QTreeWidgetItem *> items;
    // For index 0x2001 the keys run from 0x200100 to 0x2001FF. The search jumps to the first of
    // them and stops at the first key of a later object; an object without sub-indices gives an
    // empty list.
    const quint32 first = quint32(index) << 8;
    for (auto it = names.lowerBound(first); it != names.constEnd() && it.key() <= (first | 0xFF); ++it)
        items.append(new QTreeWidgetItem(QStringList(subIndexText(index, quint8(it.key() & 0xFF), it.value()))));
    return items;
}

// Rebuilds the whole tree for mCurrentLine. The open form is removed without saving, so a caller
// that wants to keep its edits calls saveData first.
void ObjectDictionaryForm::updateAllTree()
{
    clearAndRemoveForm(true);
    if (!mProjectDatabase)
        return;
    ObjectDataBase *db = mProjectDatabase;
    const quint8 line = mCurrentLine;

    // Keep this order: the hidden segments are recognised by not being in the tree, which can be
    // asked only while the shown ones still exist.
    dropHiddenSegments();
    ui->treeWidget->clear();

    // The objects of the line and the names of all their sub-indices, each
    // read in one statement rather than one per object.
    QMap<quint16, ObjectDataBase::INDEX_DATA_T> objects;
    db->getLineIndexData(line, objects);
    QMap<quint32, QString> subNames;
    db->getLineSubIndexNames(line, 0, subNames);
    // Collects the objects of one segment as iterators into the map, so the map must not change
    // while a list is in use. The const access keeps the map from detaching, which would
    // invalidate them.
    const auto objectsOf = [&objects](const SegmentRange &segment) {
        QList<QMap<quint16, ObjectDataBase::INDEX_DATA_T>::const_iterator> found;
        for (auto it = qAsConst(objects).lowerBound(segment.first); it != objects.constEnd() && it.key() <= segment.last;
             ++it)
            found.append(it);
        return found;
    };

    // All five items are created even if the last two stay out of the tree, so that
    // addOrModifyIndex always finds a parent for a new variable.
    for (int i = 0; i < 5; ++i) {
        mSegments[i] = new QTreeWidgetItem(QStringList(tr(Segments[i].name)));
        // The two variable segments are shown only while they hold objects.
        if (i < 3 || !objectsOf(Segments[i]).isEmpty())
            ui->treeWidget->addTopLevelItem(mSegments[i]);
    }

    QList<QTreeWidgetItem *> communication;
    for (const auto &object : objectsOf(Segments[0])) {
        const quint16 index = object.key();
        QTreeWidgetItem *item = createIndexItem(index, Helper::substituteVariables(object->name, index, 0));
        // The device class "man" gets its colour in this segment; the device profile segment below
        // leaves it out, and the manufacturer segment is not coloured at all.
        colourItem(item, object->device_class, true);
        item->addChildren(createSubIndexItems(index, subNames));
        communication.append(item);
    }
    mSegments[0]->addChildren(communication);

    for (const auto &object : objectsOf(Segments[1])) {
        const quint16 index = object.key();
        QTreeWidgetItem *item = createIndexItem(index, Helper::substituteVariables(object->name, index, 0));
        mSegments[1]->addChild(item);
        item->addChildren(createSubIndexItems(index, subNames));
    }

    for (const auto &object : objectsOf(Segments[2])) {
        const quint16 index = object.key();
        QTreeWidgetItem *item = createIndexItem(index, Helper::substituteVariables(object->name, index, 0));
        colourItem(item, object->device_class, false);
        mSegments[2]->addChild(item);
        item->addChildren(createSubIndexItems(index, subNames));
    }

    // Network and gateway variables show their names as stored.
    for (int segment = 3; segment < 5; ++segment) {
        for (const auto &object : objectsOf(Segments[segment])) {
            const quint16 index = object.key();
            QTreeWidgetItem *item = createIndexItem(index, object->name);
            mSegments[segment]->addChild(item);
            item->addChildren(createSubIndexItems(index, subNames));
        }
    }
    // The rebuild leaves no display names cached, as it always has.
    db->clearCachedSubNames();
}

// Deletes the objects of the selected segment after a confirmation. Object and sub-index items
// match no segment name, because their texts begin with a number, so for them nothing happens.
void ObjectDictionaryForm::clearSegment()
{
    const QTreeWidgetItem *item = ui->treeWidget->currentItem();
    if (!item || !mProjectDatabase)
        return;
    for (const SegmentRange &segment : Segments) {
        if (item->text(0) != tr(segment.name))
            continue;
        // Outside the expert mode only the manufacturer segment may change.
        if (!mExpertFlag && segment.first != 0x2000)
            return;
        // Cancel is the default button, so pressing Enter by reflex deletes nothing.
        Prompt::Message box;
        box.text = tr("Do you really want to delete all objects of the %1?").arg(item->text(0));
        box.buttons = QMessageBox::Ok | QMessageBox::Cancel;
        box.defaultButton = QMessageBox::Cancel;
        if (Prompt::current().message(box) != QMessageBox::Ok)
            return;
        // Each deletion removes its item through its own notification.
        for (quint16 index : mProjectDatabase->getIndices(mCurrentLine, segment.first, segment.last))
            mProjectDatabase->delIndex(mCurrentLine, index, false);
        return;
    }
}

void ObjectDictionaryForm::resetExpandedState(QTreeWidgetItem *item)
{
    TavrinTreeWidget::resetExpandedState(item, mExpandedState);
}

// ---------------------------------------------------------------------------
// Filter, context menus and the Edit menu
// ---------------------------------------------------------------------------

void ObjectDictionaryForm::on_leFilter_textChanged(const QString &text)
{
    // The filter and resetExpandedState work on the same mExpandedState, which carries the
    // expanded state of the items between them.
    ui->treeWidget->setNewFilterText(text, mExpandedState);
}

// 0x2000 to 0x5FFF may be edited in every mode, while 0x6000 or 0x1018 need the expert mode. Index
// 0 is refused even then, since it comes from a text that could not be parsed.
bool ObjectDictionaryForm::isEditable(quint16 index) const
{
    if (index >= 0x2000 && index <= 0x5FFF)
        return true;
    return mExpertFlag && index != 0;
}

// The current item decides which actions are offered; the position only places the menu. Objects
// that may not be edited get no menu.
void ObjectDictionaryForm::displayContextMenu(QPoint pos)
{
    const int kind = getCurSelectionType();
    if (kind == NoSelection)
        return;
    QMenu *menu = new QMenu(this);
    if (kind == SegmentSelection) {
        menu->addAction(mActions[SetDefaultAction]);
        menu->addAction(mActions[ClearDefaultAction]);
        menu->addSeparator();
        menu->addAction(mActions[SetLimitAction]);
        menu->addAction(mActions[ClearLimitAction]);
        menu->addSeparator();
        menu->addAction(mActions[SetDefaultEdsAction]);
        menu->addAction(mActions[ClearDefaultEdsAction]);
        menu->addSeparator();
        menu->addAction(mActions[ManagedVariablesAction]);
        menu->addSeparator();
        menu->addAction(mActions[ClearSegmentAction]);
    } else if (kind == IndexSelection) {
        if (!isEditable(getCurrentIndex())) {
            // The menu is a child of this form and would live as long as the form does, so each
            // early exit deletes it.
            delete menu;
            return;
        }
        menu->addAction(mActions[CopyIndexAction]);
        menu->addAction(mActions[CutIndexAction]);
        menu->addAction(mActions[PasteIndexAction]);
        menu->addAction(mActions[DuplicateIndexAction]);
        menu->addSeparator();
        menu->addAction(mActions[RemoveIndexAction]);
    } else {
        quint16 index = 0;
        quint8 sub = 0;
        getCurrentSubIndex(index, sub);
        // Besides the editing right this needs a compound object: adding, moving and removing
        // entries applies only to objects that isCompoundObject accepts.
        if (!isEditable(index) || !isCompoundObject(index)) {
            delete menu;
            return;
        }
        menu->addAction(mActions[AddSubNextAction]);
        menu->addAction(mActions[AddSubAtAction]);
        mActions[AddSubAtAction]->setEnabled(true);
        menu->addAction(mActions[DuplicateSubAction]);
        menu->addSeparator();
        menu->addAction(mActions[RemoveSubAction]);
        // The actions outlive the menu and keep their state from the last time, so the enabled
        // state is set anew in both directions.
        mActions[RemoveSubAction]->setEnabled(sub != 0);
        // Objects of the communication segment are offered no shifting or moving of their
        // sub-indices.
        if (index >= 0x2000) {
            menu->addSeparator();
            menu->addAction(mActions[IncrementSubAction]);
            menu->addAction(mActions[DecrementSubAction]);
            menu->addAction(mActions[MoveSubAction]);
            // Sub-index 0 holds the entry count and stays in place.
            mActions[MoveSubAction]->setEnabled(sub != 0);
        }
    }
    // The chosen action emits its own triggered() signal.
    Prompt::current().exec(menu, ui->treeWidget->viewport()->mapToGlobal(pos));
    // The menu does not own the actions added to it, so they survive for the next one.
    delete menu;
}

// Carries out a command of the Edit menu or the Delete key on the selected object or sub-index. It
// repeats the checks of the context menu, because these ways in bypass it. Copy, Cut and Paste do
// nothing on a sub-index.
void ObjectDictionaryForm::menuActionRequest(BaseMainForm::MenuActionType action)
{
    const int kind = getCurSelectionType();
    if (kind != IndexSelection && kind != SubIndexSelection)
        return;
    // A sub-index counts by its object; sub-index 0 is never deleted here,
    // as the context menu does not offer it either.
    quint16 index = getCurrentIndex();
    // For a selected sub-index, getCurrentIndex has returned the sub-index number; the call below
    // replaces it with the index of the object.
    quint8 sub = 0;
    if (kind == SubIndexSelection)
        getCurrentSubIndex(index, sub);
    if (!isEditable(index))
        return;
    if (kind == SubIndexSelection && sub == 0 && action == BaseMainForm::Delete)
        return;
    // Takes the focus out of a field still being edited, so that whatever Qt signals on focus loss
    // has run before the save.
    setFocus(Qt::OtherFocusReason);
    // Copying or duplicating reads the stored object, so pending edits have to be stored before
    // the command starts.
    saveData();
    switch (action) {
    case BaseMainForm::Copy:
        if (kind == IndexSelection)
            copyIndex();
        break;
    case BaseMainForm::Cut:
        if (kind == IndexSelection)
            cutIndex();
        break;
    case BaseMainForm::Paste:
        if (kind == IndexSelection)
            pasteIndex();
        break;
    case BaseMainForm::Delete:
        if (kind == IndexSelection)
            deleteIndex();
        else
            deleteSub();
        break;
    case BaseMainForm::Duplicate:
        if (kind == IndexSelection)
            duplicateIndex();
        else
            duplicateSub();
        break;
    }
}

// Looks only directly below the top-level items in the tree. An object in a variable segment that
// is still hidden is not found and gives nullptr.
QTreeWidgetItem *ObjectDictionaryForm::getIndexItem(quint16 index) const
{
    // The exact prefix, so that a name holding the digits of another
    // index never captures that object's sub-indices.
    const QString prefix = indexPrefix(index);
    for (int i = 0; i < ui->treeWidget->topLevelItemCount(); ++i) {
        if (QTreeWidgetItem *item = childWithPrefix(ui->treeWidget->topLevelItem(i), prefix))
            return item;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Refresh after single changes
// ---------------------------------------------------------------------------

QTreeWidgetItem *ObjectDictionaryForm::findIndexItemByPrefix(quint16 index) const
{
    // The search covers all levels, yet cannot hit a sub-index: those texts begin with a decimal
    // number and a blank, never with "0x" and four digits.
    const QList<QTreeWidgetItem *> hits =
        ui->treeWidget->findItems(indexPrefix(index), Qt::MatchStartsWith | Qt::MatchRecursive);
    return hits.isEmpty() ? nullptr : hits.first();
}

// Serves for new and changed objects alike: an item that exists gets a new text and colour and
// keeps its children, otherwise one is added to its segment.
void ObjectDictionaryForm::addOrModifyIndex(quint16 index)
{
    // Refreshed whatever object changed, since the shown form may list or display others than its
    // own.
    updateForm();
    if (!mProjectDatabase)
        return;
    ObjectDataBase *db = mProjectDatabase;
    const QString name = Helper::substituteVariables(db->getIndexName(mCurrentLine, index), index, 0);
    ObjectDataBase::INDEX_DATA_T record;
    const bool read = db->getIndexData(mCurrentLine, index, record);

    if (QTreeWidgetItem *item = findIndexItemByPrefix(index)) {
        item->setText(0, QStringLiteral("%1 - %2").arg(indexPrefix(index), name));
        if (read)
            colourItem(item, record.device_class, false);
        return;
    }

    const int segment = segmentOf(index);
    if (segment < 0 || !mSegments[segment])
        return;
    QTreeWidgetItem *item = createIndexItem(index, name);
    if (read)
        colourItem(item, record.device_class, false);
    mSegments[segment]->addChild(item);
    // addChild appends at the end, and sorting by text puts the object at its numeric place thanks
    // to the fixed-width prefix.
    mSegments[segment]->sortChildren(0, Qt::AscendingOrder);
    // The first variable of a hidden segment cannot be seen, because its segment is not in the
    // tree. A count of 1 marks that case, and the delayed rebuild adds the segment.
    if (segment >= 3
        && db->getIndices(mCurrentLine, Segments[segment].first, Segments[segment].last).size() == 1)
        runLater(200, [this] { updateAllTree(); });
}

// Whether the shown editor edits the object or the sub-index: a notice for
// it refreshes the editor, which keeps the user's edits not saved yet.
bool ObjectDictionaryForm::showsItem(quint16 index, quint8 subIndex) const
{
    // Index 0 is also what mShownIndex holds when no object is open, so without this test the next
    // comparison would match.
    if (index == 0)
        return false;
    // An object editor covers all its sub-indices. With the editor of sub-index 3 open, a notice
    // for sub-index 4 of the same object gives false.
    if (index == mShownIndex)
        return mShownSubIndex == 0xFF || mShownSubIndex == subIndex;
    // A mask of the shown object that shows this object too.
    const BaseTreeForm *form = shownForm();
    return form && form->showsObject(index);
}

void ObjectDictionaryForm::addOrModifySub(quint16 index, quint8 subIndex)
{
    if (showsItem(index, subIndex))
        updateForm();
    // Without an object item there is no place for the sub-index; updateAllTree reads it with the
    // rest when it builds the object.
    QTreeWidgetItem *objectItem = getIndexItem(index);
    if (!objectItem || !mProjectDatabase)
        return;
    const QString text = subIndexText(index, subIndex);
    if (QTreeWidgetItem *item = childWithPrefix(objectItem, subPrefix(subIndex))) {
        item->setText(0, text);
        return;
    }
    // Inserted at its place rather than sorted in, as a sort by text would put 10 before 2.
    objectItem->insertChild(findFreeSubIndexInTree(objectItem, subIndex),
                            new QTreeWidgetItem(QStringList(text)));
}

void ObjectDictionaryForm::updateDelete(quint16 index)
{
    // Handles a form that belongs to another object but displays the deleted one as well; the
    // object's own editor is treated below.
    if (index != 0 && index != mShownIndex && showsItem(index, 0))
        updateForm();
    if (index != 0 && index == mShownIndex) {
        // An object replaced elsewhere (deleted and written again) is
        // still there: its editor refreshes as for a change, while its tree
        // item is made anew by the notices that follow. One that is gone
        // takes its editor with it, unsaved.
        if (mProjectDatabase && mProjectDatabase->existIndex(mCurrentLine, index)) {
            updateForm();
        } else {
            // The form hears of the removal before it is deleted, while it can still react.
            if (BaseTreeForm *form = shownForm())
                form->objectRemoved(index);
            clearAndRemoveForm(true);
        }
    }
    // Deleting the item takes it and its sub-indices out of the tree; when there is no item,
    // deleting nullptr does nothing.
    delete findIndexItemByPrefix(index);
}

void ObjectDictionaryForm::updateDelete(quint16 index, quint8 subIndex)
{
    if (showsItem(index, subIndex))
        updateForm();
    // Either lookup may find nothing, for example when the whole object item has already gone;
    // then there is nothing to delete.
    if (QTreeWidgetItem *objectItem = findIndexItemByPrefix(index))
        delete childWithPrefix(objectItem, subPrefix(subIndex));
}

// Returns the position behind the nearest lower sub-index. With children 0, 1 and 4, adding 3
// tries 3 and 2 without success, finds 1 at position 1 and returns 2, which lies before 4. Without
// a lower neighbour the new item goes first.
int ObjectDictionaryForm::findFreeSubIndexInTree(QTreeWidgetItem *objectItem, quint8 subIndex) const
{
    for (int v = subIndex; v > int(subIndex) - 250; --v) {
        if (QTreeWidgetItem *item = childWithPrefix(objectItem, subPrefix(v)))
            return objectItem->indexOfChild(item) + 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Selection and navigation
// ---------------------------------------------------------------------------

void ObjectDictionaryForm::on_treeWidget_itemActivated(QTreeWidgetItem *item, int)
{
    // One user action can raise both the clicked and the activated signal. For an object or
    // sub-index the second call returns early, as its editor is already open.
    itemChosen(item);
}

void ObjectDictionaryForm::on_treeWidget_itemClicked(QTreeWidgetItem *item, int)
{
    itemChosen(item);
}

void ObjectDictionaryForm::on_treeWidget_activated(const QModelIndex &)
{
}

// Sorts out what was chosen in the same way as itemKind and opens the matching form.
void ObjectDictionaryForm::itemChosen(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const QString text = item->text(0);
    if (!item->parent()) {
        // The variable segments have no form of their own.
        for (int i = 0; i < 3; ++i) {
            if (text == tr(Segments[i].name)) {
                segmentSelected(SegmentType(i));
                return;
            }
        }
        return;
    }
    if (text.startsWith(QLatin1String("0x"), Qt::CaseSensitive)) {
        if (const quint16 index = parseIndexString(text))
            indexSelected(index);
        return;
    }
    // The parse result is kept here so that a text without a number opens nothing instead of
    // sub-index 0.
    bool ok = false;
    const quint32 sub = text.section(QLatin1Char(' '), 0, 0).toUInt(&ok, 0);
    if (ok)
        subIndexSelected(parseIndexString(item->parent()->text(0)), quint8(sub));
}

// Shows the form for adding objects to a segment. No object is open then: mShownIndex stays 0, and
// showsItem relies on the form's showsObject.
void ObjectDictionaryForm::segmentSelected(ObjectDictionaryForm::SegmentType segment)
{
    // Only the first three segments have a form.
    if (segment < CommunicationSegment || segment > DeviceProfileSegment)
        return;
    // Removing and adding a form makes the splitter share out its space again, so the widths are
    // noted before and restored at the end.
    const QList<int> sizes = ui->splitter->sizes();
    saveAndRemoveForm(false);
    auto *form = new ManufacturerSegmentForm(nullptr);
    mSegmentForm = form;
    form->setImportFinishedFlag(referenceObjectsReady);
    form->setMember(mCurrentLine, mProjectDatabase, mAdditionalDatabase, mExpertFlag);
    // updateData proposes the first free index from here on, so it has to be set first; for the
    // device profile segment it is 0x6000.
    form->setStartIndex(Segments[segment].first);
    form->updateData();
    showForm(form);
    ui->splitter->setSizes(sizes);
}

void ObjectDictionaryForm::indexSelected(quint16 index)
{
    // Choosing the open object again keeps its editor, along with the edits and the tab.
    if (mShownIndex == index && mShownSubIndex == 0xFF)
        return;
    const QList<int> sizes = ui->splitter->sizes();
    QString tab;
    // The tab is carried over to the new editor, so that a user can go through objects on the same
    // tab. It must be read before saveAndRemoveForm deletes the form it comes from.
    if (mLastIndexForm)
        tab = mLastIndexForm->getActiveTab();
    else if (mLastSubIndexForm)
        tab = mLastSubIndexForm->getActiveTab();
    saveAndRemoveForm(false);

    const bool editable = mExpertFlag || (index >= 0x2000 && index <= 0x5FFF);
    auto *form = new IndexForm(nullptr);
    mLastIndexForm = form;
    form->setMember(mCurrentLine, index, mProjectDatabase, editable, mAdditionalDatabase);
    form->enableMetaData(generalSetting("metadata"));
    showForm(form);
    form->updateData();
    form->setActiveTab(tab);
    // mShownSubIndex already holds 0xFF from the removal above, which marks this as the editor of
    // the whole object.
    mShownIndex = index;
    ui->splitter->setSizes(sizes);
}

// Works like indexSelected, but asks the last sub-index editor for the tab first and the object
// editor second.
void ObjectDictionaryForm::subIndexSelected(quint16 index, quint8 sub)
{
    if (mShownIndex == index && mShownSubIndex == sub)
        return;
    const QList<int> sizes = ui->splitter->sizes();
    QString tab;
    if (mLastSubIndexForm)
        tab = mLastSubIndexForm->getActiveTab();
    else if (mLastIndexForm)
        tab = mLastIndexForm->getActiveTab();
    saveAndRemoveForm(false);

    auto *form = new SubIndexForm(nullptr);
    mLastSubIndexForm = form;
    form->setMember(mCurrentLine, index, sub, mProjectDatabase, isEditable(index));
    form->enableMetaData(generalSetting("metadata"));
    // The setting says show while the form expects hide, so a missing setting hides the rarely
    // used fields.
    form->setHideRarelyUsedSettings(!generalSetting("rarelyused"));
    showForm(form);
    form->updateData();
    form->setActiveTab(tab);
    // Both values are set: with 0xFF left in mShownSubIndex, notices for every sub-index of the
    // object would refresh this editor.
    mShownIndex = index;
    mShownSubIndex = sub;
    ui->splitter->setSizes(sizes);
}

// Finds the object's item, clears the old selection and opens the item with its segment. The
// result goes to *hit, which is nullptr when nothing was found; callers must test it.
void ObjectDictionaryForm::gotoObjectItem(quint16 index, QTreeWidgetItem **hit)
{
    // Equal sizes bring back a side that the user had collapsed.
    ui->splitter->setSizes({100, 100});
    const QList<QTreeWidgetItem *> hits =
        ui->treeWidget->findItems(QStringLiteral("0x") + QString::number(index, 16),
                                  Qt::MatchContains | Qt::MatchRecursive);
    if (hits.isEmpty()) {
        *hit = nullptr;
        return;
    }
    *hit = hits.first();
    ui->treeWidget->selectionModel()->clear();
    if ((*hit)->parent())
        (*hit)->parent()->setExpanded(true);
    (*hit)->setExpanded(true);
}

void ObjectDictionaryForm::showItem(QTreeWidgetItem *item)
{
    // A jump from elsewhere (a link of the generator output) lands in the
    // visible part of the tree.
    for (QTreeWidgetItem *parent = item->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    ui->treeWidget->scrollToItem(item);
}

void ObjectDictionaryForm::gotoIndex(quint16 index)
{
    QTreeWidgetItem *hit = nullptr;
    gotoObjectItem(index, &hit);
    if (!hit)
        return;
    hit->setSelected(true);
    showItem(hit);
    // Selecting an item in code raises neither the clicked nor the activated signal, so the editor
    // is opened explicitly.
    indexSelected(index);
    ui->treeWidget->setFocus();
}

void ObjectDictionaryForm::gotoSubIndex(quint16 index, quint8 sub)
{
    QTreeWidgetItem *hit = nullptr;
    gotoObjectItem(index, &hit);
    if (!hit)
        return;
    // If the tree has no such sub-index, the object item is what gets scrolled into view.
    QTreeWidgetItem *shown = hit;
    for (int i = 0; i < hit->childCount(); ++i) {
        QTreeWidgetItem *child = hit->child(i);
        const quint32 number = child->text(0).section(QStringLiteral(" - "), 0, 0).toUInt(nullptr, 0);
        // Compared as a number, so that 1 does not match 10.
        if (quint8(number) == sub) {
            child->setSelected(true);
            shown = child;
            break;
        }
    }
    showItem(shown);
    subIndexSelected(index, sub);
    ui->treeWidget->setFocus();
    ui->treeWidget->setFocusPolicy(Qt::StrongFocus);
}
