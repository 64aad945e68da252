// Object copies inside and between projects, the object clipboard,
// comparisons, default-to-current copies, metadata lists and the pending
// metadata pair.

#include "objectdatabase.h"
#include "objectdatabase_copy.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

using Change = ObjectDataBase::ChangeSet;
using Edit = std::function<void(ObjectDataBase &)>;
// Lets a std::function travel through a QTest data column. It has to stand at global scope and
// before the first addColumn<Edit>() or QFETCH of that type.
Q_DECLARE_METATYPE(Edit)

namespace {

// The description is derived from the name, so "B sub 1" carries "B sub 1 description". The copy
// tests can thus tell from either field which project a record came from.
ObjectDataBase::SUBINDEX_DATA_T subRecord(const QString &name, const QString &value)
{
    ObjectDataBase::SUBINDEX_DATA_T data;
    data.name = name;
    data.defaultvalue = value;
    data.description = name + QStringLiteral(" description");
    data.accesstype = QStringLiteral("rw");
    return data;
}

// Object (line, index) named name with the given sub-indices.
void addObject(ObjectDataBase &db, quint8 line, quint16 index, const QString &name, const QList<int> &subs)
{
    ObjectDataBase::INDEX_DATA_T object;
    object.name = name;
    object.description = name + QStringLiteral(" text");
    object.objecttype = 8;
    QVERIFY(db.addIndex(line, index, object));
    // Name and default value follow from the number: sub-index 3 of "A" is called "A sub 3" and
    // has the default value "30". Tests further down rely on both patterns.
    for (int sub : subs)
        QVERIFY(db.addSubIndex(line, index, quint8(sub),
                               subRecord(QStringLiteral("%1 sub %2").arg(name).arg(sub), QString::number(sub * 10))));
}

// Widens the sub-indices to int, so that tests can compare against plain QList<int> literals. The
// 0 asks for the list from the first sub-index on.
QList<int> subsOf(const ObjectDataBase &db, quint8 line, quint16 index)
{
    QList<int> result;
    for (quint8 sub : db.getSubIndices(line, index, 0))
        result.append(sub);
    return result;
}

// Changes of a whole object carry sub-index 0, hence the default argument.
Change change(qint32 kind, quint8 line, quint16 index, quint8 sub = 0)
{
    return Change(kind, line, index, sub);
}

// Unpacks the first argument of each recorded signal and keeps the order of emission, so a
// comparison checks the sequence as well as the content.
QList<Change> changes(const QSignalSpy &spy)
{
    QList<Change> result;
    for (const QList<QVariant> &args : spy)
        result.append(args.at(0).value<Change>());
    return result;
}

ObjectDataBase *newProject()
{
    auto *db = new ObjectDataBase;
    if (!db->createNewDataBase() || !db->addNode(1, ObjectDataBase::NODE_DATA_T())) {
        delete db;
        return nullptr;
    }
    return db;
}

} // namespace

// Each test works on two independent projects: db is the one under test and other the second party
// for copies and comparisons. Qt Test calls init() and cleanup() around every test function and
// every data row, so each starts with empty projects, no links and an empty clipboard.
class tst_ObjectDataBaseCopy : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void copySubIndices();
    void copyIndex();
    void copyIndexNotifications();
    void copyIndexLockedAndEmpty();
    void clipboard();
    void copyFromDatabase_data();
    void copyFromDatabase();
    void copyFromOwnProject();
    void mergingCopy();
    void comparisons_data();
    void comparisons();
    void defaultToCurrent_data();
    void defaultToCurrent();
    void indexMetaData();
    void subIndexMetaData();
    void tempMetadata();
    void networkVariableTypes_data();
    void networkVariableTypes();

private:
    ObjectDataBase *db = nullptr;
    ObjectDataBase *other = nullptr;
};

void tst_ObjectDataBaseCopy::init()
{
    db = newProject();
    other = newProject();
    // newProject() returns nullptr on failure, so this stops before a test would use a null
    // project.
    QVERIFY(db && other);
}

void tst_ObjectDataBaseCopy::cleanup()
{
    delete db;
    delete other;
    // Resetting the pointers keeps a later cleanup() from deleting the same project twice;
    // deleting nullptr does nothing.
    db = other = nullptr;
}

