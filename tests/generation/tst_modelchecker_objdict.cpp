// The rules that keep the object dictionary tables within their limits and
// the generated file compilable.

#include "cohelper.h"
#include "modelchecker.h"
#include "objectdatabase.h"

#include <QtTest>

namespace {

// Runs the table-size rule alone: the whole line check of some 65,000
// sub-objects takes long.
class TableRowsChecker : public ModelChecker
{
public:
    // Puts the inherited state in place by hand, because the rule is called here without
    // startCANopenCheck. The result counts the findings of this rule alone, as errorCount starts
    // from zero; their texts reach the test through the newError signal.
    quint32 checkRows(ObjectDataBase *database, quint8 checkedLine)
    {
        db = database;
        line = checkedLine;
        errorCount = 0;
        checkTableRows(false, false);
        return errorCount;
    }
};

// The table rows of the lines a check has counted, and those counted
// afresh from a line's records.
class CountedRowsChecker : public ModelChecker
{
public:
    // Returns description rows first and assignment rows second, the same order as count(), so
    // that the two pairs can be compared directly. It reads what the last check left in this
    // object, so the same checker has to run the check beforehand.
    QPair<quint64, quint64> counted(quint8 tableLine) const
    {
        // For a line that no check has counted, value() yields a default-constructed TableRows
        // instead of failing. The caller therefore also tests that the description count is above
        // zero.
        const TableRows rows = countedTableRows.value(tableLine);
        return {rows.description, rows.assignment};
    }
    // Counts from the records that the database holds at the time of the call. After a check these
    // include its corrections, so compactRuns has to match the project's compact_array_description
    // setting for the pair to equal that of counted().
    QPair<quint64, quint64> count(ObjectDataBase *database, quint8 tableLine, bool compactRuns)
    {
        db = database;
        const TableRows rows = lineTableRows(tableLine, compactRuns, false);
        return {rows.description, rows.assignment};
    }
};

} // namespace

// Qt Test runs the private slots as tests, and a slot with a _data partner runs once for each row
// the partner adds; nodeIdDefaultsRepeated has none and runs once. Each test builds its own
// database and checker, so the tests do not depend on their order. Findings are recognised by
// their message text, so a reworded message in the checker has to be changed here too.
class TestModelCheckerObjDict : public QObject
{
    Q_OBJECT

private slots:
    void descriptionSize_data();
    void descriptionSize();
    void lineTableNames_data();
    void lineTableNames();
    void tableRows_data();
    void tableRows();
    void tableRowsOfLineReadInRanges_data();
    void tableRowsOfLineReadInRanges();
    void subObjectValues_data();
    void subObjectValues();
    void disabledCobIdKeepsNodeId_data();
    void disabledCobIdKeepsNodeId();
    void nodeIdDefaults_data();
    void nodeIdDefaults();
    void nodeIdDefaultsRepeated();
    void integer24IsRefused_data();
    void integer24IsRefused();

private:
    // The findings of a CANopen check of line 0.
    static QStringList checkLine0(ObjectDataBase &db);
};

// Returns the message texts in the order the check emits them. The corrected flag is dropped, but
// corrections stay in db, which is why it is taken by non-const reference:
// disabledCobIdKeepsNodeId reads the rewritten value afterwards.
QStringList TestModelCheckerObjDict::checkLine0(ObjectDataBase &db)
{
    ModelChecker checker;
    // The spy has to exist before the check starts, since it records only signals emitted after
    // its construction.
    QSignalSpy findings(&checker, &ModelChecker::newError);
    bool corrected = false;
    checker.startCANopenCheck(0, &db, corrected);
    QStringList texts;
    for (const QList<QVariant> &f : findings)
        texts << f.at(0).toString();
    return texts;
}

void TestModelCheckerObjDict::descriptionSize_data()
{
    // Columns and streamed values have to agree in type, hence the int() around the enumerators in
    // the rows below and the int in the matching QFETCH.
    QTest::addColumn<int>("objectCode");
    QTest::addColumn<int>("virtualSubs");
    QTest::addColumn<QString>("compact");
    QTest::addColumn<QString>("stack");
    QTest::addColumn<bool>("error");
    QTest::newRow("record of 256") << int(CANopen::RECORD) << 0 << "0" << "" << true;
    // With sub-index 0 virtual, 255 of the 256 sub-objects remain in the description, which is
    // exactly the highest count allowed.
    QTest::newRow("one virtual sub-object") << int(CANopen::RECORD) << 1 << "0" << "" << false;
    // The 256 records are alike apart from their sub-index, so compact runs can join them and the
    // description stays within the limit. The two rows with compact runs off and no virtual
    // sub-object get no such relief.
    QTest::newRow("array in compact runs") << int(CANopen::ARRAY) << 0 << "1" << "" << false;
    QTest::newRow("record in compact runs") << int(CANopen::RECORD) << 0 << "1" << "" << false;
    QTest::newRow("array without compact runs") << int(CANopen::ARRAY) << 0 << "0" << "" << true;
    // The V4 stack describes no object of 256 sub-indices in a compact run.
    QTest::newRow("V4 array of 256") << int(CANopen::ARRAY) << 0 << "1" << "V4" << true;
}

