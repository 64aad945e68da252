#ifndef NMT_1F81_MASKFORM_H
#define NMT_1F81_MASKFORM_H

#include "baseobjectmask.h"

#include <QPointer>

#include <memory>

class QAction;
class QCheckBox;
class QSpinBox;

namespace Ui {
class NMT_1F81_MaskForm;
}

// The mask of object 0x1F81 "NMT slave assignment": one table row per
// node, row n being sub-index n, with the slave flags as check boxes and
// the retry factor and guard time as spin boxes, each row bound to the
// entry it shows. Rows are added and deleted from the table's menu; a save
// writes what the user changed over the entries as the project holds them,
// renumbering them 1 to N in table order when rows were added or deleted.
class NMT_1F81_MaskForm : public BaseObjectMask
{
    Q_OBJECT

public:
    // Node-IDs 1 to 127.
    static constexpr int MaxEntries = 127;

    explicit NMT_1F81_MaskForm(QWidget *parent = nullptr);
    ~NMT_1F81_MaskForm() override;

    bool saveData() override;
    bool updateData() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The check box of a flag column (0 to 6) and the spin boxes of the
    // retry factor (7) and guard time (8).
    QCheckBox *flagBox(int row, int column) const;
    QSpinBox *spinBox(int row, int column) const;
    // Builds row row from the entry of sub-index sub; sub-index 255 gives
    // an empty entry.
    void addRow(quint8 row, quint8 sub);

public slots:
    // Inserts an empty row below the current one (none without a current
    // row or at MaxEntries rows).
    void addEntry();
    // Removes the current row unless it is the first.
    void deleteEntry();
    void displayContextMenu(const QPoint &pos);

private:
    Ui::NMT_1F81_MaskForm *ui;
    std::unique_ptr<StoredEntries> mEntries;
    QPointer<QAction> mAddAction;
    QPointer<QAction> mDeleteAction;
};

#endif // NMT_1F81_MASKFORM_H
