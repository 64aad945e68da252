// The editors' shared edit mechanism: each kind of field keeps what the
// user typed through a refill, takes the project's value as its base, and a
// record's save writes only the changed fields over the project's row and
// never brings back a removed row. A field of a variable name tells the
// project the name it shows until the name is stored or no longer shown.

#include "storededits.h"
#include "storedrows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

// The direction under which the rows of these tests are stored. It is part of the key of a row,
// and it appears as 85 in the holder names of shownNames.
constexpr quint8 TX = 0x55;

// One field of a given kind on its own widget, and how the user sets it.
struct Subject
{
    // Owns the widget that field and userSets point to. It is declared first and so destroyed
    // last, after both of them. Moving a Subject leaves the widget where it is, so the pointers
    // stay valid when subject returns one.
    std::unique_ptr<QWidget> owner;
    EditField field;
    std::function<void(const QVariant &)> userSets;
};

// Index, text and data of an entry differ (0, zero, 10), so a field that looks an entry up by the
// wrong one of them cannot pass by chance. Without a parent the box belongs to the caller, who
// hands it to a Subject or to a table cell.
QComboBox *makeBox(QWidget *parent = nullptr)
{
    auto *box = new QComboBox(parent);
    box->addItem(QStringLiteral("zero"), 10u);
    box->addItem(QStringLiteral("one"), 11u);
    box->addItem(QStringLiteral("two"), 12u);
    return box;
}

// Builds the widget for a kind, the field over it, and a function that changes the widget
// directly, past the field, as a user would. A name that matches no branch ends up in the table
// part, and there in the plain text cell, so a misspelt kind is not reported.
Subject subject(const QString &kind)
{
    Subject s;
    if (kind == QLatin1String("line edit")) {
        auto *edit = new QLineEdit;
        s.owner.reset(edit);
        s.field = EditField(edit);
        s.userSets = [edit](const QVariant &v) { edit->setText(v.toString()); };
    } else if (kind == QLatin1String("text edit")) {
        auto *edit = new QTextEdit;
        s.owner.reset(edit);
        s.field = EditField(edit);
        s.userSets = [edit](const QVariant &v) { edit->setPlainText(v.toString()); };
    } else if (kind == QLatin1String("plain text edit")) {
        auto *edit = new QPlainTextEdit;
        s.owner.reset(edit);
        s.field = EditField(edit);
        s.userSets = [edit](const QVariant &v) { edit->setPlainText(v.toString()); };
    } else if (kind.startsWith(QLatin1String("selector"))) {
        QComboBox *box = makeBox();
        s.owner.reset(box);
        const EditField::Combo by = kind.endsWith(QLatin1String("data")) ? EditField::Combo::Data
            : kind.endsWith(QLatin1String("text"))                        ? EditField::Combo::Text
                                                                          : EditField::Combo::Index;
        s.field = EditField(box, by);
        // findData and findText give -1 for a value without an entry, and setCurrentIndex(-1)
        // leaves nothing chosen. The row "choice without an entry" sets its empty choice this way.
        s.userSets = [box, by](const QVariant &v) {
            box->setCurrentIndex(by == EditField::Combo::Data ? box->findData(v)
                                 : by == EditField::Combo::Text ? box->findText(v.toString())
                                                                : v.toInt());
        };
    } else if (kind == QLatin1String("check box")) {
        auto *box = new QCheckBox;
        s.owner.reset(box);
        s.field = EditField(box);
        s.userSets = [box](const QVariant &v) { box->setChecked(v.toBool()); };
    } else if (kind == QLatin1String("spin box")) {
        auto *box = new QSpinBox;
        // The upper end matters to the row "number above the range", where a stored 300 has to be
        // shown as 255.
        box->setRange(0, 255);
        s.owner.reset(box);
        s.field = EditField(box);
        s.userSets = [box](const QVariant &v) { box->setValue(v.toInt()); };
    } else if (kind == QLatin1String("double spin box")) {
        auto *box = new QDoubleSpinBox;
        box->setRange(0, 100);
        box->setDecimals(2);
        s.owner.reset(box);
        s.field = EditField(box);
        s.userSets = [box](const QVariant &v) { box->setValue(v.toDouble()); };
    } else {
        // Cell (1, 1) is used in a table of two by two, so a field that mixed up its row or column
        // with the first one would be noticed. The table owns the items and cell widgets put into
        // it.
        auto *table = new QTableWidget(2, 2);
        table->resize(300, 200);
        s.owner.reset(table);
        table->show();
        if (kind == QLatin1String("cell selector")) {
            QComboBox *box = makeBox();
            table->setCellWidget(1, 1, box);
            s.userSets = [box](const QVariant &v) { box->setCurrentIndex(box->findData(v)); };
        } else if (kind == QLatin1String("cell check box")) {
            // The signal tables put the box in a container that centres it.
            auto *container = new QWidget;
            auto *box = new QCheckBox(container);
            (new QHBoxLayout(container))->addWidget(box);
            table->setCellWidget(1, 1, container);
            s.userSets = [box](const QVariant &v) { box->setChecked(v.toBool()); };
        } else if (kind == QLatin1String("cell being edited")) {
            // The user types into the cell's open editor and has not left
            // it: the item still holds the old text.
            s.userSets = [table](const QVariant &v) {
                table->setCurrentCell(1, 1);
                table->editItem(table->item(1, 1));
                // The open editor normally has the focus. Where the platform gives the window no
                // focus, it is looked up among the children of the viewport instead.
                auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                if (!editor)
                    editor = table->viewport()->findChild<QLineEdit *>();
                // QVERIFY returns from this lambda and not from the test function: the failure is
                // recorded, but the checks after userSets still run.
                QVERIFY(editor);
                editor->setText(v.toString());
            };
        } else if (kind == QLatin1String("cell of its own")) {
            // A cell whose value is item data of the form's.
            table->setItem(1, 1, new QTableWidgetItem);
            s.userSets = [table](const QVariant &v) { table->item(1, 1)->setData(Qt::UserRole, v); };
            // The field gets a function to read its value and one to set it. The setter is the
            // same function that plays the user, so only the value, and not the way it was set,
            // can tell an edit from a fill.
            s.field = EditField(
                table, 1, 1, [table] { return table->item(1, 1)->data(Qt::UserRole); }, s.userSets);
            // Returning here keeps the field just made; the line after the branches would replace
            // it with an ordinary cell field.
            return s;
        } else {
            s.userSets = [table](const QVariant &v) { table->item(1, 1)->setText(v.toString()); };
        }
        // Text, selector, check box and open editor share this constructor, so the field has to
        // find out by itself what the cell holds. For plain text no item has been put in yet,
        // although userSets needs one; it has to exist by the time the field has been loaded.
        s.field = EditField(table, 1, 1);
    }
    return s;
}