// Gives one object all 256 sub-indices and looks for one exact message in the findings. Other
// findings about this bare object are ignored, so the rows state only whether the size rule
// speaks.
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
    // The counter is an int because a quint8 would wrap from 255 to 0 and the loop would never
    // end.
    for (int sub = 0; sub <= 255; ++sub) {
        ObjectDataBase::SUBINDEX_DATA_T record;
        // Implementation type 3 makes a sub-object virtual, which takes it out of the description.
        // With virtualSubs = 1 only sub-index 0 gets it; with 0, none does.
        record.implementation = sub < virtualSubs ? 3 : 0;
        QVERIFY(db.addSubIndex(0, 0x2000, quint8(sub), record));
    }
    ModelChecker checker;
    QSignalSpy findings(&checker, &ModelChecker::newError);
    bool corrected = false;
    checker.startCANopenCheck(0, &db, corrected);
    // The expected text contains the count 256, so a check that found the object too large but
    // counted differently would not match.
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
    // This compares the total error count of the global check, so an unrelated error would fail
    // the test as well. The loop below then makes sure that the counted error is the one about
    // line numbers above 25.
    QCOMPARE(int(checker.startGlobalCheck(&db)), errors);
    int matching = 0;
    for (const QList<QVariant> &f : findings)
        matching += f.at(0).toString().contains("is above 25") ? 1 : 0;
    QCOMPARE(matching, errors);
}

void TestModelCheckerObjDict::tableRows_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("objects");
    QTest::addColumn<int>("rows"); // 0: no error expected
    QTest::addColumn<bool>("cached"); // every line cached first, as a generation run does
    // 255 sub-objects per record; line 1 counts the rows of line 0 before
    // its own, as both share one table.
    QTest::newRow("65535 rows") << 1 << 257 << 0 << false;
    // One record more than the row before: 257 * 255 = 65535 is the last count that can be
    // addressed, and 258 * 255 = 65790 is beyond it.
    QTest::newRow("65790 rows") << 1 << 258 << 65790 << false;
    QTest::newRow("two lines of 32895") << 2 << 129 << 65790 << false;
    QTest::newRow("65790 rows, cached") << 1 << 258 << 65790 << true;
    QTest::newRow("two lines of 32895, cached") << 2 << 129 << 65790 << true;
}

// Fills the lines with records of 255 sub-objects and runs the row rule for the last line only.
// The cached rows repeat the same numbers with the sub-objects cached beforehand, so both ways of
// reading them have to give the same count.
void TestModelCheckerObjDict::tableRows()
{
    QFETCH(int, lines);
    QFETCH(int, objects);
    QFETCH(int, rows);
    QFETCH(bool, cached);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // Compact runs have to be off, because sub-indices 1 to 254 of each record carry the same
    // value "0" and could otherwise share rows, which would put the counts below those in the
    // table.
    QVERIFY(db.setGeneralSettingsValue("compact_array_description", "0"));
    QList<ObjectDataBase::SubEntry> entries;
    for (int l = 0; l < lines; ++l) {
        if (l > 0)
            QVERIFY(db.addNode(quint8(l), ObjectDataBase::NODE_DATA_T()));
        for (int i = 0; i < objects; ++i) {
            ObjectDataBase::INDEX_DATA_T object;
            object.objecttype = CANopen::RECORD;
            object.name = "Record";
            QVERIFY(db.addIndex(quint8(l), quint16(0x2000 + i), object));
            for (int sub = 0; sub < 255; ++sub) {
                ObjectDataBase::SubEntry entry;
                entry.line = quint8(l);
                entry.index = quint16(0x2000 + i);
                entry.subIndex = quint8(sub);
                // Sub-index 0 holds the highest sub-index of the record, 254 for the 255
                // sub-objects 0 to 254.
                entry.data.defaultvalue = sub == 0 ? "254" : "0";
                entries << entry;
            }
        }
    }
    QVERIFY(db.addSubIndices(entries));
    // With cached false the condition fails at once and no line is cached.
    for (int l = 0; cached && l < lines; ++l)
        db.cacheAllSubs(quint8(l), 0);
    TableRowsChecker checker;
    QSignalSpy findings(&checker, &ModelChecker::newError);
    const quint8 checked = quint8(lines - 1);
    // A single error is expected even with two lines, as the rule runs once, for the last line,
    // and reports the sum there.
    QCOMPARE(int(checker.checkRows(&db, checked)), rows ? 1 : 0);
    const QString text = QStringLiteral("<strong>Error: </strong>The object dictionary of line %1 has %2 description "
                                        "rows; at most 65535 can be addressed.")
                             .arg(checked)
                             .arg(rows);
    // Counting by a fragment catches a message with a wrong line or row number too, so the rows
    // that expect no error cannot pass on a differently worded total. The exact text is then
    // required only where an error is due.
    int found = 0;
    for (const QList<QVariant> &f : findings)
        found += f.at(0).toString().contains("description rows; at most 65535") ? 1 : 0;
    QCOMPARE(found, rows ? 1 : 0);
    if (rows) {
        bool exact = false;
        for (const QList<QVariant> &f : findings)
            exact = exact || f.at(0).toString() == text;
        QVERIFY(exact);
    }
    // The check leaves the run's caches as it found them.
    for (int l = 0; l < lines; ++l)
        QCOMPARE(db.hasCompleteSubCache(quint8(l)), cached);
}

