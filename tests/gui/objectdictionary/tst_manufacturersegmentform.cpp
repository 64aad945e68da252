// The segment form beside the object tree, driven through its own widgets
// on the page: the index it proposes, the new, imported and service objects
// it adds, and the warnings that keep objects out of the wrong segment.

#include "manufacturersegmentform.h"
#include "objectdictionaryform.h"
#include "odfixture.h"
#include "pdoservicemaskform.h"
#include "screenshot.h"
#include "scriptedprompt.h"
#include "tavrintreewidget.h"

#include <QComboBox>
#include <QCommandLinkButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>

using namespace odfixture;

namespace {

const QString CommunicationWarning = QStringLiteral(
    "It is not allowed to add an index in the communication segment manually. Please use 'add service' "
    "or import an object.");
const QString ExpertWarning = QStringLiteral("The action is only supported in the expert mode.");

// The objects waiting in line 255 of the reference database. Sub-index 0
// holds "0" and kind Managed Variable unless said otherwise.
//   0x1003 ARRAY, 0x1381 RECORD, 0x13FF ARRAY, 0x1600 RECORD, 0x1A00 RECORD: subs 0, 1, 2
//   0x2100 ARRAY subs 0, 1, 2, 5
//   0x2101 RECORD subs 0, 3, sub 0 a Virtual Object
//   0x2102 VAR sub 0
void addImported(ObjectDataBase &reference)
{
    // A failed QVERIFY leaves only this lambda, so later objects are still staged while the test
    // is already marked as failed. The kind goes to sub-index 0 alone; the other sub-indices keep
    // what sub() gives them. The name carries the index in lower-case hex, so 0x13FF becomes
    // "Imported 13ff", the text importFinishedFlag_data() expects in the list.
    auto put = [&](quint16 index, qint32 code, const QList<quint8> &numbers, quint8 implementation = 0) {
        QVERIFY(reference.addIndex(255, index, object(QStringLiteral("Imported %1").arg(index, 0, 16), code)));
        for (const quint8 number : numbers) {
            Sub record = sub(QStringLiteral("Entry %1").arg(number), 5, QStringLiteral("0"));
            if (number == 0)
                record.implementation = implementation;
            QVERIFY(reference.addSubIndex(255, index, number, record));
        }
    };
    for (const quint16 index : {0x1003, 0x13FF})
        put(index, 8, {0, 1, 2});
    for (const quint16 index : {0x1381, 0x1600, 0x1A00})
        put(index, 9, {0, 1, 2});
    // The gaps are deliberate test values. With sub-indices 0, 1, 2 and 5, the highest number is 5
    // although only three entries follow sub-index 0, so the expected count "5" tells the two ways
    // of counting apart. The same holds for 0x2101, where a single entry gives "3".
    put(0x2100, 8, {0, 1, 2, 5});
    put(0x2101, 9, {0, 3}, 3);
    put(0x2102, 7, {0});
}

// Sets up a shown page on two databases, the project's and the one with the staged imports, and
// gives the tests the user's actions on it. The member order matters: page gets pointers to db and
// reference, and since members are destroyed in reverse order, it goes before both of them.
struct Page
{
    ObjectDataBase db;
    ObjectDataBase reference;
    ObjectDictionaryForm page;
    ScriptedPrompt prompt;

