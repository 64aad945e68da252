#ifndef STOREDROWS_H
#define STOREDROWS_H

// The rows of a table in which each row shows one stored record (the
// signals of a message), on the edit mechanism of storededits.h: each cell
// is an EditField bound to a record member by its column, and each row
// remembers the key of the record it was filled from (KeyRole on the key
// column's item, so that it moves with the row).
//
//   bind      rows.bind(5, get, put) per column.
//   load      rows.loadRow(row, key, record) after the form built the row's
//             cells; a row the user added has no key.
//   save      rows.store(store, rearranged) writes each stored row's changed
//             cells over the record as the project holds it (the database's
//             modify call), writes the rows the user added or moved whole,
//             removes the records of rows the user removed, and removes the
//             rows whose record was removed elsewhere from the table (with a
//             message when they held edits); nothing is brought back.
//   notice    showsProject() tells whether the table shows the project's
//             records; if not, store() the edits first, then refill:
//             fillRows() when the rows still show the project's records in
//             its order, else the form builds the table anew.
//   names     bindNames(column, ...) for a column of variable names: the
//             names typed into its cells and not stored yet count in the
//             project's register of names (ShownNames); loadRow, fillRow,
//             clear and store tell them, the form calls tellNames() after
//             the user's edit of such a cell and after it removed rows.

#include <QHash>
#include <QList>
#include <QSet>
#include <QTableWidget>

#include "storededits.h"

template <class Record>
class StoredRows
{
public:
    using Get = std::function<QVariant(const Record &)>;
    using Put = std::function<void(Record &, const QVariant &)>;
    // A cell read and set by the form itself (a selector with a kept value).
    using CellRead = std::function<QVariant(int row)>;
    using CellWrite = std::function<void(int row, const QVariant &)>;
    using Change = std::function<void(Record &)>;

    // The item data role of the key column's item: the key of the record the
    // row shows.
    static constexpr int KeyRole = EditField::BaseRole + 1;

    // How the rows reach the project.
    struct Store
    {
        // The project's record of a key; false when it holds none.
        std::function<bool(quint32 key, Record &record)> read;
        // The database's read-modify-write of the record of a key.
        std::function<ObjectDataBase::RowWrite(quint32 key, const Change &change)> modify;
        // Writes a whole record under a key, replacing one stored there.
        std::function<bool(quint32 key, const Record &record)> write;
        std::function<bool(quint32 key)> remove;
        // The key row is saved under; index is its place among the rows
        // saved.
        std::function<quint32(int row, int index)> keyFor;
        // The record of a row the user added, before its cells go in.
        std::function<Record(quint32 key)> fresh;
        // Puts the row's place into its record (rows rearranged, or a row
        // the user added).
        std::function<void(Record &record, int index)> place;
        // The row's record for the message of a row removed elsewhere.
        std::function<QString(quint32 key)> name;
        // Whether the user moved the row, an edit of its own like a changed
        // cell (null: rows are not moved by the user).
        std::function<bool(int row)> moved;
    };

    struct Result
    {
        // The keys the rows were saved under, in table order.
        QList<quint32> saved;
        // Rows whose record was removed elsewhere (taken out of the table).
        int gone = 0;
        // Writes and removals the project refused.
        int failed = 0;
    };

    explicit StoredRows(QTableWidget *table = nullptr, int keyColumn = 0)
        : mTable(table), mKeyColumn(keyColumn)
    {
    }

    QTableWidget *table() const { return mTable; }

    void bind(int column, Get get, Put put, EditField::Combo by = EditField::Combo::Data)
    {
        mColumns.append(Column{column, std::move(get), std::move(put), by, CellRead(), CellWrite(), EditField::Shown()});
    }
    // shown: the value the cell shows for a value (null: the value itself).
    void bind(int column, CellRead read, CellWrite write, EditField::Shown shown, Get get, Put put)
    {
        mColumns.append(Column{column, std::move(get), std::move(put), EditField::Combo::Data, std::move(read),
                               std::move(write), std::move(shown)});
    }

    // The cells of column show the variable names of the rows' records, that
    // of the record of key held by the holder that holder gives, in the
    // project that project gives; see ShownNames. A row the project does
    // not hold yet tells none.
    void bindNames(int column, std::function<ObjectDataBase *()> project, std::function<QString(quint32 key)> holder)
    {
        mNameColumn = column;
        mNameProject = std::move(project);
        mNameHolder = std::move(holder);
        tellNames();
    }
    void tellNames()
    {
        QHash<QString, QString> shown;
        for (int r = 0; mNameColumn >= 0 && mTable && r < mTable->rowCount(); ++r) {
            const EditField f = field(r, mNameColumn);
            if (isStored(r) && f.isChanged())
                shown.insert(mNameHolder(keyOf(r)), f.value().toString());
        }
        mShownNames.tell(mNameProject ? mNameProject() : nullptr, shown);
    }