void TestModelCheckerObjDict::tableRowsOfLineReadInRanges_data()
{
    QTest::addColumn<bool>("compactRuns");
    QTest::addColumn<int>("checkedLine"); // line 1 counts line 0 first and shares sub-objects with it
    QTest::newRow("line 0") << false << 0;
    QTest::newRow("line 0, compact runs") << true << 0;
    QTest::newRow("line 1") << false << 1;
    QTest::newRow("line 1, compact runs") << true << 1;
}

void TestModelCheckerObjDict::tableRowsOfLineReadInRanges()
{
    // A line that the run has not cached is checked a range of objects at
    // a time, and its table rows are counted from each range while the
    // check holds it: over several ranges, with virtual and shared
    // sub-objects, runs of equal ones and corrected sub-indices 0, they are
    // the rows counted from the line's records after the check.
    QFETCH(bool, compactRuns);
    QFETCH(int, checkedLine);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSettingsValue("compact_array_description", compactRuns ? "1" : "0"));
    // More records than one range holds, then variables.
    constexpr int records = 80, variables = 10, subs = 40, runFrom = 25;
    // Each line gets 80 records of 40 sub-objects and 10 variables of one, 3210 sub-objects at
    // indices 0x2000 to 0x2059. The remainders of i and sub below spread the special cases over
    // the objects, so that they occur in different ranges and in different combinations.
    QList<ObjectDataBase::SubEntry> entries;
    for (int l = 0; l <= checkedLine; ++l) {
        if (l > 0)
            QVERIFY(db.addNode(quint8(l), ObjectDataBase::NODE_DATA_T()));
        for (int i = 0; i < records + variables; ++i) {
            const quint16 index = quint16(0x2000 + i);
            ObjectDataBase::INDEX_DATA_T object;
            object.objecttype = i < records ? CANopen::RECORD : CANopen::VAR;
            object.name = "Object";
            QVERIFY(db.addIndex(quint8(l), index, object));
            // A variable gets sub-index 0 only, so the conditions on sub further down concern the
            // records alone.
            for (int sub = 0; sub < (i < records ? subs : 1); ++sub) {
                ObjectDataBase::SubEntry entry;
                entry.line = quint8(l);
                entry.index = index;
                entry.subIndex = quint8(sub);
                ObjectDataBase::SUBINDEX_DATA_T &d = entry.data;
                d.name = "Sub";
                d.accesstype = sub == 0 ? "const" : "rw";
                if (sub == 0) {
                    // The check corrects the value and, where managed, the
                    // implementation type.
                    d.defaultvalue = "1";
                    // Repeats 0, 3, 1 over the objects, that is managed, virtual and constant. The
                    // virtual ones are i = 1, 4, ..., 88, which makes 30 of 90; the assignment
                    // count at the end of the test rests on this.
                    d.implementation = quint8(i % 3 == 0 ? 0 : i % 3 == 1 ? 3 : 1);
                } else {
                    // A run of equal sub-objects at the end, where no other
                    // value ends it.
                    d.defaultvalue =
                        sub >= runFrom && !(i % 5 == 0 && sub == subs - 1) ? "0" : QString::number(sub);
                    // Makes sub-indices 7, 14, 21, 28 and 35 of the even-numbered records virtual.
                    // The last two lie within the run of equal values from 25 on, so the count
                    // also meets a run that is interrupted by virtual sub-objects.
                    d.implementation = quint8(i % 2 == 0 && sub % 7 == 0 ? 3 : 0);
                    // Shares sub-indices 5, 10, ..., 35 in the first two of every four records. In
                    // records where i is a multiple of 4, sub-index 35 is both virtual and shared.
                    d.sharedlines = i % 4 < 2 && sub % 5 == 0;
                }
                entries << entry;
            }
        }
    }
    QVERIFY(db.addSubIndices(entries));
    const quint8 checked = quint8(checkedLine);
    CountedRowsChecker checker;
    bool corrected = false;
    checker.startCANopenCheck(checked, &db, corrected);
    // Corrections have to have taken place, otherwise the comparison below would not show that the
    // rows were counted from corrected records.
    QVERIFY(corrected);
    // Shows that the check did not cache the whole line, so the rows were counted range by range.
    // This has to stand before cacheAllSubs below, which completes the cache.
    QVERIFY(!db.hasCompleteSubCache(checked));
    for (int l = 0; l <= checkedLine; ++l) {
        db.cacheAllSubs(quint8(l), 0);
        const QPair<quint64, quint64> counted = checker.counted(quint8(l));
        // The right side is counted afresh from the cached, corrected records, the left side was
        // gathered during the check. A sub-object lost or counted twice where two ranges meet
        // would make them differ.
        QCOMPARE(counted, checker.count(&db, quint8(l), compactRuns));
        // Not every sub-object has a row of its own.
        QVERIFY(counted.first > 0 && counted.first < quint64(records * subs + variables));
        // Sub-index 0 of every third object is virtual.
        QCOMPARE(counted.second, quint64(records + variables - (records + variables) / 3));
    }
}

