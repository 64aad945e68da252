#ifndef SUBINDEXFORM_H
#define SUBINDEXFORM_H

#include "basetreeform.h"

#include <QHash>
#include <QPointer>

class QAction;
class QComboBox;
class QTableWidget;
class QTableWidgetItem;

namespace Ui {
class SubIndexForm;
}

// The editor of one sub-index: its CANopen attributes, how the stack
// implements it, and its description. Which cells can be changed follows
// the editable flag, the sub-indices the stack manages itself, those the
// network tool manages, and sub-indices shared by all lines.
class SubIndexForm : public BaseTreeForm
{
    Q_OBJECT

public:
    explicit SubIndexForm(QWidget *parent = nullptr);
    ~SubIndexForm() override;

    // Writes the fields the user changed over the sub-index as the project
    // holds it; a sub-index removed elsewhere is not brought back.
    bool saveData() override;
    // Refills the fields the user left alone.
    bool updateData() override;
    bool hasUserEdits() const override;

    // Binds the form to sub-index sub of object index in the line.
    bool setMember(quint8 line, quint16 index, quint8 sub, ObjectDataBase *projectDatabase, bool editable);
    // Hides or shows the rows of rarely used attributes and refreshes.
    void setHideRarelyUsedSettings(bool hide);
    QString getActiveTab() const;
    void setActiveTab(const QString &title);
    // Whether the stack manages the sub-index itself: its implementation
    // settings are then fixed.
    static bool isStackObject(quint16 index, quint8 sub);

private slots:
    void on_btnResetChanges_clicked();
    void dataTypeChanged(int index);
    void limitCheckChanged(int index);
    void displayContextMenuImplementation(QPoint point);
    void displayContextMenuAttributes(QPoint point);
    void adjustSize();
    void convertHexDec();
    void on_tblAttributes_itemChanged(QTableWidgetItem *item);
    void implementationChanged(int index);

private:
    QComboBox *newBox(QTableWidget *table, int row, const QList<QPair<QString, QVariant>> &choices,
                      const QVariant &value);
    QComboBox *yesNoBox(QTableWidget *table, int row, bool value);
    QComboBox *box(const QTableWidget *table, int row) const;
    // Fills the form; with keepEdits the user's edits not saved yet stay
    // in their fields.
    bool refresh(bool keepEdits);
    // Ties the fields to the record members they show.
    void bindFields();
    void bindMetaData();
    // Shows a value in the field.
    void showValue(const QString &name, const QVariant &value);
    // The fields the user changed since the fill, with what they show.
    QHash<QString, QVariant> changedFields() const;
    int shownDataType() const;
    QString text(const QTableWidget *table, int row) const;

    // The steps of a refresh, in this order.
    QComboBox *showAttributes(const ObjectDataBase::SUBINDEX_DATA_T &record,
                              const ObjectDataBase::INDEX_DATA_T &object);
    void showImplementation(const ObjectDataBase::SUBINDEX_DATA_T &record);
    void applyDataTypeRules(const ObjectDataBase::SUBINDEX_DATA_T &record, QComboBox *limitCheck);
    void lockForNonExpert(bool entryCount);
    void lockStackRows();
    void showRarelyUsedRows();

    Ui::SubIndexForm *ui;
    quint16 mIndex = 0;
    quint8 mSubIndex = 0;
    QPointer<QComboBox> mDataTypeBox;
    ObjectDataBase::SUBINDEX_DATA_T mRecord;
    RecordEdits<ObjectDataBase::SUBINDEX_DATA_T> mEdits;
    // Filled once: the fields have their bases.
    bool mFilled = false;
    QPointer<QAction> mSizeAction;
    QPointer<QAction> mConversionAction;
    quint16 mStringLength = 0;
    bool mHideRarelyUsed = true;
};

#endif // SUBINDEXFORM_H
