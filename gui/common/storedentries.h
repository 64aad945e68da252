#ifndef STOREDENTRIES_H
#define STOREDENTRIES_H

// The entries of an array object (sub-indices 1 and up, sub-index 0 their
// count) shown as the rows of a table, one row per entry, on the rows of
// storedrows.h: each row is bound to the sub-index it was filled from, each
// cell to a field (some bits) of the entry's value.
//
//   bind   bindField(column, shift, mask, ...) per cell.
//   load   setObject(...), then fill(build): the form builds the row of
//          each entry, whose cells then show the entry.
//   save   store(rules) writes what the user did to the list, over the
//          entries as the project holds them at that moment:
//          - a changed cell writes its field of that entry, nothing else;
//          - rows added, removed or moved renumber the entries 1 to N in
//            table order: each row's value goes into its new place (a place
//            that exists keeps its record, a new one is made by
//            rules.fresh), the places left over are removed;
//          - an entry removed elsewhere is never made again: its row leaves
//            the table and, when the user had changed or moved it, the
//            output says that the edit was dropped;
//          - sub-index 0 is then the count of the entries the project holds.
//          A write the project refuses is reported in the output.
//   notice store() the pending edits, then let the form build its rows anew
//          from the project.

#include "storedrows.h"

class StoredEntries
{
public:
    using Record = ObjectDataBase::SUBINDEX_DATA_T;
    using Rows = StoredRows<Record>;
    // A field as the cell shows it, and the field of a cell's value.
    using Shown = std::function<QVariant(quint64 field)>;
    using Taken = std::function<quint64(const QVariant &value)>;

    // How a list's entries are written besides their cells.
    struct Rules
    {
        // The record of a new place (sub-index sub); its value is set
        // after (null: a copy of the model below).
        std::function<Record(quint8 sub)> fresh;
        // The record of an entry written at place sub after the rows were
        // rearranged (null: it stays as it is).
        std::function<void(Record &record, quint8 sub)> place;
        // The text of sub-index 0 for the number of entries the project
        // holds after the writes, rearranged telling whether the rows were
        // rearranged; a null text leaves sub-index 0 as it is (null: that
        // number).
        std::function<QString(int entries, bool rearranged)> count;
    };

    // digits: the least number of hexadecimal digits of a written entry;
    // kept: the bits of a stored value that survive a write of one of its
    // fields (the others are written 0); a value is read as 64 bits when
    // kept has bits above 31, else as 32.
    StoredEntries(QTableWidget *table, int digits, quint64 kept = ~quint64(0));
    StoredEntries(const StoredEntries &) = delete;
    StoredEntries &operator=(const StoredEntries &) = delete;

    Rows &rows() { return mRows; }
    const Rows &rows() const { return mRows; }

    // The cell of column shows bits shift and up (mask) of the entry's
    // value. read and write: a cell the form reads and sets itself (a spin
    // box), clamp the value it shows for a value.
    void bindField(int column, int shift, quint64 mask, Shown shown, Taken taken, Rows::CellRead read = {},
                   Rows::CellWrite write = {}, EditField::Shown clamp = {});

    // A cell that holds a spin box (0 to maximum) showing the field.
    void bindSpinField(int column, int shift, quint64 mask, int maximum);
    // A cell that holds a check box (also inside a container widget): the
    // bit at shift.
    void bindBitField(int column, int shift);

    // The rules of a list whose entries, when written at a new place, all
    // take the record of the model as stored now (of an empty list: a
    // record of the data type with access "rw") but for their value, and a
    // name that follows their place (name with the sub-index for %1).
    Rules uniform(quint16 datatype, const QString &name) const;

    // The array the rows show; name gives the output's name of an entry
    // (0: the object).
    void setObject(ObjectDataBase *db, quint8 line, quint16 index, std::function<QString(quint8 sub)> name);
    // The sub-indices of the entries the project holds, ascending.
    QList<quint8> entries() const;
    bool read(quint8 sub, Record &record) const;
    // An entry's value (read as wide as kept) and the text it is written
    // as.
    quint64 value(const Record &record) const;
    QString text(quint64 value) const;

    // Builds the table anew from the project: build(row, record) inserts
    // the row of each entry with its cells, which then show the entry.
    void fill(const std::function<void(int row, const Record &record)> &build);
    // The record new entries are made from: sub-index 1, or the lowest
    // entry when the array lacks it. False when the array has no entry.
    bool model(Record &record) const;
    // Rows were added, removed or moved since the table was loaded.
    bool rearranged() const;

    // Writes what the user did to the list (see the top of this file);
    // whole: every cell of every row, the entries renumbered 1 to N (the
    // table just filled from the project is written in the list's own
    // notation). False when the project refused a write.
    bool store(const Rules &rules, bool whole = false);

private:
    Record fresh(const Rules &rules, quint8 sub) const;
    bool writePlace(const Rules &rules, quint8 sub, const Record &record);
    QList<quint32> shownKeys() const;

    Rows mRows;
    int mDigits;
    quint64 mKept;
    QPointer<ObjectDataBase> mDb;
    quint8 mLine = 0;
    quint16 mIndex = 0;
    std::function<QString(quint8)> mName;
    // The sub-indices of the rows at the load or the last save, in order.
    QList<quint32> mLoaded;
};

#endif // STOREDENTRIES_H