// The description is derived from the name, which is where the "about Engine" of the expected rows
// comes from. The priority is set so that recordSave can see whether a value without a field
// survives a save.
ObjectDataBase::PGN pgn(const QString &name)
{
    ObjectDataBase::PGN p;
    p.name = name;
    p.desc = QStringLiteral("about ") + name;
    p.priority = 6;
    p.cycletime_ms = 100;
    p.direction = TX;
    return p;
}

} // namespace

using PGN = ObjectDataBase::PGN;

// Tests the edit mechanism from the single field up to whole records and tables. A field keeps a
// base, the project's value as its widget shows it, and counts as changed while the widget differs
// from that base. The record and table tests use a real ObjectDataBase: they load rows, change the
// widgets and the database behind them, save through the modify calls and read the rows back. The
// last test covers names that are typed but not yet stored. Each test function and data row builds
// its own widgets and database, so nothing carries over.
class TestStoredEdits : public QObject
{
    Q_OBJECT

private slots:
    void fieldKinds_data();
    void fieldKinds();
    void shownAsTheWidgetShowsIt_data();
    void shownAsTheWidgetShowsIt();
    void cellBaseMovesWithItsItem();
    void recordSave_data();
    void recordSave();
    void modifyCalls_data();
    void modifyCalls();
    void storedRows_data();
    void storedRows();
    void shownNames_data();
    void shownNames();
};

// a: the value of the first fill, b: the project's value after a write
// elsewhere, c: a third value the user types.
void TestStoredEdits::fieldKinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    QTest::addColumn<QVariant>("c");

    const QVariant hello(QStringLiteral("hello")), world(QStringLiteral("world")), typed(QStringLiteral("typed"));
    // The five text kinds share their values. The cell being edited differs from the cell text in
    // that the typed value is still in the open editor and not in the item.
    for (const char *kind : {"line edit", "text edit", "plain text edit", "cell text", "cell being edited"})
        QTest::newRow(kind) << QString::fromLatin1(kind) << hello << world << typed;
    // The values have to be data of the entries in makeBox, in the same unsigned type. For the two
    // selectors below they are the texts and the positions of the same entries.
    QTest::newRow("selector by data") << "selector by data" << QVariant(10u) << QVariant(11u) << QVariant(12u);
    QTest::newRow("selector by text") << "selector by text" << QVariant(QStringLiteral("zero"))
                                      << QVariant(QStringLiteral("one")) << QVariant(QStringLiteral("two"));
    QTest::newRow("selector by index") << "selector by index" << QVariant(0) << QVariant(1) << QVariant(2);
    QTest::newRow("cell selector") << "cell selector" << QVariant(10u) << QVariant(11u) << QVariant(12u);
    QTest::newRow("cell of its own") << "cell of its own" << QVariant(1) << QVariant(2) << QVariant(3);
    QTest::newRow("spin box") << "spin box" << QVariant(5) << QVariant(7) << QVariant(9);
    QTest::newRow("double spin box") << "double spin box" << QVariant(1.5) << QVariant(2.25) << QVariant(3.75);
    // A box has two values: the user's click gives what the project holds
    // after the write elsewhere.
    QTest::newRow("check box") << "check box" << QVariant(false) << QVariant(true) << QVariant(true);
    QTest::newRow("cell check box") << "cell check box" << QVariant(false) << QVariant(true) << QVariant(true);
}

