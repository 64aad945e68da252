// The object batch writer: what it stores must read back exactly as what
// addIndex and addSubIndex store for the same records, whatever repeats
// from row to row, over two lines, with few and with many new texts.

#include "objectdatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using Sub = ObjectDataBase::SUBINDEX_DATA_T;
using Index = ObjectDataBase::INDEX_DATA_T;

class tst_ObjectDataBaseBatch : public QObject
{
    Q_OBJECT

private slots:
    void sameAsSingleWrites_data();
    void sameAsSingleWrites();
    void existingObjectsAndLock();
    void repeatedAndRefusedRows_data();
    void repeatedAndRefusedRows();
};

namespace {

// The stored sub-index rows of line 0 and 3, every column but those that
// hold text ids (the pools number their texts in the order they met them)
// as SQL quotes it, so that NULL, an empty text, a number and a text differ.
QStringList storedSubRows(ObjectDataBase &db, const QString &path)
{
    if (!db.saveDataBase(path))
        return {QStringLiteral("save failed")};
    QStringList rows;
    {
        QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rows"));
        file.setDatabaseName(path);
        if (!file.open())
            return {QStringLiteral("open failed")};
        for (const char *table : {"SubObjects0", "SubObjects3"}) {
            QSqlQuery q(file);
            if (!q.exec(QStringLiteral("SELECT quote(objectindex), quote(subindex), quote(datatype), quote(accesstype), "
                                       "quote(defaultvalue), quote(currentvalue), quote(pdomapping), quote(lowlimit), "
                                       "quote(uplimit), quote(size), quote(defaultineds), quote(limitineds), "
                                       "quote(refuseread), quote(refusewrite), quote(allowedaccesstypes), "
                                       "quote(implementation), quote(varname), quote(category), "
                                       "quote(writedefaulttoeds), quote(cyclicread), quote(dcfcomponent), "
                                       "quote(changedbyuser), quote(wizardsource), quote(sharedlines), "
                                       "quote(managedbyqzt), quote(signalid), quote(nvstorage), quote(metadata) "
                                       "FROM %1 ORDER BY objectindex, subindex")
                            .arg(QLatin1String(table))))
                rows << q.lastError().text();
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < 28; ++i)
                    cells << q.value(i).toString();
                rows << cells.join(QLatin1Char('|'));
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rows"));
    return rows;
}

// Every stored field of a sub-index, so that a difference shows by name.
QString dump(const Sub &s)
{
    QStringList meta;
    for (auto it = s.metadata.constBegin(); it != s.metadata.constEnd(); ++it)
        meta << it.key() + QLatin1Char('=') + it.value();
    return QStringLiteral("name=%1 dt=%2 acc=%3 def=%4 cur=%5 map=%6 low=%7 up=%8 size=%9")
               .arg(s.name).arg(s.datatype).arg(s.accesstype, s.defaultvalue, s.currentvalue)
               .arg(s.pdomapping.toUInt()).arg(s.lowlimit, s.uplimit).arg(s.size)
        + QStringLiteral(" flags=%1%2%3%4%5%6%7%8%9")
              .arg(s.defaultineds).arg(s.limitineds).arg(s.refuseread).arg(s.refusewrite).arg(s.dcfcomponent)
              .arg(s.cyclicread).arg(s.changedbyuser).arg(s.sharedlines).arg(s.managedbyqzt)
        + QStringLiteral(" allowed=%1 impl=%2 desc=%3 var=%4 cat=%5 wde=%6 wiz=%7 den=%8 sig=%9")
              .arg(s.allowedaccesstypes).arg(s.implementation).arg(s.description, s.varname).arg(s.category)
              .arg(s.writedefaulttoeds).arg(s.wizardsource).arg(s.denotation).arg(s.signalid)
        + QStringLiteral(" nv=%1 meta=%2").arg(s.nvstorage).arg(meta.join(QLatin1Char(',')));
}

QString dump(const Index &o)
{
    return QStringLiteral("name=%1 dt=%2 ot=%3 desc=%4 cat=%5 class=%6 fw=%7 meta=%8")
        .arg(o.name).arg(o.datatype).arg(o.objecttype).arg(o.description).arg(o.category)
        .arg(o.device_class).arg(o.fwsupported).arg(o.metadata.keys().join(QLatin1Char(',')));
}

// Records whose fields change, repeat and change back from row to row.
QList<ObjectDataBase::SubEntry> varied(quint8 line, quint16 index, int count, const QString &prefix)
{
    QList<ObjectDataBase::SubEntry> entries;
    for (int i = 0; i < count; ++i) {
        ObjectDataBase::SubEntry e;
        e.line = line;
        e.index = index;
        e.subIndex = quint8(i);
        Sub &s = e.data;
        s.name = prefix + QString::number(i);
        s.datatype = quint16(i % 3 == 0 ? 5 : 7);
        s.accesstype = i % 2 ? QStringLiteral("rw") : QStringLiteral("ro");
        s.defaultvalue = i % 4 == 1 ? QString() : QStringLiteral("0x%1").arg(i);
        s.currentvalue = i == 2 ? QStringLiteral("7") : QString();
        s.pdomapping = PDOMapping(i % 2 == 0);
        s.lowlimit = QString::number(-i);
        s.uplimit = QStringLiteral("1000");
        s.size = quint32(i % 2);
        s.limitineds = i % 3 == 1;
        s.refuseread = i == 3;
        s.dcfcomponent = i == 2;
        s.implementation = quint8(i % 4);
        s.description = i % 2 ? QStringLiteral("same text") : QString();
        s.varname = i == 1 ? QStringLiteral("v_one") : QString();
        s.category = i % 5;
        s.writedefaulttoeds = quint8(i % 3);
        s.denotation = i == 4 ? QStringLiteral("Denoted") : QString();
        s.signalid = quint32(i == 5 ? 9 : 0);
        s.nvstorage = quint8(i == 1);
        // Values at the edges of how a value is bound: a text that begins
        // with a byte-order mark, an empty text that is not null, numbers
        // beyond the range of a signed 32-bit integer.
        if (i == 6)
            s.defaultvalue = QString(QChar(0xFEFF)) + QStringLiteral("5");
        if (i == 7)
            s.lowlimit = QStringLiteral("");
        // An empty text that is not null, then a null one in the same
        // column: the null one is bound again, not kept as the empty one.
        if (i == 9)
            s.currentvalue = QStringLiteral("");
        if (i == 8)
            s.size = 0x80000001u;
        if (i == 9)
            s.signalid = 0xFFFFFFF0u;
        // Texts bound from a copy of their bytes and texts bound as they
        // are held, one after the other in the same column: ASCII at the
        // longest copied and beyond, and other characters.
        if (i == 10)
            s.uplimit = QString(64, QLatin1Char('9'));
        if (i == 11)
            s.uplimit = QString(65, QLatin1Char('8'));
        if (i == 12)
            s.currentvalue = QStringLiteral("Gr\u00f6\u00dfe \u20ac");
        if (i == 3)
            s.metadata.insert(QStringLiteral("key"), QStringLiteral("value"));
        entries << e;
    }
    return entries;
}

} // namespace

void tst_ObjectDataBaseBatch::sameAsSingleWrites_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("few new texts") << 6;
    QTest::newRow("edge values") << 13;
    QTest::newRow("many new texts") << 120;
}

