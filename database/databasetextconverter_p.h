#ifndef DATABASETEXTCONVERTER_P_H
#define DATABASETEXTCONVERTER_P_H

// What the reader and the writers of the text form share: the names they
// both know and the few helpers both use.

#include "databasetextconverter.h"

#include <QByteArray>
#include <QString>

#include <algorithm>

namespace TextFormShared {

// How the text form normalises a column's values, by its declared type
// (SQLite reports the types as the schema wrote them, in any case).
using ColumnKind = TextFormColumnKind;
ColumnKind columnKind(const QString &declaredType);

// The metadata column of the object tables.
extern const QString kMetadata;

QString quoted(const QString &identifier);

// Whether a metadata blob decodes into a map with at least one entry.
bool holdsMetaData(const QByteArray &bytes);

// Columns that hold the id of a pooled text: the text form carries the
// text, and a project read back gives it an id of its own.
bool isPooledColumn(const QString &name, bool subObjects);

// Why a stored UDS service id cannot be one: the reader refuses such a key
// of the file, and the writer such a row.
QString noServiceId();

// Whether size bytes are well-formed UTF-8 (ASCII always is).
bool isUtf8Text(const char *bytes, int size);

// A stored key as the text form writes it: "0x" and its hexadecimal
// digits, a "-" before them for a negative one.
QString keyText(qint64 key);

// A row of an object table as a refusal names it: "SubObjects0, the row of
// the object index 0x2000 and the sub-index 0x1".
QString objectRow(const QString &table, qint64 index, qint64 sub, bool subObjects);

// Why the cell of a column of row cannot be written: its bytes are a blob
// or no UTF-8 text.
QString noText(const QString &row, const QString &column, bool blob);

// A text that is not empty and holds white space only (as
// QString::simplified() removes it).
inline bool isBlank(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

} // namespace TextFormShared

#endif // DATABASETEXTCONVERTER_P_H