// Runs three stories for a kind, each on a fresh Subject, because a field remembers its base and
// whether it has been filled.
void TestStoredEdits::fieldKinds()
{
    QFETCH(QString, kind);
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QFETCH(QVariant, c);

    {
        // Untouched: a refill shows the project's new value.
        Subject s = subject(kind);
        QVERIFY(!s.field.isFilled());
        s.field.load(a);
        QVERIFY(!s.field.isChanged());
        // fill answers whether it put the value into the widget: true here, and false in the next
        // block, where the user's value stays.
        QVERIFY(s.field.fill(b));
        QCOMPARE(s.field.value(), b);
        QVERIFY(!s.field.isChanged());
    }
    {
        // Touched: the user's value survives the refill and still counts
        // as a change against the project's new value.
        Subject s = subject(kind);
        s.field.load(a);
        s.userSets(c);
        QVERIFY(s.field.isChanged());
        QVERIFY(!s.field.fill(b));
        QCOMPARE(s.field.value(), c);
        // Text: hello is loaded, typed is entered, world arrives; typed differs from world and is
        // still a change. Check box: false is loaded, the user ticks it, true arrives; both agree
        // now, so nothing is left to store although fill kept the user's value.
        QCOMPARE(s.field.isChanged(), !EditField::same(b, c));
        // Storing makes the shown value the new base, without touching the widget.
        s.field.markStored();
        QVERIFY(!s.field.isChanged());
    }
    {
        // Typed back to what the form showed before the write elsewhere:
        // a change, compared with what the project holds now.
        Subject s = subject(kind);
        s.field.load(a);
        s.field.fill(b);
        // Spin box: 5 is loaded, 7 arrives, the user types 5 again. The base is 7 by now, so 5 is
        // a change; compared with the first load it would be lost. revert then goes back to 7 and
        // not to 5.
        s.userSets(a);
        QVERIFY(s.field.isChanged());
        QCOMPARE(s.field.value(), a);
        s.field.revert();
        QCOMPARE(s.field.value(), b);
        QVERIFY(!s.field.isChanged());
    }
}

// A stored value the widget cannot show as it is: the field counts as
// unchanged until the user picks another value, and the base is what the
// widget shows for it.
void TestStoredEdits::shownAsTheWidgetShowsIt_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("shown");

    QTest::newRow("number above the range") << "spin box" << QVariant(300) << QVariant(255);
    QTest::newRow("choice without an entry") << "selector by data" << QVariant(99u) << QVariant();
    QTest::newRow("index without an entry") << "selector by index" << QVariant(7) << QVariant(-1);
    QTest::newRow("rich text") << "text edit" << QVariant(QStringLiteral("<b>bold</b>"))
                               << QVariant(QStringLiteral("bold"));
}

void TestStoredEdits::shownAsTheWidgetShowsIt()
{
    QFETCH(QString, kind);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, shown);

    Subject s = subject(kind);
    // The spin box turns 300 into 255. If the base stayed at 300, the field would look changed
    // without any input, and a save would write 255 over the stored 300.
    s.field.load(stored);
    QCOMPARE(s.field.value(), shown);
    QVERIFY(!s.field.isChanged());
    // shownAs tells what the widget would make of a stored value, here compared with what it has
    // really shown.
    QVERIFY(EditField::same(s.field.shownAs(stored), shown));
    // The same value arriving for a touched field is no change either.
    Subject t = subject(kind);
    t.field.load(QVariant(kind == QLatin1String("text edit") ? QVariant(QStringLiteral("x")) : QVariant(0)));
    t.userSets(shown);
    // Spin box: 0 is loaded, the user sets 255, then 300 arrives. The widget would show 300 as
    // 255, which is what it holds already, so no change is left.
    t.field.fill(stored);
    QVERIFY(!t.field.isChanged());
}

// The fields are tied to positions in the table, while the base belongs to the item. A row that is
// moved takes its base along, so moving alone does not make its cells look edited.
void TestStoredEdits::cellBaseMovesWithItsItem()
{
    QTableWidget table(2, 1);
    EditField top(&table, 0, 0);
    EditField bottom(&table, 1, 0);
    top.load(QStringLiteral("first"));
    bottom.load(QStringLiteral("second"));
    table.item(0, 0)->setText(QStringLiteral("edited"));
    // The rows swap places as "Move down" does it.
    QTableWidgetItem *a = table.takeItem(0, 0);
    QTableWidgetItem *b = table.takeItem(1, 0);
    // takeItem hands the item over without deleting it, and setItem gives it back to the table.
    // Both cells are emptied first, because setItem deletes an item it replaces.
    table.setItem(0, 0, b);
    table.setItem(1, 0, a);
    QVERIFY(!top.isChanged());
    // The lower cell now holds the item with the text "edited" and its base "first", so the change
    // is found at the new place.
    QVERIFY(bottom.isChanged());
    QCOMPARE(bottom.base(), QVariant(QStringLiteral("first")));
}

