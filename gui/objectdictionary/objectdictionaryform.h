#ifndef OBJECTDICTIONARYFORM_H
#define OBJECTDICTIONARYFORM_H

#include "basemainform.h"

#include <QMap>
#include <QModelIndex>
#include <QPoint>
#include <QPointer>

class BaseTreeForm;
class IndexForm;
class QAction;
class QTreeWidgetItem;
class SubIndexForm;

namespace Ui {
class ObjectDictionaryForm;
}

// The page "CANopen Object Dictionary": the objects of the current line in
// a tree grouped by segment, and beside it one editor form for the selected
// segment, object or sub-index. Edits go to the project database; the tree
// and the shown form follow its change notifications.
class ObjectDictionaryForm : public BaseMainForm
{
    Q_OBJECT
    // Set by the main window once the reference profile import has ended.
    Q_PROPERTY(bool referenceObjectsReady MEMBER referenceObjectsReady)

public:
    // What the tree's current item is.
    enum SelectionType { NoSelection = 0, SegmentSelection = 1, IndexSelection = 2, SubIndexSelection = 3 };
    enum SegmentType { CommunicationSegment = 0, ManufacturerSegment = 1, DeviceProfileSegment = 2 };

    explicit ObjectDictionaryForm(QWidget *parent = nullptr);
    ~ObjectDictionaryForm() override;

    // On a J1939 line with CiA 510 server support every segment is editable.
    Q_INVOKABLE void setOnlyCia510Flag(bool flag);
    bool setAdditionalDataBase(ObjectDataBase *database);
    bool eventFilter(QObject *watched, QEvent *event) override;

    int getCurSelectionType() const;
    quint16 getCurrentIndex() const;
    // Index and sub-index of the current sub-index item; false, leaving
    // both untouched, when the current item is no sub-index item.
    bool getCurrentSubIndex(quint16 &index, quint8 &subIndex) const;
    static quint16 parseIndexString(const QString &text);
    static quint8 parseSubIndexString(const QString &text);

    // The shown form saves and goes; with addEmpty the empty form follows.
    void saveAndRemoveForm(bool addEmpty);
    // As saveAndRemoveForm, dropping the form's unsaved edits.
    void clearAndRemoveForm(bool addEmpty);
    // The shown form refills itself from the project database.
    void updateForm();

    // Gives item and its descendants the expansion remembered before the
    // filter was used (no entry: collapsed) and shows them.
    void resetExpandedState(QTreeWidgetItem *item);
    // Edit menu and Delete key: the command for the current object or
    // sub-index, after the shown form has saved its edits.
    void menuActionRequest(BaseMainForm::MenuActionType action) override;

    // The object item of index (exact "0x" and four lower-case digits).
    QTreeWidgetItem *getIndexItem(quint16 index) const;

    // The sub-indices from 1 to one below the highest that the object of
    // the current line lacks, ascending.
    QList<quint8> getIndexGaps(quint16 index) const;
    // Moves sub-index sub of index in the current line to (targetLine,
    // targetIndex, targetSub), replacing what is there, and brings both
    // objects' entry counts up to date; false when nothing was moved.
    bool moveSub(quint16 index, quint8 sub, quint8 targetLine, quint16 targetIndex, quint8 targetSub);

    void segmentSelected(ObjectDictionaryForm::SegmentType segment);
    void indexSelected(quint16 index);
    void subIndexSelected(quint16 index, quint8 sub);

    // Refresh of single items after one change.
    void addOrModifyIndex(quint16 index);
    void addOrModifySub(quint16 index, quint8 subIndex);
    void updateDelete(quint16 index);
    void updateDelete(quint16 index, quint8 subIndex);
    int findFreeSubIndexInTree(QTreeWidgetItem *objectItem, quint8 subIndex) const;

