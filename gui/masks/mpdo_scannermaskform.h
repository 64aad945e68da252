#ifndef MPDO_SCANNERMASKFORM_H
#define MPDO_SCANNERMASKFORM_H

#include "baseobjectmask.h"

#include <memory>

namespace Ui {
class MPDO_ScannerMaskForm;
}

// The mask of the MPDO object scanner lists 0x1FA0 to 0x1FCF: one table
// row per entry with the index, sub-index and block size it packs and the
// name of the object it points to, each row bound to the entry it shows.
// A save writes the user's edits over the entries as the project holds
// them; rows added, removed or moved renumber the entries "Scan 1" to
// "Scan n" in table order.
class MPDO_ScannerMaskForm : public BaseObjectMask
{
    Q_OBJECT

public:
    // Sub-index 0 holds the count, so a list has at most 254 entries.
    static constexpr int MaxEntries = 254;

    explicit MPDO_ScannerMaskForm(QWidget *parent = nullptr);
    ~MPDO_ScannerMaskForm() override;

    bool saveData() override;
    bool updateData() override;

public slots:
    // Inserts an empty row below the current one, or at the end; nothing at
    // MaxEntries rows.
    void on_btnAdd_clicked();
    void on_btnRemove_clicked();
    void on_btnRemoveAll_clicked();
    void on_tblScannerList_cellChanged(int row, int column);

private:
    void insertEntry(int row, const QStringList &cells, const QString &name);
    // The name of the sub-object an entry points to.
    QString entryName(quint16 index, quint8 subIndex) const;

    Ui::MPDO_ScannerMaskForm *ui;
    std::unique_ptr<StoredEntries> mEntries;
    // Set while the mask fills or changes the table itself.
    bool mBusy = false;
};

#endif // MPDO_SCANNERMASKFORM_H