// A form of two fields over a PGN row; another writer changes the row
// between the load and the save.
void TestStoredEdits::recordSave_data()
{
    QTest::addColumn<QString>("elsewhere");   // "desc", "name", "delete"
    QTest::addColumn<QString>("typedName");   // empty: the name is left alone
    QTest::addColumn<bool>("refill");         // a notice refills the form before the save
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("storedDesc");

    using W = ObjectDataBase::RowWrite;
    QTest::newRow("only a look: nothing written") << "desc" << "" << false << int(W::Unchanged) << "Engine"
                                                  << "other desc";
    QTest::newRow("edited name over the other description")
        << "desc" << "Motor" << false << int(W::Written) << "Motor" << "other desc";
    // Engine is loaded, Renamed arrives with the refill, and the user types Engine again. Against
    // the refilled base this is a change and has to be written, although it equals the first
    // value.
    QTest::newRow("name typed back after the refill is stored")
        << "name" << "Engine" << true << int(W::Written) << "Engine" << "about Engine";
    QTest::newRow("name typed before the refill survives it")
        << "desc" << "Motor" << true << int(W::Written) << "Motor" << "other desc";
    QTest::newRow("removed elsewhere: not brought back") << "delete" << "Motor" << false << int(W::RowGone) << ""
                                                         << "";
}

// Plays a load, a write elsewhere, possibly a refill, and the save, and then reads the row back.
// The order of typing and refilling depends on the row, since both orders have to keep the user's
// text.
void TestStoredEdits::recordSave()
{
    QFETCH(QString, elsewhere);
    QFETCH(QString, typedName);
    QFETCH(bool, refill);
    QFETCH(int, result);
    QFETCH(QString, storedName);
    QFETCH(QString, storedDesc);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addPGN(0, 0xFF00, pgn(QStringLiteral("Engine"))));

    QLineEdit name;
    QTextEdit desc;
    // Declared after the two widgets, so it is destroyed before the widgets its fields point to.
    RecordEdits<PGN> edits;
    // Two members of the record get a field. The others, such as the priority, have none and must
    // come through the save as they are in the project.
    edits.bind(QStringLiteral("name"), EditField(&name), &PGN::name);
    edits.bind(QStringLiteral("desc"), EditField(&desc), &PGN::desc);
    PGN record;
    QVERIFY(db.getPGNData(0, 0xFF00, TX, record));
    edits.load(record);
    QVERIFY(edits.showsProject(record));

    // Without a refill the name is typed before the other writer comes, so the form saves from a
    // base that is out of date by then.
    if (!refill && !typedName.isEmpty())
        name.setText(typedName);
    PGN other = record;
    if (elsewhere == QLatin1String("delete")) {
        QVERIFY(db.delPGN(0, 0xFF00, TX));
    } else {
        if (elsewhere == QLatin1String("desc"))
            other.desc = QStringLiteral("other desc");
        else
            other.name = QStringLiteral("Renamed");
        // addPGN is used for a key that exists already: it writes the whole record over the row,
        // unlike the save below, which touches changed members.
        QVERIFY(db.addPGN(0, 0xFF00, other));
    }
    if (refill) {
        // In the "desc" row the text is typed before the fill and has to survive it. In the "name"
        // row it is typed after the fill, once the new name has been seen in the field.
        if (elsewhere == QLatin1String("desc"))
            name.setText(typedName);
        // The fields still have the old bases, so the form must notice that it no longer shows the
        // project's row.
        QVERIFY(!edits.showsProject(other));
        edits.fill(other);
        if (elsewhere == QLatin1String("name")) {
            QCOMPARE(name.text(), QStringLiteral("Renamed"));
            name.setText(typedName);
        }
        QCOMPARE(name.text(), typedName);
    }

    // store does not know the row; it passes a change function on, and the callback picks the key.
    // modifyPGN applies the function to the row as it is stored now, which is how another writer's
    // description survives an edited name.
    const ObjectDataBase::RowWrite written = edits.store([&](const RecordEdits<PGN>::Change &change) {
        return db.modifyPGN(0, 0xFF00, TX, change);
    });
    QCOMPARE(int(written), result);
    PGN now;
    if (result == int(ObjectDataBase::RowWrite::RowGone)) {
        QVERIFY(!db.existsPGN(0, 0xFF00, TX));
        // The typed name still counts as a change after the failed save, so the user's input is
        // not given up. There is no row left to read, hence the early return.
        QVERIFY(edits.hasChanges());
        return;
    }
    QVERIFY(db.getPGNData(0, 0xFF00, TX, now));
    QCOMPARE(now.name, storedName);
    QCOMPARE(now.desc, storedDesc);
    QCOMPARE(now.priority, quint8(6));
    // This holds after Written as well as after Unchanged: in both cases the form ends up with
    // nothing left to store.
    QVERIFY(!edits.hasChanges());
}

