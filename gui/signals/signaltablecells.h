#ifndef SIGNALTABLECELLS_H
#define SIGNALTABLECELLS_H

#include <QColor>
#include <QString>

#include <functional>

#include "storededits.h"

class QCheckBox;
class QComboBox;
class QEvent;
class QLineEdit;
class QObject;
class QTableWidget;
class QTextEdit;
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

// The bit size a signal keeps when the user gives it the data type code: a
// variable-size type keeps it as its length; a fixed-width type takes its
// own width, so the bit size kept for the previous type (a text's length,
// the own width of a signed signal narrower than its type) goes, and an
// UNSIGNED12 signal of bit size 12 made INTEGER16 is a whole INTEGER16.
quint16 retypedBitSize(quint16 code, quint16 bitSize);

// A signal record given the data type code by the user, with the bit size
// it keeps (retypedBitSize); a record of that type already stays as it is.
template <class Record>
void retype(Record &record, quint16 code)
{
    if (record.datatype != code)
        record.bitsize = retypedBitSize(code, record.bitsize);
    record.datatype = code;
}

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

// A typed number (C notation) kept to maximum when it is larger; text that
// is no number gives 0.
quint32 clampedNumber(const QString &text, quint32 maximum);

// Colours the given cells of each row by byte boundaries (light green, then
// light blue after each full byte) and returns the rows' bits, each row
// counting width(row).
quint16 colourByBytes(QTableWidget *table, const QList<int> &columns, const std::function<quint16(int row)> &width);

// The panel fields both signal pages show of their message record: the
// name, the description and the cycle and inhibit time cells (rows 0 and 1
// of the timing table), which keep the largest 16-bit value when a larger
// number is typed.
template <class Record>
void bindMessageFields(RecordEdits<Record> &edits, QLineEdit *name, QTextEdit *desc, QTableWidget *timing)
{
    edits.bind(QStringLiteral("name"), EditField(name), &Record::name);
    edits.bind(QStringLiteral("desc"), EditField(desc), &Record::desc);
    edits.bind(
        QStringLiteral("cycle"), EditField(timing, 0, 0),
        [](const Record &r) { return QString::number(r.cycletime_ms); },
        [](Record &r, const QVariant &v) { r.cycletime_ms = quint16(clampedNumber(v.toString(), 0xFFFF)); });
    edits.bind(
        QStringLiteral("inhibit"), EditField(timing, 1, 0),
        [](const Record &r) { return QString::number(r.inhibittime_ms); },
        [](Record &r, const QVariant &v) { r.inhibittime_ms = quint16(clampedNumber(v.toString(), 0xFFFF)); });
}

} // namespace SignalTableCells

#endif // SIGNALTABLECELLS_H
