#ifndef PDOMAPPINGMASKFORM_H
#define PDOMAPPINGMASKFORM_H

#include "baseobjectmask.h"

#include <QPointer>

#include <memory>

class QAction;
class QTableWidget;
class QTableWidgetItem;

namespace Ui {
class PdoMappingMaskForm;
}

// The mask of a PDO or SRDO mapping object: on the left the sub-objects of
// the line that the mapping may take, on the right the entries of the
// mapping, one row each, bound to the entry it shows. saveData writes what
// the user did to the rows (added, removed, moved) over the entries as the
// project holds them, with the count in sub-index 0 and the access type of
// the chosen mode.
class PdoMappingMaskForm : public BaseObjectMask
{
    Q_OBJECT

public:
    enum PDO_Type { RPDO = 0, TPDO = 1, SRDO = 2 };

    explicit PdoMappingMaskForm(PDO_Type type, QWidget *parent = nullptr);
    ~PdoMappingMaskForm() override;

    bool saveData() override;
    bool updateData() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Refills the right table from the mapping object's entries.
    void fillMappedTable();
    // Refills the left table with the sub-objects the mapping may take.
    void fillMappableTable();
    // Inserts one row into the left table.
    void addMappableObject(quint16 index, quint8 subIndex, quint8 bits, const QString &name, quint16 row);

    // The row's items, taken out of the table (the row stays, empty), and
    // back into a row.
    static QList<QTableWidgetItem *> takeRow(QTableWidget *table, int row);
    static void setRow(QTableWidget *table, int row, const QList<QTableWidgetItem *> &items);

public slots:
    void displayMappedContextMenu(const QPoint &point);
    void displayMappableContextMenu(const QPoint &point);
    void deleteMappedObject();
    void reverseMappedObjects();
    void shuffleMappedObjects();
    void upMappedObject();
    void downMappedObject();
    // Adds the selected rows of the left table to the mapping, within the
    // entry and size limits.
    void addMappableObject();
    void on_comboBox_currentIndexChanged(int index);

private:
    // One row of the left table, its name as shown.
    void insertMappableRow(quint16 index, quint8 subIndex, quint8 bits, const QString &shown, int row);
    void swapRows(int first, int second);
    void appendMappedRow(const QStringList &texts);
    // The distinct rows of the table's selected items, in selection order.
    static QList<int> selectedRows(const QTableWidget *table);
    // Whether the widget is enabled within the mask, whatever the host
    // does with the mask itself.
    bool enabledHere(const QWidget *widget) const;
    void limitMessage(const QString &text, const QString &informative) const;
    bool isDynamic() const;
    // The entry a row of the mapping shows.
    quint32 rowValue(int row) const;
    ObjectDataBase::SUBINDEX_DATA_T newEntry(const ObjectDataBase::SUBINDEX_DATA_T &model, quint8 entry) const;
    // False when the project refused a write.
    bool applyMode(const QString &access, quint8 implementation);
    // The mode and the count take what they show as their base.
    void rememberSaved();

    Ui::PdoMappingMaskForm *ui;
    std::unique_ptr<StoredEntries> mEntries;
    PDO_Type mType;
    quint16 mMaxMappingLength = 64;
    bool mDamFlag = false;
    // Set while updateData fills the controls: their change handlers then
    // neither mark the mask modified nor refill the left table.
    bool mFilling = false;

    QPointer<QAction> mUpAction;
    QPointer<QAction> mDownAction;
};

#endif // PDOMAPPINGMASKFORM_H