void tst_ObjectDataBaseCopy::copySubIndices()
{
    addObject(*db, 0, 0x2000, QStringLiteral("A"), {0, 1});
    addObject(*other, 1, 0x3000, QStringLiteral("B"), {0, 1});

    // Sub-index 5 does not exist, so there is nothing to copy and the call reports false.
    QVERIFY(!db->copySubIndex(0, 0x2000, 5, 6));
    QVERIFY(db->copySubIndex(0, 0x2000, 1, 7));
    ObjectDataBase::SUBINDEX_DATA_T copied, source;
    QVERIFY(db->getSubIndexData(0, 0x2000, 7, copied));
    QVERIFY(db->getSubIndexData(0, 0x2000, 1, source));
    // Compares with the record's own operator rather than field by field; the name is copied too,
    // so sub-index 7 is called "A sub 1".
    QVERIFY(copied == source);

    QVERIFY(!db->copySubIndexFromDatabase(nullptr, 1, 0x3000, 1, 0, 0x2000, 2));
    QVERIFY(!db->copySubIndexFromDatabase(other, 1, 0x3001, 1, 0, 0x2000, 2)); // no such object
    QVERIFY(!db->copySubIndexFromDatabase(other, 1, 0x3000, 9, 0, 0x2000, 2)); // no such sub-index
    // None of the three refused copies may leave a trace at the target.
    QVERIFY(!db->existSubIndex(0, 0x2000, 2));
    // The source address comes first (line, index, sub-index), then the target in the same order.
    QVERIFY(db->copySubIndexFromDatabase(other, 1, 0x3000, 1, 0, 0x2000, 2));
    QCOMPARE(db->getSubIndexName(0, 0x2000, 2, false), QStringLiteral("B sub 1"));

    db->setLockWriteAccess(true);
    QVERIFY(!db->copySubIndex(0, 0x2000, 1, 8));
    // The lock is released before the check, which then shows that the refused copy wrote nothing
    // and not merely that it returned false.
    db->setLockWriteAccess(false);
    QVERIFY(!db->existSubIndex(0, 0x2000, 8));
}

void tst_ObjectDataBaseCopy::copyIndex()
{
    addObject(*db, 0, 0x2000, QStringLiteral("A"), {0, 1, 3});
    addObject(*db, 1, 0x2100, QStringLiteral("B"), {0, 2, 4, 5});
    QVERIFY(db->addConnection(1, 0x2100, 2, 0, 0x6000, 1, 1));
    // One link starts at the later target and one at the source, so the count after the copy can
    // tell them apart.
    QVERIFY(db->addConnection(0, 0x2000, 1, 1, 0x6000, 1, 2));

    // Onto itself: nothing happens.
    QSignalSpy spy(db, &ObjectDataBase::updateNotify);
    QVERIFY(db->copyIndex(0, 0x2000, 0, 0x2000));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(subsOf(*db, 0, 0x2000), (QList<int>{0, 1, 3}));

    // Onto another object: replaced completely, links of the old one gone.
    QVERIFY(db->copyIndex(0, 0x2000, 1, 0x2100));
    // The target had {0, 2, 4, 5}. Merging would have left 2, 4 and 5 in place; the list must
    // equal the source's instead.
    QCOMPARE(subsOf(*db, 1, 0x2100), (QList<int>{0, 1, 3}));
    QCOMPARE(db->getIndexName(1, 0x2100), QStringLiteral("A"));
    QCOMPARE(db->getSubIndexName(1, 0x2100, 3, false), QStringLiteral("A sub 3"));
    // Of the two links only the source's is left: the target's went with the old object, and the
    // copy does not duplicate the source's.
    QCOMPARE(db->getConnectionCount(), 1);
    QVERIFY(db->objectEqual(db, 0, 1, 0x2000, 0x2100));
    // The source stays.
    QCOMPARE(subsOf(*db, 0, 0x2000), (QList<int>{0, 1, 3}));
}