    // QVERIFY returns from the constructor only, so after a failure here the test function still
    // runs on, with a page that is only partly set up. The defaults give the ordinary case: no
    // expert mode, import finished, objects staged.
    explicit Page(bool expert = false, bool importFinished = true, bool imported = true)
    {
        useEdition();
        build(db);
        QVERIFY(reference.createNewDataBase());
        QVERIFY(reference.addNode(255, ObjectDataBase::NODE_DATA_T()));
        if (imported)
            addImported(reference);
        page.setProjectDatabase(&db);
        page.setAdditionalDataBase(&reference);
        // Passed by property name, and set before a test opens the segment form. With false the
        // form is expected to list nothing, even though the reference database holds all the
        // staged objects.
        page.setProperty("referenceObjectsReady", importFinished);
        page.handleExpertMode(expert);
        page.resize(900, 760);
        page.lineHandle(0);
        page.show();
        // open() and click() send real mouse events to places inside widgets, and choose() and
        // type() need the keyboard focus, so the window has to be on the screen before any of them
        // is used.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        settle();
    }
    TavrinTreeWidget *tree() const { return page.findChild<TavrinTreeWidget *>("treeWidget"); }
    QWidget *shown() const { return page.findChild<QSplitter *>("splitter")->widget(1); }
    ManufacturerSegmentForm *form() const { return qobject_cast<ManufacturerSegmentForm *>(shown()); }
    // Looks the widget up again at each call, below the form shown at that moment. The result is
    // null when the right side of the splitter is not a segment form, and also when name or type
    // do not match.
    template<class T> T *w(const char *name) const
    {
        ManufacturerSegmentForm *f = form();
        return f ? f->findChild<T *>(QLatin1String(name)) : nullptr;
    }
    // The first hit at any depth of the tree counts, and case matters: the entries write their
    // index in lower-case hex, so a search for "0x200A" would miss "0x200a".
    QTreeWidgetItem *item(const QString &prefix) const
    {
        const auto hits =
            tree()->findItems(prefix, Qt::MatchStartsWith | Qt::MatchRecursive | Qt::MatchCaseSensitive);
        return hits.isEmpty() ? nullptr : hits.first();
    }
    // A mouse click on the segment's item opens its form.
    ManufacturerSegmentForm *open(const QString &segment = QStringLiteral("Manufacturer Segment"))
    {
        QTreeWidgetItem *target = item(segment);
        if (!target)
            return nullptr;
        // visualItemRect() answers in viewport coordinates, so for an item scrolled out of view
        // the click below would land outside the viewport.
        tree()->scrollToItem(target);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualItemRect(target).center());
        return form();
    }
    // Prompts a click brings up must be queued in prompt beforehand, since the button's work runs
    // while the mouse event is delivered. The tests then check that pending() is 0, which shows
    // that the expected box really came up.
    void click(const char *button) const
    {
        auto *target = w<QCommandLinkButton>(button);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton);
    }
    // Sends single key events rather than calling setText(), so the field treats the text as typed
    // input. The old proposal is selected and deleted first, or the new digits would be added to
    // it.
    void type(const QString &text) const
    {
        auto *edit = w<QLineEdit>("lineEdit");
        QVERIFY(edit);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // Picks the entry of row by the keyboard, as the user does; every entry
    // passed on the way is activated, too.
    static void choose(QComboBox *box, int row)
    {
        // findText() and findData() answer -1 for an entry the box lacks, and that ends here as a
        // failed check. The loop below stops only once row is reached, so row has to be an entry
        // of this box.
        QVERIFY(box && row >= 0);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        while (box->currentIndex() < row)
            QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentIndex(), row);
    }
    void chooseText(const char *box, const QString &text) const
    {
        auto *combo = w<QComboBox>(box);
        QVERIFY(combo);
        choose(combo, combo->findText(text));
    }
    void expectWarning(const QString &text)
    {
        // Describes the box as a whole: icon, text, no further text, the Ok button and the
        // application's name as title. It is only queued here; the answer is given when the form
        // opens it.
        Prompt::Message box = ScriptedPrompt::box(QMessageBox::Warning, text, QString(), QMessageBox::Ok);
        box.title = QCoreApplication::applicationName();
        prompt.message(box, QMessageBox::Ok);
    }
    QList<quint16> indices() const { return db.getIndices(0, 0, 0xFFFF); }
    Sub stored(quint16 index, quint8 number) const
    {
        Sub record;
        // A marker for a read that fills nothing. Without it a missing sub-index would come back
        // as a default Sub and pass the comparison with Sub() in newObjectKinds().
        record.name = QStringLiteral("missing");
        db.getSubIndexData(0, index, number, record);
        return record;
    }
};

} // namespace

class TestManufacturerSegmentForm : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() before every data row, not just once per test function, so the import
    // path one row stores cannot reach the next.
    void init() { clearSettings(); }

    void proposesTheNextFreeIndex_data();
    void proposesTheNextFreeIndex();
    void addNewObject_data();
    void addNewObject();
    void newObjectKinds_data();
    void newObjectKinds();
    void addImportedObject_data();
    void addImportedObject();
    void importedVariableNames_data();
    void importedVariableNames();
    void importFinishedFlag_data();
    void importFinishedFlag();
    void marksObjectsTheLineHolds();
    void services();
};