void tst_ObjectDataBaseBatch::sameAsSingleWrites()
{
    QFETCH(int, count);
    ObjectDataBase single;
    ObjectDataBase batch;
    QVERIFY(single.createNewDataBase());
    QVERIFY(batch.createNewDataBase());
    ObjectDataBase::NODE_DATA_T node;
    QVERIFY(single.addNode(3, node) && batch.addNode(3, node));
    // A text already in both pools before the batch.
    QVERIFY(single.getStringId(QStringLiteral("A0")) >= 0 && batch.getStringId(QStringLiteral("A0")) >= 0);

    QList<ObjectDataBase::IndexEntry> objects;
    QList<ObjectDataBase::SubEntry> subs;
    for (quint8 line : {quint8(0), quint8(3)}) {
        for (quint16 index : {quint16(0x2000), quint16(0x2001)}) {
            ObjectDataBase::IndexEntry o;
            o.line = line;
            o.index = index;
            o.data.name = QStringLiteral("Object %1").arg(index, 0, 16);
            o.data.objecttype = 9;
            o.data.datatype = 7;
            o.data.description = index == 0x2001 ? QStringLiteral("described") : QString();
            o.data.category = 2;
            o.data.fwsupported = index == 0x2000;
            objects << o;
            subs << varied(line, index, count, index == 0x2000 ? QStringLiteral("A") : QStringLiteral("B"));
        }
    }
    for (const auto &o : objects)
        QVERIFY(single.addIndex(o.line, o.index, o.data));
    for (const auto &e : subs)
        QVERIFY(single.addSubIndex(e.line, e.index, e.subIndex, e.data));
    QVERIFY(batch.addIndicesAndSubIndices(objects, subs));

    for (const auto &o : objects) {
        Index a;
        Index b;
        QVERIFY(single.getIndexData(o.line, o.index, a) && batch.getIndexData(o.line, o.index, b));
        QCOMPARE(dump(b), dump(a));
    }
    for (bool cached : {true, false}) {
        if (!cached) {
            single.clearAllCachedSubs();
            batch.clearAllCachedSubs();
        }
        for (const auto &e : subs) {
            Sub a;
            Sub b;
            QVERIFY(single.getSubIndexData(e.line, e.index, e.subIndex, a));
            QVERIFY(batch.getSubIndexData(e.line, e.index, e.subIndex, b));
            QCOMPARE(dump(b), dump(a));
        }
    }
    // The rows themselves, as the saved files hold them.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList singleRows = storedSubRows(single, dir.filePath(QStringLiteral("single.qvxp")));
    QCOMPARE(storedSubRows(batch, dir.filePath(QStringLiteral("batch.qvxp"))), singleRows);
    QCOMPARE(singleRows.size(), subs.size());
    // The pool gives each text one id, known ones included.
    QCOMPARE(batch.getStringId(QStringLiteral("A0")), batch.getStringId(QStringLiteral("A0")));
    batch.clearAllCachedSubs();
    Sub reread;
    QVERIFY(batch.getSubIndexData(3, 0x2001, 1, reread));
    QCOMPARE(reread.name, QStringLiteral("B1"));
    QCOMPARE(reread.description, QStringLiteral("same text"));
}

