#ifndef MPDO_DISPACHTERFORM_H
#define MPDO_DISPACHTERFORM_H

#include "baseobjectmask.h"

#include <memory>

namespace Ui {
class MPDO_DispachterForm;
}

// The mask of the MPDO object dispatching lists 0x1FD0 to 0x1FFF: one
// table row per entry with its block size, local index and sub-index and
// the sender's index, sub-index and node-ID, each row bound to the entry
// it shows. A save writes the user's edits over the entries as the project
// holds them; rows added, removed or moved renumber the entries
// "Dispatch 1" to "Dispatch n" in table order.
class MPDO_DispachterForm : public BaseObjectMask
{
    Q_OBJECT

public:
    // Sub-index 0 holds the count, so a list has at most 254 entries.
    static constexpr int MaxEntries = 254;

    explicit MPDO_DispachterForm(QWidget *parent = nullptr);
    ~MPDO_DispachterForm() override;

    bool saveData() override;
    bool updateData() override;

public slots:
    // Inserts an empty row below the current one, or at the end; nothing at
    // MaxEntries rows.
    void on_btnAdd_clicked();
    void on_btnRemove_clicked();
    void on_btnRemoveAll_clicked();

private:
    void insertEntry(int row, const QStringList &cells);

    Ui::MPDO_DispachterForm *ui;
    std::unique_ptr<StoredEntries> mEntries;
};

#endif // MPDO_DISPACHTERFORM_H
