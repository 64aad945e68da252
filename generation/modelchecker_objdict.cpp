#include "modelchecker.h"

#include "abstractgenerator.h"
#include "compactrun.h"

#include "objectdatabase.h"

// Rules that keep gen_objdict.c within what its tables can hold.

namespace {

// The sub-objects of one object as gen_objdict.c lays them out: their
// records and the start of the compact run of equal sub-objects (255
// without one).
struct ObjectLayout
{
    QList<quint8> subs;
    QHash<quint8, ObjectDataBase::SUBINDEX_DATA_T> records;
    quint8 runStart = 255;

    // The description rows on the given line: one per sub-object up to
    // the compact run that is neither virtual nor, above line 0, shared
    // with line 0.
    int descriptionRows(quint8 line) const
    {
        int rows = 0;
        for (quint8 sub : subs) {
            if (sub > runStart)
                break;
            const ObjectDataBase::SUBINDEX_DATA_T &record = *records.find(sub);
            if (record.implementation != 3 && !(line != 0 && record.sharedlines))
                ++rows;
        }
        return rows;
    }
};

ObjectLayout readLayout(ObjectDataBase *db, quint8 line, quint16 index, const QList<quint8> &subs, bool compactRuns,
                        bool v4Stack)
{
    ObjectLayout layout;
    layout.subs = subs;
    for (quint8 sub : subs) {
        ObjectDataBase::SUBINDEX_DATA_T record;
        db->getSubIndexData(line, index, sub, record);
        layout.records.insert(sub, record);
    }
    if (compactRuns) {
        const auto &records = layout.records;
        layout.runStart = CompactRun::start(index, subs, v4Stack,
                                            [&records](quint8 sub) -> const ObjectDataBase::SUBINDEX_DATA_T & {
                                                return *records.find(sub);
                                            });
    }
    return layout;
}

} // namespace

void ModelChecker::checkObjectDescriptionSize(quint16 index, bool compactRuns, bool v4Stack)
{
    // The rows gen_objdict.c describes the object with: one per sub-object
    // outside the virtual dictionary, a compact run of equal sub-objects
    // (when the project asks for them) counted once.
    const QList<quint8> subs = objectSubs(index);
    if (subs.size() <= 255)
        return; // fits whatever it is made of
    // The layout is read from the database, which must hold the object's
    // corrections.
    storeSub0Corrections();
    // Counted as on line 0: the object's own description, shared or not.
    const int described = readLayout(db, line, index, subs, compactRuns, v4Stack).descriptionRows(0);
    if (described > 255)
        reportError(ErrorPrefix
                        + tr("Object 0x%1 on line %2 has more than 255 sub-objects in its description (%3); the "
                             "object dictionary cannot describe it.")
                              .arg(QStringLiteral("%1").arg(index, 4, 16, QLatin1Char('0')), QString::number(line),
                                   QString::number(described)));
}

namespace {

// The table rows of the objects of one line from its records (full records
// or only their implementation), both in index order; runStart gives the
// start of an object's compact run (255 without one).
template <typename Record, typename RunStart>
void countTableRows(quint8 line, const QList<quint16> &indices, const QMap<quint32, Record> &records,
                    const RunStart &runStart, quint64 &descriptionRows, quint64 &assignmentRows)
{
    auto record = records.constBegin();
    QList<quint8> subs;
    for (quint16 index : indices) {
        // Records of objects without a row of their own are passed over.
        while (record != records.constEnd() && quint16(record.key() >> 8) < index)
            ++record;
        const auto first = record;
        // Emptied, not freed: the next object's sub-indices reuse its room.
        subs.erase(subs.begin(), subs.end());
        for (; record != records.constEnd() && quint16(record.key() >> 8) == index; ++record)
            subs.append(quint8(record.key() & 0xFF));
        const quint8 start = runStart(index, subs);
        for (auto it = first; it != record; ++it) {
            if (quint8(it.key() & 0xFF) > start)
                break;
            if (it->implementation != 3 && !(line != 0 && it->sharedlines))
                ++descriptionRows;
        }
        // A missing sub-index 0 reads as managed.
        if (first == record || quint8(first.key() & 0xFF) != 0 || first->implementation != 3)
            ++assignmentRows;
    }
}

} // namespace

