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
    const QList<quint8> subs = db->getSubIndices(line, index, 0);
    if (subs.size() <= 255)
        return; // fits whatever it is made of
    // Counted as on line 0: the object's own description, shared or not.
    const int described = readLayout(db, line, index, subs, compactRuns, v4Stack).descriptionRows(0);
    if (described > 255)
        reportError(ErrorPrefix
                        + tr("Object 0x%1 on line %2 has more than 255 sub-objects in its description (%3); the "
                             "object dictionary cannot describe it.")
                              .arg(QStringLiteral("%1").arg(index, 4, 16, QLatin1Char('0')), QString::number(line),
                                   QString::number(described)));
}

void ModelChecker::checkTableRows(bool compactRuns, bool v4Stack)
{
    // The rows gen_objdict.c writes for the lines 0 to 31 that hold objects
    // from 0x1000 on, in line order, into tables shared by all lines: one
    // assignment row per object whose sub-index 0 is not virtual (a missing
    // one reads as managed) and the description rows of each object.
    if (line > 31 || db->getIndices(line, 0x1000, 0xFFFF).isEmpty())
        return;
    quint64 descriptionRows = 0;
    quint64 assignmentRows = 0;
    for (quint8 l : db->getNodes()) {
        if (l > line)
            break;
        // One statement for the records of the line instead of one each.
        db->cacheAllSubs(l, 0);
        for (quint16 index : db->getIndices(l, 0x1000, 0xFFFF)) {
            const ObjectLayout layout =
                readLayout(db, l, index, db->getSubIndices(l, index, 0), compactRuns, v4Stack);
            descriptionRows += quint64(layout.descriptionRows(l));
            if (!layout.records.contains(0) || layout.records.value(0).implementation != 3)
                ++assignmentRows;
        }
        // The check leaves no cache behind that a later change could outdate.
        db->clearCachedSubs(l);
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