void TestManufacturerSegmentForm::proposesTheNextFreeIndex_data()
{
    QTest::addColumn<QString>("segment");
    QTest::addColumn<QList<quint16>>("added");
    QTest::addColumn<quint16>("removed");
    QTest::addColumn<QString>("proposal");

    // The fixture's own objects make 0x2002 the first proposal, as newObjectKinds() shows. Taking
    // 0x2002 to 0x2009 as well must move it to 0x200a, which also shows that the proposal is
    // written in hex: a decimal step from 9 would read 2010.
    QList<quint16> run;
    for (quint16 index = 0x2002; index <= 0x2009; ++index)
        run << index;
    QTest::newRow("end of the run") << "Manufacturer Segment" << run << quint16(0) << "0x200a";
    // 0x6000 is deleted first, so the segment has no object left and its very first index is
    // proposed. A removed value of 0 means that nothing is deleted.
    QTest::newRow("empty segment") << "Device Profile Segment" << QList<quint16>() << quint16(0x6000) << "0x6000";
    QTest::newRow("communication") << "Communication Segment" << QList<quint16>() << quint16(0) << "0x1001";
}

void TestManufacturerSegmentForm::proposesTheNextFreeIndex()
{
    QFETCH(QString, segment);
    QFETCH(QList<quint16>, added);
    QFETCH(quint16, removed);
    QFETCH(QString, proposal);

    Page p(true);
    for (const quint16 index : added)
        add(p.db, index, object(QStringLiteral("Taken"), 7), {sub(QStringLiteral("Taken"))});
    if (removed)
        QVERIFY(p.db.delIndex(0, removed, false));
    settle();
    QVERIFY(p.open(segment));
    QCOMPARE(p.w<QLineEdit>("lineEdit")->text(), proposal);

    // The communication segment takes no object by hand, in expert mode too.
    if (segment == QLatin1String("Communication Segment")) {
        // The proposal 0x1001 is left in the field, so even an index the form itself offers is
        // refused here, and the list of indices must stay the same.
        const QList<quint16> before = p.indices();
        p.expectWarning(CommunicationWarning);
        p.click("commandLinkButton");
        QCOMPARE(p.prompt.pending(), 0);
        QCOMPARE(p.indices(), before);
    }
}

void TestManufacturerSegmentForm::addNewObject_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expert");
    QTest::addColumn<bool>("freeFirst");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<quint16>("added");

    // Only the low 16 bits count: 0x12345 gives 0x2345, a free manufacturer index, so the object
    // is added without a warning. In this table an added value of 0 stands for a refused row.
    QTest::newRow("high digits dropped") << "0x12345" << false << false << QString() << quint16(0x2345);
    // 8192 is 0x2000, which the fixture already uses. freeFirst deletes that object beforehand;
    // the "used index" row types the same number without doing so and gets the warning.
    QTest::newRow("decimal") << "8192" << false << true << QString() << quint16(0x2000);
    // The leading zero makes the number octal: 2 * 4096 + 4 * 64 = 8448, which is 0x2100.
    QTest::newRow("octal") << "020400" << false << false << QString() << quint16(0x2100);
    QTest::newRow("last manufacturer index") << "0x5fff" << false << false << QString() << quint16(0x5FFF);
    // A text without a number gets the same warning as an index below 0x2000. Both this row and
    // the next run in expert mode, which lifts the limit for the device profile segment but not
    // for the communication segment.
    QTest::newRow("no number") << "x" << true << false << CommunicationWarning << quint16(0);
    QTest::newRow("communication, expert") << "0x1fff" << true << false << CommunicationWarning << quint16(0);
    QTest::newRow("device profile") << "0x6000" << false << false << ExpertWarning << quint16(0);
    QTest::newRow("device profile, expert") << "0x6100" << true << false << QString() << quint16(0x6100);
    QTest::newRow("used index") << "8192" << false << false << "Object 0x2000 exists already." << quint16(0);
    QTest::newRow("used index, expert") << "0x6000" << true << false << "Object 0x6000 exists already."
                                        << quint16(0);
}

