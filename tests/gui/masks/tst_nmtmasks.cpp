// The NMT masks: the start-up bits of 0x1F80 and the slave assignment
// table of 0x1F81 with its menu.

#include "nmt_1f80_maskform.h"
#include "nmt_1f81_maskform.h"
#include "screenshot.h"
#include "tablefixture.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>

using namespace tablefixture;

namespace {

constexpr quint16 Startup = 0x1F80;
constexpr quint16 Slaves = 0x1F81;

struct StartupMask : Masked<NMT_1F80_MaskForm>
{
    explicit StartupMask(const QString &stored)
        : Masked(Startup, false)
    {
        add(db, Startup, object(QStringLiteral("NMT startup"), 7), {sub(QStringLiteral("NMT startup"), 7, stored)});
        mask->updateData();
    }
    QCheckBox *bit(int n) const { return w<QCheckBox>(qPrintable(QStringLiteral("cb%1").arg(n))); }
    // The boxes as "x" (checked) and "-" from bit 0.
    QString shown() const
    {
        QString text;
        for (int n = 0; n < 7; ++n)
            text += bit(n)->isChecked() ? QLatin1Char('x') : QLatin1Char('-');
        return text;
    }
};

struct SlaveMask : Masked<NMT_1F81_MaskForm>
{
    SlaveMask(const QStringList &entries, QList<quint8> numbers = {})
        : Masked(Slaves, false)
    {
        addList(db, Slaves, QString::number(entries.size()), entries, numbers, QStringLiteral("Slave"));
        mask->resize(760, 300);
        mask->updateData();
    }
    QTableWidget *table() const { return w<QTableWidget>("tableWidget"); }
    QStringList shown() const { return rows(table()); }
};

// The picture of a mask with its open menu drawn in at the pointer.
void saveMenuScreenshot(QWidget *mask, QMenu *menu, const QPoint &at, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZVX_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    menu->popup(mask->mapToGlobal(at));
    if (QTest::qWaitForWindowExposed(menu)) {
        QPixmap picture = mask->grab();
        QPainter painter(&picture);
        painter.drawPixmap(at, menu->grab());
        painter.end();
        QDir().mkpath(folder);
        picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
    menu->close();
}

// Chooses the action named choose; the texts of all go to shown.
std::function<QAction *(QMenu *)> menuChoice(QStringList *shown, const QString &choose,
                                             std::function<void(QMenu *)> look = {})
{
    return [shown, choose, look](QMenu *menu) -> QAction * {
        if (look)
            look(menu);
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            *shown << action->text();
            if (action->text() == choose)
                chosen = action;
        }
        if (chosen)
            chosen->trigger();
        return chosen;
    };
}

void rightClick(QWidget *widget)
{
    const QPoint at(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
}

} // namespace

class TestNmtMasks : public QObject
{
    Q_OBJECT

private slots:
    void init() { useEdition(); }
    void startup_data();
    void startup();
    void startupRefresh();
    void slaveForm();
    void slaveShow();
    void slaveSave();
    void slaveAdd();
    void slaveDelete();
    void slaveLimits();
    void slaveMenu();
    void slaveWheel();
};

void TestNmtMasks::startup_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("click"); // bit clicked, -1 none
    QTest::addColumn<QString>("saved");

    QTest::newRow("0x00000005 untouched") << "0x00000005" << "x-x----" << -1 << "0x00000005";
    QTest::newRow("0x05 and cb5") << "0x05" << "x-x----" << 5 << "0x25";
    QTest::newRow("decimal 5") << "5" << "x-x----" << -1 << "5";
    QTest::newRow("octal 05 and cb6") << "05" << "x-x----" << 6 << "0x45";
    QTest::newRow("all seven") << "0x7f" << "xxxxxxx" << 0 << "0x7e";
    QTest::newRow("not a number") << "$NODEID" << "-------" << 1 << "0x02";
    // Bits 7 to 31 are not shown: they stay as stored, and a save without
    // a change writes nothing.
    QTest::newRow("0x101 kept") << "0x101" << "x------" << -1 << "0x101";
    QTest::newRow("0x101 and cb1") << "0x101" << "x------" << 1 << "0x103";
}

void TestNmtMasks::startup()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(int, click);
    QFETCH(QString, saved);
    StartupMask m(stored);
    QCOMPARE(m.shown(), shown);
    QVERIFY(!m.mask->isModified());
    if (click >= 0) {
        m.bit(click)->click();
        QVERIFY(m.mask->isModified());
    }
    QVERIFY(m.mask->saveData());
    QVERIFY(!m.mask->isModified());
    QCOMPARE(m.db.getSubIndexValue(0, Startup, 0), saved);
    if (click == 5) {
        QCOMPARE(m.w<QLabel>("label")->text(), QStringLiteral("NMT Startup"));
        QCOMPARE(m.bit(5)->text(), QStringLiteral("CANopen device shall participate the NMT flying master negotiation"));
        m.mask->show();
        saveScreenshot(m.mask.data(), QStringLiteral("mask-nmt-startup"));
    }
}

