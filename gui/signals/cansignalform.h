#ifndef CANSIGNALFORM_H
#define CANSIGNALFORM_H

#include <QPointer>

#include "basemainform.h"
#include "objectdatabase.h"
#include "storedrows.h"

class QAction;
class QComboBox;
class QTableWidgetItem;
class QTreeWidgetItem;
class Ui_CANSignalForm;

// The page on which the raw CAN messages (CAN-IDs) of a line and their
// signals are edited, beside the project's numbers of dynamic indication
// functions of the generated raw CAN code. The panel's and the signal
// table's edits stay in the widgets and are written back through the
// database when the CAN-ID is left, a signal is added or removed, or the
// page is saved.
class CANSignalForm : public BaseMainForm
{
    Q_OBJECT

public:
    // The page's own requests of its (always disabled) copy commands; the
    // main window's Edit menu reaches the base's handler instead.
    enum MenuActionType {
        CopyRequest = 0,
        CutRequest = 1,
        PasteRequest = 2,
        DeleteRequest = 3,
        DuplicateRequest = 4
    };

    static constexpr quint32 NoCANID = 0xFFFFFFFF;

    explicit CANSignalForm(QWidget *parent = nullptr);
    ~CANSignalForm() override;

    static void setValueInCombobox(QComboBox *box, const QVariant &value);

    // 0 no current item, 1 transmit branch, 2 receive branch, 3 a CAN-ID.
    int getCurElementType() const;
    // 0 no current item, 1 in the transmit branch, 2 in the receive branch.
    int getCurBranchType() const;
    // The current item's identifier (bit 29 for an extended one), else
    // NoCANID; sets the current direction by the item's branch.
    quint32 getCurCANID();

    quint32 currentCANID() const { return mCurrentCANID; }
    quint8 currentLine() const { return mCurrentLine; }

    using BaseMainForm::menuActionRequest;
    void menuActionRequest(CANSignalForm::MenuActionType action);

public slots:
    void updateData(ObjectDataBase::ChangeSet modification) override;
    void saveData() override;
    void handleExpertMode(bool) override {}
    void lineHandle(quint8 line);

    void updateTree();
    void addOrUpdateCANIDinTree(quint8 direction, quint32 id);
    void updateCANIDData();
    void saveCANIDData();
    void updateCANIDSettings();
    void saveCANIDSettings();
    void fillDataElementTable();
    void updateStatusLine();

    void addCANIDSlot();
    void delCANIDSlot();
    void addDataElementSlot();
    void delDataElementSlot();
    void copyCANIDSlot();
    void cutCANIDSlot();
    void pasteCANIDSlot();

private slots:
    void on_treeWidget_customContextMenuRequested(const QPoint &pos);
    void on_tableDataElement_customContextMenuRequested(const QPoint &pos);
    void on_treeWidget_itemActivated(QTreeWidgetItem *item, int column);
    void on_treeWidget_itemClicked(QTreeWidgetItem *item, int column);
    void on_edtCANIDName_textChanged(const QString &text);
    void handleMVChanged(bool checked);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void on_tableWidget_2_customContextMenuRequested(const QPoint &pos);
    QString itemText(quint32 id, const QString &name) const;
    QTreeWidgetItem *makeCANIDItem(quint32 id, const QString &name) const;
    QTreeWidgetItem *findCANIDItem(QTreeWidgetItem *branch, quint32 id) const;
    void setPanelEnabled(bool enabled);
    void clearDataElementTable();
    void insertDataElementRow(int row, const ObjectDataBase::DataElement *element);
    void applyManagedRule(int row, bool managed);
    // Colours the rows by byte boundaries and counts signals, bits and
    // bytes, then rewrites the status line.
    void recountRows();
    quint16 rowWidth(int row) const;
    quint16 rowDataType(int row) const;
    void bindShownMessage();
    // How the shown message and its signals reach the project.
    StoredItem<ObjectDataBase::CANID, ObjectDataBase::DataElement>::Access shownMessage();
    void followShownMessage();
    void refreshCounters(bool keepTyped);
    int warn(const QString &title, const QString &text);

    Ui_CANSignalForm *ui;
    quint8 mCurrentLine = 0;
    quint8 mCurrentDirection = 0;
    quint32 mCurrentCANID = NoCANID;
    // The direction in which the shown CAN-ID was loaded; its save uses it
    // even when a menu has since pointed the current direction elsewhere.
    quint8 mShownDirection = 0;
    // The panel's fields and signal rows, each with the value it was filled
    // with: a save writes only what the user changed.
    StoredItem<ObjectDataBase::CANID, ObjectDataBase::DataElement> mShown;
    // Rows were added or removed since the load: the save numbers the
    // signals and their positions 0, 1, 2 ... in table order; otherwise each
    // keeps its stored number and position.
    bool mSignalRowsRearranged = false;
    qint32 mSignalRowForRemoval = -1;
    bool mTransmitBranchSelected = false;
    // The counter cells by their general settings.
    StoredEdits mCounters;
    quint16 mTotalBytes = 0;
    quint16 mSignalRowCount = 0;
    quint16 mTotalBits = 0;
    QTreeWidgetItem *mTransmitBranch = nullptr;
    QTreeWidgetItem *mReceiveBranch = nullptr;
    QPointer<QAction> mAddCANID, mDelCANID, mAddSignal, mDelSignal, mCopyCANID, mCutCANID,
        mPasteCANID;
};

#endif // CANSIGNALFORM_H
