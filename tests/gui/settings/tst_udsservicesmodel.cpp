// The UDS services table: its rows and headers, how a sessions text is
// shown and rewritten, the security levels, refused edits, and edits
// through the view's own check boxes and editor.

#include "screenshot.h"
#include "udsservicesform.h"
#include "udsservicesmodel.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

using UDS::SID;

namespace {

// The column numbers follow the header order checked in rowsAndHeaders(): a check box for active,
// SID and Name as plain text, four session check boxes, then two text cells. Changing the table's
// columns means changing these with it.
constexpr int ActiveColumn = 0;
constexpr int DSColumn = 3;
constexpr int PRGSColumn = 4;
constexpr int EXTDSColumn = 5;
constexpr int SSDSColumn = 6;
constexpr int ManufacturerColumn = 7;
constexpr int LevelsColumn = 8;

// A project of lines 0 to 2 with a model on line 1.
struct Fixture
{
    // The order of the members counts: they are destroyed in reverse, so the tester goes before
    // the model it watches and the model before the database it points to.
    ObjectDataBase db;
    UDSServicesModel model;
    // Checks the model's signals and indexes during whichever test uses the fixture, and reports a
    // broken model contract as a failure of that test.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};

    Fixture()
    {
        QVERIFY(db.createNewDataBase());
        db.addNode(1, ObjectDataBase::NODE_DATA_T());
        db.addNode(2, ObjectDataBase::NODE_DATA_T());
        model.setDatabase(&db);
        model.setCurrentLine(1);
    }
    int row(SID sid) const
    {
        // The row of a service is its position among the keys of the SID names, so the tests
        // follow the table if services are added. A SID without a name gives -1, which is no row.
        return UDSSIDDefinitions::getSIDNames().keys().indexOf(sid);
    }
    QModelIndex cell(SID sid, int column) const { return model.index(row(sid), column); }
    QString sessions(SID sid) { return db.getUDSServiceSessions(1, sid); }
    // Passes on the answer of setData(), where false stands for a refused edit as well as for a
    // state the cell already has.
    bool check(SID sid, int column, bool on)
    {
        return model.setData(cell(sid, column), int(on ? Qt::Checked : Qt::Unchecked),
                             Qt::CheckStateRole);
    }
    // Gives the raw variant, because toInt() turns an invalid one into 0, the same number as
    // Qt::Unchecked. A test that must tell "no check box" from "not checked" has to ask isValid().
    QVariant checkState(SID sid, int column) const
    {
        return model.data(cell(sid, column), Qt::CheckStateRole);
    }
};

} // namespace

// Edits go in through the model's setData(), or through the view in formEdits(), and are read back
// from the database as well as from the model, so a value that is merely displayed does not pass.
// The tests build their own databases and share no data, so they can run singly and in any order.
class TestUDSServicesModel : public QObject
{
    Q_OBJECT

private slots:
    // A registered ChangeSet can be recorded by QSignalSpy and carried by a queued connection,
    // neither of which can handle an argument type unknown to the meta-type system.
    void initTestCase() { qRegisterMetaType<ObjectDataBase::ChangeSet>("ObjectDataBase::ChangeSet"); }