void TestManufacturerSegmentForm::addNewObject()
{
    QFETCH(QString, text);
    QFETCH(bool, expert);
    QFETCH(bool, freeFirst);
    QFETCH(QString, warning);
    QFETCH(quint16, added);

    Page p(expert);
    if (freeFirst)
        QVERIFY(p.db.delIndex(0, 0x2000, false));
    settle();
    QVERIFY(p.open());
    p.type(text);
    // The snapshot and the spy below come after the object was freed and the text typed, so
    // whatever differs later was caused by the click on the button alone.
    const QList<quint16> before = p.indices();
    const Sub used6000 = p.stored(0x6000, 10);
    QSignalSpy writes(&p.db, &ObjectDataBase::updateNotify);
    if (!warning.isEmpty())
        p.expectWarning(warning);
    p.click("commandLinkButton");
    QCOMPARE(p.prompt.pending(), 0);

    if (!added) {
        // A refused Add must not write at all, not even the same values again; the spy catches
        // that where a comparison of contents could not. No refused row uses freeFirst, so 0x2000
        // must still be there with its name, its sub-indices and its count.
        QCOMPARE(writes.count(), 0);
        QCOMPARE(p.indices(), before);
        QCOMPARE(p.db.getIndexName(0, 0x2000), QStringLiteral("Outputs"));
        QCOMPARE(p.db.getSubIndices(0, 0x2000, 0), (QList<quint8>{0, 1, 2, 3}));
        QCOMPARE(p.db.getSubIndexValue(0, 0x2000, 0), QStringLiteral("3"));
        QVERIFY(p.stored(0x6000, 10) == used6000);
        return;
    }
    // Rules out that the object was there before the click. For the decimal row it also confirms
    // that 0x2000 was really gone.
    QVERIFY(!before.contains(added));
    Index made;
    QVERIFY(p.db.getIndexData(0, added, made));
    QCOMPARE(made.name, QStringLiteral("unnamed object"));
    QCOMPARE(made.objecttype, 7);
    QCOMPARE(made.datatype, quint16(5));
    QCOMPARE(p.db.getSubIndices(0, added, 0), QList<quint8>{0});
    // The page shows the new object.
    settle();
    QVERIFY(p.item(QStringLiteral("0x%1 - unnamed object").arg(added, 4, 16, QLatin1Char('0'))));
}

void TestManufacturerSegmentForm::newObjectKinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("code");
    QTest::newRow("Variable") << "Variable" << 7;
    QTest::newRow("Array") << "Array" << 8;
    QTest::newRow("Record") << "Record" << 9;
}

void TestManufacturerSegmentForm::newObjectKinds()
{
    QFETCH(QString, kind);
    QFETCH(int, code);

    Page p;
    QVERIFY(p.open());
    QCOMPARE(p.w<QLineEdit>("lineEdit")->text(), QStringLiteral("0x2002"));
    p.chooseText("comboBox", kind);
    p.click("commandLinkButton");

    Index made;
    QVERIFY(p.db.getIndexData(0, 0x2002, made));
    QCOMPARE(made.objecttype, code);
    if (code == 7) {
        QCOMPARE(p.db.getSubIndices(0, 0x2002, 0), QList<quint8>{0});
        QVERIFY(p.stored(0x2002, 0) == Sub());
    } else {
        QCOMPARE(p.db.getSubIndices(0, 0x2002, 0), (QList<quint8>{0, 1}));
        // Array and Record start with the count and one entry, so the count's default value is
        // "1", the highest sub-index created. Fields not set here keep their defaults, and the
        // comparison covers them too.
        Sub count;
        count.name = QStringLiteral("Highest sub-index supported");
        count.datatype = 5;
        count.defaultvalue = QStringLiteral("1");
        count.lowlimit = QStringLiteral("0");
        count.uplimit = QStringLiteral("255");
        count.implementation = 1;
        QVERIFY(p.stored(0x2002, 0) == count);
        // Built from count, so data type and both limits must be the same in sub-index 1; only
        // name, default value and kind differ.
        Sub first = count;
        first.name = QStringLiteral("Subindex 1");
        first.defaultvalue.clear();
        first.implementation = 0;
        QVERIFY(p.stored(0x2002, 1) == first);
    }

    // The page's refresh moves the proposal on; the form stays.
    QPointer<ManufacturerSegmentForm> form = p.form();
    settle();
    QCOMPARE(p.form(), form.data());
    QCOMPARE(p.w<QLineEdit>("lineEdit")->text(), QStringLiteral("0x2003"));
    QTreeWidgetItem *item = p.item(QStringLiteral("0x2002 - unnamed object"));
    QVERIFY(item);
    QCOMPARE(item->childCount(), code == 7 ? 1 : 2);
}