void TestModelCheckerObjDict::subObjectValues_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("value");
    // The values used are 0 for a managed variable, 1 for a managed constant and 2 for an
    // application variable, whose C expression stands in the name column.
    QTest::addColumn<int>("implementation");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error"); // empty: none of the three errors

    const QString noName = "is no addressable C expression";
    const QString noNumber = "is no number of the data type";
    const QString outOfRange = "does to fit to the datatype";
    QTest::newRow("call") << int(CAN::UNSIGNED16) << "0" << 2 << "getVar()" << "'getVar()' " + noName;
    QTest::newRow("sum") << int(CAN::UNSIGNED16) << "0" << 2 << "a+b" << noName;
    QTest::newRow("variable index") << int(CAN::UNSIGNED16) << "0" << 2 << "table[i]" << noName;
    QTest::newRow("address of address") << int(CAN::UNSIGNED16) << "0" << 2 << "&&x" << noName;
    QTest::newRow("identifier") << int(CAN::UNSIGNED16) << "0" << 2 << "appU16" << "";
    // The index 0x2u shows that a C suffix is accepted inside an expression, while the value "10u"
    // further down is refused as a number.
    QTest::newRow("members and index") << int(CAN::UNSIGNED16) << "0" << 2 << "app.block->items[0x2u].value" << "";
    QTest::newRow("address") << int(CAN::UNSIGNED16) << "0" << 2 << "&appU16" << "";
    QTest::newRow("address in parentheses") << int(CAN::UNSIGNED16) << "0" << 2 << "&(appBytes[2])" << "";
    // $s stands where a variable index would be refused, as "table[i]" above is: the placeholder
    // is accepted as an index, an identifier is not.
    QTest::newRow("sub-index placeholder") << int(CAN::UNSIGNED16) << "0" << 2 << "table[$s]" << "";
    QTest::newRow("text") << int(CAN::UNSIGNED16) << "abc" << 0 << "" << "'abc' " + noNumber;
    // A number beyond its type is refused as out of range, never cut.
    QTest::newRow("70 bits") << int(CAN::UNSIGNED64) << "0x3FFFFFFFFFFFFFFFFF" << 0 << "" << outOfRange;
    QTest::newRow("suffix") << int(CAN::UNSIGNED32) << "10u" << 1 << "" << noNumber;
    // The same text would be a number for an integer type; for a real type the hexadecimal form is
    // refused.
    QTest::newRow("hexadecimal real") << int(CAN::REAL32) << "0x10" << 0 << "" << noNumber;
    QTest::newRow("node-ID formula") << int(CAN::UNSIGNED32) << "$NODEID+0x180" << 0 << "" << "";
    QTest::newRow("node-ID formula, number first") << int(CAN::UNSIGNED32) << "0x80+$NODEID" << 0 << "" << "";
    QTest::newRow("node-ID formula, number first, bit 31")
        << int(CAN::UNSIGNED32) << "0x40000180 + $NODEID" << 0 << "" << "";
    QTest::newRow("node-ID formula, decimal first, lower case")
        << int(CAN::UNSIGNED32) << "1280+$nodeid" << 0 << "" << "";
    // A formula takes one number and one node-ID term, in either order; a second number makes the
    // whole text no number.
    QTest::newRow("node-ID formula of two numbers") << int(CAN::UNSIGNED32) << "0x80+$NODEID+1" << 0 << "" << noNumber;
    QTest::newRow("real") << int(CAN::REAL32) << "-1.5" << 0 << "" << "";
    QTest::newRow("64 bits") << int(CAN::UNSIGNED64) << "0xFFFFFFFFFFFFFFFF" << 0 << "" << "";
    // INTEGER24 does draw the error about unsupported types that integer24IsRefused expects. That
    // text contains none of the three phrases looked for here, so the row still counts as free of
    // errors.
    QTest::newRow("negative") << int(CAN::INTEGER24) << "-0x10" << 0 << "" << "";
    QTest::newRow("empty") << int(CAN::UNSIGNED8) << "" << 0 << "" << "";
    // The text "abc", refused above for UNSIGNED16, is a valid value of a string type.
    QTest::newRow("string text") << int(CAN::VISIBLE_STRING) << "abc" << 1 << "" << "";
}

// Stores a single variable with the value or C expression of the row and filters the findings down
// to the three kinds of message concerned. Anything else the check says about this minimal object
// is ignored.
void TestModelCheckerObjDict::subObjectValues()
{
    QFETCH(int, type);
    QFETCH(QString, value);
    QFETCH(int, implementation);
    QFETCH(QString, name);
    QFETCH(QString, error);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    ObjectDataBase::INDEX_DATA_T object;
    object.objecttype = CANopen::VAR;
    object.name = "Variable";
    QVERIFY(db.addIndex(0, 0x2000, object));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.datatype = quint16(type);
    sub.defaultvalue = value;
    sub.implementation = quint8(implementation);
    sub.varname = name;
    // The access type follows the implementation, so that a constant is not stored as writable.
    sub.accesstype = implementation == 1 ? "const" : "rw";
    QVERIFY(db.addSubIndex(0, 0x2000, 0, sub));

    QStringList matching;
    for (const QString &finding : checkLine0(db)) {
        if (finding.contains("is no addressable") || finding.contains("is no number")
            || finding.contains("does to fit"))
            matching << finding;
    }
    if (error.isEmpty()) {
        QVERIFY2(matching.isEmpty(), qPrintable(matching.join('\n')));
    } else {
        // Exactly one of the three errors may appear. A number that is too large, for example,
        // must not be reported as no number as well.
        QCOMPARE(matching.size(), 1);
        QVERIFY2(matching.first().startsWith("<strong>Error: </strong>Object 0x2000-0x00: "), qPrintable(matching.first()));
        QVERIFY2(matching.first().contains(error), qPrintable(matching.first()));
    }
}