void TestNmtMasks::startupRefresh()
{
    // A change made elsewhere shows at the next refresh, which leaves the
    // flag clear.
    StartupMask m(QStringLiteral("0x05"));
    QVERIFY(m.db.setSubIndexValue(0, Startup, 0, QStringLiteral("0x04")));
    m.mask->updateData();
    QCOMPARE(m.shown(), QStringLiteral("--x----"));
    QVERIFY(!m.mask->isModified());
    m.db.setLockWriteAccess(true);
    m.bit(0)->click();
    QVERIFY(m.mask->saveData());
    m.db.setLockWriteAccess(false);
    QCOMPARE(m.db.getSubIndexValue(0, Startup, 0), QStringLiteral("0x04"));
}

void TestNmtMasks::slaveForm()
{
    SlaveMask m({"0x0001"});
    QTableWidget *table = m.table();
    QStringList headers;
    QStringList tips;
    for (int column = 0; column < table->columnCount(); ++column) {
        headers << table->horizontalHeaderItem(column)->text();
        tips << table->horizontalHeaderItem(column)->toolTip();
    }
    QCOMPARE(headers, (QStringList{"Slave", "Boot\nSlave", "Mand.", "Allow \nreset", "Verify SW\nVersion",
                                   "Update\nSoftware", "Factory\nReset", "Retry\nFactor", "Guard\nTime"}));
    QCOMPARE(tips.at(0), QStringLiteral("Deviice is a slave and availabe"));
    QCOMPARE(tips.at(3), QStringLiteral("'Reset Communication' allowed during Operational"));
    QCOMPARE(tips.at(6), QStringLiteral("CANopen device shall be reset to factory defaults by issuing a restore to \n"
                                        "defaults (object 1010)"));
    QVERIFY(tips.at(1).isEmpty() && tips.at(7).isEmpty());
    QCOMPARE(table->rowHeight(0), 37);
    QCOMPARE(m.mask->spinBox(0, 7)->maximum(), 255);
    QCOMPARE(m.mask->spinBox(0, 8)->maximum(), 65535);
}

void TestNmtMasks::slaveShow()
{
    // Bit 1 leaves no trace; the guard time takes its whole 16 bits.
    SlaveMask m({"0x0001", "0x0d", "0x64030d", "0x2", "0xFFFF0000", "$NODEID"}, {1, 2, 3, 4, 5, 9});
    QCOMPARE(m.shown(), (QStringList{"x|-|-|-|-|-|-|0|0", "x|x|x|-|-|-|-|0|0", "x|x|x|-|-|-|-|3|100",
                                     "-|-|-|-|-|-|-|0|0", "-|-|-|-|-|-|-|0|65535", "-|-|-|-|-|-|-|0|0"}));
    QVERIFY(!m.mask->isModified());
    // Every row is written, renumbered from 1; a stored 65535 stays.
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.dump(Slaves), QStringLiteral("0x1f81 0=6 1=0x0001 2=0x000d 3=0x64030d 4=0x0000 5=0xffff0000 6=0x0000"));
}

void TestNmtMasks::slaveSave()
{
    // Three rows write sub-indices 1 to 3 and the count; the entries of
    // the rows removed (4, 128 and 129) go.
    SlaveMask m({"0x0001", "0x0d", "0x64030d", "0x0005", "0x0007", "0x0009"}, {1, 2, 3, 4, 128, 129});
    QTableWidget *table = m.table();
    for (int row = 5; row >= 3; --row) {
        table->setCurrentCell(row, 7);
        m.mask->deleteEntry();
    }
    QVERIFY(m.mask->isModified());
    // Each control of a row is the user's.
    m.mask->flagBox(0, 6)->click();
    m.mask->spinBox(1, 7)->setValue(2);
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.dump(Slaves), QStringLiteral("0x1f81 0=3 1=0x0081 2=0x020d 3=0x64030d"));

    // A guard time of 65535 is kept after another row's edit.
    m.mask->updateData();
    m.mask->spinBox(2, 8)->setValue(65535);
    QVERIFY(m.mask->saveData());
    m.mask->updateData();
    m.mask->flagBox(0, 0)->click();
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.db.getSubIndexValue(0, Slaves, 3), QStringLiteral("0xffff030d"));
}