    // The field of a cell of a bound column.
    EditField field(int row, int column) const
    {
        for (const Column &c : mColumns)
            if (c.column == column)
                return fieldOf(row, c);
        return EditField();
    }

    bool isStored(int row) const { return keyItem(row) && keyItem(row)->data(KeyRole).isValid(); }
    quint32 keyOf(int row) const { return isStored(row) ? keyItem(row)->data(KeyRole).toUInt() : 0; }

    // The row shows record, stored under key: every cell is set.
    void loadRow(int row, quint32 key, const Record &record)
    {
        for (const Column &c : mColumns)
            fieldOf(row, c).load(c.get(record));
        setKey(row, key);
        mShownKeys.insert(key);
        tellNames();
    }
    // Untouched cells show record; record is every cell's base.
    void fillRow(int row, const Record &record)
    {
        for (const Column &c : mColumns)
            fieldOf(row, c).fill(c.get(record));
        tellNames();
    }
    // Forgets the rows shown (a table built anew).
    void clear()
    {
        mShownKeys.clear();
        tellNames();
    }

    bool rowChanged(int row) const
    {
        if (!isStored(row))
            return true;
        for (const Column &c : mColumns)
            if (fieldOf(row, c).isChanged())
                return true;
        return false;
    }

    // The changed cells of row (every cell of a row the user added, or of
    // every row with all) into record.
    void applyRow(int row, Record &record, bool all = false) const
    {
        all = all || !isStored(row);
        for (const Column &c : mColumns) {
            const EditField f = fieldOf(row, c);
            if (all || f.isChanged())
                c.put(record, f.value());
        }
    }

    // The rows show the records of keys (the project's, in its order) and
    // each row's bases are its record's values.
    bool showsProject(const QList<quint32> &keys, const std::function<bool(quint32, Record &)> &read) const
    {
        if (!mTable || mTable->rowCount() != keys.size())
            return false;
        for (int r = 0; r < keys.size(); ++r) {
            Record record;
            if (!isStored(r) || keyOf(r) != keys.at(r) || !read(keys.at(r), record))
                return false;
            for (const Column &c : mColumns) {
                const EditField f = fieldOf(r, c);
                if (!f.isFilled() || !EditField::same(f.base(), f.shownAs(c.get(record))))
                    return false;
            }
        }
        return true;
    }

    // The rows still show the records of keys in order (their cells may
    // differ): a refill can keep them.
    bool rowsFollow(const QList<quint32> &keys) const
    {
        if (!mTable || mTable->rowCount() != keys.size())
            return false;
        for (int r = 0; r < keys.size(); ++r)
            if (!isStored(r) || keyOf(r) != keys.at(r))
                return false;
        return true;
    }

    // Saves every row (see the top of this file). rearranged: rows were
    // added, removed or moved since the load, so every row's place is
    // written. whole: every cell is written, changed or not.
    Result store(const Store &s, bool rearranged, bool whole = false)
    {
        Result result;
        if (!mTable)
            return result;
        // The stored rows' records as the project holds them, read before
        // any row is written (a row may be saved under another row's key).
        QHash<quint32, Record> now;
        QList<int> gone;
        struct Planned
        {
            int row;
            quint32 key;
            int index;
        };
        QList<Planned> plan;
        for (int r = 0; r < mTable->rowCount(); ++r) {
            if (isStored(r)) {
                Record record;
                if (!now.contains(keyOf(r))) {
                    if (!s.read(keyOf(r), record)) {
                        gone << r;
                        continue;
                    }
                    now.insert(keyOf(r), record);
                }
            }
            plan.append(Planned{r, s.keyFor(r, plan.size()), plan.size()});
        }

        QSet<quint32> saved;
        for (const Planned &p : qAsConst(plan)) {
            const bool stored = isStored(p.row);
            bool written = false;
            if (stored && p.key == keyOf(p.row) && !saved.contains(p.key)) {
                // In place: the changed cells over the record as the
                // project holds it now.
                const ObjectDataBase::RowWrite w = s.modify(p.key, [&](Record &record) {
                    applyRow(p.row, record, whole);
                    if (rearranged)
                        s.place(record, p.index);
                });
                if (w == ObjectDataBase::RowWrite::RowGone) {
                    gone << p.row;
                    continue;
                }
                written = w != ObjectDataBase::RowWrite::Failed;
            } else {
                // Added or moved: the whole record under its new key, a
                // moved one with the fields it has no cells for.
                Record record = stored ? now.value(keyOf(p.row)) : s.fresh(p.key);
                applyRow(p.row, record, whole);
                if (rearranged || !stored)
                    s.place(record, p.index);
                written = s.write(p.key, record);
            }
            if (!written)
                ++result.failed;
            saved.insert(p.key);
            result.saved << p.key;
            if (written) {
                for (const Column &c : mColumns)
                    fieldOf(p.row, c).markStored();
                setKey(p.row, p.key);
            }
        }

        // Rows the user removed or saved under another key: their records
        // go; a record added elsewhere meanwhile stays.
        for (quint32 key : qAsConst(mShownKeys)) {
            Record record;
            if (!saved.contains(key) && s.read(key, record) && !s.remove(key))
                ++result.failed;
        }
        mShownKeys = saved;

        // Rows removed elsewhere leave the table; their edits are dropped.
        std::sort(gone.begin(), gone.end());
        for (int i = gone.size() - 1; i >= 0; --i) {
            const int r = gone.at(i);
            if ((rowChanged(r) || (s.moved && s.moved(r))) && s.name)
                StoredEdits::reportGone(s.name(keyOf(r)));
            mTable->removeRow(r);
        }
        result.gone = gone.size();
        tellNames();
        return result;
    }

private:
    struct Column
    {
        int column;
        Get get;
        Put put;
        EditField::Combo by;
        CellRead read;
        CellWrite write;
        EditField::Shown shown;
    };