// Each modify call: a changed field is written over the row as it is, the
// notice of the row's writer is sent, a missing row is not created.
void TestStoredEdits::modifyCalls_data()
{
    QTest::addColumn<QString>("row");
    for (const char *row : {"PGN", "SPN", "CAN-ID", "data element"})
        QTest::newRow(row) << QString::fromLatin1(row);
}

// Picks the calls for one kind of row as three functions and then runs the same checks on them:
// missing row, first change, same change again, locked database.
void TestStoredEdits::modifyCalls()
{
    QFETCH(QString, row);
    using W = ObjectDataBase::RowWrite;
    // The spy keeps the arguments of the signal as QVariants, so the type has to be known to the
    // meta-object system before the spy is made.
    qRegisterMetaType<ObjectDataBase::ChangeSet>();

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // The PGN is added before its SPN and the CAN-ID before its data element, so each child finds
    // its parent in place.
    QVERIFY(db.addPGN(0, 0xFF00, pgn(QStringLiteral("Engine"))));
    ObjectDataBase::SPN spn;
    spn.name = QStringLiteral("speed");
    spn.pos = 3;
    QVERIFY(db.addSPN(0, 0xFF00, TX, 190, spn));
    ObjectDataBase::CANID message;
    message.name = QStringLiteral("Status");
    message.direction = TX;
    QVERIFY(db.addCANID(0, 0x181, message));
    ObjectDataBase::DataElement element;
    element.name = QStringLiteral("state");
    element.pos = 0;
    element.bitsize = 8;
    QVERIFY(db.addDataElement(0, 0x181, TX, 0, element));

    // Renames the row to "renamed" and moves it to position 5 where it has
    // one (a data element's writer keeps a stored position otherwise).
    std::function<W(bool present)> modify;
    std::function<QString()> storedName;
    std::function<int()> storedPos;
    int kind = 0;
    if (row == QLatin1String("PGN")) {
        kind = ObjectDataBase::ChangeSet::PGNChanged;
        modify = [&](bool present) {
            // For the missing case a neighbouring key is used, 0xFF01 beside the stored 0xFF00.
            // The other kinds do the same with 191, 0x182 and element 1.
            return db.modifyPGN(0, present ? 0xFF00 : 0xFF01, TX, [](PGN &p) { p.name = QStringLiteral("renamed"); });
        };
        storedName = [&] { return db.getPGNName(0, 0xFF00, TX); };
        // A PGN has no position here, so its priority stands in: it has to be the same before and
        // after the renaming.
        storedPos = [&] {
            PGN p;
            db.getPGNData(0, 0xFF00, TX, p);
            return int(p.priority);
        };
    } else if (row == QLatin1String("SPN")) {
        kind = ObjectDataBase::ChangeSet::SPNChanged;
        modify = [&](bool present) {
            return db.modifySPN(0, 0xFF00, TX, present ? 190 : 191, [](ObjectDataBase::SPN &s) {
                s.name = QStringLiteral("renamed");
                s.pos = 5;
            });
        };
        storedName = [&] {
            QString name;
            db.getSPNName(0, 0xFF00, TX, 190, name);
            return name;
        };
        storedPos = [&] {
            ObjectDataBase::SPN s;
            db.getSPNData(0, 0xFF00, TX, 190, s);
            return int(s.pos);
        };
    } else if (row == QLatin1String("CAN-ID")) {
        kind = ObjectDataBase::ChangeSet::CANIDChanged;
        modify = [&](bool present) {
            return db.modifyCANID(0, present ? 0x181 : 0x182, TX,
                                  [](ObjectDataBase::CANID &c) { c.name = QStringLiteral("renamed"); });
        };
        storedName = [&] { return db.getCANIDName(0, 0x181, TX); };
        // The constant makes the later comparison of positions hold for this kind, which has no
        // position to compare.
        storedPos = [] { return 6; };
    } else {
        kind = ObjectDataBase::ChangeSet::DataElementChanged;
        modify = [&](bool present) {
            return db.modifyDataElement(0, 0x181, TX, present ? 0 : 1, [](ObjectDataBase::DataElement &e) {
                e.name = QStringLiteral("renamed");
                e.pos = 5;
            });
        };
        storedName = [&] {
            QString name;
            db.getDataElementName(0, 0x181, TX, 0, name);
            return name;
        };
        storedPos = [&] {
            ObjectDataBase::DataElement e;
            db.getDataElementData(0, 0x181, TX, 0, e);
            return int(e.pos);
        };
    }
    const int posBefore = storedPos();

    QSignalSpy notices(&db, &ObjectDataBase::updateNotify);
    // The missing row is tried first, while the spy is still empty, so a notice sent for nothing
    // would be seen.
    QCOMPARE(modify(false), W::RowGone);
    QVERIFY(notices.isEmpty());
    QCOMPARE(modify(true), W::Written);
    QCOMPARE(storedName(), QStringLiteral("renamed"));
    // The SPN goes from position 3 to 5 and the data element from 0 to 5; for the other two kinds
    // the value noted above must be unchanged.
    if (row == QLatin1String("SPN") || row == QLatin1String("data element"))
        QCOMPARE(storedPos(), 5);
    else
        QCOMPARE(storedPos(), posBefore);
    QVERIFY(!notices.isEmpty());
    QCOMPARE(notices.last().at(0).value<ObjectDataBase::ChangeSet>().kind, kind);
    notices.clear();
    // The row already has the new name and position, so the same function changes nothing: no
    // write is reported and no notice sent.
    QCOMPARE(modify(true), W::Unchanged);
    QVERIFY(notices.isEmpty());

    db.setLockWriteAccess(true);
    // The change would again alter nothing, yet the answer is Failed and not Unchanged: the lock
    // counts before the comparison.
    QCOMPARE(modify(true), W::Failed);
    db.setLockWriteAccess(false);
}