void TestManufacturerSegmentForm::addImportedObject_data()
{
    QTest::addColumn<quint16>("index");
    QTest::addColumn<bool>("expert");
    // The default value expected in sub-index 0 after the Add. An empty text marks the row in
    // which the Add is refused.
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("implementation");
    // The answer to the question before an object of the line is
    // replaced; 0: no question (the line lacks the object).
    QTest::addColumn<int>("answer");

    QTest::newRow("ARRAY counts its entries") << quint16(0x2100) << false << "5" << 1 << 0;
    // The two threes are unrelated: the text "3" is the highest sub-index of 0x2101, the number 3
    // is the kind Virtual Object, which the new count must not replace.
    QTest::newRow("Virtual Object stays one") << quint16(0x2101) << false << "3" << 3 << 0;
    QTest::newRow("VAR as imported") << quint16(0x2102) << false << "0" << 0 << 0;
    // In the communication segment the imported "0" stays in sub-index 0, though these objects
    // have sub-indices 1 and 2. Only the ARRAY and RECORD rows from 0x2000 up expect a corrected
    // count. The line lacks these four objects, so no question comes up.
    for (const quint16 index : {0x1003, 0x13FF, 0x1381, 0x1600})
        QTest::newRow(qPrintable(QStringLiteral("0x%1 as imported").arg(index, 0, 16)))
            << quint16(index) << true << "0" << 0 << 0;
    QTest::newRow("0x1a00 of the line replaced on Ok") << quint16(0x1A00) << true << "0" << 0 << int(QMessageBox::Ok);
    QTest::newRow("0x1a00 of the line kept on Cancel")
        << quint16(0x1A00) << true << "1" << 0 << int(QMessageBox::Cancel);
    QTest::newRow("communication without expert mode") << quint16(0x1003) << false << QString() << 0 << 0;
}

void TestManufacturerSegmentForm::addImportedObject()
{
    QFETCH(quint16, index);
    QFETCH(bool, expert);
    QFETCH(QString, count);
    QFETCH(int, implementation);
    QFETCH(int, answer);

    Page p(expert);
    QVERIFY(p.open());
    auto *list = p.w<QComboBox>("cbObjectList");
    QVERIFY(list);
    Page::choose(list, list->findData(int(index)));
    const QList<quint16> before = p.indices();
    if (count.isEmpty()) {
        p.expectWarning(ExpertWarning);
        p.click("btnAdd");
        QCOMPARE(p.prompt.pending(), 0);
        QCOMPARE(p.indices(), before);
        return;
    }
    if (answer)
        p.prompt.message(overwriteBox(index), answer);
    QSignalSpy writes(&p.db, &ObjectDataBase::updateNotify);
    p.click("btnAdd");
    QCOMPARE(p.prompt.pending(), 0);
    // Cancel writes nothing: the line keeps its own object.
    if (answer == QMessageBox::Cancel) {
        QCOMPARE(writes.count(), 0);
        QCOMPARE(p.db.getIndexName(0, index), QStringLiteral("TPDO mapping parameter"));
        QCOMPARE(p.db.getSubIndices(0, index, 0), (QList<quint8>{0, 1}));
        QCOMPARE(p.stored(index, 0).defaultvalue, count);
        return;
    }

    // What should arrive is read from the reference database, so the table lists only what the Add
    // may change in sub-index 0. When 0x1A00 is replaced, the equal lists also show that the
    // line's old set 0, 1 gave way to the imported 0, 1, 2.
    const QList<quint8> subs = p.reference.getSubIndices(255, index, 0);
    QCOMPARE(p.db.getSubIndices(0, index, 0), subs);
    QCOMPARE(p.db.getIndexName(0, index), p.reference.getIndexName(255, index));
    const Sub sub0 = p.stored(index, 0);
    QCOMPARE(sub0.defaultvalue, count);
    QCOMPARE(int(sub0.implementation), implementation);
    // The other sub-indices come as imported.
    for (const quint8 number : subs.mid(1)) {
        Sub imported;
        QVERIFY(p.reference.getSubIndexData(255, index, number, imported));
        QVERIFY(p.stored(index, number) == imported);
    }
    // The count is open to change only below 0x2000, and not for 0x1003: 0x13FF gives true, 0x1003
    // and 0x2100 give false.
    QCOMPARE(p.form()->isSub0Changeable(index), index != 0x1003 && index < 0x2000);
}