void tst_ObjectDataBaseCopy::copyIndexNotifications()
{
    addObject(*db, 0, 0x2000, QStringLiteral("A"), {0, 1, 3});
    // Created after the setup, so the signals from addObject() are not counted.
    QSignalSpy spy(db, &ObjectDataBase::updateNotify);
    QVERIFY(db->copyIndex(0, 0x2000, 0, 0x2200));
    // The deletion of the target is announced first, even though 0x2200 did not exist, then the
    // object, then its sub-indices in ascending order. Listeners may depend on this sequence, as
    // an object must be known before its sub-indices.
    const QList<Change> expected = {change(Change::IndexDeleted, 0, 0x2200), change(Change::IndexChanged, 0, 0x2200),
                                    change(Change::SubIndexChanged, 0, 0x2200, 0),
                                    change(Change::SubIndexChanged, 0, 0x2200, 1),
                                    change(Change::SubIndexChanged, 0, 0x2200, 3)};
    QCOMPARE(changes(spy), expected);
    // A copy must not leave the project's signals blocked, or later changes would go unnoticed.
    QVERIFY(!db->signalsBlocked());

    // Signals blocked by the caller stay blocked.
    db->blockSignals(true);
    QVERIFY(db->copyIndex(0, 0x2000, 0, 0x2300));
    QVERIFY(db->signalsBlocked());
    db->blockSignals(false);
    // The spy still holds the five signals of the first copy; the second one, made while blocked,
    // added none and nothing was delivered afterwards.
    QCOMPARE(spy.count(), expected.size());
}

void tst_ObjectDataBaseCopy::copyIndexLockedAndEmpty()
{
    addObject(*db, 0, 0x2000, QStringLiteral("A"), {});
    // An object without sub-indices is copied but reported as no copy.
    QVERIFY(!db->copyIndex(0, 0x2000, 0, 0x2001));
    QCOMPARE(db->getIndexName(0, 0x2001), QStringLiteral("A"));
    // With no source object the call also returns false, but this time no target is created. The
    // return value alone therefore does not tell the two cases apart.
    QVERIFY(!db->copyIndex(0, 0x2999, 0, 0x2002));
    QVERIFY(!db->existIndex(0, 0x2002));

    addObject(*db, 0, 0x2010, QStringLiteral("B"), {0});
    db->setLockWriteAccess(true);
    QVERIFY(!db->copyIndex(0, 0x2010, 0, 0x2011));
    // Saving needs write access too, because the clipboard is kept inside the project's own
    // database.
    QVERIFY(!db->saveIndex(0, 0x2010));
    db->setLockWriteAccess(false);
    QVERIFY(!db->existIndex(0, 0x2011));
    QVERIFY(!db->existNode(254));
}

void tst_ObjectDataBaseCopy::clipboard()
{
    QVERIFY(!db->pasteSavedIndex(0, 0x2100)); // nothing saved
    QVERIFY(!db->saveIndex(0, 0x2000));       // no such object
    QVERIFY(!db->existNode(254));

    addObject(*db, 0, 0x2000, QStringLiteral("A"), {0, 1});
    addObject(*db, 0, 0x2001, QStringLiteral("Empty"), {});
    QVERIFY(db->saveIndex(0, 0x2000));
    ObjectDataBase::INDEX_DATA_T saved;
    // getSavedIndex() only looks at the clipboard; the saved object remains there for the pastes
    // below.
    QVERIFY(db->getSavedIndex(saved));
    QCOMPARE(saved.name, QStringLiteral("A"));

    // A failed save leaves the clipboard as it was.
    QVERIFY(!db->saveIndex(0, 0x2999));
    QVERIFY(db->getSavedIndex(saved));
    QCOMPARE(saved.name, QStringLiteral("A"));

    QVERIFY(db->pasteSavedIndex(1, 0x2100));
    // A second paste from one save has to work as well: pasting does not use the clipboard up.
    QVERIFY(db->pasteSavedIndex(1, 0x2101));
    QVERIFY(db->objectEqual(db, 1, 1, 0x2100, 0x2101));
    QVERIFY(db->objectEqual(db, 0, 1, 0x2000, 0x2100));
    QVERIFY(db->existIndex(254, 0xF000));

    // Saving again replaces the clipboard; an object without sub-indices is
    // still saved and pasted.
    QVERIFY(db->saveIndex(0, 0x2001));
    QCOMPARE(db->getIndices(254, 0, 0xFFFF), QList<quint16>{0xF000});
    // The sub-indices 0 and 1 of the object saved earlier must be gone, or the next paste would
    // mix them into "Empty".
    QVERIFY(db->getSubIndices(254, 0xF000, 0).isEmpty());
    QVERIFY(db->pasteSavedIndex(1, 0x2102));
    QCOMPARE(db->getIndexName(1, 0x2102), QStringLiteral("Empty"));
}

