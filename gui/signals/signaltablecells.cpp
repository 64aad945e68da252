/*
 * Builds and finds the widgets in the cells of a signal table and holds the data type, number and
 * colour rules that go with them. The selectors take their entries from a code list, limited to
 * what DataTypeTable marks as a signal type. selectorAt and managedBoxAt lead from a row to its
 * widget, and rowOfCellWidget leads back.
 */
#include "signaltablecells.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QTableWidget>

#include "cohelper.h"
#include "datatypetable.h"

namespace SignalTableCells {

QColor lightGreen() { return QColor(220, 254, 220); }
QColor lightBlue() { return QColor(220, 220, 254); }

bool isVariableSize(quint16 code) { return code == 120 || code == 121 || code == 10; }

quint16 retypedBitSize(quint16 code, quint16 bitSize) { return isVariableSize(code) ? bitSize : 0; }

const QList<quint16> &dataTypeCodes()
{
    static const QList<quint16> codes{1,   100, 101, 102, 103, 104, 105, 5,  107, 108, 109, 111,
                                      6,   118, 117, 22,  7,   24,  25,  27, 120, 121, 10};
    return codes;
}

const QList<quint16> &rawCanDataTypeCodes()
{
    static const QList<quint16> codes{1,   100, 101, 102, 103, 104, 105, 5,  107, 108, 109, 111,
                                      6,   118, 117, 22,  129, 7,   24,  25, 27,  2,   3,   4};
    return codes;
}

QComboBox *createDataTypeSelector(QWidget *parent, QObject *filter)
{
    return createDataTypeSelector(parent, filter, dataTypeCodes(), 4);
}

QComboBox *createDataTypeSelector(QWidget *parent, QObject *filter, const QList<quint16> &codes,
                                  int currentIndex)
{
    auto *box = new QComboBox(parent);
    if (filter) {
        // A combo box by default also takes the focus from the wheel; ClickFocus prevents that.
        box->setFocusPolicy(Qt::ClickFocus);
        box->installEventFilter(filter);
    }
    // Only the types the signal stacks have (the data type table).
    for (quint16 code : codes) {
        const DataTypeTable::Row *row = DataTypeTable::find(code);
        // A code left out here moves the later entries up, so currentIndex counts the entries
        // added, not the positions in codes. The code of an entry is its user data.
        if (row && row->signalKind)
            box->addItem(COHelper::stringDataTypeIndexMap.value(code), QVariant(code));
    }
    box->setCurrentIndex(currentIndex);
    return box;
}

// The container fills the cell and its layout centres the box, so the cell widget is not the check
// box itself and managedBoxAt has to search its children. The object name holds the row at
// creation; rowOfCellWidget finds the present one.
QWidget *createManagedBox(QWidget *parent, QObject *filter, int row, const QString &toolTip,
                          QCheckBox **box)
{
    auto *container = new QWidget(parent);
    auto *layout = new QHBoxLayout(container);
    auto *check = new QCheckBox(container);
    layout->addWidget(check);
    layout->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    check->setFocusPolicy(Qt::ClickFocus);
    if (filter)
        check->installEventFilter(filter);
    check->setToolTip(toolTip);
    check->setObjectName(QString::number(row));
    if (box)
        *box = check;
    return container;
}

QComboBox *selectorAt(QTableWidget *table, int row)
{
    return qobject_cast<QComboBox *>(table->cellWidget(row, DataTypeColumn));
}

QCheckBox *managedBoxAt(QTableWidget *table, int row)
{
    QWidget *cell = table->cellWidget(row, ManagedColumn);
    return cell ? cell->findChild<QCheckBox *>() : nullptr;
}

int rowOfCellWidget(QTableWidget *table, const QWidget *widget, int column)
{
    for (int r = 0; r < table->rowCount(); ++r) {
        const QWidget *cell = table->cellWidget(r, column);
        // A selector is the cell widget itself, while a check box sits inside its container.
        if (cell && (cell == widget || cell->isAncestorOf(widget)))
            return r;
    }
    return -1;
}

bool swallowWheel(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && qobject_cast<QComboBox *>(watched)) {
        // Returning true keeps the selection unchanged; the ignored event can still go on to the
        // parent, so the table scrolls.
        event->ignore();
        return true;
    }
    return false;
}

quint32 clampedNumber(const QString &text, quint32 maximum)
{
    bool ok = false;
    // Base 0 reads the prefix: "0x1F" gives 31 and "010" gives 8.
    const qulonglong value = text.trimmed().toULongLong(&ok, 0);
    if (!ok)
        return 0;
    return value > maximum ? maximum : quint32(value);
}

quint16 colourByBytes(QTableWidget *table, const QList<int> &columns, const std::function<quint16(int row)> &width)
{
    quint16 bits = 0;
    bool green = true;
    for (int r = 0; r < table->rowCount(); ++r) {
        const QColor colour = green ? lightGreen() : lightBlue();
        for (int c : columns)
            if (QTableWidgetItem *item = table->item(r, c))
                item->setBackground(colour);
        bits = quint16(bits + width(r));
        // Switched after the row is coloured, and only when the sum ends on a byte boundary.
        // Widths 4, 4, 8 and 12 give green, green, blue and green, and the result 28; a 12-bit row
        // at the start keeps its colour for the next 4 bits.
        if (bits % 8 == 0)
            green = !green;
    }
    return bits;
}

} // namespace SignalTableCells