    void rowsAndHeaders()
    {
        Fixture f;
        QCOMPARE(f.model.rowCount(), 20);
        QCOMPARE(f.model.columnCount(), 9);
        const QStringList headers = {"active", "SID", "Name", "DS", "PRGS", "EXTDS", "SSDS",
                                     "Manufacturer Sessions", "Security Levels"};
        // The first three columns have no tip. An invalid variant also reads as an empty text, so
        // the comparison accepts either form of "none".
        const QStringList tips = {QString(), QString(), QString(), "DefaultSession",
                                  "ProgrammingSession", "ExtendedDiagnosticDession",
                                  "SafetySystemDiagnosticSession", "e.g 0x40, 0x41, 0x5e",
                                  "e.g. 2,4,6, .... "};
        for (int section = 0; section < 9; ++section) {
            QCOMPARE(f.model.headerData(section, Qt::Horizontal).toString(), headers.at(section));
            QCOMPARE(f.model.headerData(section, Qt::Horizontal, Qt::ToolTipRole).toString(), tips.at(section));
            QVERIFY(!f.model.headerData(section, Qt::Vertical).isValid());
        }
        // Section 9 is one past the last column and has to give an invalid variant.
        QVERIFY(!f.model.headerData(9, Qt::Horizontal).isValid());
        QVERIFY(!f.model.setHeaderData(0, Qt::Horizontal, QStringLiteral("x")));

        // The SID cell shows two lower-case hexadecimal digits and the decimal number: 0x2e is 2 *
        // 16 + 14 = 46.
        QCOMPARE(f.model.data(f.model.index(0, 1)).toString(), QStringLiteral("0x10/16"));
        QCOMPARE(f.model.data(f.model.index(0, 2)).toString(), QStringLiteral("Diagnostic Session Control"));
        QCOMPARE(f.model.data(f.cell(UDS::WriteDataByIdentifier, 1)).toString(), QStringLiteral("0x2e/46"));
        QCOMPARE(f.model.data(f.cell(UDS::ControlDTCSetting, 1)).toString(), QStringLiteral("0x85/133"));
        QCOMPARE(f.model.data(f.cell(UDS::WriteMemoryByAddress, 1)).toString(), QStringLiteral("0x3d/61"));
        // Row 19 is the last of the 20 rows.
        QCOMPARE(f.model.data(f.model.index(19, 2)).toString(), QStringLiteral("Link Control"));

        // The flags are compared as a whole, so an extra one such as Qt::ItemIsSelectable fails
        // the test too. Row 4 stands for the others.
        const Qt::ItemFlags checkable = Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
        const Qt::ItemFlags editable = Qt::ItemIsEnabled | Qt::ItemIsEditable;
        const QList<Qt::ItemFlags> flags = {checkable, Qt::ItemIsEnabled, Qt::ItemIsEnabled, checkable,
                                            checkable, checkable, checkable, editable, editable};
        for (int column = 0; column < 9; ++column)
            QCOMPARE(f.model.flags(f.model.index(4, column)), flags.at(column));
        // A check-box cell has no text, a text cell no check box.
        QVERIFY(!f.model.data(f.model.index(0, ActiveColumn)).isValid());
        QVERIFY(!f.model.data(f.model.index(0, LevelsColumn), Qt::CheckStateRole).isValid());
        QVERIFY(!f.model.data(f.model.index(0, 1), Qt::ToolTipRole).isValid());
    }

    // A null "before" means that nothing is stored beforehand, which sessions() tells from an
    // empty text by isNull(). The check-box columns DS, PRGS, EXTDS and SSDS stand for the codes 1
    // to 4.
    void sessions_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("shown"); // Manufacturer Sessions afterwards