// A table of SPN rows (number, name) over SPNs 1, 2 and 3 of a group; the
// user edits, adds, removes or moves rows while another writer changes the
// group; then the rows are saved.
void TestStoredEdits::storedRows_data()
{
    QTest::addColumn<QString>("step");
    // The SPNs afterwards as "number:name:pos".
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<int>("rowsLeft");

    QTest::newRow("only a look") << "look" << QStringList{"1:a:0", "2:b:1", "3:c:2"} << 3;
    // SPN 2 gets the user's name and SPN 3 keeps the name of the other writer, because its row in
    // the table was not edited.
    QTest::newRow("one cell over another writer's row")
        << "edit" << QStringList{"1:a:0", "2:B:1", "3:other:2"} << 3;
    // SPN 3 keeps position 2 although SPN 2 is gone: places are left alone when the user has not
    // rearranged the rows.
    QTest::newRow("edited row removed elsewhere: not brought back")
        << "gone" << QStringList{"1:a:0", "3:c:2"} << 2;
    QTest::newRow("row added by the user") << "add" << QStringList{"1:a:0", "2:b:1", "3:c:2", "9:new:3"} << 4;
    // Here the user has rearranged the rows, so SPN 3 moves up from position 2 to 1 and closes the
    // gap.
    QTest::newRow("row removed by the user") << "remove" << QStringList{"1:a:0", "3:c:1"} << 2;
    QTest::newRow("rows moved: places in table order")
        << "move" << QStringList{"1:a:1", "2:b:0", "3:c:2"} << 3;
}