void tst_ObjectDataBaseCopy::copyFromDatabase_data()
{
    QTest::addColumn<bool>("withSubIndices");
    // The sub-indices expected at the target afterwards. In the second row the list is empty
    // although the target had {0, 5} before.
    QTest::addColumn<QList<int>>("subs");
    QTest::newRow("with sub-indices") << true << QList<int>{0, 1, 2};
    QTest::newRow("object only") << false << QList<int>{};
}

void tst_ObjectDataBaseCopy::copyFromDatabase()
{
    QFETCH(bool, withSubIndices);
    QFETCH(QList<int>, subs);

    addObject(*other, 1, 0x3000, QStringLiteral("Src"), {0, 1, 2});
    addObject(*db, 0, 0x2000, QStringLiteral("Dst"), {0, 5});
    QVERIFY(db->addConnection(0, 0x2000, 5, 1, 0x6000, 1, 1));

    QVERIFY(!db->copyIndexFromDatabase(nullptr, 1, 0x3000, 0, 0x2000, withSubIndices));
    QVERIFY(!db->copyIndexFromDatabase(other, 1, 0x3999, 0, 0x2000, withSubIndices));
    // The source is checked before the target is cleared: a null project or an unknown source
    // object leaves "Dst" untouched.
    QCOMPARE(db->getIndexName(0, 0x2000), QStringLiteral("Dst"));

    QVERIFY(db->copyIndexFromDatabase(other, 1, 0x3000, 0, 0x2000, withSubIndices));
    QCOMPARE(db->getIndexName(0, 0x2000), QStringLiteral("Src"));
    // Even when only the object is copied, the target's old sub-indices are removed, so
    // withSubIndices decides what arrives and not what stays.
    QCOMPARE(subsOf(*db, 0, 0x2000), subs);
    // The link started at the target's sub-index 5, which is gone in both rows, and no link may
    // outlive its end.
    QCOMPARE(db->getConnectionCount(), 0);
    if (withSubIndices)
        QVERIFY(db->objectEqual(other, 0, 1, 0x2000, 0x3000));

    db->setLockWriteAccess(true);
    QVERIFY(!db->copyIndexFromDatabase(other, 1, 0x3000, 0, 0x2001, withSubIndices));
    db->setLockWriteAccess(false);
    QVERIFY(!db->existIndex(0, 0x2001));
}

void tst_ObjectDataBaseCopy::copyFromOwnProject()
{
    // The project itself as the source, onto the very object: nothing lost.
    addObject(*db, 0, 0x2000, QStringLiteral("A"), {0, 1});
    QVERIFY(db->copyIndexFromDatabase(db, 0, 0x2000, 0, 0x2000, true));
    QCOMPARE(subsOf(*db, 0, 0x2000), (QList<int>{0, 1}));
    // Same index but another line, so this is a real copy within one project made through the call
    // meant for two.
    QVERIFY(db->copyIndexFromDatabase(db, 0, 0x2000, 1, 0x2000, true));
    QVERIFY(db->objectEqual(db, 0, 1, 0x2000, 0x2000));
}