void TestManufacturerSegmentForm::importedVariableNames_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("held");
    QTest::addColumn<bool>("replacing");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("note"); // what the Add says of the name; empty: nothing
    const QString where = QStringLiteral("Line 0, object 0x2103-0x00: ");
    const QString heldNote = QStringLiteral("is held by another holder of the device; it is now 'kept_value'.");
    QTest::newRow("a free name is kept") << "level" << "" << false << "level" << "";
    QTest::newRow("a name another object holds")
        << "level" << "level" << false << "kept_value" << where + "the variable 'level' " + heldNote;
    // The part before the dot decides: 'block.level' clashes with the variable 'block' although
    // the full texts differ. The note still quotes the whole expression. The new name 'kept_value'
    // matches the object's name "Kept Value".
    QTest::newRow("an expression whose root is held")
        << "block.level" << "block" << false << "kept_value" << where + "the variable 'block.level' " + heldNote;
    QTest::newRow("a name the check refuses")
        << "od_const_u16" << "" << false << "kept_value"
        << where + "the variable 'od_const_u16' is no name the check takes; it is now 'kept_value'.";
    // The line's own 0x2103 holds 'level' too, but it is about to be replaced, so its name does
    // not count as taken and no note appears.
    QTest::newRow("the replaced object gives its name up") << "level" << "" << true << "level" << "";
    QTest::newRow("no name given") << "" << "" << false << "kept_value"
                                   << where + "the variable had no name; it is now 'kept_value'.";
}

void TestManufacturerSegmentForm::importedVariableNames()
{
    QFETCH(QString, given);
    QFETCH(QString, held);
    QFETCH(bool, replacing);
    QFETCH(QString, expected);
    QFETCH(QString, note);

    Page p(true);
    Sub staged = sub(QStringLiteral("Kept Value"), 5, QStringLiteral("0"));
    staged.implementation = 2;
    staged.varname = given;
    // Staged after the page was built but before open(), because the form's list has to offer
    // 0x2103 for the choice below.
    QVERIFY(p.reference.addIndex(255, 0x2103, object(QStringLiteral("Kept Value"), 7, 5)));
    QVERIFY(p.reference.addSubIndex(255, 0x2103, 0, staged));
    if (!held.isEmpty()) {
        Sub other = staged;
        other.varname = held;
        add(p.db, 0x2200, object(QStringLiteral("Other"), 7, 5), {other});
    }
    if (replacing)
        add(p.db, 0x2103, object(QStringLiteral("Kept Value"), 7, 5), {staged});

    QVERIFY(p.open());
    auto *list = p.w<QComboBox>("cbObjectList");
    QVERIFY(list);
    Page::choose(list, list->findData(0x2103));
    if (replacing)
        p.prompt.message(overwriteBox(0x2103), QMessageBox::Ok);
    // Every name the Add changes is said, old and new.
    if (!note.isEmpty()) {
        Prompt::Message box = ScriptedPrompt::box(
            QMessageBox::Information, QStringLiteral("Variables of the added object were given new names:"), note,
            QMessageBox::Ok);
        box.title = QCoreApplication::applicationName();
        p.prompt.message(box, QMessageBox::Ok);
    }
    p.click("btnAdd");
    QCOMPARE(p.prompt.pending(), 0);

    const Sub stored = p.stored(0x2103, 0);
    QCOMPARE(int(stored.implementation), 2);
    QCOMPARE(stored.varname, expected);
    // Only the incoming object is renamed; the one that had the name first keeps it.
    if (!held.isEmpty())
        QCOMPARE(p.stored(0x2200, 0).varname, held);
}

void TestManufacturerSegmentForm::importFinishedFlag_data()
{
    QTest::addColumn<bool>("finished");
    QTest::addColumn<bool>("imported");
    QTest::addColumn<bool>("expert");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("label");

    // The list is sorted by index: addImported() stores 0x13FF before 0x1381, but 0x1381 has to
    // come first here.
    const QStringList all{"0x1003 - Imported 1003", "0x1381 - Imported 1381", "0x13ff - Imported 13ff",
                          "0x1600 - Imported 1600", "0x1a00 - Imported 1a00", "0x2100 - Imported 2100",
                          "0x2101 - Imported 2101", "0x2102 - Imported 2102"};
    QTest::newRow("finished") << true << true << false << all << true << "/profiles/CiA301.codb";
    // The group is disabled only when the import has finished without any object. While it is
    // unfinished the group stays enabled, but list and file label are empty.
    QTest::newRow("finished, nothing imported") << true << false << false << QStringList() << false << "";
    QTest::newRow("not finished") << false << true << false << QStringList() << true << "";
    QTest::newRow("not finished, expert") << false << true << true << QStringList() << true << "";
}