// Loads three SPNs into a table, applies the writer's and the user's steps, saves with StoredRows,
// and compares the group with a dump of the expected rows.
void TestStoredEdits::storedRows()
{
    using SPN = ObjectDataBase::SPN;
    QFETCH(QString, step);
    QFETCH(QStringList, stored);
    QFETCH(int, rowsLeft);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addPGN(0, 0xFF00, pgn(QStringLiteral("Engine"))));
    const QStringList names{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    for (int i = 0; i < 3; ++i) {
        SPN spn;
        spn.name = names.at(i);
        spn.pos = quint8(i);
        QVERIFY(db.addSPN(0, 0xFF00, TX, quint32(i + 1), spn));
    }

    QTableWidget table(0, 2);
    StoredRows<SPN> rows(&table, 0);
    // The number is the key of the row and not a value to store, so this column can be read from a
    // record but its setter does nothing.
    rows.bind(
        0, [](const SPN &s) { return QString::number(s.spnnumber); }, [](SPN &, const QVariant &) {});
    rows.bind(
        1, [](const SPN &s) { return s.name; }, [](SPN &s, const QVariant &v) { s.name = v.toString(); });
    for (quint32 number : db.getSPNs(0, 0xFF00, TX)) {
        SPN spn;
        QVERIFY(db.getSPNData(0, 0xFF00, TX, number, spn));
        const int r = table.rowCount();
        // The table row is inserted first; loadRow then fills it and ties it to the SPN number.
        table.insertRow(r);
        rows.loadRow(r, number, spn);
    }
    QVERIFY(rows.showsProject(db.getSPNs(0, 0xFF00, TX), [&](quint32 n, SPN &s) {
        return db.getSPNData(0, 0xFF00, TX, n, s);
    }));

    // Another writer renames SPN 3; the user's steps.
    SPN third;
    QVERIFY(db.getSPNData(0, 0xFF00, TX, 3, third));
    third.name = QStringLiteral("other");
    QVERIFY(db.addSPN(0, 0xFF00, TX, 3, third));
    bool rearranged = false;
    if (step == QLatin1String("edit")) {
        table.item(1, 1)->setText(QStringLiteral("B"));
    } else if (step == QLatin1String("gone")) {
        // The edit comes before the removal, so the save finds a changed row whose SPN no longer
        // exists. It must count it as gone and not add it again.
        table.item(1, 1)->setText(QStringLiteral("B"));
        QVERIFY(db.delSPN(0, 0xFF00, TX, 2));
        // The other writer's rename is undone, so that the dump shows the
        // rows' own values.
        third.name = QStringLiteral("c");
        QVERIFY(db.addSPN(0, 0xFF00, TX, 3, third));
    } else if (step == QLatin1String("add")) {
        // This row is made of plain items without loadRow, so nothing ties it to a stored SPN and
        // the save has to treat it as new.
        table.insertRow(3);
        table.setItem(3, 0, new QTableWidgetItem(QStringLiteral("9")));
        table.setItem(3, 1, new QTableWidgetItem(QStringLiteral("new")));
    } else if (step == QLatin1String("remove")) {
        table.removeRow(1);
    } else if (step == QLatin1String("move")) {
        for (int c = 0; c < 2; ++c) {
            QTableWidgetItem *a = table.takeItem(0, c);
            QTableWidgetItem *b = table.takeItem(1, c);
            table.setItem(0, c, b);
            table.setItem(1, c, a);
        }
    }
    // Tells the save that the order of the rows is the user's and that places have to be written.
    rearranged = step == QLatin1String("add") || step == QLatin1String("remove") || step == QLatin1String("move");
    // Outside "edit" and "gone" the rename is taken back here, so the expected lists show the
    // effect of the user's step alone.
    if (step != QLatin1String("edit") && step != QLatin1String("gone")) {
        third.name = QStringLiteral("c");
        QVERIFY(db.addSPN(0, 0xFF00, TX, 3, third));
    }

    // Made after the other writer has finished, so it counts notices of the save and of nothing
    // else.
    QSignalSpy notices(&db, &ObjectDataBase::updateNotify);
    StoredRows<SPN>::Store s;
    // The callbacks are the save's access to the project: read and modify work on stored rows,
    // while write puts a complete record under a number, which a new row needs. They refer to
    // local variables, so s must not outlive them.
    s.read = [&](quint32 n, SPN &r) { return db.getSPNData(0, 0xFF00, TX, n, r); };
    s.modify = [&](quint32 n, const StoredRows<SPN>::Change &c) { return db.modifySPN(0, 0xFF00, TX, n, c); };
    s.write = [&](quint32 n, const SPN &r) { return db.addSPN(0, 0xFF00, TX, n, r); };
    s.remove = [&](quint32 n) { return db.delSPN(0, 0xFF00, TX, n); };
    // The key of a row without a stored number comes from its first cell: the text 9 of the added
    // row becomes SPN 9.
    s.keyFor = [&](int row, int) { return table.item(row, 0)->text().toUInt(); };
    // A new row starts from an empty record, which the setters of the columns then fill with what
    // the cells show.
    s.fresh = [](quint32) { return SPN(); };
    // The index of the row becomes its position, so the added fourth row is stored at 3, and after
    // "move" SPN 2 is at 0 and SPN 1 at 1.
    s.place = [](SPN &r, int index) { r.pos = quint8(index); };
    s.name = [](quint32 n) { return QStringLiteral("SPN %1").arg(n); };
    const StoredRows<SPN>::Result result = rows.store(s, rearranged);
    QCOMPARE(result.gone, step == QLatin1String("gone") ? 1 : 0);
    if (step == QLatin1String("look"))
        QCOMPARE(notices.count(), 0);

    QStringList dump;
    for (quint32 number : db.getSPNs(0, 0xFF00, TX)) {
        SPN spn;
        QVERIFY(db.getSPNData(0, 0xFF00, TX, number, spn));
        dump << QStringLiteral("%1:%2:%3").arg(number).arg(spn.name).arg(spn.pos);
    }
    // Sorting the texts puts the one-digit numbers in order, so the comparison does not depend on
    // the order getSPNs returns; after "move" that need not be the order of the numbers.
    dump.sort();
    QCOMPARE(dump, stored);
    // In "gone" the table is left with two rows, so the save also takes the row of the vanished
    // SPN out of the table.
    QCOMPARE(table.rowCount(), rowsLeft);
    // After the save the rows that are left agree with their new bases, the added one included.
    for (int r = 0; r < table.rowCount(); ++r)
        QVERIFY(!rows.rowChanged(r));
}

void TestStoredEdits::shownNames_data()
{
    // A record's field or a cell of table rows; what follows the edit.
    QTest::addColumn<bool>("cell");
    QTest::addColumn<QString>("step");
    for (bool cell : {false, true}) {
        // The table cell has no "reverted" step: the branch for it below reverts the record alone.
        const QStringList steps = cell ? QStringList{"stored", "another item shown", "form gone"}
                                       : QStringList{"stored", "reverted", "another item shown", "form gone"};
        for (const QString &step : steps)
            QTest::addRow("%s, %s", cell ? "table cell" : "record field", qPrintable(step)) << cell << step;
    }
}

