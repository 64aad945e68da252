#ifndef INDEXFORM_H
#define INDEXFORM_H

#include "basetreeform.h"

#include <QHash>
#include <QPointer>

class BaseObjectMask;
class QAction;
class QComboBox;
class QTableWidgetItem;

namespace Ui {
class IndexForm;
}

// The editor of one object: its attributes, description and data type, an
// overview of its sub-indices (editable in the table in expert editing),
// the object's mask when it has one, and "Add SubIndex".
class IndexForm : public BaseTreeForm
{
    Q_OBJECT

public:
    explicit IndexForm(QWidget *parent = nullptr);
    ~IndexForm() override;

    // Writes the attributes the user changed over the object as the
    // project holds it (and the mask's edits); an object removed elsewhere
    // is not brought back.
    bool saveData() override;
    // Refills the attributes the user left alone.
    bool updateData() override;
    bool hasUserEdits() const override;
    // Every object the mask shows.
    bool showsObject(quint16 index) const override;

    // Binds the form to one object; false, keeping nothing, without a
    // project database.
    bool setMember(quint8 line, quint16 index, ObjectDataBase *database, bool editable,
                   ObjectDataBase *additionalDatabase);
    QString getActiveTab() const;
    void setActiveTab(const QString &title);

private slots:
    void on_btnAddSubIndex_clicked();
    void on_btnResetChanges_2_clicked();
    void on_btnExpertEditing_clicked();
    void on_btnReset_clicked();
    void on_cbFocusOverview_clicked(bool checked);
    void on_tblOverview_currentCellChanged(int currentRow, int currentColumn, int previousRow,
                                           int previousColumn);
    void on_tblOverview_cellChanged(int row, int column);
    void on_tblOverview_customContextMenuRequested(const QPoint &pos);
    void copyValuesInOverview();
    void on_tblAttributes_2_itemChanged(QTableWidgetItem *item);

private:
    // Fills the form; with keepEdits the user's edits not saved yet stay
    // in their fields.
    bool refresh(bool keepEdits);
    // Ties the fields to the record members they show.
    void bindFields();
    void bindMetaData();
    void showValue(const QString &name, const QVariant &value);
    // The attributes the user changed since the fill, with what they show.
    QHash<QString, QVariant> changedFields() const;
    void fillOverview();
    void writeBackOverview();
    QString nextSubIndexName(const QString &previous, quint8 newSub) const;

    Ui::IndexForm *ui;
    quint16 mIndex = 0;
    QPointer<QComboBox> mDataTypeBox;
    QPointer<QComboBox> mCategoryBox;
    QPointer<BaseObjectMask> mMask;
    QPointer<QAction> mCopyAction;
    ObjectDataBase::INDEX_DATA_T mRecord;
    RecordEdits<ObjectDataBase::INDEX_DATA_T> mEdits;
    // The overview's variable name cells in expert editing, by sub-index:
    // a name typed there counts in the device's names until it is written
    // (StoredEdits::bindName). The cells' edits themselves are written by
    // writeBackOverview.
    StoredEdits mOverviewNames;
    // Filled once: the fields have their bases.
    bool mFilled = false;
    bool mExpertEditing = false;
    bool mModified = false;
    bool mMaskFocus = false;
};

#endif // INDEXFORM_H