    QTableWidgetItem *keyItem(int row) const { return mTable ? mTable->item(row, mKeyColumn) : nullptr; }

    void setKey(int row, quint32 key)
    {
        if (!mTable)
            return;
        QTableWidgetItem *item = keyItem(row);
        if (!item) {
            item = new QTableWidgetItem();
            mTable->setItem(row, mKeyColumn, item);
        }
        const QSignalBlocker quiet(mTable->model());
        item->setData(KeyRole, key);
    }

    EditField fieldOf(int row, const Column &c) const
    {
        if (c.read && c.write) {
            const CellRead read = c.read;
            const CellWrite write = c.write;
            return EditField(
                mTable, row, c.column, [read, row] { return read(row); },
                [write, row](const QVariant &v) { write(row, v); }, c.shown);
        }
        return EditField(mTable, row, c.column, c.by);
    }

    QTableWidget *mTable = nullptr;
    int mKeyColumn = 0;
    QList<Column> mColumns;
    // The keys of the records the table showed since the load or the last
    // save.
    QSet<quint32> mShownKeys;
    int mNameColumn = -1;
    std::function<ObjectDataBase *()> mNameProject;
    std::function<QString(quint32 key)> mNameHolder;
    ShownNames mShownNames;
};

// An item shown as a record with a table of row records (a parameter group
// with its SPNs, a message with its signals): the save and the notice of
// the two together.
template <class Header, class Row>
class StoredItem
{
public:
    using Change = std::function<void(Header &)>;

    // How the item reaches the project.
    struct Access
    {
        std::function<bool(Header &header)> read;
        std::function<ObjectDataBase::RowWrite(const Change &change)> modify;
        typename StoredRows<Row>::Store rows;
        // The keys of the item's rows as the project holds them, in order.
        std::function<QList<quint32>()> keys;
        // Puts the number of rows into the header (after rows were added,
        // removed or moved).
        std::function<void(Header &header, int count)> count;
        // The item for the message of an item removed elsewhere.
        QString name;
    };
    enum class Followed { AsShown, Refilled, Rebuild, Gone };

    RecordEdits<Header> header;
    StoredRows<Row> rows;

    bool hasChanges() const
    {
        if (header.hasChanges())
            return true;
        for (int r = 0; rows.table() && r < rows.table()->rowCount(); ++r)
            if (rows.rowChanged(r))
                return true;
        return false;
    }

    // Writes the user's edits of header and rows over what the project
    // holds. False when the project no longer holds the item: nothing is
    // written, and the message is written when edits were dropped.
    bool store(const Access &a, bool &rearranged)
    {
        Header now;
        if (!a.read(now)) {
            if (hasChanges())
                StoredEdits::reportGone(a.name);
            return false;
        }
        rows.store(a.rows, rearranged);
        const bool counted = rearranged;
        rearranged = false;
        const ObjectDataBase::RowWrite w = header.store(
            a.modify, counted ? Change([&a](Header &h) { a.count(h, a.keys().size()); }) : Change());
        if (w == ObjectDataBase::RowWrite::RowGone) {
            StoredEdits::reportGone(a.name);
            return false;
        }
        return true;
    }

    bool showsProject(const Access &a) const
    {
        Header now;
        return a.read(now) && header.showsProject(now) && rows.showsProject(a.keys(), a.rows.read);
    }

    // A notice for the item: unless the form shows the project as it is,
    // the edits are stored, then the untouched fields are refilled
    // (Refilled), or the form is to build its rows anew (Rebuild: the
    // project's rows are others), or to show that the item is gone.
    Followed follow(const Access &a, bool &rearranged)
    {
        if (showsProject(a))
            return Followed::AsShown;
        if (!store(a, rearranged))
            return Followed::Gone;
        Header now;
        if (!a.read(now))
            return Followed::Gone;
        header.fill(now);
        const QList<quint32> keys = a.keys();
        if (!rows.rowsFollow(keys))
            return Followed::Rebuild;
        for (int r = 0; r < keys.size(); ++r) {
            Row record;
            if (a.rows.read(keys.at(r), record))
                rows.fillRow(r, record);
        }
        return Followed::Refilled;
    }
};

#endif // STOREDROWS_H