// tank is stored, level typed: the project counts level for the holder
// (nothing written, nothing changed), until the step.
void TestStoredEdits::shownNames()
{
    using SPN = ObjectDataBase::SPN;
    QFETCH(bool, cell);
    QFETCH(QString, step);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addPGN(0, 0xFF00, pgn(QStringLiteral("Engine"))));
    SPN spn;
    spn.varname = QStringLiteral("tank");
    QVERIFY(db.addSPN(0, 0xFF00, TX, 1, spn));
    // SPN 2 has the same stored name, so showing it instead of SPN 1 leaves no typed name on the
    // form.
    QVERIFY(db.addSPN(0, 0xFF00, TX, 2, spn));
    // Builds the text under which a shown name is filed. The parts are decimal: 0xFF00 is 65280
    // and 0x55 is 85, so SPN 1 becomes p0.65280.85.1.
    const auto holder = [](quint32 number) { return QStringLiteral("p0.65280.85.%1").arg(number); };
    // The record's binding reads this variable through a reference, so changing it later also
    // changes the holder that the binding names.
    quint32 shown = 1;
    const auto read = [&](quint32 number) {
        SPN record;
        db.getSPNData(0, 0xFF00, TX, number, record);
        return record;
    };

    QLineEdit edit;
    QTableWidget table(1, 2);
    // Both are held by pointer so that the step "form gone" can destroy them while the database is
    // still there to be asked.
    auto record = std::make_unique<RecordEdits<SPN>>();
    auto rows = std::make_unique<StoredRows<SPN>>(&table, 0);
    if (cell) {
        rows->bind(
            1, [](const SPN &s) { return s.varname; }, [](SPN &s, const QVariant &v) { s.varname = v.toString(); });
        rows->bindNames(1, [&db] { return &db; }, holder);
        rows->loadRow(0, shown, read(shown));
        table.item(0, 1)->setText(QStringLiteral("level"));
        rows->tellNames();
    } else {
        record->bind(QStringLiteral("varname"), EditField(&edit), &SPN::varname);
        record->fields().bindName(QStringLiteral("varname"), [&db] { return &db; }, [&] { return holder(shown); });
        record->load(read(shown));
        // The field shows tank, which is what the project has stored, so there is no name to tell.
        QVERIFY(db.shownVariableNames().isEmpty());
        edit.setText(QStringLiteral("level"));
        record->fields().tellNames();
    }
    const quint64 writes = db.writeCount();
    QCOMPARE(db.shownVariableNames(), (QHash<QString, QString>{{holder(1), QStringLiteral("level")}}));
    QCOMPARE(db.writeCount(), writes);
    // The typed name is known to the project as shown, but the row itself still has the old one.
    QCOMPARE(read(1).varname, QStringLiteral("tank"));

    if (step == QLatin1String("stored")) {
        const auto modify = [&](quint32 number, const std::function<void(SPN &)> &change) {
            return db.modifySPN(0, 0xFF00, TX, number, change);
        };
        if (cell) {
            StoredRows<SPN>::Store store;
            store.read = [&](quint32 number, SPN &s) { return db.getSPNData(0, 0xFF00, TX, number, s); };
            store.modify = modify;
            // The table has one row, and that is SPN 1. No row is new or moved in this test, so
            // the callbacks for writing and placing rows are left unset.
            store.keyFor = [](int, int) { return 1u; };
            store.remove = [](quint32) { return true; };
            rows->store(store, false);
        } else {
            QCOMPARE(record->store([&](const auto &change) { return modify(1, change); }),
                     ObjectDataBase::RowWrite::Written);
        }
        QCOMPARE(read(1).varname, QStringLiteral("level"));
    } else if (step == QLatin1String("reverted")) {
        // The field goes back to the stored tank, and level must disappear from the shown names
        // with it.
        record->revert();
        QCOMPARE(edit.text(), QStringLiteral("tank"));
    } else if (step == QLatin1String("another item shown")) {
        // Set before the load, so the holder asked for from now on is SPN 2. The name was told for
        // SPN 1, and it is that entry that has to be withdrawn.
        shown = 2;
        if (cell) {
            rows->clear();
            rows->loadRow(0, shown, read(shown));
        } else {
            record->load(read(shown));
        }
    } else {
        // Destroying the edits has to withdraw the name although nobody stored or reverted it; the
        // text field and the table themselves still exist.
        record.reset();
        rows.reset();
    }
    // On a failure the message gives the name that is still filed for SPN 1.
    QVERIFY2(db.shownVariableNames().isEmpty(), qPrintable(db.shownVariableNames().value(holder(1))));
}

QTEST_MAIN(TestStoredEdits)
#include "tst_storededits.moc"
