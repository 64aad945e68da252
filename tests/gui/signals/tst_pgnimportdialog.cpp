// The PGN import dialog over two small reference projects: the merge of the
// two sets, the list and its filter, and the copy of the current row's
// group into the target line with its refusals.

#include "guiresources.h"
#include "objectdatabase.h"
#include "pgnimportdialog.h"
#include "scriptedprompt.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// These two values tell the directions apart everywhere below. dump prints them in hex, so the
// expected texts show transmit as dir=55 and receive as dir=77.
constexpr quint8 TX = 0x55;
constexpr quint8 RX = 0x77;
constexpr quint8 Target = 2;

// Derives the other texts from the name, so expected values can be worked out by hand: "Wheel
// Speed" gives the variable wheel_speed and the description "About Wheel Speed". The direction is
// left unset here; addSPN receives it separately.
ObjectDataBase::SPN spn(quint8 pos, const QString &name, quint16 type, quint16 bitsize = 0)
{
    ObjectDataBase::SPN s;
    s.pos = pos;
    s.name = name;
    s.desc = QStringLiteral("About ") + name;
    s.defaultvalue = QStringLiteral("7");
    s.datatype = type;
    s.varname = name.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
    s.bitsize = bitsize;
    return s;
}

// The defaults for priority, cycle and inhibit time are what most expected texts show (prio=6
// cycle=100 inhibit=0). A failing QVERIFY returns from this helper only, not from its caller.
void addGroup(ObjectDataBase &db, quint32 number, quint8 direction, const QString &name,
              const QList<QPair<quint32, ObjectDataBase::SPN>> &spns, quint8 priority = 6,
              quint16 cycle = 100, quint16 inhibit = 0)
{
    ObjectDataBase::PGN p;
    p.name = name;
    p.desc = name + QStringLiteral(" group");
    p.direction = direction;
    p.priority = priority;
    p.cycletime_ms = cycle;
    p.inhibittime_ms = inhibit;
    p.edp_dp_key = 1;
    // The count has to be 16 bits wide: the long group has 256 SPNs, which an 8-bit value would
    // turn into 0.
    p.mappingcount = quint16(spns.size());
    QVERIFY(db.addPGN(0, number, p));
    for (const auto &s : spns)
        QVERIFY(db.addSPN(0, number, direction, s.first, s.second));
}

// SPN i gets number 1600 + i and position i. A count of 256 is the most that keeps positions
// distinct, since the last one, 255, is the highest a quint8 holds.
QList<QPair<quint32, ObjectDataBase::SPN>> numberedSpns(int count)
{
    QList<QPair<quint32, ObjectDataBase::SPN>> spns;
    for (int i = 0; i < count; ++i)
        spns << qMakePair(quint32(1600 + i), spn(quint8(i), QStringLiteral("Signal %1").arg(i), CAN::UNSIGNED8));
    return spns;
}

// The J1939 source: a number in both directions, groups of twelve and of
// 256 SPNs, a group with an SPN of no data type, and a group that the NMEA
// 2000 source replaces.
void fillJ1939(ObjectDataBase &db)
{
    // Position and number run in opposite order here: SPN 84 is at 0 and SPN 70 at 1. The expected
    // import text lists 84 first, so sorting by number would show up. Type 100 must be carried
    // over unchanged.
    addGroup(db, 0xFEF1, TX, QStringLiteral("CCVS"),
             {{84, spn(0, QStringLiteral("Wheel Speed"), CAN::UNSIGNED16)},
              {70, spn(1, QStringLiteral("Parking Brake"), 100)}});
    // Same number as the group above but in the other direction, so both must survive side by
    // side. The different name and SPN count keep their row texts distinct.
    addGroup(db, 0xFEF1, RX, QStringLiteral("CCVS received"),
             {{84, spn(0, QStringLiteral("Wheel Speed In"), CAN::UNSIGNED16)}});
    // Priority, cycle and inhibit time differ from the defaults, so a copy that dropped them would
    // be noticed.
    addGroup(db, 0xFE6C, TX, QStringLiteral("Tachograph"), numberedSpns(12), 3, 50, 20);
    addGroup(db, 0xFF00, TX, QStringLiteral("Long group"), numberedSpns(256));
    // One SPN of type 0 is enough to keep the whole group out of the list, although SPN 247 has a
    // valid type.
    addGroup(db, 0xFEE5, TX, QStringLiteral("Hours"),
             {{247, spn(0, QStringLiteral("Total Hours"), CAN::UNSIGNED32)},
              {249, spn(1, QStringLiteral("Untyped"), 0)}});
    // The name holds "fe" while the number, 0xf004, does not. That separates a filter match in the
    // name from one in the number.
    addGroup(db, 0xF004, TX, QStringLiteral("Safety feed"), {{190, spn(0, QStringLiteral("Speed"), CAN::UNSIGNED16)}});
    addGroup(db, 0x1F010, TX, QStringLiteral("Old system time"), {{9, spn(0, QStringLiteral("Old"), CAN::UNSIGNED8)}});
}