void TestModelCheckerObjDict::disabledCobIdKeepsNodeId_data()
{
    QTest::addColumn<QString>("cobId");
    QTest::addColumn<QString>("stored"); // the value after the check
    QTest::addColumn<uint>("node5"); // the COB-ID it gives for node 5
    // Disabling sets bit 31 of the number, so 0x380 becomes 0x80000380, and node 5 gets
    // 0x80000385. The blanks around the plus sign are gone from the stored text.
    QTest::newRow("node-ID first") << "$NODEID + 0x380" << "$NODEID+0x80000380" << 0x80000385u;
    QTest::newRow("node-ID last") << "0x380+$NODEID" << "0x80000380+$NODEID" << 0x80000385u;
    QTest::newRow("node-ID last, lower case, blanks") << "0x380 + $nodeid" << "0x80000380+$nodeid" << 0x80000385u;
    // Bit 31 is set already, so the text stays as it is, including bit 30; node 5 gets 0xC0000380
    // + 5 = 0xC0000385.
    QTest::newRow("bit 31 set, node-ID last") << "0xC0000380+$NODEID" << "0xC0000380+$NODEID" << 0xC0000385u;
    QTest::newRow("bit 31 set, node-ID first") << "$NODEID+0x80000380" << "$NODEID+0x80000380" << 0x80000385u;
    // Without a node-ID term the number holds for every node, so nothing is added for node 5.
    QTest::newRow("bit 31 set, number") << "0x80000380" << "0x80000380" << 0x80000380u;
}

void TestModelCheckerObjDict::disabledCobIdKeepsNodeId()
{
    // An empty dynamic TPDO among the first four gets its COB-ID disabled;
    // the node-ID term stays, in the order the value gives it, and a COB-ID
    // that is disabled already is left as it stands.
    QFETCH(QString, cobId);
    QFETCH(QString, stored);
    QFETCH(uint, node5);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    ObjectDataBase::INDEX_DATA_T object;
    object.objecttype = CANopen::RECORD;
    object.name = "PDO";
    // 0x1802 holds the communication parameters of the third TPDO and 0x1A02 its mapping.
    // Sub-index 0 of the mapping is set to 0 below, which is what makes the PDO empty.
    QVERIFY(db.addIndex(0, 0x1802, object));
    QVERIFY(db.addIndex(0, 0x1A02, object));
    ObjectDataBase::SUBINDEX_DATA_T sub0;
    sub0.defaultvalue = "1";
    QVERIFY(db.addSubIndex(0, 0x1802, 0, sub0));
    ObjectDataBase::SUBINDEX_DATA_T cob;
    cob.datatype = CAN::UNSIGNED32;
    cob.accesstype = "rw";
    cob.defaultvalue = cobId;
    QVERIFY(db.addSubIndex(0, 0x1802, 1, cob));
    ObjectDataBase::SUBINDEX_DATA_T count;
    count.accesstype = "rw";
    count.defaultvalue = "0";
    QVERIFY(db.addSubIndex(0, 0x1A02, 0, count));

    const QString findings = checkLine0(db).join('\n');
    // Has to be read after the check, which rewrites the value in the database.
    const QString value = db.getSubIndexValue(0, 0x1802, 1);
    QCOMPARE(value, stored);
    // The message is due exactly when the check changed the text. A COB-ID that was disabled
    // before must be neither rewritten nor reported.
    QCOMPARE(findings.contains("The COB-ID of this PDO has been disabled"), stored != cobId);
    if (stored != cobId)
        QVERIFY2(findings.contains("disabled (" + stored + ")"), qPrintable(findings));
    // The rewritten text has to remain a formula the checker itself can read.
    QVERIFY2(!findings.contains("is no number"), qPrintable(findings));
    // What the stored value gives for node 5, read as the generators read it.
    QString offset;
    const bool formula = COHelper::splitNodeIdFormula(value, &offset);
    bool ok = false;
    // Base 0 lets the 0x prefix select hexadecimal. For a formula only its number part is
    // converted, and the node-ID 5 is added in the comparison below; a plain number is compared
    // unchanged.
    const quint32 number = (formula ? offset : value).toUInt(&ok, 0);
    QVERIFY(ok);
    QCOMPARE(number + (formula ? 5u : 0u), quint32(node5));
}