void tst_ObjectDataBaseCopy::mergingCopy()
{
    addObject(*other, 0, 0x3000, QStringLiteral("Src"), {0, 1, 2});
    // Sub-index 7 exists only here and 2 only in the source. The copy has to drop the first and
    // bring the second, giving {0, 1, 2}.
    addObject(*db, 0, 0x2000, QStringLiteral("Dst"), {0, 1, 7});
    // Sub-index 1 was changed by the user, sub-index 0 was not.
    ObjectDataBase::SUBINDEX_DATA_T own = subRecord(QStringLiteral("mine"), QStringLiteral("42"));
    // This flag decides what survives: default value and description of a sub-index changed by the
    // user stay, while its name is still taken from the source.
    own.changedbyuser = true;
    own.description = QStringLiteral("my text");
    QVERIFY(db->addSubIndex(0, 0x2000, 1, own));

    QVERIFY(!db->copyIndexFromDatabaseWithoutDefaultandDescription(nullptr, 0, 0x3000, 0, 0x2000));
    QVERIFY(!db->copyIndexFromDatabaseWithoutDefaultandDescription(other, 0, 0x3999, 0, 0x2000));

    QVERIFY(db->copyIndexFromDatabaseWithoutDefaultandDescription(other, 0, 0x3000, 0, 0x2000));
    ObjectDataBase::INDEX_DATA_T object;
    QVERIFY(db->getIndexData(0, 0x2000, object));
    QCOMPARE(object.name, QStringLiteral("Src"));
    // The object keeps its own description whereas its name comes from the source.
    QCOMPARE(object.description, QStringLiteral("Dst text"));
    QCOMPARE(subsOf(*db, 0, 0x2000), (QList<int>{0, 1, 2}));

    ObjectDataBase::SUBINDEX_DATA_T s1, s0;
    QVERIFY(db->getSubIndexData(0, 0x2000, 1, s1));
    QCOMPARE(s1.name, QStringLiteral("Src sub 1"));
    QCOMPARE(s1.defaultvalue, QStringLiteral("42"));
    QCOMPARE(s1.description, QStringLiteral("my text"));
    QVERIFY(s1.changedbyuser);
    QVERIFY(db->getSubIndexData(0, 0x2000, 0, s0));
    // Sub-index 0 has the default "0" in both projects, as 0 * 10 is 0, so it is the description
    // below that shows the source's record was taken.
    QCOMPARE(s0.defaultvalue, QStringLiteral("0"));
    QCOMPARE(s0.description, QStringLiteral("Src sub 0 description"));

    // Into a missing object: created with an empty description.
    QVERIFY(db->copyIndexFromDatabaseWithoutDefaultandDescription(other, 0, 0x3000, 1, 0x2500));
    QVERIFY(db->getIndexData(1, 0x2500, object));
    QCOMPARE(object.description, QString());
    QCOMPARE(subsOf(*db, 1, 0x2500), (QList<int>{0, 1, 2}));
}

void tst_ObjectDataBaseCopy::comparisons_data()
{
    QTest::addColumn<Edit>("edit"); // applied to the other project's copy
    // This column and the two after it hold the expected results of objectEqual(),
    // objectEqualIgnoreDescription() and objectEqualIgnoreDefaultDescription(), in that order.
    QTest::addColumn<bool>("full");
    QTest::addColumn<bool>("ignoreDescription");
    QTest::addColumn<bool>("ignoreDefaultDescription");

    // Builds an edit that reads sub-index 1, lets the row change it and writes the whole record
    // back. The change is captured by value because the edit runs long after this function has
    // returned.
    auto sub1 = [](std::function<void(ObjectDataBase::SUBINDEX_DATA_T &)> change) {
        return Edit([change](ObjectDataBase &d) {
            ObjectDataBase::SUBINDEX_DATA_T data;
            QVERIFY(d.getSubIndexData(0, 0x2000, 1, data));
            change(data);
            QVERIFY(d.addSubIndex(0, 0x2000, 1, data));
        });
    };
    auto object = [](std::function<void(ObjectDataBase::INDEX_DATA_T &)> change) {
        return Edit([change](ObjectDataBase &d) {
            ObjectDataBase::INDEX_DATA_T data;
            QVERIFY(d.getIndexData(0, 0x2000, data));
            change(data);
            QVERIFY(d.addIndex(0, 0x2000, data));
        });
    };

    QTest::newRow("same") << Edit([](ObjectDataBase &) {}) << true << true << true;
    // Two objects that do not exist count as equal for all three comparisons.
    QTest::newRow("both absent") << Edit([](ObjectDataBase &d) { QVERIFY(d.delIndex(0, 0x2000, false)); }) << true
                                 << true << true;
    QTest::newRow("sub description") << sub1([](auto &s) { s.description = QStringLiteral("other"); }) << false
                                     << true << true;
    // The current value matters to the full comparison only; both looser ones pass over it
    // although their names do not say so.
    QTest::newRow("sub current value") << sub1([](auto &s) { s.currentvalue = QStringLiteral("7"); }) << false
                                       << true << true;
    // The row that separates the two looser comparisons: only the last one tolerates a different
    // default value.
    QTest::newRow("sub default value") << sub1([](auto &s) { s.defaultvalue = QStringLiteral("99"); }) << false
                                       << false << true;
    QTest::newRow("sub access type") << sub1([](auto &s) { s.accesstype = QStringLiteral("ro"); }) << false << false
                                     << false;
    // A variable name made of blanks only equals an empty one, even in the full comparison.
    QTest::newRow("varname blanks") << sub1([](auto &s) { s.varname = QStringLiteral("  "); }) << true << true
                                    << true;
    // Names are compared case-sensitively: "A sub 1" and "A SUB 1" differ in all three.
    QTest::newRow("sub name case") << sub1([](auto &s) { s.name = s.name.toUpper(); }) << false << false << false;
    QTest::newRow("extra sub-index")
        << Edit([](ObjectDataBase &d) { QVERIFY(d.addSubIndex(0, 0x2000, 2, ObjectDataBase::SUBINDEX_DATA_T())); })
        << false << false << false;
    QTest::newRow("object description") << object([](auto &o) { o.description = QStringLiteral("x"); }) << false
                                        << true << true;
    // Like the metadata in the next row, the category of an object counts only in the full
    // comparison.
    QTest::newRow("object category") << object([](auto &o) { o.category = 3; }) << false << true << true;
    QTest::newRow("object metadata")
        << object([](auto &o) { o.metadata.insert(QStringLiteral("k"), QStringLiteral("v")); }) << false << true
        << true;
    QTest::newRow("object name") << object([](auto &o) { o.name = QStringLiteral("y"); }) << false << false << false;
    QTest::newRow("object data type") << object([](auto &o) { o.datatype = 7; }) << false << false << false;
}