// An object that exists keeps its metadata and takes the new fields; a
// sub-index is replaced whole; a locked database stores nothing.
void tst_ObjectDataBaseBatch::existingObjectsAndLock()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    Index old;
    old.name = QStringLiteral("Old");
    old.metadata.insert(QStringLiteral("kept"), QStringLiteral("yes"));
    QVERIFY(db.addIndex(0, 0x2000, old));
    Sub oldSub;
    oldSub.name = QStringLiteral("Old sub");
    oldSub.varname = QStringLiteral("old_var");
    QVERIFY(db.addSubIndex(0, 0x2000, 0, oldSub));

    ObjectDataBase::IndexEntry o;
    o.index = 0x2000;
    o.data.name = QStringLiteral("New");
    o.data.objecttype = 8;
    ObjectDataBase::SubEntry e;
    e.index = 0x2000;
    e.data.name = QStringLiteral("New sub");
    QVERIFY(db.addIndicesAndSubIndices({o}, {e}));
    Index now;
    QVERIFY(db.getIndexData(0, 0x2000, now));
    QCOMPARE(now.name, QStringLiteral("New"));
    QCOMPARE(now.objecttype, 8);
    QCOMPARE(now.metadata.value(QStringLiteral("kept")), QStringLiteral("yes"));
    Sub sub;
    QVERIFY(db.getSubIndexData(0, 0x2000, 0, sub));
    QCOMPARE(sub.name, QStringLiteral("New sub"));
    QCOMPARE(sub.varname, QString());

    db.setLockWriteAccess(true);
    o.index = 0x2001;
    e.index = 0x2001;
    QVERIFY(!db.addIndicesAndSubIndices({o}, {e}));
    db.setLockWriteAccess(false);
    QVERIFY(!db.existIndex(0, 0x2001));
    QVERIFY(!db.existSubIndex(0, 0x2001, 0));
}

