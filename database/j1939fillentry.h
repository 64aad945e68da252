#ifndef J1939FILLENTRY_H
#define J1939FILLENTRY_H

// The fill entries that the J1939 importers put into the gaps in front of
// an SPN, so that the SPNs of a group cover its data without a gap:
// - the DBC importer's: named "Dummy", described "Dummy Entry", managed by
//   the stack and without a variable name;
// - the Digital Annex importers': named "dummy" and the gap's width in bits,
//   an application variable of the same name, numbered from 10000, without
//   a description.
// Writers that lay out signals (the DBC writer) take such an entry for a
// gap. An SPN that only has a name like these (say "Dummy", "DummyLevel" or
// "dummy8" typed by the user) is an SPN like any other.

#include "objectdatabase.h"

#include <QString>

namespace J1939FillEntry {

// The DBC importer's fill entry for a gap.
extern const QString DbcName;
extern const QString DbcDescription;

// The Digital Annex importers' fill entries: the first number, and the
// name (also the variable name) for a gap of the given width.
constexpr quint32 AnnexFirstNumber = 10000;
QString annexName(quint32 bits);

// Whether the SPN (stored under the number) is a fill entry of one of the
// importers, as they make it.
bool isFillEntry(quint32 number, const ObjectDataBase::SPN &spn);

} // namespace J1939FillEntry

#endif // J1939FILLENTRY_H