void tst_ObjectDataBaseCopy::comparisons()
{
    QFETCH(Edit, edit);
    QFETCH(bool, full);
    QFETCH(bool, ignoreDescription);
    QFETCH(bool, ignoreDefaultDescription);

    addObject(*db, 1, 0x2100, QStringLiteral("A"), {0, 1});
    // The copy is given another line and another index, so the comparisons have to go by content
    // and not by address.
    QVERIFY(other->copyIndexFromDatabase(db, 1, 0x2100, 0, 0x2000, true));
    edit(*other);
    // A QVERIFY that fails inside the edit leaves only the lambda, so the failure has to be asked
    // for here before comparing a half-edited object.
    if (QTest::currentTestFailed())
        return;
    // For the row with both objects absent the edit can only reach the other project, so this side
    // is deleted to match.
    if (!other->existIndex(0, 0x2000))
        QVERIFY(db->delIndex(1, 0x2100, false));

    QCOMPARE(db->objectEqual(other, 1, 0, 0x2100, 0x2000), full);
    QCOMPARE(db->objectEqualIgnoreDescription(other, 1, 0, 0x2100, 0x2000), ignoreDescription);
    QCOMPARE(db->objectEqualIgnoreDefaultDescription(other, 1, 0, 0x2100, 0x2000), ignoreDefaultDescription);
    // The comparison reads both projects the same way round.
    QCOMPARE(other->objectEqual(db, 0, 1, 0x2000, 0x2100), full);
}

void tst_ObjectDataBaseCopy::defaultToCurrent_data()
{
    QTest::addColumn<bool>("onlyEmpty");
    QTest::addColumn<QStringList>("current"); // of sub-indices 0, 1, 2
    QTest::newRow("every sub-index") << false << QStringList{"0", "10", "20"};
    // Only sub-index 1 has a current value beforehand. With onlyEmpty it stays "keep"; in the
    // other row it is overwritten with its default "10".
    QTest::newRow("only empty") << true << QStringList{"0", "keep", "20"};
}

void tst_ObjectDataBaseCopy::defaultToCurrent()
{
    QFETCH(bool, onlyEmpty);
    QFETCH(QStringList, current);

    addObject(*db, 0, 0x2000, QStringLiteral("A"), {0, 1, 2});
    QVERIFY(db->setSubIndexCurrentValue(0, 0x2000, 1, QStringLiteral("keep")));
    QVERIFY(db->copyDefaultToCurrentValues(0, 0x2000, onlyEmpty));
    QStringList values;
    // The loop ends at 2, the last sub-index created above, so the list has the same three entries
    // as the column.
    for (quint8 sub = 0; sub <= 2; ++sub)
        values.append(db->getSubIndexCurrentValue(0, 0x2000, sub));
    QCOMPARE(values, current);

    QVERIFY(db->copyDefaultToCurrentValues(0, 0x2999, onlyEmpty)); // no sub-indices: nothing to do
}