// The NMEA 2000 source: two groups to merge, one above the merged range
// and one receive group, neither of which is merged.
void fillNmea2000(ObjectDataBase &db)
{
    addGroup(db, 0x1F010, TX, QStringLiteral("System Time"),
             {{1, spn(0, QStringLiteral("SID"), CAN::UNSIGNED8)}, {4, spn(1, QStringLiteral("Date"), CAN::UNSIGNED16)}});
    addGroup(db, 0x1F801, TX, QStringLiteral("Position"),
             {{1, spn(0, QStringLiteral("Latitude"), CAN::INTEGER32)}, {2, spn(1, QStringLiteral("Longitude"), CAN::INTEGER32)}});
    // 0x40000 is the first number above 0x3FFFF, so it tests the upper bound of the merge exactly.
    addGroup(db, 0x40000, TX, QStringLiteral("Beyond"), {{1, spn(0, QStringLiteral("X"), CAN::UNSIGNED8)}});
    addGroup(db, 0x1F200, RX, QStringLiteral("Engine received"), {{1, spn(0, QStringLiteral("Y"), CAN::UNSIGNED8)}});
}

// Only the saved file outlives this call, and the dialog later reads it by path. A failure aborts
// the whole run through qFatal, because no test has anything to work on without its source.
QString saveFixture(const QString &path, void (*fill)(ObjectDataBase &))
{
    ObjectDataBase db;
    if (!db.createNewDataBase())
        qFatal("cannot create the fixture");
    fill(db);
    if (!db.saveDataBase(path))
        qFatal("cannot save %s", qPrintable(path));
    return path;
}

// A row is the decimal number, the lower-case hex number, the name and the SPN count, separated by
// tabs. choose() looks for the exact text, so a change of format breaks these constants first.
const QString ReceivedRow = QStringLiteral("65265\t0xfef1\tCCVS received\t1");
const QString FeedRow = QStringLiteral("61444\t0xf004\tSafety feed\t1");
const QString TachographRow = QStringLiteral("65132\t0xfe6c\tTachograph\t12");
const QString CcvsRow = QStringLiteral("65265\t0xfef1\tCCVS\t2");
const QString LongRow = QStringLiteral("65280\t0xff00\tLong group\t256");
const QString TimeRow = QStringLiteral("126992\t0x1f010\tSystem Time\t2");
const QString PositionRow = QStringLiteral("129025\t0x1f801\tPosition\t2");

Prompt::Message existsBox()
{
    Prompt::Message box;
    box.icon = QMessageBox::Warning;
    box.title = QStringLiteral("This PGN already exists in the project.");
    box.text = QStringLiteral("The PGN has not been imported.");
    box.buttons = QMessageBox::Ok;
    return box;
}

// Every group and SPN of a line, with the fields the import carries.
QStringList dump(ObjectDataBase &db, quint8 line)
{
    QStringList out;
    // Receive groups come first, so the expected lists depend on this order as well as on the
    // order in which the database returns numbers.
    for (const quint8 direction : {RX, TX}) {
        for (const quint32 number : db.getPGNs(line, direction, false)) {
            ObjectDataBase::PGN p;
            db.getPGNData(line, number, direction, p);
            out << QStringLiteral("PGN %1 dir=%2 \"%3\" desc=\"%4\" prio=%5 cycle=%6 inhibit=%7 key=%8 count=%9")
                       .arg(number).arg(p.direction, 0, 16).arg(p.name, p.desc).arg(p.priority)
                       .arg(p.cycletime_ms).arg(p.inhibittime_ms).arg(p.edp_dp_key).arg(p.mappingcount);
            for (const quint32 n : db.getSPNs(line, number, direction)) {
                ObjectDataBase::SPN s;
                db.getSPNData(line, number, direction, n, s);
                // The SPN's own direction is printed besides the group's, so an SPN that kept the
                // direction of its source row would differ from the expected text.
                out << QStringLiteral("  %1: SPN %2 dir=%3 \"%4\" type=%5 var=%6 default=%7 desc=\"%8\"")
                           .arg(s.pos).arg(n).arg(s.direction, 0, 16).arg(s.name).arg(s.datatype)
                           .arg(s.varname, s.defaultvalue, s.desc);
            }
        }
    }
    return out;
}

} // namespace