void TestManufacturerSegmentForm::importFinishedFlag()
{
    QFETCH(bool, finished);
    QFETCH(bool, imported);
    QFETCH(bool, expert);
    QFETCH(QStringList, entries);
    QFETCH(bool, enabled);
    QFETCH(QString, label);

    setGeneral(QStringLiteral("importpath"), QStringLiteral("/profiles/CiA301.codb"));
    Page p(expert, finished, imported);
    QVERIFY(p.open());
    auto *list = p.w<QComboBox>("cbObjectList");
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    QCOMPARE(texts, entries);
    QCOMPARE(p.w<QGroupBox>("groupBox_2")->isEnabled(), enabled);
    QCOMPARE(p.w<QLabel>("lblLastFileName")->text(), label);
    if (!entries.isEmpty())
        saveScreenshot(p.form(), QStringLiteral("objectdictionary-segment-imported"));

    // An empty list copies nothing; without expert mode index 0 is refused.
    if (entries.isEmpty()) {
        const QList<quint16> before = p.indices();
        QSignalSpy writes(&p.db, &ObjectDataBase::updateNotify);
        // With the group disabled no warning is expected, and in expert mode the Add of an empty
        // list ends silently. In all these rows nothing may be written.
        if (enabled && !expert)
            p.expectWarning(ExpertWarning);
        p.click("btnAdd");
        QCOMPARE(p.prompt.pending(), 0);
        QCOMPARE(writes.count(), 0);
        QCOMPARE(p.indices(), before);
    }
}

// The entries of the objects the line holds are marked as the import
// window marks them; every change of a listed object renews the marks.
void TestManufacturerSegmentForm::marksObjectsTheLineHolds()
{
    Page p(true);
    QVERIFY(p.open());
    auto *list = p.w<QComboBox>("cbObjectList");
    QVERIFY(list);
    // Gives the indices in list order. Entries without a colour of their own return an invalid
    // QVariant and are skipped. The captured list is used again after each settle(), so the form
    // must update its entries in place and not be rebuilt.
    const auto marked = [list] {
        QList<quint16> indices;
        for (int row = 0; row < list->count(); ++row) {
            const QVariant brush = list->itemData(row, Qt::ForegroundRole);
            if (brush.isValid() && brush.value<QBrush>().color() == QColor(255, 25, 25))
                indices << quint16(list->itemData(row).toInt());
        }
        return indices;
    };
    // Of the staged objects only 0x1A00 is also in the fixture's line.
    QCOMPARE(marked(), QList<quint16>{0x1A00});

    // Added through the form.
    Page::choose(list, list->findData(0x2100));
    p.click("btnAdd");
    settle();
    QCOMPARE(marked(), (QList<quint16>{0x1A00, 0x2100}));
    // Deleted and written elsewhere.
    QVERIFY(p.db.delIndex(0, 0x1A00, false));
    settle();
    QCOMPARE(marked(), QList<quint16>{0x2100});
    // This object was never imported and has another name, yet its entry must be marked: the mark
    // depends on the index alone.
    add(p.db, 0x2102, object(QStringLiteral("Elsewhere"), 7), {sub(QStringLiteral("Elsewhere"))});
    settle();
    QCOMPARE(marked(), (QList<quint16>{0x2100, 0x2102}));
    // The next Add of a marked entry asks.
    Page::choose(list, list->findData(0x2102));
    p.prompt.message(overwriteBox(0x2102), QMessageBox::Cancel);
    p.click("btnAdd");
    QCOMPARE(p.prompt.pending(), 0);
    QCOMPARE(p.db.getIndexName(0, 0x2102), QStringLiteral("Elsewhere"));
}