void tst_ObjectDataBaseCopy::indexMetaData()
{
    const QMap<QString, QString> a{{QStringLiteral("unit"), QStringLiteral("mV")}};
    // Same key as the map above but another value, so maps count as equal only if both key and
    // value agree.
    const QMap<QString, QString> b{{QStringLiteral("unit"), QStringLiteral("mA")}};
    const QMap<QString, QString> low{{QStringLiteral("low"), QStringLiteral("1")}};
    ObjectDataBase::INDEX_DATA_T object;
    object.metadata = a;
    QVERIFY(db->addIndex(0, 0x2000, object));
    // Two objects with the same map, which must appear only once in the result.
    QVERIFY(db->addIndex(0, 0x2001, object));
    object.metadata = b;
    QVERIFY(db->addIndex(0, 0x6000, object));
    object.metadata = low;
    // The map of 0x0FFF must not turn up in the expected list, unlike that of 0x2000: objects at
    // such a low index are passed over.
    QVERIFY(db->addIndex(0, 0x0FFF, object));
    object.metadata.clear();
    QVERIFY(db->addIndex(0, 0x2002, object));

    // The list is extended, not replaced; a map already held is not added again.
    QList<QMap<QString, QString>> list{b};
    QVERIFY(db->getAllIndexMetaData(0, list));
    // b was there first and is not added again for 0x6000, a is added once for two objects, and
    // 0x2002 with its empty map adds nothing.
    QCOMPARE(list, (QList<QMap<QString, QString>>{b, a}));
}

void tst_ObjectDataBaseCopy::subIndexMetaData()
{
    addObject(*db, 0, 0x2000, QStringLiteral("A"), {0, 1});
    const QMap<QString, QString> map{{QStringLiteral("k"), QStringLiteral("v")}};
    QVERIFY(db->saveSubIndexMetaData(0, 0x2000, 1, map));
    // Puts a database NULL into the metadata column of sub-index 0, which must be treated as no
    // metadata and not as an error.
    QVERIFY(db->executeSql(QStringLiteral("UPDATE SubObjects0 SET metadata = NULL WHERE subindex = 0")));

    QList<ObjectDataBase::INDEX_SUB_METADATA_T> list;
    // An entry already in the list has to stay in front, which is why the result is expected at
    // position 1 and the size is 2.
    list.append(ObjectDataBase::INDEX_SUB_METADATA_T());
    QVERIFY(db->getAllSubIndicesWithMetaData(0, list));
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(1).objectindex, quint16(0x2000));
    QCOMPARE(int(list.at(1).subindex), 1);
    QCOMPARE(list.at(1).metadata, map);

    QVERIFY(!db->getAllSubIndicesWithMetaData(9, list)); // no such line
}

void tst_ObjectDataBaseCopy::tempMetadata()
{
    QCOMPARE(db->getTempMetadata(), qMakePair(QString(), QString()));
    db->saveTempMetadata(QStringLiteral("key"), QStringLiteral("value"));
    QCOMPARE(db->getTempMetadata(), qMakePair(QStringLiteral("key"), QStringLiteral("value")));
    // The pending pair belongs to one project: storing it in db must not show up in other.
    QCOMPARE(other->getTempMetadata().first, QString());
}

void tst_ObjectDataBaseCopy::networkVariableTypes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("type");
    QTest::newRow("0xA000") << 0xA000 << 2;
    QTest::newRow("0xA040") << 0xA040 << 5;
    QTest::newRow("0xA0C0") << 0xA0C0 << 3;
    QTest::newRow("0xA0C1") << 0xA0C1 << 0;
    QTest::newRow("0xA100") << 0xA100 << 6;
    QTest::newRow("0xA1C0") << 0xA1C0 << 4;
    QTest::newRow("0xA200") << 0xA200 << 7;
    // The types repeat 0x480 further on: 0xA000 and 0xA480 both give 2, 0xA1C0 and 0xA640 both
    // give 4, 0xA200 and 0xA680 both give 7.
    QTest::newRow("0xA480") << 0xA480 << 2;
    QTest::newRow("0xA640") << 0xA640 << 4;
    QTest::newRow("0xA680") << 0xA680 << 7;
    // The last index below 0xA000. Like 0xA0C1, right after 0xA0C0, it must give 0, so these two
    // rows guard the edges.
    QTest::newRow("0x9FFF") << 0x9FFF << 0;
}

void tst_ObjectDataBaseCopy::networkVariableTypes()
{
    QFETCH(int, index);
    QFETCH(int, type);
    // The result is cast to int to match the column's type, as QCOMPARE wants the same type on
    // both sides.
    QCOMPARE(int(index2DataType(quint16(index))), type);
}

QTEST_MAIN(tst_ObjectDataBaseCopy)
#include "tst_objectdatabase_copy.moc"
