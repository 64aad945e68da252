// The editors' shared edit mechanism: each kind of field keeps what the
// user typed through a refill, takes the project's value as its base, and a
// record's save writes only the changed fields over the project's row and
// never brings back a removed row.

#include "storededits.h"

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

constexpr quint8 TX = 0x55;

// One field of a given kind on its own widget, and how the user sets it.
struct Subject
{
    std::unique_ptr<QWidget> owner;
    EditField field;
    std::function<void(const QVariant &)> userSets;
};

QComboBox *makeBox(QWidget *parent = nullptr)
{
    auto *box = new QComboBox(parent);
    box->addItem(QStringLiteral("zero"), 10u);
    box->addItem(QStringLiteral("one"), 11u);
    box->addItem(QStringLiteral("two"), 12u);
    return box;
}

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
                auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                if (!editor)
                    editor = table->viewport()->findChild<QLineEdit *>();
                QVERIFY(editor);
                editor->setText(v.toString());
            };
        } else if (kind == QLatin1String("cell of its own")) {
            // A cell whose value is item data of the form's.
            table->setItem(1, 1, new QTableWidgetItem);
            s.userSets = [table](const QVariant &v) { table->item(1, 1)->setData(Qt::UserRole, v); };
            s.field = EditField(
                table, 1, 1, [table] { return table->item(1, 1)->data(Qt::UserRole); }, s.userSets);
            return s;
        } else {
            s.userSets = [table](const QVariant &v) { table->item(1, 1)->setText(v.toString()); };
        }
        s.field = EditField(table, 1, 1);
    }
    return s;
}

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
    for (const char *kind : {"line edit", "text edit", "plain text edit", "cell text", "cell being edited"})
        QTest::newRow(kind) << QString::fromLatin1(kind) << hello << world << typed;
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
        QCOMPARE(s.field.isChanged(), !EditField::same(b, c));
        s.field.markStored();
        QVERIFY(!s.field.isChanged());
    }
    {
        // Typed back to what the form showed before the write elsewhere:
        // a change, compared with what the project holds now.
        Subject s = subject(kind);
        s.field.load(a);
        s.field.fill(b);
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
    s.field.load(stored);
    QCOMPARE(s.field.value(), shown);
    QVERIFY(!s.field.isChanged());
    QVERIFY(EditField::same(s.field.shownAs(stored), shown));
    // The same value arriving for a touched field is no change either.
    Subject t = subject(kind);
    t.field.load(QVariant(kind == QLatin1String("text edit") ? QVariant(QStringLiteral("x")) : QVariant(0)));
    t.userSets(shown);
    t.field.fill(stored);
    QVERIFY(!t.field.isChanged());
}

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
    table.setItem(0, 0, b);
    table.setItem(1, 0, a);
    QVERIFY(!top.isChanged());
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
    QTest::newRow("name typed back after the refill is stored")
        << "name" << "Engine" << true << int(W::Written) << "Engine" << "about Engine";
    QTest::newRow("name typed before the refill survives it")
        << "desc" << "Motor" << true << int(W::Written) << "Motor" << "other desc";
    QTest::newRow("removed elsewhere: not brought back") << "delete" << "Motor" << false << int(W::RowGone) << ""
                                                         << "";
}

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
    RecordEdits<PGN> edits;
    edits.bind(QStringLiteral("name"), EditField(&name), &PGN::name);
    edits.bind(QStringLiteral("desc"), EditField(&desc), &PGN::desc);
    PGN record;
    QVERIFY(db.getPGNData(0, 0xFF00, TX, record));
    edits.load(record);
    QVERIFY(edits.showsProject(record));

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
        QVERIFY(db.addPGN(0, 0xFF00, other));
    }
    if (refill) {
        if (elsewhere == QLatin1String("desc"))
            name.setText(typedName);
        QVERIFY(!edits.showsProject(other));
        edits.fill(other);
        if (elsewhere == QLatin1String("name")) {
            QCOMPARE(name.text(), QStringLiteral("Renamed"));
            name.setText(typedName);
        }
        QCOMPARE(name.text(), typedName);
    }

    const ObjectDataBase::RowWrite written = edits.store([&](const RecordEdits<PGN>::Change &change) {
        return db.modifyPGN(0, 0xFF00, TX, change);
    });
    QCOMPARE(int(written), result);
    PGN now;
    if (result == int(ObjectDataBase::RowWrite::RowGone)) {
        QVERIFY(!db.existsPGN(0, 0xFF00, TX));
        QVERIFY(edits.hasChanges());
        return;
    }
    QVERIFY(db.getPGNData(0, 0xFF00, TX, now));
    QCOMPARE(now.name, storedName);
    QCOMPARE(now.desc, storedDesc);
    QCOMPARE(now.priority, quint8(6));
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

void TestStoredEdits::modifyCalls()
{
    QFETCH(QString, row);
    using W = ObjectDataBase::RowWrite;
    qRegisterMetaType<ObjectDataBase::ChangeSet>();

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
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
            return db.modifyPGN(0, present ? 0xFF00 : 0xFF01, TX, [](PGN &p) { p.name = QStringLiteral("renamed"); });
        };
        storedName = [&] { return db.getPGNName(0, 0xFF00, TX); };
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
    QCOMPARE(modify(false), W::RowGone);
    QVERIFY(notices.isEmpty());
    QCOMPARE(modify(true), W::Written);
    QCOMPARE(storedName(), QStringLiteral("renamed"));
    if (row == QLatin1String("SPN") || row == QLatin1String("data element"))
        QCOMPARE(storedPos(), 5);
    else
        QCOMPARE(storedPos(), posBefore);
    QVERIFY(!notices.isEmpty());
    QCOMPARE(notices.last().at(0).value<ObjectDataBase::ChangeSet>().kind, kind);
    notices.clear();
    QCOMPARE(modify(true), W::Unchanged);
    QVERIFY(notices.isEmpty());

    db.setLockWriteAccess(true);
    QCOMPARE(modify(true), W::Failed);
    db.setLockWriteAccess(false);
}

QTEST_MAIN(TestStoredEdits)
#include "tst_storededits.moc"
