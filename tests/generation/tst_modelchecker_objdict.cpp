// The two rules that keep the object dictionary tables within their limits.

#include "modelchecker.h"
#include "objectdatabase.h"

#include <QtTest>

class TestModelCheckerObjDict : public QObject
{
    Q_OBJECT

private slots:
    void descriptionSize_data();
    void descriptionSize();
    void lineTableNames_data();
    void lineTableNames();
};

void TestModelCheckerObjDict::descriptionSize_data()
{
    QTest::addColumn<int>("objectCode");
    QTest::addColumn<int>("virtualSubs");
    QTest::addColumn<QString>("compact");
    QTest::addColumn<QString>("stack");
    QTest::addColumn<bool>("error");
    QTest::newRow("record of 256") << int(CANopen::RECORD) << 0 << "0" << "" << true;
    QTest::newRow("one virtual sub-object") << int(CANopen::RECORD) << 1 << "0" << "" << false;
    QTest::newRow("array in compact runs") << int(CANopen::ARRAY) << 0 << "1" << "" << false;
    QTest::newRow("record in compact runs") << int(CANopen::RECORD) << 0 << "1" << "" << false;
    QTest::newRow("array without compact runs") << int(CANopen::ARRAY) << 0 << "0" << "" << true;
    // The V4 stack describes no object of 256 sub-indices in a compact run.
    QTest::newRow("V4 array of 256") << int(CANopen::ARRAY) << 0 << "1" << "V4" << true;
}

void TestModelCheckerObjDict::descriptionSize()
{
    QFETCH(int, objectCode);
    QFETCH(int, virtualSubs);
    QFETCH(QString, compact);
    QFETCH(QString, stack);
    QFETCH(bool, error);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSettingsValue("compact_array_description", compact));
    QVERIFY(db.setGeneralSettingsValue("use_core_headers", stack));
    ObjectDataBase::INDEX_DATA_T object;
    object.objecttype = objectCode;
    QVERIFY(db.addIndex(0, 0x2000, object));
    QList<ObjectDataBase::SubEntry> entries;
    for (int sub = 0; sub <= 255; ++sub) {
        ObjectDataBase::SUBINDEX_DATA_T record;
        record.implementation = sub < virtualSubs ? 3 : 0;
        QVERIFY(db.addSubIndex(0, 0x2000, quint8(sub), record));
    }
    ModelChecker checker;
    QSignalSpy findings(&checker, &ModelChecker::newError);
    bool corrected = false;
    checker.startCANopenCheck(0, &db, corrected);
    const QString text = "<strong>Error: </strong>Object 0x2000 on line 0 has more than 255 sub-objects in its "
                         "description (256); the object dictionary cannot describe it.";
    bool found = false;
    for (const QList<QVariant> &f : findings)
        found = found || f.at(0).toString() == text;
    QCOMPARE(found, error);
}

void TestModelCheckerObjDict::lineTableNames_data()
{
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<int>("objectsOnLast");
    QTest::addColumn<int>("errors");
    QTest::newRow("line 25 is fine") << QList<int>{0, 25} << 2 << 0;
    QTest::newRow("line 26 with objects") << QList<int>{0, 26} << 2 << 1;
    QTest::newRow("line 26 with one object") << QList<int>{0, 26} << 1 << 0;
}

void TestModelCheckerObjDict::lineTableNames()
{
    QFETCH(QList<int>, lines);
    QFETCH(int, objectsOnLast);
    QFETCH(int, errors);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSettingsValue("co_timer_interval", "1000"));
    const quint8 last = quint8(lines.last());
    QVERIFY(db.addNode(last, ObjectDataBase::NODE_DATA_T()));
    for (int i = 0; i < objectsOnLast; ++i)
        QVERIFY(db.addIndex(last, quint16(0x2000 + i), ObjectDataBase::INDEX_DATA_T()));
    ModelChecker checker;
    QSignalSpy findings(&checker, &ModelChecker::newError);
    QCOMPARE(int(checker.startGlobalCheck(&db)), errors);
    int matching = 0;
    for (const QList<QVariant> &f : findings)
        matching += f.at(0).toString().contains("is above 25") ? 1 : 0;
    QCOMPARE(matching, errors);
}

QTEST_GUILESS_MAIN(TestModelCheckerObjDict)
#include "tst_modelchecker_objdict.moc"