// The two source files are made once and shared, while init() and cleanup() give each test
// function, and each data row, a new project and dialog. Tests can therefore change both without
// affecting one another.
class tst_PGNImportDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void layout();
    void list();
    void filter_data();
    void filter();
    void import_data();
    void import();
    void spnCountAbove255();
    void existingPGN();
    void nothingSelected();

private:
    // Widgets are found by object name, which makes the names in the dialog part of what these
    // tests rely on.
    QListView *view() const { return dialog->findChild<QListView *>("listView"); }
    QLineEdit *filterField() const { return dialog->findChild<QLineEdit *>("edtFilter"); }
    // Reads the model behind the view, so the result is what the current filter leaves, in display
    // order.
    QStringList rows() const
    {
        QStringList texts;
        QAbstractItemModel *model = view()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 0).data().toString();
        return texts;
    }
    // The text must be listed under the filter in force, otherwise indexOf gives -1 and the check
    // fails. That failure leaves only this helper; the calling test continues.
    void choose(const QString &text) const
    {
        const int row = rows().indexOf(text);
        QVERIFY2(row >= 0, qPrintable(text));
        view()->setCurrentIndex(view()->model()->index(row, 0));
    }
    // click() runs the connected slots before it returns, so the callers can check the result and
    // the project on the next line.
    void clickOk() const
    {
        dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    }

    QTemporaryDir tmp;
    QString j1939;
    QString nmea2000;
    // Declared before the dialog because members are destroyed in reverse order: the dialog, which
    // was handed a raw pointer to the project, goes first.
    std::unique_ptr<ObjectDataBase> project;
    std::unique_ptr<PGNImportDialog> dialog;
};

void tst_PGNImportDialog::initTestCase()
{
    initGuiResources();
    j1939 = saveFixture(tmp.filePath(QStringLiteral("j1939.qvxp")), fillJ1939);
    nmea2000 = saveFixture(tmp.filePath(QStringLiteral("nmea2000.qvxp")), fillNmea2000);
}

void tst_PGNImportDialog::init()
{
    project.reset(new ObjectDataBase);
    QVERIFY(project->createNewDataBase());
    QVERIFY(project->addNode(Target, ObjectDataBase::NODE_DATA_T()));
    dialog.reset(new PGNImportDialog);
    dialog->setSourceFiles(j1939, nmea2000);
    dialog->setDatabase(project.get());
    dialog->setTargetLine(Target);
}

void tst_PGNImportDialog::cleanup()
{
    // The dialog goes before the project whose raw pointer it was given.
    dialog.reset();
    project.reset();
}

