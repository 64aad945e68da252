#ifndef APPLICATIONVARIABLES_H
#define APPLICATIONVARIABLES_H

#include <QHash>
#include <QSet>
#include <QString>

#include "objectdatabase.h"

// The application variables that SPNs and raw CAN data elements of an
// implementation kind other than 0 name, as the J1939 sources declare,
// define and address them.
namespace ApplicationVariables {

const quint8 Receive = 0x77;
const quint8 Transmit = 0x55;
// Highest line number the declaration walks visit.
const quint8 MaxLine = 32;

enum class NameClass {
    NotHandled,   // "&", "." or "*": an expression, never declared
    ArrayElement, // "[" or "]": an element of the array named before the first "["
    Plain         // a variable of its own
};

// The class of a variable name; declared gets the name to declare (the
// plain name or the array's base name, possibly empty).
NameClass classify(const QString &varname, QString *declared);

// The C type under which gen_extern_decl.h declares the variable of an
// SPN or signal of a data type: the type the stack writes into it
// (CNames::signalType); the texts become UNSIGNED8 arrays of
// ceil(bitSize / 8) bytes (arraySize gets "[n]", else it is emptied).
QString externType(quint16 dataType, quint16 bitSize, QString *arraySize);

// Lengths of the arrays that element names address ("buf[3]" makes buf at
// least 4 long), over every signal of a kind other than 0 on the lines that
// gen_extern_decl.h covers. Arrays addressed only by non-constant indexes
// are missing.
QHash<QString, quint32> arrayLengths(ObjectDataBase *database);

// The names that gen_sdg.c defines: those of the signals of a kind other
// than 0 of the safety PGNs on the J1939 lines 0 to 32.
QSet<QString> safetyVariables(ObjectDataBase *database);

// The general setting line<N>type as a number.
int lineType(const ObjectDataBase *database, quint8 line);
bool isJ1939Line(const ObjectDataBase *database, quint8 line);

// The prioritised PGN value of a PGN: priority << 18 | number.
quint32 prioritised(const ObjectDataBase::PGN &pgn);

} // namespace ApplicationVariables

#endif // APPLICATIONVARIABLES_H
