#ifndef HEARTBEATCONSUMERMASKFORM_H
#define HEARTBEATCONSUMERMASKFORM_H

#include "baseobjectmask.h"

#include <QPointer>

#include <memory>

class QAction;
class QSpinBox;

namespace Ui {
class HeartbeatConsumerMaskForm;
}

// The mask of object 0x1016 "Consumer Heartbeat Time": one table row per
// monitored node with its node-ID and consumer time, each row bound to the
// entry it shows; rows are added and deleted from the table's menu. A save
// writes what the user changed over the entries as the project holds them,
// renumbering them 1 to N in table order when rows were added or deleted.
class HeartbeatConsumerMaskForm : public BaseObjectMask
{
    Q_OBJECT

public:
    // The array holds at most this many entries (sub-indices 1 to 127).
    static constexpr int MaxEntries = 127;

    explicit HeartbeatConsumerMaskForm(QWidget *parent = nullptr);
    ~HeartbeatConsumerMaskForm() override;

    // One row per stored entry above sub-index 0; unsaved rows are lost.
    bool updateData() override;
    // Writes the user's edits of the rows (without any, the stored entries
    // renumbered 1 to N), the number of entries to sub-index 0, and deletes
    // the entries the rows no longer hold.
    bool saveData() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Creates sub-index sub of the array as a copy of sub-index 1, or of
    // the lowest entry above 0 when the array lacks sub-index 1. False when
    // the array has no entry to copy.
    static bool createEntry(ObjectDataBase *db, quint8 line, quint16 index, quint8 sub);
    // An entry's stored text: "0x" and at least four lower-case digits.
    static QString entryText(quint32 value);

public slots:
    // Inserts a row below the current one (none without a current row or
    // at MaxEntries rows).
    void addEntry();
    // Removes the current row unless it is the first.
    void deleteEntry();
    void displayContextMenu(const QPoint &point);

private:
    void insertRow(int row, int node, int time);
    QSpinBox *spinBox(int row, int column) const;

    Ui::HeartbeatConsumerMaskForm *ui;
    std::unique_ptr<StoredEntries> mEntries;
    QPointer<QAction> mAddAction;
    QPointer<QAction> mDeleteAction;
};

#endif // HEARTBEATCONSUMERMASKFORM_H
