#include "storedentries.h"

#include "cnumber.h"

#include <QSpinBox>

StoredEntries::StoredEntries(QTableWidget *table, int digits, quint64 kept)
    : mRows(table, 0), mDigits(digits), mKept(kept)
{
}

void StoredEntries::bindField(int column, int shift, quint64 mask, Shown shown, Taken taken, Rows::CellRead read,
                              Rows::CellWrite write, EditField::Shown clamp)
{
    auto get = [this, shift, mask, shown](const Record &record) { return shown((value(record) >> shift) & mask); };
    // The field goes into the value as the project holds it; bits the list
    // does not keep are written 0.
    auto put = [this, shift, mask, taken](Record &record, const QVariant &cell) {
        const quint64 field = (taken(cell) & mask) << shift;
        record.defaultvalue = text(((value(record) & mKept) & ~(mask << shift)) | field);
    };
    if (read && write)
        mRows.bind(column, std::move(read), std::move(write), std::move(clamp), get, put);
    else
        mRows.bind(column, get, put);
}

void StoredEntries::bindSpinField(int column, int shift, quint64 mask, int maximum)
{
    QTableWidget *table = mRows.table();
    auto box = [table, column](int row) { return qobject_cast<QSpinBox *>(table->cellWidget(row, column)); };
    bindField(
        column, shift, mask, [](quint64 field) { return QVariant(int(field)); },
        [](const QVariant &cell) { return quint64(cell.toLongLong()); },
        [box](int row) { return box(row) ? QVariant(box(row)->value()) : QVariant(); },
        [box](int row, const QVariant &value) {
            if (box(row))
                box(row)->setValue(value.toInt());
        },
        [maximum](const QVariant &value) {
            return QVariant(int(qBound(qlonglong(0), value.toLongLong(), qlonglong(maximum))));
        });
}

void StoredEntries::bindBitField(int column, int shift)
{
    bindField(
        column, shift, 1, [](quint64 field) { return QVariant(field != 0); },
        [](const QVariant &cell) { return quint64(cell.toBool() ? 1 : 0); });
}

StoredEntries::Rules StoredEntries::uniform(quint16 datatype, const QString &name) const
{
    Record model;
    if (!this->model(model)) {
        model = Record();
        model.datatype = datatype;
        model.accesstype = QStringLiteral("rw");
    }
    Rules rules;
    rules.fresh = [model](quint8) { return model; };
    rules.place = [model, name](Record &record, quint8 sub) {
        const QString value = record.defaultvalue;
        record = model;
        record.defaultvalue = value;
        record.name = name.arg(sub);
    };
    return rules;
}

void StoredEntries::setObject(ObjectDataBase *db, quint8 line, quint16 index, std::function<QString(quint8)> name)
{
    mDb = db;
    mLine = line;
    mIndex = index;
    mName = std::move(name);
}

QList<quint8> StoredEntries::entries() const
{
    return mDb ? mDb->getSubIndices(mLine, mIndex, 1) : QList<quint8>();
}

bool StoredEntries::read(quint8 sub, Record &record) const
{
    return mDb && mDb->existSubIndex(mLine, mIndex, sub) && mDb->getSubIndexData(mLine, mIndex, sub, record);
}

quint64 StoredEntries::value(const Record &record) const
{
    return mKept > 0xFFFFFFFFu ? readCUInt64(record.defaultvalue) : readCUInt32(record.defaultvalue);
}

QString StoredEntries::text(quint64 value) const
{
    return QStringLiteral("0x%1").arg(value, mDigits, 16, QLatin1Char('0'));
}

QList<quint32> StoredEntries::shownKeys() const
{
    QList<quint32> keys;
    QTableWidget *table = mRows.table();
    for (int row = 0; table && row < table->rowCount(); ++row)
        keys << (mRows.isStored(row) ? mRows.keyOf(row) : 0u);
    return keys;
}