void tst_PGNImportDialog::layout()
{
    QCOMPARE(dialog->objectName(), QStringLiteral("PGNImportDialog"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("PGN Import"));
    // The dialog has not been shown yet, so this is the size it sets itself, before a window
    // manager can alter it.
    QCOMPARE(dialog->size(), QSize(677, 427));
    // The window keeps its opacity as an 8-bit alpha value.
    QVERIFY(qAbs(dialog->windowOpacity() - 0.95) < 0.01);
    QCOMPARE(view()->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(view()->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(view()->alternatingRowColors());
    auto *tx = dialog->findChild<QRadioButton *>("rbTx");
    auto *rx = dialog->findChild<QRadioButton *>("rbRx");
    QCOMPARE(tx->text(), QStringLiteral("Transmit PGN"));
    QCOMPARE(rx->text(), QStringLiteral("ReceivePGN"));
    QVERIFY(tx->isChecked());
    QCOMPARE(dialog->getDirection(), uchar(TX));
    // True stands for transmit and false for receive. Setting it from code has to move the radio
    // buttons too, not just the value returned.
    dialog->setDirection(false);
    QVERIFY(rx->isChecked());
    QCOMPARE(dialog->getDirection(), uchar(RX));
    dialog->setDirection(true);
    QCOMPARE(dialog->getDirection(), uchar(TX));

    // A dialog without source files, database or target still has to answer its getters, with 0
    // for both.
    PGNImportDialog fresh;
    QCOMPARE(fresh.targetLine(), quint8(0));
    QCOMPARE(fresh.getPgn(), 0u);
}

void tst_PGNImportDialog::list()
{
    // Receive rows first, then transmit ascending: the group with an
    // untyped SPN, the NMEA 2000 group above 0x3FFFF and its receive group
    // are not listed; the NMEA 2000 version of 0x1F010 replaced the other.
    QCOMPARE(rows(), (QStringList{ReceivedRow, FeedRow, TachographRow, CcvsRow, LongRow, TimeRow, PositionRow}));
    QAbstractItemModel *model = view()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        // The number is the text before the first tab. 65280 is still within 0xFFFF, so only
        // 126992 and 129025 count as high.
        const bool high = index.data().toString().split(QLatin1Char('\t')).first().toUInt() > 0xFFFF;
        // The comparison works both ways: high rows must have this blue, and the others must not.
        QCOMPARE(index.data(Qt::ForegroundRole).value<QBrush>().color() == QColor(25, 25, 250), high);
        // The row text does not tell the direction, so the role has to. Only the first row is a
        // receive group.
        QCOMPARE(index.data(PGNImportDialog::DirectionRole).toInt(), row == 0 ? RX : TX);
        QCOMPARE(int(model->flags(index)), int(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    }
    choose(TachographRow);
    QCOMPARE(dialog->getPgn(), 0xFE6Cu);
}

void tst_PGNImportDialog::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // Matching ignores case and covers the whole row: 0xfef1 and 0xfe6c match by number, "Safety
    // feed" by name.
    const QStringList fe{ReceivedRow, FeedRow, TachographRow, CcvsRow};
    QTest::newRow("FE") << "FE" << fe;
    QTest::newRow("fe") << "fe" << fe;
    // With the prefix only the hex column can match, so the feed row drops out.
    QTest::newRow("0xFE") << "0xFE" << QStringList{ReceivedRow, TachographRow, CcvsRow};
    QTest::newRow("decimal") << "1269" << QStringList{TimeRow};
    QTest::newRow("name") << "ccvs" << QStringList{ReceivedRow, CcvsRow};
    QTest::newRow("no match") << "xyz" << QStringList();
    QTest::newRow("empty") << "" << QStringList{ReceivedRow, FeedRow, TachographRow, CcvsRow, LongRow, TimeRow, PositionRow};
}

void tst_PGNImportDialog::filter()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    dialog->show();
    // The selected "q" gives each case something to replace. For the empty text, Backspace deletes
    // it, which makes a real edit that ends in an empty field.
    filterField()->setText(QStringLiteral("q"));
    filterField()->selectAll();
    if (text.isEmpty())
        QTest::keyClick(filterField(), Qt::Key_Backspace);
    else
        QTest::keyClicks(filterField(), text);
    QCOMPARE(filterField()->text(), text);
    QCOMPARE(rows(), expected);

    // A typed character filters twice: once per signal of the field.
    QSignalSpy resets(view()->model(), &QAbstractItemModel::modelReset);
    // In the "no match" case the list is empty before and after this key, yet both resets are
    // still expected.
    QTest::keyClicks(filterField(), QStringLiteral("z"));
    QCOMPARE(resets.count(), 2);
}

void tst_PGNImportDialog::import_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("receive");
    QTest::addColumn<QStringList>("expected");

    // The direction chosen in the dialog decides, not that of the row: a receive group arrives as
    // 55, in the group and in its SPN alike.
    QTest::newRow("receive row as transmit") << ReceivedRow << false << QStringList{
        "PGN 65265 dir=55 \"CCVS received\" desc=\"CCVS received group\" prio=6 cycle=100 inhibit=0 key=1 count=1",
        "  0: SPN 84 dir=55 \"Wheel Speed In\" type=6 var=wheel_speed_in default=7 desc=\"About Wheel Speed In\""};
    QTest::newRow("transmit row as receive") << CcvsRow << true << QStringList{
        "PGN 65265 dir=77 \"CCVS\" desc=\"CCVS group\" prio=6 cycle=100 inhibit=0 key=1 count=2",
        "  0: SPN 84 dir=77 \"Wheel Speed\" type=6 var=wheel_speed default=7 desc=\"About Wheel Speed\"",
        "  1: SPN 70 dir=77 \"Parking Brake\" type=100 var=parking_brake default=7 desc=\"About Parking Brake\""};
    QStringList twelve{"PGN 65132 dir=77 \"Tachograph\" desc=\"Tachograph group\" prio=3 cycle=50 inhibit=20 key=1 count=12"};
    // One arg(i) fills all four places marked %1; for i = 3 that gives position 3, "Signal 3" and
    // signal_3, with SPN number 1603.
    for (int i = 0; i < 12; ++i)
        twelve << QStringLiteral("  %1: SPN %2 dir=77 \"Signal %1\" type=5 var=signal_%1 default=7 desc=\"About Signal %1\"")
                      .arg(i).arg(1600 + i);
    QTest::newRow("twelve SPNs as receive") << TachographRow << true << twelve;
    // SID and Date come from the NMEA 2000 group; the replaced J1939 one would have brought a
    // single SPN named "Old".
    QTest::newRow("NMEA 2000 group as transmit") << TimeRow << false << QStringList{
        "PGN 126992 dir=55 \"System Time\" desc=\"System Time group\" prio=6 cycle=100 inhibit=0 key=1 count=2",
        "  0: SPN 1 dir=55 \"SID\" type=5 var=sid default=7 desc=\"About SID\"",
        "  1: SPN 4 dir=55 \"Date\" type=6 var=date default=7 desc=\"About Date\""};
}

void tst_PGNImportDialog::import()
{
    QFETCH(QString, row);
    QFETCH(bool, receive);
    QFETCH(QStringList, expected);

    // No message is scripted, so a refusal would fail the test.
    ScriptedPrompt prompt;
    dialog->show();
    dialog->setDirection(!receive);
    choose(row);
    // Created after the setup, so it records only the notifications of the import itself.
    QSignalSpy changes(project.get(), &ObjectDataBase::updateNotify);
    clickOk();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dump(*project, Target), expected);
    QCOMPARE(dump(*project, 0), QStringList());
    QVERIFY(!changes.isEmpty());
}