void TestManufacturerSegmentForm::services()
{
    Page p;
    QVERIFY(p.open());
    auto *services = p.w<QComboBox>("cbCoService");
    auto *stack = p.w<QStackedWidget>("stackedWidget");
    QVERIFY(services && stack);
    QStringList texts;
    for (int i = 0; i < services->count(); ++i)
        texts << services->itemText(i);
    const QStringList names{"PDO",           "Heartbeat",  "SYNC",      "SDO Client", "Node Guarding",
                            "Time Stamp",    "Emergency",  "NMT master inhibit time", "SRDO"};
    QCOMPARE(texts, QStringList{"-"} + names);

    // Every service shows its own mask; the masks left behind stay children.
    const QMap<QString, QString> ownMasks{{"Heartbeat", "HeartbeatServiceMaskForm"},
                                          {"SYNC", "SyncServiceMaskForm"},
                                          {"SDO Client", "SDOClientMaskForm"},
                                          {"Node Guarding", "NodeGuardingServiceMaskForm"},
                                          {"Time Stamp", "TimeCobIdMaskForm"},
                                          {"Emergency", "EmergenyServiceMaskForm"},
                                          {"NMT master inhibit time", "NMTMasterMaskForm"},
                                          {"SRDO", "SRDOServiceMaskForm"}};
    QSignalSpy writes(&p.db, &ObjectDataBase::updateNotify);
    // choose() goes back to the first entry each time and passes all earlier services on the way,
    // so row 9 builds up and replaces the masks before it once more. The stack must still hold
    // exactly one.
    for (int row = 1; row < services->count(); ++row) {
        Page::choose(services, row);
        QCOMPARE(stack->count(), 1);
        QCOMPARE(stack->currentWidget()->parent(), stack);
        if (row == 1) {
            auto *mask = qobject_cast<PDOServiceMaskForm *>(stack->currentWidget());
            QVERIFY(mask);
            // Filled once: the line has no SYNC object.
            QCOMPARE(mask->findChild<QComboBox *>("cbTranstype")->count(), 3);
            continue;
        }
        // Compares the class name as text, so the other masks' headers are not needed. A service
        // missing from ownMasks gives an empty name and fails.
        QCOMPARE(QString::fromLatin1(stack->currentWidget()->metaObject()->className()),
                 ownMasks.value(names.at(row - 1)));
    }
    QVERIFY(p.form()->findChild<QWidget *>("page_2"));
    QVERIFY(!p.form()->findChild<QWidget *>("page_2")->isVisible());

    p.chooseText("cbCoService", QStringLiteral("PDO"));
    saveScreenshot(&p.page, QStringLiteral("objectdictionary-segment-service"));
    // Without expert mode the shown mask is refused.
    p.expectWarning(ExpertWarning);
    p.click("btnAddService");
    QCOMPARE(p.prompt.pending(), 0);
    // "-" empties the service area.
    p.chooseText("cbCoService", QStringLiteral("-"));
    QCOMPARE(stack->count(), 0);

    // In expert mode "Add" reaches the mask: "SYNC" with no side chosen
    // creates nothing, "PDO" its first receive PDO.
    Page expert(true);
    QVERIFY(expert.open(QStringLiteral("Communication Segment")));
    QSignalSpy expertWrites(&expert.db, &ObjectDataBase::updateNotify);
    // No service is chosen yet, so this Add has no mask to reach and must do nothing, just like
    // the one after going back to "-".
    expert.click("btnAddService");
    expert.chooseText("cbCoService", QStringLiteral("SYNC"));
    expert.click("btnAddService");
    expert.chooseText("cbCoService", QStringLiteral("-"));
    expert.click("btnAddService");
    QCOMPARE(expert.prompt.pending(), 0);
    QCOMPARE(expertWrites.count(), 0);
    QCOMPARE(writes.count(), 0);
    expert.chooseText("cbCoService", QStringLiteral("PDO"));
    expert.click("btnAddService");
    QCOMPARE(expert.prompt.pending(), 0);
    // One Add creates the pair a receive PDO needs, the communication object 0x1400 and the
    // mapping object 0x1600. Sub-index 1 of 0x1400 holds the identifier as a formula on the node
    // number: node 5 would get 0x205.
    QVERIFY(expert.db.existIndex(0, 0x1400) && expert.db.existIndex(0, 0x1600));
    QCOMPARE(expert.db.getSubIndexValue(0, 0x1400, 1), QStringLiteral("$NODEID+0x200"));
}

// The moc include has to follow because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_MAIN(TestManufacturerSegmentForm)
#include "tst_manufacturersegmentform.moc"