void TestModelCheckerObjDict::nodeIdDefaults_data()
{
    QTest::addColumn<QString>("nodeIds");  // co_node_id
    QTest::addColumn<QString>("function"); // co_node_id_fct
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("low"); // empty: no limits
    QTest::addColumn<QString>("up");
    QTest::addColumn<QString>("finding"); // empty: none about the value

    const int u8 = CAN::UNSIGNED8, u32 = CAN::UNSIGNED32;
    const QString none = " (the line has no node-ID of its own)";
    const QString limits = "The defaultvalue $NODEID+0x80 is not in the range of the limits ";
    QTest::newRow("inside for every node-ID") << "" << "" << u32 << "$NODEID+0x80" << "0x81" << "0xFF" << "";
    // The upper limit 0xC0 is 192 and the offset 0x80 is 128, so node-ID 64 just fits and 65 gives
    // 193. Node-ID 1 gives 0x81, which is exactly the lower limit.
    QTest::newRow("outside for some node-IDs")
        << "" << "" << u32 << "$NODEID+0x80" << "0x81" << "0xC0" << limits + "for the node-IDs 65 to 127" + none + ".";
    QTest::newRow("outside for node-ID 1")
        << "" << "" << u32 << "$NODEID+0x80" << "0x82" << "0xFF" << limits + "for the node-ID 1" + none + ".";
    // The value 255 is no node-ID the line keeps, so the default is checked for 1 to 127, just as
    // with an empty setting.
    QTest::newRow("LSS assigns the node-ID")
        << "255" << "" << u32 << "$NODEID+0x80" << "0x81" << "0xC0" << limits + "for the node-IDs 65 to 127" + none + ".";
    QTest::newRow("inside for the line's node-ID") << "5" << "" << u32 << "$NODEID+0x80" << "0x85" << "0x85" << "";
    // Node-ID 5 gives 0x85, one above the upper limit. Only this node-ID is named, although others
    // would be outside too.
    QTest::newRow("outside for the line's node-ID")
        << "5" << "" << u32 << "$NODEID+0x80" << "0x81" << "0x84" << limits + "for the node-ID 5 of the line.";
    QTest::newRow("line's node-ID in hex, from a list")
        << "0x07,5" << "" << u32 << "$NODEID+0x80" << "0x87" << "0x87" << "";
    // With a function set, the configured 5 no longer counts as fixed. Both limits are 0x85, so
    // only node-ID 5 fits and the message has to name two separate ranges.
    QTest::newRow("a node-ID function gives any")
        << "5" << "readDipSwitch" << u32 << "$NODEID+0x80" << "0x85" << "0x85"
        << limits + "for the node-IDs 1 to 4, 6 to 127" + none + ".";
    QTest::newRow("offset first") << "" << "" << u32 << "0x80 + $nodeid" << "0x81" << "0xC0"
                                  << "The defaultvalue 0x80 + $nodeid is not in the range of the limits for the "
                                     "node-IDs 65 to 127" + none + ".";
    // The offset is -16, so node-ID 1 gives -15 and 16 gives 0, the upper limit; from 17 on the
    // value is too large. The highest, 127 - 16 = 111, still fits INTEGER8.
    QTest::newRow("signed offset") << "" << "" << int(CAN::INTEGER8) << "$NODEID+-0x10" << "-20" << "0"
                                   << "for the node-IDs 17 to 127" + none;
    // The offset 0xF0 is 240, so node-ID 15 reaches 255, the largest UNSIGNED8, and 16 gives 256.
    QTest::newRow("beyond the type for some node-IDs")
        << "" << "" << u8 << "$NODEID+0xF0" << "" << ""
        << "The defaultvalue $NODEID+0xF0 does not fit to the datatype UNSIGNED8 for the node-IDs 16 to 127" + none + ".";
    QTest::newRow("beyond the type for the line's node-ID")
        << "20" << "" << u8 << "$NODEID+0xF0" << "" << ""
        << "The defaultvalue $NODEID+0xF0 does not fit to the datatype UNSIGNED8 for the node-ID 20 of the line.";
    // 0x100 does not fit UNSIGNED8 before a node-ID is added. This draws the general message about
    // the data type, with no node-IDs named, and it must be the only one.
    QTest::newRow("offset alone beyond the type")
        << "5" << "" << u8 << "$NODEID+0x100" << "" << "" << "does to fit to the datatype";
    // 0x80 lies below the limit 0x81 and has to be reported. Adding the line's node-ID 5 by
    // mistake would give 0x85, which is inside, and the error would be missed.
    QTest::newRow("plain number stays absolute") << "5" << "" << u32 << "0x80" << "0x81" << "0xFF"
                                                  << "The defaultvalue is not in the range of the limits.";
}

