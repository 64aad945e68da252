#ifndef SIGNALTABLECELLS_H
#define SIGNALTABLECELLS_H

#include <QColor>
#include <QString>

class QCheckBox;
class QComboBox;
class QEvent;
class QObject;
class QTableWidget;
class QWidget;

// The cells shared by the signal tables of the J1939 and the raw CAN page:
// the data-type selector, the centred "M V" check box, the row colours and
// the filter that keeps the mouse wheel away from the selectors.
namespace SignalTableCells {

// Selector column and check box column of a signal table.
constexpr int DataTypeColumn = 1;
constexpr int ManagedColumn = 2;

QColor lightGreen();
QColor lightBlue();

// 120, 121 and 10: the bit size is stored per signal.
bool isVariableSize(quint16 code);

// The 23 data types in selector order (codes, user data of the entries).
const QList<quint16> &dataTypeCodes();

// The 24 data types of the raw CAN signal table in selector order: fixed
// widths only, with 29 bits and the signed 8, 16 and 32 bit types.
const QList<quint16> &rawCanDataTypeCodes();

// A selector with every entry, index 4 current; focus by click only and
// filter installed on it.
QComboBox *createDataTypeSelector(QWidget *parent, QObject *filter);
// The same with the given entries and current index.
QComboBox *createDataTypeSelector(QWidget *parent, QObject *filter, const QList<quint16> &codes,
                                  int currentIndex);

// The check box centred in a container; object name = row number.
QWidget *createManagedBox(QWidget *parent, QObject *filter, int row, const QString &toolTip,
                          QCheckBox **box);

QComboBox *selectorAt(QTableWidget *table, int row);
QCheckBox *managedBoxAt(QTableWidget *table, int row);
// The row whose cell widget holds widget (directly or in its container); -1.
int rowOfCellWidget(QTableWidget *table, const QWidget *widget, int column);

// True when the event is a wheel event on a combo box; the event is then
// ignored, so the caller's filter consumes it.
bool swallowWheel(QObject *watched, QEvent *event);

} // namespace SignalTableCells

#endif // SIGNALTABLECELLS_H