void tst_PGNImportDialog::spnCountAbove255()
{
    ScriptedPrompt prompt;
    dialog->show();
    choose(LongRow);
    clickOk();
    ObjectDataBase::PGN pgn;
    QVERIFY(project->getPGNData(Target, 0xFF00, TX, pgn));
    // Checked apart from the number of SPNs below, because the stored count could be cut to 8 bits
    // while all SPNs are copied.
    QCOMPARE(int(pgn.mappingcount), 256);
    QCOMPARE(project->getSPNs(Target, 0xFF00, TX).size(), 256);
}

void tst_PGNImportDialog::existingPGN()
{
    // The project already has a receive group with the Tachograph number. Its SPN 5 lies outside
    // the source's 1600 to 1611, so overwriting or mixing would be visible in the dump.
    ObjectDataBase::PGN mine;
    mine.name = QStringLiteral("Mine");
    mine.direction = RX;
    mine.mappingcount = 1;
    QVERIFY(project->addPGN(Target, 0xFE6C, mine));
    QVERIFY(project->addSPN(Target, 0xFE6C, RX, 5, spn(0, QStringLiteral("Own"), CAN::UNSIGNED8)));
    const QStringList before = dump(*project, Target);

    ScriptedPrompt prompt;
    prompt.message(existsBox(), QMessageBox::Ok, QStringLiteral("pgn_import_exists"));
    dialog->show();
    filterField()->setText(QStringLiteral("tach"));
    dialog->setDirection(false);
    choose(TachographRow);
    clickOk();
    // Nothing pending means that the scripted box really appeared.
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(dump(*project, Target), before);

    // Filter and selection stay for the next use, which takes the same group
    // in the other direction.
    dialog->show();
    QCOMPARE(filterField()->text(), QStringLiteral("tach"));
    QCOMPARE(rows(), QStringList{TachographRow});
    QCOMPARE(dialog->getPgn(), 0xFE6Cu);
    // A group counts as existing only for the same number and direction, so the transmit copy is
    // accepted next to the receive one, and no second box is scripted.
    dialog->setDirection(true);
    clickOk();
    QVERIFY(project->existsPGN(Target, 0xFE6C, TX));
    QCOMPARE(project->getSPNs(Target, 0xFE6C, TX).size(), 12);
    QCOMPARE(project->getSPNs(Target, 0xFE6C, RX), QList<quint32>{5});
}

void tst_PGNImportDialog::nothingSelected()
{
    ScriptedPrompt prompt; // any message fails the test
    dialog->show();
    QCOMPARE(dialog->getPgn(), 0u);
    clickOk();
    // OK with no row chosen still closes the dialog as accepted; it just imports nothing.
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(project->getPGNs(Target, 0, false).isEmpty());

    // A filter that hides the chosen row leaves nothing current either.
    dialog->show();
    choose(CcvsRow);
    // Typing resets the model until no row matches, so OK must not import the CCVS group chosen
    // before it was hidden.
    QTest::keyClicks(filterField(), QStringLiteral("nothing"));
    QCOMPARE(dialog->getPgn(), 0u);
    clickOk();
    QVERIFY(project->getPGNs(Target, 0, false).isEmpty());
}

// The class is declared in a source file, so the moc output has to be included after it for its
// Q_OBJECT parts to be built.
QTEST_MAIN(tst_PGNImportDialog)
#include "tst_pgnimportdialog.moc"