void tst_ObjectDataBaseBatch::repeatedAndRefusedRows_data()
{
    // Where the repeated and the refused rows stand among the rows of the
    // batch: the first statement of many rows, a later one, the rows left
    // over after the last full statement.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("repeatAt");
    QTest::addColumn<int>("refusedAt");
    QTest::newRow("first rows") << 200 << 10 << 20;
    QTest::newRow("later rows") << 200 << 100 << 70;
    QTest::newRow("rows left over") << 200 << 195 << 198;
}

// A key that comes twice in one batch holds its later record, and a row
// that SQLite refuses is missing alone (its key keeps the row it had), the
// batch reported as not stored: the same as when each record is a batch of
// its own.
void tst_ObjectDataBaseBatch::repeatedAndRefusedRows()
{
    QFETCH(int, count);
    QFETCH(int, repeatAt);
    QFETCH(int, refusedAt);
    QList<ObjectDataBase::SubEntry> subs = varied(0, 0x2000, count, QStringLiteral("R"));
    ObjectDataBase::SubEntry again = subs.at(repeatAt - 5);
    again.data.name = QStringLiteral("again");
    again.data.defaultvalue = QStringLiteral("0x77");
    again.data.metadata.clear();
    subs.insert(repeatAt, again);
    // An access type is never NULL.
    subs[refusedAt].data.accesstype = QString();
    const quint8 refusedSub = subs.at(refusedAt).subIndex;

    ObjectDataBase one;
    ObjectDataBase all;
    for (ObjectDataBase *db : {&one, &all}) {
        QVERIFY(db->createNewDataBase());
        QVERIFY(db->addNode(3, ObjectDataBase::NODE_DATA_T()));
        Sub kept;
        kept.name = QStringLiteral("kept");
        kept.accesstype = QStringLiteral("ro");
        QVERIFY(db->addSubIndex(0, 0x2000, refusedSub, kept));
    }
    bool allStored = true;
    for (const auto &e : qAsConst(subs))
        allStored = one.addIndicesAndSubIndices({}, {e}) && allStored;
    QVERIFY(!allStored);
    QVERIFY(!all.addIndicesAndSubIndices({}, subs));

    for (bool cached : {true, false}) {
        if (!cached) {
            one.clearAllCachedSubs();
            all.clearAllCachedSubs();
        }
        for (int sub = 0; sub < count; ++sub) {
            Sub a;
            Sub b;
            QVERIFY(one.getSubIndexData(0, 0x2000, quint8(sub), a));
            QVERIFY(all.getSubIndexData(0, 0x2000, quint8(sub), b));
            QCOMPARE(dump(b), dump(a));
        }
    }
    Sub refused;
    QVERIFY(all.getSubIndexData(0, 0x2000, refusedSub, refused));
    QCOMPARE(refused.name, QStringLiteral("kept"));
    Sub repeated;
    QVERIFY(all.getSubIndexData(0, 0x2000, again.subIndex, repeated));
    QCOMPARE(repeated.name, QStringLiteral("again"));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList oneRows = storedSubRows(one, dir.filePath(QStringLiteral("one.qvxp")));
    QCOMPARE(storedSubRows(all, dir.filePath(QStringLiteral("all.qvxp"))), oneRows);
    QCOMPARE(oneRows.size(), count);
}

QTEST_MAIN(tst_ObjectDataBaseBatch)
#include "tst_objectdatabase_batch.moc"
