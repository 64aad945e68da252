#ifndef J1939SIGNALFORM_H
#define J1939SIGNALFORM_H

#include <QList>
#include <QPointer>

#include "basemainform.h"
#include "objectdatabase.h"
#include "storedrows.h"

class PGNImportDialog;
class QAction;
class QComboBox;
class QTableWidget;
class QTableWidgetItem;
class QTreeWidgetItem;
class Ui_J1939SignalForm;

// The page on which the J1939 parameter groups of a line are edited: a tree
// of the line's transmit and receive PGNs beside those the stack handles,
// the selected PGN's properties with its SPN table, and the commands that
// add, import, remove, copy, cut and paste PGNs. Edits stay in the widgets
// and are written back through the database when the PGN is left.
class J1939SignalForm : public BaseMainForm
{
    Q_OBJECT

public:
    explicit J1939SignalForm(QWidget *parent = nullptr);
    ~J1939SignalForm() override;

    static quint32 getPGNforDM(quint8 dm);
    static void setValueInCombobox(QComboBox *box, const QVariant &value);

    int getCurElementType() const;
    int getCurBranchType() const;
    qint32 getCurPGN();
    qint32 getParentPGN();
    qint32 currentPGN() const { return mCurrentPGN; }
    quint8 currentLine() const { return mCurrentLine; }
    const QList<quint32> &stackHandledPGNs() const { return mStackPGNs; }

public slots:
    void menuActionRequest(BaseMainForm::MenuActionType action) override;
    void updateData(ObjectDataBase::ChangeSet modification) override;
    void saveData() override;
    void handleExpertMode(bool) override {}
    void lineHandle(quint8 line);
    void newDatabaseSlot();

    void updateTree();
    void addOrUpdatePGNinTree(quint8 direction, quint32 pgn);
    void updatePGNData();
    void savePGNData();
    void updateStatusLine();
    void fillSPNTable();

    void addPGNSlot();
    void delPGNSlot();
    void importPGNSlot();
    void copyPGNSlot();
    void cutPGNSlot();
    void pastePGNSlot();
    void addSPNSlot();
    void delSPNSlot();
    void moveSpnUp();
    void moveSpnDown();

private slots:
    void on_leFilter_textChanged(const QString &text);
    void on_treeWidget_customContextMenuRequested(const QPoint &pos);
    void on_tableSPN_customContextMenuRequested(const QPoint &pos);
    void on_treeWidget_itemActivated(QTreeWidgetItem *item, int column);
    void on_treeWidget_itemClicked(QTreeWidgetItem *item, int column);
    void on_edtPgnName_textChanged(const QString &text);
    void on_cbSDM_stateChanged(int state);
    void handleSPNDataTypeChanged(int index);
    void handleMVChanged(bool checked);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void on_tableWidget_2_customContextMenuRequested(const QPoint &pos);
    void copyPgn(quint32 pgn);
    void pastePgn(quint32);
    void clearSPNTable();
    void setPanelEnabled(bool enabled);
    void applyManagedRule(int row, bool managed);
    void insertSPNRow(int row, const ObjectDataBase::SPN *spn);
    void bindShownGroup();
    // How the shown group and its SPNs reach the project.
    StoredItem<ObjectDataBase::PGN, ObjectDataBase::SPN>::Access shownGroup();
    void followShownGroup();
    void showTimingLabels(bool safe, quint8 direction);
    void countSPNRows();
    void swapRows(int a, int b);
    QList<QTableWidgetItem *> takeRow(QTableWidget *table, int row);
    void setRow(QTableWidget *table, int row, const QList<QTableWidgetItem *> &items);
    QTreeWidgetItem *makePGNItem(quint32 pgn, const ObjectDataBase::PGN &record);
    void colourPGNItem(QTreeWidgetItem *item, quint32 pgn, bool safe);
    int warn(const QString &title, const QString &text);

    quint8 mDataTypeTailCount = 2;
    Ui_J1939SignalForm *ui;
    QPointer<PGNImportDialog> mImportDialog;
    quint8 mCurrentLine = 0;
    quint8 mCurrentDirection = 0;
    // The direction of the PGN in the panel, set only when a PGN is loaded;
    // its rows are saved under it.
    quint8 mShownDirection = 0;
    qint32 mCurrentPGN = -1;
    quint16 mTotalBytes = 0;
    // The panel's fields and SPN rows, each with the value it was filled
    // with: a save writes only what the user changed.
    StoredItem<ObjectDataBase::PGN, ObjectDataBase::SPN> mShown;
    // Rows were added, removed or moved since the load: the save numbers
    // the positions 0, 1, 2 ... in table order; otherwise each SPN keeps
    // its stored position.
    bool mSPNRowsRearranged = false;
    qint32 mSPNRowForRemoval = -1;
    bool mTransmitBranchSelected = false;
    QTreeWidgetItem *mTransmitBranch = nullptr;
    QTreeWidgetItem *mReceiveBranch = nullptr;
    QTreeWidgetItem *mStackBranch = nullptr;
    QTreeWidgetItem *mDiagBranch = nullptr;
    QPointer<QAction> mAddPGN, mDelPGN, mImportPGN, mAddSPN, mDelSPN, mCopyPGN, mCutPGN,
        mPastePGN, mMoveUp, mMoveDown;
    QList<quint32> mStackPGNs;
    quint16 mSPNRowCount = 0;
    quint16 mTotalBits = 0;
    ObjectDataBase::PGN mPGNClipboard;
    QList<ObjectDataBase::SPN> mSPNClipboard;
};

#endif // J1939SIGNALFORM_H