void ModelChecker::addTableRows(quint8 tableLine, const QList<quint16> &indices,
                                const QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> &records, bool compactRuns,
                                bool v4Stack, TableRows &rows)
{
    countTableRows(
        tableLine, indices, records,
        [&records, compactRuns, v4Stack](quint16 index, const QList<quint8> &subs) {
            if (!compactRuns)
                return quint8(255);
            return CompactRun::start(index, subs, v4Stack,
                                     [&records, index](quint8 sub) -> const ObjectDataBase::SUBINDEX_DATA_T & {
                                         return *records.find((quint32(index) << 8) | sub);
                                     });
        },
        rows.description, rows.assignment);
}

ModelChecker::TableRows ModelChecker::lineTableRows(quint8 tableLine, bool compactRuns, bool v4Stack,
                                                   const QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> *cached)
{
    // One assignment row per object whose sub-index 0 is not virtual and
    // the description rows of each object, from one statement for the line;
    // the full records only where compact runs are to be found.
    TableRows rows;
    const QList<quint16> indices = db->getIndices(tableLine, 0x1000, 0xFFFF);
    if (indices.isEmpty())
        return rows;
    QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> records;
    if (cached)
        records = *cached;
    else if (db->hasCompleteSubCache(tableLine))
        records = db->cachedSubs(tableLine);
    else if (!compactRuns) {
        QMap<quint32, ObjectDataBase::SubImplementation> kinds;
        db->getLineSubImplementations(tableLine, kinds);
        countTableRows(
            tableLine, indices, kinds, [](quint16, const QList<quint8> &) { return quint8(255); },
            rows.description, rows.assignment);
        return rows;
    } else {
        // The full records a range of objects at a time, so that a long
        // line is never held whole.
        constexpr int kRangeObjects = 64;
        for (int at = 0; at < indices.size(); at += kRangeObjects) {
            const QList<quint16> range = indices.mid(at, kRangeObjects);
            db->getSubIndexDataRange(tableLine, range.first(), range.last(), records);
            addTableRows(tableLine, range, records, compactRuns, v4Stack, rows);
        }
        return rows;
    }
    addTableRows(tableLine, indices, records, compactRuns, v4Stack, rows);
    return rows;
}

void ModelChecker::checkTableRows(bool compactRuns, bool v4Stack,
                                  const QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> *records,
                                  const TableRows *lineRows)
{
    // The rows gen_objdict.c writes for the lines 0 to 31 that hold objects
    // from 0x1000 on, in line order, into tables shared by all lines.
    if (line > 31 || db->getIndices(line, 0x1000, 0xFFFF).isEmpty())
        return;
    const int settings = (compactRuns ? 1 : 0) | (v4Stack ? 2 : 0);
    if (countedTableRowsDb != db.data() || countedTableRowsSettings != settings
        || (!countedTableRows.isEmpty() && countedTableRows.lastKey() >= line))
        countedTableRows.clear();
    countedTableRowsDb = db.data();
    countedTableRowsSettings = settings;
    quint64 descriptionRows = 0;
    quint64 assignmentRows = 0;
    for (quint8 l : db->getNodes()) {
        if (l > line)
            break;
        // Earlier lines are counted once per run, the checked line after
        // its corrections.
        auto counted = countedTableRows.find(l);
        if (counted == countedTableRows.end())
            counted = countedTableRows.insert(l, l == line && lineRows
                                                     ? *lineRows
                                                     : lineTableRows(l, compactRuns, v4Stack,
                                                                     l == line ? records : nullptr));
        descriptionRows += counted->description;
        assignmentRows += counted->assignment;
    }
    if (descriptionRows > 65535)
        reportError(ErrorPrefix
                    + tr("The object dictionary of line %1 has %2 description rows; at most 65535 can be addressed.")
                          .arg(line)
                          .arg(descriptionRows));
    if (assignmentRows > 65535)
        reportError(ErrorPrefix
                    + tr("The object dictionary of line %1 has %2 assignment rows; at most 65535 can be addressed.")
                          .arg(line)
                          .arg(assignmentRows));
}

void ModelChecker::checkLineTableNames(const QList<quint8> &lines, quint32 &count)
{
    if (!AbstractGenerator::isMultiLineDevice(db))
        return;
    for (quint8 l : lines) {
        if (l > 25 && db->getIndices(l, 0x1000, 0xFFFF).size() >= 2)
            reportError(ProjectErrorPrefix
                            + tr("Line %1 is above 25: the table names of gen_objdict.c built from its line number "
                                 "would not be C identifiers.")
                                  .arg(l),
                        count);
    }
}