void TestNmtMasks::slaveAdd()
{
    // "Add node" on row 2 of five inserts an empty row 3: the former
    // entries 3 to 5 become 4 to 6, the new ones copies of sub-index 1.
    SlaveMask m({"0x0001", "0x0005", "0x0009", "0x000d", "0x0011"});
    QTableWidget *table = m.table();
    table->setCurrentCell(1, 7);
    m.mask->addEntry();
    QVERIFY(m.mask->isModified());
    QCOMPARE(m.shown().at(2), QStringLiteral("-|-|-|-|-|-|-|0|0"));
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.dump(Slaves), QStringLiteral("0x1f81 0=6 1=0x0001 2=0x0005 3=0x0000 4=0x0009 5=0x000d 6=0x0011"));
    QCOMPARE(records(m.db, Slaves).at(6), QStringLiteral("6 Slave 1=0x0011 t7 rw note 1 m4"));

    // Without sub-index 1 the lowest entry is the model.
    SlaveMask gap({"0x0005", "0x0009"}, {3, 4});
    gap.table()->setCurrentCell(1, 7);
    gap.mask->addEntry();
    QVERIFY(gap.mask->saveData());
    QCOMPARE(gap.dump(Slaves), QStringLiteral("0x1f81 0=3 1=0x0005 2=0x0009 3=0x0000"));
    QCOMPARE(records(gap.db, Slaves).at(1), QStringLiteral("1 Slave 3=0x0005 t7 rw note 3 m4"));

    // An object with only sub-index 0 has no current row: nothing is
    // added, and a save writes the count 0.
    SlaveMask empty({});
    empty.mask->addEntry();
    QCOMPARE(empty.table()->rowCount(), 0);
    QVERIFY(!empty.mask->isModified());
    QVERIFY(empty.mask->saveData());
    QCOMPARE(empty.dump(Slaves), QStringLiteral("0x1f81 0=0"));
}

void TestNmtMasks::slaveDelete()
{
    SlaveMask m({"0x0001", "0x0005", "0x0009"});
    QTableWidget *table = m.table();
    table->setCurrentCell(0, 7);
    m.mask->deleteEntry();
    QCOMPARE(table->rowCount(), 3);
    QVERIFY(!m.mask->isModified());
    // Only the current row goes, also with more selected.
    table->setCurrentCell(1, 7);
    table->setRangeSelected(QTableWidgetSelectionRange(1, 0, 2, 8), true);
    m.mask->deleteEntry();
    QCOMPARE(m.shown(), (QStringList{"x|-|-|-|-|-|-|0|0", "x|-|x|-|-|-|-|0|0"}));
}

void TestNmtMasks::slaveLimits()
{
    // The 128th row is refused.
    QStringList entries;
    for (int i = 0; i < 127; ++i)
        entries << QStringLiteral("0x0001");
    SlaveMask m(entries);
    m.table()->setCurrentCell(126, 7);
    m.mask->addEntry();
    QCOMPARE(m.table()->rowCount(), 127);
    QVERIFY(!m.mask->isModified());
}

void TestNmtMasks::slaveMenu()
{
    SlaveMask m({"0x0001", "0x0d", "0x64030d"});
    m.mask->show();
    QVERIFY(QTest::qWaitForWindowExposed(m.mask.data()));
    ScriptedPrompt prompt;
    QStringList shown;
    // A right click on a retry factor selects its row before the menu
    // opens; "Add node" puts an empty row below it.
    int rowAtMenu = -1;
    prompt.menu(menuChoice(&shown, QStringLiteral("Add node"), [&](QMenu *menu) {
        rowAtMenu = m.table()->currentRow();
        saveMenuScreenshot(m.mask.data(), menu, QPoint(260, 120), QStringLiteral("mask-nmt-slaves-menu"));
    }));
    rightClick(m.mask->spinBox(1, 7));
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(rowAtMenu, 1);
    QCOMPARE(shown, (QStringList{"Add node", "Delete node"}));
    QCOMPARE(m.shown(), (QStringList{"x|-|-|-|-|-|-|0|0", "x|x|x|-|-|-|-|0|0", "-|-|-|-|-|-|-|0|0",
                                     "x|x|x|-|-|-|-|3|100"}));
    saveScreenshot(m.mask.data(), QStringLiteral("mask-nmt-slaves"));

    // "Delete node" from the guard time of the new row, once the table
    // has placed it.
    QCoreApplication::processEvents();
    shown.clear();
    prompt.menu(menuChoice(&shown, QStringLiteral("Delete node")));
    rightClick(m.mask->spinBox(2, 8));
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(m.table()->rowCount(), 3);
    // The table's own menu, on the empty space, acts on the current row.
    shown.clear();
    prompt.menu(menuChoice(&shown, QString()));
    rightClick(m.table()->viewport());
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(shown, (QStringList{"Add node", "Delete node"}));
}

void TestNmtMasks::slaveWheel()
{
    SlaveMask m({"0x64030d"});
    m.mask->show();
    QVERIFY(QTest::qWaitForWindowExposed(m.mask.data()));
    for (const int column : {7, 8}) {
        QSpinBox *box = m.mask->spinBox(0, column);
        const int before = box->value();
        const QPoint at = box->rect().center();
        QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
        QCOMPARE(box->value(), before);
    }
    QVERIFY(!m.mask->isModified());
}

QTEST_MAIN(TestNmtMasks)
#include "tst_nmtmasks.moc"