void StoredEntries::fill(const std::function<void(int row, const Record &record)> &build)
{
    QTableWidget *table = mRows.table();
    table->setRowCount(0);
    mRows.clear();
    for (const quint8 sub : entries()) {
        Record record;
        if (!read(sub, record))
            continue;
        const int row = table->rowCount();
        build(row, record);
        mRows.loadRow(row, sub, record);
    }
    mLoaded = shownKeys();
}

bool StoredEntries::model(Record &record) const
{
    if (read(1, record))
        return true;
    const QList<quint8> subs = entries();
    return !subs.isEmpty() && read(subs.first(), record);
}

bool StoredEntries::rearranged() const
{
    return shownKeys() != mLoaded;
}

StoredEntries::Record StoredEntries::fresh(const Rules &rules, quint8 sub) const
{
    if (rules.fresh)
        return rules.fresh(sub);
    Record record;
    model(record);
    return record;
}

bool StoredEntries::writePlace(const Rules &rules, quint8 sub, const Record &record)
{
    Record there;
    if (read(sub, there)) {
        // The place keeps its record; the row's value goes in.
        const ObjectDataBase::RowWrite w = mDb->modifySubIndex(mLine, mIndex, sub, [&](Record &r) {
            r.defaultvalue = record.defaultvalue;
            if (rules.place)
                rules.place(r, sub);
        });
        return w == ObjectDataBase::RowWrite::Written || w == ObjectDataBase::RowWrite::Unchanged;
    }
    Record made = fresh(rules, sub);
    made.defaultvalue = record.defaultvalue;
    if (rules.place)
        rules.place(made, sub);
    return mDb->addSubIndex(mLine, mIndex, sub, made);
}

bool StoredEntries::store(const Rules &rules, bool whole)
{
    if (!mDb || !mRows.table())
        return true;
    ObjectDataBase *db = mDb;
    const bool rearranged = whole || this->rearranged();

    Rows::Store s;
    s.read = [this](quint32 key, Record &record) { return read(quint8(key), record); };
    s.modify = [this, db](quint32 key, const Rows::Change &change) {
        return db->modifySubIndex(mLine, mIndex, quint8(key), change);
    };
    s.write = [this, &rules](quint32 key, const Record &record) { return writePlace(rules, quint8(key), record); };
    s.remove = [this, db](quint32 key) { return db->delSubIndex(mLine, mIndex, quint8(key), false); };
    // In place unless the rows were rearranged: then row by row from 1.
    s.keyFor = [this, rearranged](int row, int index) {
        return rearranged || !mRows.isStored(row) ? quint32(index + 1) : mRows.keyOf(row);
    };
    s.fresh = [this, &rules](quint32 key) { return fresh(rules, quint8(key)); };
    s.place = [&rules](Record &record, int index) {
        if (rules.place)
            rules.place(record, quint8(index + 1));
    };
    s.name = [this](quint32 key) { return mName ? mName(quint8(key)) : QString(); };
    // A row no longer where it was filled was moved: the move is an edit.
    s.moved = [this](int row) { return mRows.isStored(row) && mLoaded.indexOf(mRows.keyOf(row)) != row; };

    const Rows::Result result = mRows.store(s, rearranged, whole);
    int failed = result.failed;

    const int count = entries().size();
    const QString counted = rules.count ? rules.count(count, rearranged) : QString::number(count);
    Record zero;
    if (!counted.isNull() && read(0, zero)
        && (whole ? zero.defaultvalue != counted : readCUInt64(zero.defaultvalue) != readCUInt64(counted))) {
        const ObjectDataBase::RowWrite w = db->modifySubIndex(
            mLine, mIndex, 0, [&counted](Record &record) { record.defaultvalue = counted; });
        if (w == ObjectDataBase::RowWrite::Failed)
            ++failed;
    }
    mLoaded = shownKeys();
    if (failed && mName)
        StoredEdits::reportFailed(mName(0));
    return failed == 0;
}