// A default written relative to the node-ID is checked as the number the
// device holds: offset plus the line's node-ID, or plus each node-ID 1 to
// 127 where the project gives the line none it keeps.
void TestModelCheckerObjDict::nodeIdDefaults()
{
    QFETCH(QString, nodeIds);
    QFETCH(QString, function);
    QFETCH(int, type);
    QFETCH(QString, value);
    QFETCH(QString, low);
    QFETCH(QString, up);
    QFETCH(QString, finding);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSettingsValue("co_node_id", nodeIds));
    QVERIFY(db.setGeneralSettingsValue("co_node_id_fct", function));
    QVERIFY(db.setGeneralSettingsValue("limit_check", "1"));
    ObjectDataBase::INDEX_DATA_T object;
    object.objecttype = CANopen::VAR;
    object.name = "COB-ID EMCY";
    QVERIFY(db.addIndex(0, 0x1014, object));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = object.name;
    sub.datatype = quint16(type);
    sub.accesstype = "rw";
    sub.defaultvalue = value;
    // An empty lower limit in the table switches the limits off, so that the rows about the data
    // type alone cannot raise a range error.
    sub.limitineds = !low.isEmpty();
    sub.lowlimit = low;
    sub.uplimit = up;
    QVERIFY(db.addSubIndex(0, 0x1014, 0, sub));

    // Messages about no number are gathered too, so a formula that the check fails to read makes
    // the test fail even in the rows that expect no finding.
    QStringList about;
    for (const QString &f : checkLine0(db)) {
        if (f.startsWith("<strong>Error: </strong>Object 0x1014-0x00: ")
            && (f.contains("range of the limits") || f.contains("fit to the datatype") || f.contains("no number")))
            about << f;
    }
    if (finding.isEmpty()) {
        QVERIFY2(about.isEmpty(), qPrintable(about.join('\n')));
    } else {
        QCOMPARE(about.size(), 1);
        QVERIFY2(about.first().contains(finding), qPrintable(about.first()));
    }
}

// The same default written relative to the node-ID on many objects of a
// line: each object gets the finding its own data type and limits give, the
// repeated ones included.
void TestModelCheckerObjDict::nodeIdDefaultsRepeated()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSettingsValue("co_node_id", ""));
    QVERIFY(db.setGeneralSettingsValue("limit_check", "1"));
    struct Case
    {
        quint16 index;
        int type;
        QString low; // empty: no limits
        QString up;
        QString finding; // empty: none about the value
    };
    // 0x8F is 143: node-ID 49 gives 192 = 0xC0, the upper limit, and 50 gives 193. For UNSIGNED8,
    // node-ID 112 gives 255 and 113 gives 256, hence the 113 in the other text.
    const QString limits = "is not in the range of the limits for the node-IDs 50 to 127";
    const QString type = "does not fit to the datatype UNSIGNED8 for the node-IDs 113 to 127";
    // 0x2002 repeats 0x2000 and 0x2005 repeats 0x2003, while the objects between differ in upper
    // limit, type or the use of limits. 0x2001 passes because 143 + 127 = 270 = 0x10E. A result
    // remembered by the default's text alone would be wrong for some of these objects.
    const QList<Case> cases{{0x2000, CAN::UNSIGNED32, "0x81", "0xC0", limits},
                            {0x2001, CAN::UNSIGNED32, "0x81", "0x10E", QString()},
                            {0x2002, CAN::UNSIGNED32, "0x81", "0xC0", limits},
                            {0x2003, CAN::UNSIGNED8, "", "", type},
                            {0x2004, CAN::UNSIGNED32, "", "", QString()},
                            {0x2005, CAN::UNSIGNED8, "", "", type}};
    for (const Case &c : cases) {
        ObjectDataBase::INDEX_DATA_T object;
        object.objecttype = CANopen::VAR;
        object.name = QString("Value%1").arg(c.index, 0, 16);
        QVERIFY(db.addIndex(0, c.index, object));
        ObjectDataBase::SUBINDEX_DATA_T sub;
        sub.name = object.name;
        sub.datatype = quint16(c.type);
        sub.accesstype = "rw";
        sub.defaultvalue = "$NODEID+0x8F";
        sub.limitineds = !c.low.isEmpty();
        sub.lowlimit = c.low;
        sub.uplimit = c.up;
        QVERIFY(db.addSubIndex(0, c.index, 0, sub));
    }

    // One check covers the six objects together; a separate check for each would not show whether
    // a finding from one object affects the next.
    const QStringList findings = checkLine0(db);
    for (const Case &c : cases) {
        // The prefix holds the object's own index, padded to four hexadecimal digits, so a finding
        // is matched only to the object it was raised for.
        const QString prefix = QString("<strong>Error: </strong>Object 0x%1-0x00: ").arg(c.index, 4, 16, QChar('0'));
        QStringList about;
        for (const QString &f : findings) {
            if (f.startsWith(prefix) && (f.contains("range of the limits") || f.contains("fit to the datatype")))
                about << f;
        }
        if (c.finding.isEmpty()) {
            QVERIFY2(about.isEmpty(), qPrintable(about.join('\n')));
        } else {
            QCOMPARE(about.size(), 1);
            QVERIFY2(about.first().contains(c.finding), qPrintable(about.first()));
        }
    }
}