        const QVariant on = int(Qt::Checked);
        const QVariant off = int(Qt::Unchecked);
        // Code 2 goes, and the codes left are written back as hexadecimal although they were
        // stored as decimal numbers.
        QTest::newRow("defaults, PRGS off") << "1,2,3,4" << PRGSColumn << off << "0x1,0x3,0x4" << "";
        QTest::newRow("DS on") << "2,3,4" << DSColumn << on << "0x1,0x2,0x3,0x4" << "";
        QTest::newRow("last code off") << "0x1" << DSColumn << off << "" << "";
        QTest::newRow("no row, DS on") << QString() << DSColumn << on << "0x1" << "";
        // Hexadecimal, decimal and blanks may be mixed in a stored text. Taking out 4 leaves 0x10
        // and 2, which are written back in ascending order; 0x10 is 16 and lies in the range
        // without a column, so the shown text stays empty.
        QTest::newRow("hidden code kept") << "0x10,4, 2" << SSDSColumn << off << "0x2,0x10" << "";
        // An entry replaces just the codes from 0x40 up: 1 and 2 stay, 64 becomes 0x40, "abc" is
        // no number and 0x30 is too low, so both are dropped. The result is sorted although 0x5e
        // was typed first.
        QTest::newRow("manufacturer entry") << "1,2" << ManufacturerColumn
                                            << QVariant(QStringLiteral("0x5e, 64,abc,0x30")) << "0x1,0x2,0x40,0x5e"
                                            << "0x40,0x5e";
        QTest::newRow("manufacturer emptied") << "0x1,0x40,0x41" << ManufacturerColumn
                                              << QVariant(QString("")) << "0x1" << "";
        // 0xff is the highest code that 8 bits hold, and it is stored and shown like any other
        // manufacturer code.
        QTest::newRow("0xff stored") << "1" << ManufacturerColumn << QVariant(QStringLiteral("0xff"))
                                     << "0x1,0xff" << "0xff";
        QTest::newRow("0xff replaced") << "0x1,0xff" << ManufacturerColumn << QVariant(QStringLiteral("0x41"))
                                       << "0x1,0x41" << "0x41";
        // The low 8 bits of 0x140 are 0x40, so the entry is not refused as too large.
        QTest::newRow("0x140 counts as 0x40") << "3" << ManufacturerColumn << QVariant(QStringLiteral("0x140"))
                                              << "0x3,0x40" << "0x40";
        // A code entered twice is stored once, and 0x10 survives although the user could not see
        // it in the cell being edited.
        QTest::newRow("hidden code survives an entry") << "1,0x10" << ManufacturerColumn
                                                       << QVariant(QStringLiteral("0x42,0x42")) << "0x1,0x10,0x42" << "0x42";
    }
    // Every change rewrites the sessions in canonical form; codes 5 to 0x3F
    // stay although no column shows them.
    void sessions()
    {
        QFETCH(QString, before);
        QFETCH(int, column);
        QFETCH(QVariant, value);
        QFETCH(QString, after);
        QFETCH(QString, shown);
        Fixture f;
        const SID sid = UDS::RoutineControl;
        // Skipped for a null text, so that the edit itself has to create the stored entry.
        if (!before.isNull())
            QVERIFY(f.db.setUDSServiceSessions(1, sid, before));
        // Created after the text is stored, so that just the edit is counted.
        QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
        const int role = column == ManufacturerColumn ? Qt::EditRole : Qt::CheckStateRole;
        QVERIFY(f.model.setData(f.cell(sid, column), value, role));
        QCOMPARE(f.sessions(sid), after);
        QCOMPARE(f.model.data(f.cell(sid, ManufacturerColumn)).toString(), shown);
        // The session boxes and the manufacturer cell are all derived from one text, so a single
        // notice spans the columns from DS to Manufacturer Sessions, whichever of them was edited.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), f.cell(sid, DSColumn));
        QCOMPARE(changed.first().at(1).toModelIndex(), f.cell(sid, ManufacturerColumn));
        // Storing sessions for a service that had no entry must not switch the service on as a
        // side effect.
        if (before.isNull())
            QVERIFY(!f.db.isUDSServiceActive(1, sid));
        // Nothing else of the line changed.
        QCOMPARE(f.db.getUDSServiceSessions(0, sid), QString());
    }

    void checkStates()
    {
        Fixture f;
        const SID sid = UDS::SecurityAccess;
        // A text with a blank, an oversized code and a word in it: 2 sets PRGS, 0x104 sets SSDS,
        // and "abc" sets no box.
        QVERIFY(f.db.setUDSServiceSessions(1, sid, QStringLiteral("2, 0x104,abc")));
        QCOMPARE(f.checkState(sid, DSColumn).toInt(), int(Qt::Unchecked));
        QCOMPARE(f.checkState(sid, PRGSColumn).toInt(), int(Qt::Checked));
        QCOMPARE(f.checkState(sid, SSDSColumn).toInt(), int(Qt::Checked)); // 0x104 by its low 8 bits
        QCOMPARE(f.checkState(sid, ActiveColumn).toInt(), int(Qt::Unchecked));
        // Switching the service on leaves its sessions text exactly as written; it is a session
        // edit that rewrites the text.
        QVERIFY(f.check(sid, ActiveColumn, true));
        QVERIFY(f.db.isUDSServiceActive(1, sid));
        QCOMPARE(f.sessions(sid), QStringLiteral("2, 0x104,abc"));
        QCOMPARE(f.checkState(sid, ActiveColumn).toInt(), int(Qt::Checked));
        // A decimal 64 written by hand shows as written.
        QVERIFY(f.db.setUDSServiceSessions(1, sid, QStringLiteral("1,64")));
        QCOMPARE(f.model.data(f.cell(sid, ManufacturerColumn), Qt::EditRole).toString(), QStringLiteral("64"));
    }

    // What the cell already shows stores nothing, whatever form the text
    // has; a check box is changed by the check state only.
    void unchangedValuesStoreNothing()
    {
        Fixture f;
        const SID sid = UDS::ECUReset;
        QVERIFY(f.db.setUDSServiceSessions(1, sid, QStringLiteral("1,64")));
        QVERIFY(f.db.setUDSServiceUserLevels(1, sid, QStringLiteral("2,4")));
        QSignalSpy notices(&f.db, &ObjectDataBase::updateNotify);
        QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
        // No role is given, so setData() works with its default, Qt::EditRole. The text equals the
        // one shown, hence false.
        QVERIFY(!f.model.setData(f.cell(sid, ManufacturerColumn), QStringLiteral("64")));
        QVERIFY(!f.model.setData(f.cell(sid, LevelsColumn), QStringLiteral("2,4")));
        QVERIFY(!f.check(sid, DSColumn, true));
        // Sets the box to the state read back just before, so the test holds whatever a new
        // project has as its default.
        QVERIFY(!f.check(sid, ActiveColumn, f.db.isUDSServiceActive(1, sid)));
        // A check-box cell answers a text with true, yet the counts below show that nothing was
        // stored or announced. A true result is therefore no proof of a change in these columns.
        QVERIFY(f.model.setData(f.cell(sid, DSColumn), QStringLiteral("x"), Qt::EditRole));
        QVERIFY(!f.model.setData(f.model.index(0, 1), QStringLiteral("x")));
        QVERIFY(!f.model.setData(f.model.index(0, 2), QStringLiteral("x")));
        // The spies were created after the two setup writes, so zero really covers all of the
        // attempts above.
        QCOMPARE(notices.count(), 0);
        QCOMPARE(changed.count(), 0);
        // Still in decimal form: a needless rewrite would have turned it into 0x1,0x40.
        QCOMPARE(f.sessions(sid), QStringLiteral("1,64"));
    }

    void securityLevels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("list") << "2,4,6";
        // An apostrophe has to come back unaltered from the database.
        QTest::newRow("quote") << "it's 3";
        QTest::newRow("empty") << "";
        // The levels are kept as free text: outer blanks, the double comma and the minus sign are
        // neither parsed nor tidied.
        QTest::newRow("anything") << " x,, -1 ";
    }
    void securityLevels()
    {
        QFETCH(QString, text);
        Fixture f;
        const SID sid = UDS::TesterPresent;
        // A different text comes first so that even the empty one is a change; setData() answers
        // an unchanged text with false.
        QVERIFY(f.db.setUDSServiceUserLevels(1, sid, QStringLiteral("old")));
        QVERIFY(f.model.setData(f.cell(sid, LevelsColumn), text));
        QCOMPARE(f.db.getUDSServiceUserLevels(1, sid), text);
        QCOMPARE(f.model.data(f.cell(sid, LevelsColumn)).toString(), text);
    }

    // No database, write protection, an index outside the table: refused.
    void refusedEdits()
    {
        // Without a database the rows are still there, since they come from the list of services,
        // but the cells are empty and take no edit.
        UDSServicesModel alone;
        QAbstractItemModelTester tester(&alone, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(alone.rowCount(), 20);
        QVERIFY(!alone.data(alone.index(0, 1)).isValid());
        QVERIFY(!alone.data(alone.index(0, 0), Qt::CheckStateRole).isValid());
        QVERIFY(!alone.setData(alone.index(0, LevelsColumn), QStringLiteral("1")));

        Fixture f;
        const SID sid = UDS::ReadDataByIdentifier;
        f.db.setLockWriteAccess(true);
        QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
        // Asks for the opposite of the present state, so that the refusal is due to the lock and
        // not to an unchanged value.
        QVERIFY(!f.check(sid, ActiveColumn, !f.db.isUDSServiceActive(1, sid)));
        QVERIFY(!f.check(sid, SSDSColumn, true));
        QVERIFY(!f.model.setData(f.cell(sid, ManufacturerColumn), QStringLiteral("0x40")));
        QVERIFY(!f.model.setData(f.cell(sid, LevelsColumn), QStringLiteral("2")));
        QCOMPARE(changed.count(), 0);
        f.db.setLockWriteAccess(false);
        // The text that the new project holds for this service, so none of the attempts got
        // through.
        QCOMPARE(f.sessions(sid), QStringLiteral("1"));
        QVERIFY(!f.model.setData(QModelIndex(), QStringLiteral("1")));
        QCOMPARE(f.model.flags(QModelIndex()), Qt::NoItemFlags);
    }

    // The form: clicks on the view's check boxes and typing into its editor
    // store what the database reads back; a new line or database is shown
    // at once.
    void formEdits()
    {
        // Declared before the form, so that it outlives the form using it.
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        db.addNode(1, ObjectDataBase::NODE_DATA_T());
        db.addNode(2, ObjectDataBase::NODE_DATA_T());
        UDSServicesForm form;
        QCOMPARE(form.objectName(), QStringLiteral("UDSServicesForm"));
        auto *view = form.findChild<QTableView *>("tvUDSServices");
        QVERIFY(view);
        QVERIFY(form.findChild<QLabel *>("lblBttom")->text().isEmpty());
        QVERIFY(view->verticalHeader()->isHidden());
        // The widths given, or a header's text where it is wider: every
        // label reads in full.
        const QList<int> widths = {25, 70, 230, 23, 23, 23, 23, 150, 150};
        QHeaderView *header = view->horizontalHeader();
        for (int column = 0; column < 9; ++column) {
            const QString label = view->model()->headerData(column, Qt::Horizontal).toString();
            const int textWidth = QFontMetrics(header->font()).horizontalAdvance(label);
            // A label wider than the given width wins. The failure message names the column's
            // label and its actual width.
            QVERIFY2(view->columnWidth(column) >= qMax(widths.at(column), textWidth),
                     qPrintable(QStringLiteral("%1: %2").arg(label).arg(view->columnWidth(column))));
        }
        QCOMPARE(view->columnWidth(2), 230);
        form.resize(900, 600);
        // The window has to be shown and laid out before the clicks below can be aimed at cell
        // rectangles.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QAbstractItemModel *model = view->model();
        QVERIFY(!model->data(model->index(0, 1)).isValid());

        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        form.setObjectDatabase(&db);
        // Handing over a database resets the model twice and a new line once. The counts further
        // down build on these totals.
        QCOMPARE(reset.count(), 2);
        form.setActiveLine(1);
        QCOMPARE(reset.count(), 3);

        const int row = UDSSIDDefinitions::getSIDNames().keys().indexOf(UDS::RequestDownload);
        // Clicks the middle of the check box itself, as the style places it within the cell. The
        // cell is scrolled into view first, because a click outside the visible viewport would not
        // reach it.
        auto clickCheck = [view](const QModelIndex &index) {
            view->scrollTo(index);
            QStyleOptionViewItem option;
            option.initFrom(view);
            option.rect = view->visualRect(index);
            // Without this feature the style has no check box to give a rectangle for.
            option.features = QStyleOptionViewItem::HasCheckIndicator;
            const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
        };
        clickCheck(model->index(row, ActiveColumn));
        QVERIFY(db.isUDSServiceActive(1, UDS::RequestDownload));
        QVERIFY(!db.isUDSServiceActive(0, UDS::RequestDownload));
        clickCheck(model->index(row, DSColumn));
        QCOMPARE(db.getUDSServiceSessions(1, UDS::RequestDownload), QStringLiteral("0x1"));

        const QModelIndex manufacturer = model->index(row, ManufacturerColumn);
        view->edit(manufacturer);
        // An item view makes its cell editors children of the viewport, so the editor is looked
        // for there.
        auto *editor = view->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("0x41,0x40"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The view commits the editor's text through a queued call.
        QTRY_COMPARE(db.getUDSServiceSessions(1, UDS::RequestDownload), QStringLiteral("0x1,0x40,0x41"));
        QCOMPARE(model->data(manufacturer).toString(), QStringLiteral("0x40,0x41"));
        saveScreenshot(&form, QStringLiteral("udsservicesform"));

        // Line 2 keeps its own services.
        QVERIFY(db.setUDSServiceUserLevels(2, UDS::RequestDownload, QStringLiteral("7")));
        form.setActiveLine(2);
        QCOMPARE(reset.count(), 4);
        QCOMPARE(model->data(model->index(row, LevelsColumn)).toString(), QStringLiteral("7"));
        QCOMPARE(model->data(model->index(row, ActiveColumn), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // A new database puts the table back on line 0.
        form.setObjectDatabase(&db);
        QVERIFY(db.setUDSServiceUserLevels(0, UDS::RequestDownload, QStringLiteral("0")));
        QCOMPARE(model->data(model->index(row, LevelsColumn)).toString(), QStringLiteral("0"));

        // Shown again for the same database and line (the page's refresh
        // for a write elsewhere), the table keeps the editor the user types
        // in; the text typed is stored when it is left.
        const QModelIndex levels = model->index(row, LevelsColumn);
        view->edit(levels);
        auto *typing = view->viewport()->findChild<QLineEdit *>();
        QVERIFY(typing);
        // Selects the "0" already in the editor so that typing replaces it instead of adding to
        // it.
        QTest::keyClick(typing, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(typing, QStringLiteral("3,5"));
        const int resets = reset.count();
        form.showServices(&db, 0);
        QCOMPARE(reset.count(), resets);
        // The same object and still visible: an editor closed and opened again would lose the text
        // typed so far.
        QVERIFY(view->viewport()->findChild<QLineEdit *>() == typing && typing->isVisible());
        QCOMPARE(typing->text(), QStringLiteral("3,5"));
        QTest::keyClick(typing, Qt::Key_Return);
        QTRY_COMPARE(db.getUDSServiceUserLevels(0, UDS::RequestDownload), QStringLiteral("3,5"));
        // Another line is shown anew.
        form.showServices(&db, 2);
        // The database stays the same, so just the change of line resets the model.
        QCOMPARE(reset.count(), resets + 1);
        QCOMPARE(model->data(levels).toString(), QStringLiteral("7"));
    }

};

QTEST_MAIN(TestUDSServicesModel)
#include "tst_udsservicesmodel.moc"