    // The reference profile import has ended (reference objects may be
    // offered by the segment form).
    bool referenceObjectsReady = false;

public slots:
    void displayContextMenu(QPoint pos);
    // Object commands on the current or the selected object items.
    void deleteIndex();
    // Sub-index commands on the current or the selected sub-index items.
    void deleteSub();
    void duplicateIndex();
    void duplicateSub();
    void addSpecificSub();
    void copyIndex();
    void pasteIndex();
    void pasteIndexAt();
    void cutIndex();
    void saveData() override;
    void updateData(ObjectDataBase::ChangeSet modification) override;
    void handleExpertMode(bool exportModeActive) override;
    // The segment menu's commands that set one attribute of every sub-index.
    void handleHiddenExtraCommand();
    void clearSegment();
    void gotoIndex(quint16 index);
    void lineHandle(quint8 line);
    void gotoSubIndex(quint16 index, quint8 sub);
    void insertSubGapBefore();
    void insertSubGapAfter();
    void moveSubTo();

private slots:
    void on_treeWidget_itemActivated(QTreeWidgetItem *item, int column);
    void on_treeWidget_itemClicked(QTreeWidgetItem *item, int column);
    void on_treeWidget_activated(const QModelIndex &index);
    void updateAllTree();
    void on_leFilter_textChanged(const QString &text);

private:
    BaseTreeForm *shownForm() const;
    bool showsItem(quint16 index, quint8 subIndex) const;
    void showForm(BaseTreeForm *form);
    void itemChosen(QTreeWidgetItem *item);
    QTreeWidgetItem *findIndexItemByPrefix(quint16 index) const;
    QTreeWidgetItem *createIndexItem(quint16 index, const QString &name) const;
    static QList<QTreeWidgetItem *> createSubIndexItems(quint16 index, const QMap<quint32, QString> &names);
    QString subIndexText(quint16 index, quint8 subIndex) const;
    static QString subIndexText(quint16 index, quint8 subIndex, const QString &name);
    void gotoObjectItem(quint16 index, QTreeWidgetItem **hit);
    void showItem(QTreeWidgetItem *item);
    void dropHiddenSegments();
    bool isEditable(quint16 index) const;
    void createActions();
    // What an item is, as getCurSelectionType tells it for the current one.
    static int itemKind(const QTreeWidgetItem *item);
    // The selected items of one kind (IndexSelection or SubIndexSelection),
    // in the tree's order.
    QList<QTreeWidgetItem *> selectedItemsOfKind(int kind) const;
    bool isCompoundObject(quint16 index) const;
    bool confirmDeletion(int count);
    // When the shown editor belongs to object index, it saves its edits and
    // the empty form takes its place.
    void releaseShownEditorOf(quint16 index);
    bool copyCurrentIndex();
    void deleteObject(quint16 index);
    // Writes the object's highest sub-index as sub-index 0's value; true
    // when sub-index 0 is shared in all lines.
    bool updateEntryCount(quint16 index);
    bool copySubToFreePlace(quint16 index, quint8 sub);

    Ui::ObjectDictionaryForm *ui;
    QPointer<BaseTreeForm> mSegmentForm;
    QPointer<SubIndexForm> mLastSubIndexForm;
    QPointer<IndexForm> mLastIndexForm;
    quint8 mCurrentLine = 0;
    quint16 mShownIndex = 0;
    quint8 mShownSubIndex = 0xFF;
    bool mExpertFlag = true;
    QTreeWidgetItem *mSegments[5] = {};
    QPointer<ObjectDataBase> mAdditionalDatabase;
    QMap<QTreeWidgetItem *, bool> mExpandedState;
    // The context-menu actions, in the order of ActionField.
    enum ActionField {
        SetDefaultAction, ClearDefaultAction, SetLimitAction, ClearLimitAction, SetDefaultEdsAction,
        ClearDefaultEdsAction, ManagedVariablesAction, ClearSegmentAction, RemoveIndexAction, RemoveSubAction,
        DuplicateIndexAction, DuplicateSubAction, AddSubNextAction, AddSubAtAction, CopyIndexAction,
        CutIndexAction, PasteIndexAction, IncrementSubAction, DecrementSubAction, MoveSubAction, ActionCount
    };
    QPointer<QAction> mActions[ActionCount];
};

#endif // OBJECTDICTIONARYFORM_H