void TestModelCheckerObjDict::integer24IsRefused_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("implementation");
    QTest::addColumn<QString>("instead"); // the advice; empty: the type is generated
    const QString int32 = QStringLiteral("Use INTEGER32 instead.");
    // A signed type proposed for a wider one holds its values only in part.
    const QString int32Part =
        QStringLiteral("Use INTEGER32 instead where the values lie between -2147483648 and 2147483647.");
    // INTEGER32 holds every INTEGER24 value, so this advice carries no condition. The wider signed
    // types below get the version that names the range.
    QTest::newRow("INTEGER24 managed variable") << int(CAN::INTEGER24) << 0 << int32;
    QTest::newRow("INTEGER24 managed constant") << int(CAN::INTEGER24) << 1 << int32;
    QTest::newRow("INTEGER24 application variable") << int(CAN::INTEGER24) << 2 << int32;
    QTest::newRow("INTEGER32 managed variable") << int(CAN::INTEGER32) << 0 << "";
    QTest::newRow("UNSIGNED24 application variable") << int(CAN::UNSIGNED24) << 2 << "";
    // No value table holds the wide signed types, UNSIGNED56 or REAL64
    // either; the wide unsigned types are the stack's extended data types.
    QTest::newRow("INTEGER40 managed variable") << int(CAN::INTEGER40) << 0 << int32Part;
    QTest::newRow("INTEGER48 managed constant") << int(CAN::INTEGER48) << 1 << int32Part;
    QTest::newRow("INTEGER56 application variable") << int(CAN::INTEGER56) << 2 << int32Part;
    QTest::newRow("INTEGER64 managed variable") << int(CAN::INTEGER64) << 0 << int32Part;
    // The wider UNSIGNED64 is available here, so no range has to be named, unlike for the signed
    // types of 40 bits and more.
    QTest::newRow("UNSIGNED56 managed constant") << int(CAN::UNSIGNED56) << 1 << "Use UNSIGNED64 instead.";
    QTest::newRow("REAL64 managed variable")
        << int(CAN::REAL64) << 0
        << "Use REAL32 instead where the values lie between -3.4028234e+38 and 3.4028234e+38.";
    QTest::newRow("UNSIGNED40 managed variable") << int(CAN::UNSIGNED40) << 0 << "";
    QTest::newRow("UNSIGNED48 managed constant") << int(CAN::UNSIGNED48) << 1 << "";
    QTest::newRow("UNSIGNED64 application variable") << int(CAN::UNSIGNED64) << 2 << "";
    // Bit fields are generated as the stack type that holds them.
    QTest::newRow("UNSIGNED12 managed variable") << int(CAN::UNSIGNED12) << 0 << "";
    QTest::newRow("UNSIGNED29 application variable") << int(CAN::UNSIGNED29) << 2 << "";
}

// The stack reaches a sub-object's value only through its table of value
// arrays, which has no INTEGER24, INTEGER40 to INTEGER64, UNSIGNED56 or
// REAL64 array: such a sub-object is an error of the check, whatever its
// implementation, and the advice names a type of the same sign.
void TestModelCheckerObjDict::integer24IsRefused()
{
    QFETCH(int, type);
    QFETCH(int, implementation);
    QFETCH(QString, instead);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    ObjectDataBase::INDEX_DATA_T object;
    object.objecttype = CANopen::RECORD;
    object.name = "Record";
    QVERIFY(db.addIndex(0, 0x2000, object));
    // One structure is used for both sub-indices: fields not set again below keep the values given
    // for sub-index 0.
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = "Highest sub-index supported";
    sub.datatype = CAN::UNSIGNED8;
    sub.accesstype = "const";
    sub.implementation = 1;
    // The record ends at sub-index 1, the one under test, so sub-index 0 already holds the right
    // highest sub-index.
    sub.defaultvalue = "1";
    QVERIFY(db.addSubIndex(0, 0x2000, 0, sub));
    sub.name = "Value";
    sub.datatype = quint16(type);
    sub.implementation = quint8(implementation);
    sub.accesstype = implementation == 1 ? "const" : "rw";
    // Only an application variable needs a C name, and "appValue" is a plain identifier that the
    // rule for expressions accepts.
    sub.varname = implementation == 2 ? "appValue" : "";
    sub.defaultvalue = "5";
    QVERIFY(db.addSubIndex(0, 0x2000, 1, sub));

    ModelChecker checker;
    QSignalSpy findings(&checker, &ModelChecker::newError);
    bool corrected = false;
    const int errors = checker.startCANopenCheck(0, &db, corrected);
    QStringList unsupported;
    for (const QList<QVariant> &f : findings) {
        if (f.at(0).toString().contains("is not supported by the generated object dictionary"))
            unsupported << f.at(0).toString();
    }
    if (instead.isEmpty()) {
        QVERIFY2(unsupported.isEmpty(), qPrintable(unsupported.join('\n')));
        return;
    }
    const QString name = COHelper::index2DataTypeString(quint16(type));
    // Comparing the whole list requires a single finding of this kind with this exact text. It
    // names sub-index 0x01 and gives the type name twice, both from the first argument of arg().
    QCOMPARE(unsupported, QStringList{QStringLiteral("<strong>Error: </strong>Object 0x2000-0x01: The data type %1 is "
                                                     "not supported by the generated object dictionary: the stack "
                                                     "has no %1 values. %2")
                                          .arg(name, instead)});
    // The finding has to raise the error count returned by the check too, not just emit a message.
    // The bound is open upwards because other rules may add errors for this small record.
    QVERIFY(errors >= 1);
}

QTEST_GUILESS_MAIN(TestModelCheckerObjDict)
#include "tst_modelchecker_objdict.moc"
