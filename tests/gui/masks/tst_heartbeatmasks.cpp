// The heartbeat masks: the producer time of 0x1017, the consumer table of
// 0x1016 with its menu, and the service "Heartbeat" that creates either
// object from its template database.

#include "heartbeatconsumermaskform.h"
#include "heartbeatproducermaskform.h"
#include "heartbeatservicemaskform.h"
#include "screenshot.h"
#include "servicefixture.h"

#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>

using namespace servicefixture;

namespace {

constexpr quint16 Consumers = 0x1016;
constexpr quint16 Producer = 0x1017;

// Fixture with the producer object as a single value under sub-index 0. The text is stored exactly
// as given, because the tests look at whether a save keeps its notation.
struct ProducerMask : Masked<HeartbeatProducerMaskForm>
{
    explicit ProducerMask(const QString &stored)
        : Masked(Producer, false)
    {
        add(db, Producer, object(QStringLiteral("Producer Heartbeat Time"), 7, 6),
            {sub(QStringLiteral("Producer Heartbeat Time"), 6, stored)});
        mask->updateData();
    }
    QSpinBox *value() const { return w<QSpinBox>("spValue"); }
};

// The consumer array with its entries under the given sub-indices (0 is
// the count, "9" here, which the mask does not read).
struct ConsumerMask : Masked<HeartbeatConsumerMaskForm>
{
    ConsumerMask(const QStringList &entries, QList<quint8> numbers = {})
        : Masked(Consumers, false)
    {
        // The count is "9" however many entries follow, so a test that sees the right rows also
        // shows that they do not depend on it.
        QList<Sub> subs{sub(QStringLiteral("Highest sub-index supported"), 5, QStringLiteral("9"))};
        for (int i = 0; i < entries.size(); ++i) {
            Sub entry = sub(QStringLiteral("Consumer %1").arg(i + 1), 7, entries.at(i));
            entry.accesstype = QStringLiteral("rw");
            // The upper limit differs from entry to entry. consumerSave() can therefore tell from
            // a new entry which record it was copied from.
            entry.uplimit = QStringLiteral("%1").arg(i + 1);
            subs << entry;
        }
        // numbers must match subs item by item, including the count at the front. Two entries
        // without numbers get 0, 1, 2; given {1, 2, 5}, the list becomes {0, 1, 2, 5}.
        if (numbers.isEmpty()) {
            for (int i = 0; i <= entries.size(); ++i)
                numbers << quint8(i);
        } else {
            numbers.prepend(0);
        }
        add(db, Consumers, object(QStringLiteral("Consumer Heartbeat Time"), 8, 7), subs, numbers);
        mask->resize(460, 320);
        mask->updateData();
    }
    QTableWidget *table() const { return w<QTableWidget>("tblConsumer"); }
    // Null if the cell holds no spin box or does not exist, so ask only for rows the table has.
    QSpinBox *box(int row, int column) const { return qobject_cast<QSpinBox *>(table()->cellWidget(row, column)); }
    // Each row as "node:time".
    QStringList rows() const
    {
        QStringList texts;
        for (int row = 0; row < table()->rowCount(); ++row)
            texts << QStringLiteral("%1:%2").arg(box(row, 0)->value()).arg(box(row, 1)->value());
        return texts;
    }
    void setCurrent(int row) const { table()->setCurrentCell(row, 0); }
};

struct Service : Masked<HeartbeatServiceMaskForm>
{
    Service() { mask->updateData(); }
    // click() acts like the user's click and emits the button's clicked signal, which setChecked()
    // would not.
    void choose(const char *button) const { w<QRadioButton>(button)->click(); }
};

// The picture of a mask with its open menu drawn in at the pointer.
void saveMenuScreenshot(QWidget *mask, QMenu *menu, const QPoint &at, const QString &name)
{
    // Without the variable no picture is taken and the menu is not opened here at all.
    const QString folder = qEnvironmentVariable("ZVX_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    // popup() returns at once, unlike exec(), so the code can go on to draw the menu while it is
    // open.
    menu->popup(mask->mapToGlobal(at));
    if (QTest::qWaitForWindowExposed(menu)) {
        // grab() renders the mask alone. The menu is a window of its own and has to be painted in
        // at the same point.
        QPixmap picture = mask->grab();
        QPainter painter(&picture);
        painter.drawPixmap(at, menu->grab());
        // The painter must be finished with the pixmap before the picture is saved.
        painter.end();
        QDir().mkpath(folder);
        picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
    menu->close();
}

// The texts of a menu's actions; chooses the one named choose.
std::function<QAction *(QMenu *)> menuChoice(QStringList *shown, const QString &choose, QWidget *shot = nullptr)
{
    // The handler runs later, when the menu opens. It keeps a copy of the text to choose but only
    // pointers to the list and the widget, so both must outlive it.
    return [shown, choose, shot](QMenu *menu) -> QAction * {
        if (shot)
            saveMenuScreenshot(shot, menu, QPoint(120, 95), QStringLiteral("mask-heartbeat-consumer-menu"));
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            *shown << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
            if (action->text() == choose)
                chosen = action;
        }
        // Triggered only after the loop, so shown holds the texts of the whole menu before the
        // action changes the table. If no text matches, nothing is triggered and the result is
        // null.
        if (chosen)
            chosen->trigger();
        return chosen;
    };
}

void rightClick(QWidget *widget)
{
    const QPoint at(5, 5);
    // The event carries the point twice, in the widget's own coordinates and on the screen.
    // sendEvent() delivers it directly and does not take ownership, so it can live on the stack.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
}

} // namespace

// The tests fall into three groups, one for each mask. Each builds its own fixture, changes the
// mask through its widgets or its entry methods, saves, and then compares the database. Questions
// and menus are answered through a ScriptedPrompt that is filled before the step that opens them.
class TestHeartbeatMasks : public QObject
{
    Q_OBJECT

private slots:
    void init() { useEdition(); }
    void producer_data();
    void producer();
    void producerWriteProtected();
    void consumerSave_data();
    void consumerSave();
    void consumerRefresh();
    void consumerRows();
    void consumerRowLimit();
    void consumerMenu();
    void consumerWheel();
    void serviceControls();
    void service_data();
    void service();
    void serviceQuestions();
    void serviceMissingTemplate();
};

void TestHeartbeatMasks::producer_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("typed"); // -1: untouched
    QTest::addColumn<QString>("saved");

    // 0x3E8 is 1000, the number in the box, so the save leaves the hex text alone. A typed value
    // is stored in decimal, as the next row shows.
    QTest::newRow("0x3E8 untouched") << "0x3E8" << 1000 << -1 << "0x3E8";
    QTest::newRow("0x3E8 to 1500") << "0x3E8" << 1000 << 1500 << "1500";
    QTest::newRow("1500 to 0") << "1500" << 1500 << 0 << "0";
    // The box ends at 65355 and cuts the value down. The save stores the cut value, even though
    // the user touched nothing and the mask counts as unchanged.
    QTest::newRow("65500 shown as 65355") << "65500" << 65355 << -1 << "65355";
    QTest::newRow("octal 010") << "010" << 8 << -1 << "010";
    // The formula is shown as 0 but survives the save as long as the box still reads 0.
    QTest::newRow("formula reads 0") << "$NODEID+100" << 0 << -1 << "$NODEID+100";
    QTest::newRow("empty to 100") << "" << 0 << 100 << "100";
}

void TestHeartbeatMasks::producer()
{
    QFETCH(QString, stored);
    QFETCH(int, shown);
    QFETCH(int, typed);
    QFETCH(QString, saved);

    ProducerMask m(stored);
    QCOMPARE(m.value()->maximum(), 65355);
    QCOMPARE(m.value()->singleStep(), 100);
    QCOMPARE(m.value()->suffix(), QStringLiteral(" ms"));
    QCOMPARE(m.value()->value(), shown);
    // Filled, the mask counts as unchanged; a value the user sets marks it.
    QVERIFY(!m.mask->isModified());
    // A row must type a number other than the shown one: setting a spin box to the value it
    // already has emits no change signal.
    if (typed >= 0) {
        m.value()->setValue(typed);
        QVERIFY(m.mask->isModified());
    }
    QVERIFY(m.mask->saveData());
    QVERIFY(!m.mask->isModified());
    QCOMPARE(m.db.getSubIndexValue(0, Producer, 0), saved);
    // One data row is enough for the picture.
    if (stored == QLatin1String("0x3E8") && typed < 0) {
        m.mask->show();
        saveScreenshot(m.mask.data(), QStringLiteral("mask-heartbeat-producer"));
    }
}

void TestHeartbeatMasks::producerWriteProtected()
{
    ProducerMask m(QStringLiteral("1000"));
    // The edit is made before the lock, so the save has something to write. It then fails with
    // false and the stored value stays.
    m.value()->setValue(2000);
    m.db.setLockWriteAccess(true);
    QVERIFY(!m.mask->saveData());
    m.db.setLockWriteAccess(false);
    QCOMPARE(m.db.getSubIndexValue(0, Producer, 0), QStringLiteral("1000"));
    // Unchanged, nothing needs writing: true even when protected.
    m.mask->updateData();
    m.db.setLockWriteAccess(true);
    QVERIFY(m.mask->saveData());
    m.db.setLockWriteAccess(false);
}

void TestHeartbeatMasks::consumerSave_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QList<quint8>>("numbers");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<int>("model"); // sub-index whose record the new entries copy

    // The node is in bits 16 to 23 and the time in the low 16 bits: 0x000A07D0 is node 10 and 2000
    // ms. The top byte 7F of the second entry is not shown and is gone after the save. The third
    // entry moves from sub-index 5 to 3, and its value is padded to four hex digits.
    QTest::newRow("sub-indices 1, 2, 5 renumbered")
        << QStringList{"0x000A07D0", "0x7F0503E8", "100"} << QList<quint8>{1, 2, 5}
        << QStringList{"10:2000", "5:1000", "0:100"} << "0x1016 0=3 1=0xa07d0 2=0x503e8 3=0x0064" << 1;
    // The rows are stored from sub-index 1 up whatever their old numbers, so 3:1500 moves from 2
    // to 1. Sub-index 1 has no record to keep and takes that of 2, the first one present.
    QTest::newRow("sub-index 1 missing: copy of 2")
        << QStringList{"0x305dc", "0x40000"} << QList<quint8>{2, 3} << QStringList{"3:1500", "4:0"}
        << "0x1016 0=2 1=0x305dc 2=0x40000" << 2;
    // 0xFF is node 255, which the box cuts to 127 (0x7f). No entry is created here, so the model
    // is read but not compared.
    QTest::newRow("node above 127 clamps")
        << QStringList{"0xFF0064"} << QList<quint8>{} << QStringList{"127:100"} << "0x1016 0=1 1=0x7f0064" << 1;
    // The stored count of 9 becomes 0. Model 0 means that there is no record to copy.
    QTest::newRow("no entries") << QStringList{} << QList<quint8>{} << QStringList{} << "0x1016 0=0" << 0;
}

void TestHeartbeatMasks::consumerSave()
{
    QFETCH(QStringList, entries);
    QFETCH(QList<quint8>, numbers);
    QFETCH(QStringList, rows);
    QFETCH(QString, saved);
    QFETCH(int, model);

    ConsumerMask m(entries, numbers);
    QCOMPARE(m.rows(), rows);
    // The model is read before the save, because the save rewrites the entries and removes those
    // beyond the last row.
    Sub pattern;
    if (model)
        QVERIFY(m.db.getSubIndexData(0, Consumers, quint8(model), pattern));
    // A save follows the table whether or not the user changed it.
    QVERIFY(!m.mask->isModified());
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.dump(Consumers), saved);
    // Entries made anew are copies of the model but for their value.
    for (int sub = 1; sub <= rows.size(); ++sub) {
        // Skips the sub-indices that existed before the save. For {1, 2, 5} with three rows only 3
        // is left to check; without numbers the entries run from 1 without a gap, and nothing is.
        if (numbers.isEmpty() ? sub <= entries.size() : numbers.contains(quint8(sub)))
            continue;
        Sub made;
        QVERIFY(m.db.getSubIndexData(0, Consumers, quint8(sub), made));
        // With the value made equal, one comparison covers the other fields of the record.
        made.defaultvalue = pattern.defaultvalue;
        QCOMPARE(made, pattern);
    }
}

void TestHeartbeatMasks::consumerRefresh()
{
    ConsumerMask m({"0x30064", "0x400c8"});
    // An edit the refresh must discard: the stored time is 0x64, so the box has to read 100 again.
    m.box(0, 1)->setValue(300);
    QVERIFY(m.mask->isModified());
    // A refresh shows each stored entry once and drops unsaved edits.
    QVERIFY(m.mask->updateData());
    QVERIFY(m.mask->updateData());
    // Two refreshes in a row would show four rows here if the table were not emptied first.
    QCOMPARE(m.rows(), (QStringList{"3:100", "4:200"}));
    QVERIFY(!m.mask->isModified());
    QCOMPARE(m.table()->rowHeight(0), 25);
    QCOMPARE(m.box(0, 0)->maximum(), 127);
    // The consumer time may use its full 16 bits, while the box of the producer mask ends at
    // 65355.
    QCOMPARE(m.box(0, 1)->maximum(), 65535);
    QCOMPARE(m.box(0, 1)->singleStep(), 100);
    QCOMPARE(m.box(0, 1)->suffix(), QStringLiteral(" ms"));
    QCOMPARE(m.box(0, 0)->maximumHeight(), 22);
    QCOMPARE(m.table()->horizontalHeaderItem(0)->text(), QStringLiteral("Node-Id"));
    QCOMPARE(m.table()->horizontalHeaderItem(1)->text(), QStringLiteral("Consumer Time (ms)"));
}

void TestHeartbeatMasks::consumerRows()
{
    // Add below the current row, numbered by its position.
    ConsumerMask m({"0x30064", "0x400c8"});
    m.setCurrent(0);
    m.mask->addEntry();
    // The new row lands at position 2 and so gets node 2, with a time of 1000 ms. The row of node
    // 4 moves down and is saved under sub-index 3.
    QCOMPARE(m.rows(), (QStringList{"3:100", "2:1000", "4:200"}));
    QVERIFY(m.mask->isModified());
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.dump(Consumers), QStringLiteral("0x1016 0=3 1=0x30064 2=0x203e8 3=0x400c8"));

    // The first row stays; another goes, and with it the highest entry.
    m.mask->updateData();
    m.setCurrent(0);
    m.mask->deleteEntry();
    QCOMPARE(m.table()->rowCount(), 3);
    // The refresh before has cleared the modified mark, so this shows that the refused delete does
    // not set it again.
    QVERIFY(!m.mask->isModified());
    m.setCurrent(1);
    m.mask->deleteEntry();
    QCOMPARE(m.rows(), (QStringList{"3:100", "4:200"}));
    QVERIFY(m.mask->isModified());
    m.mask->saveData();
    // Node 4 moves back to sub-index 2, and sub-index 3 is removed instead of staying behind as a
    // leftover.
    QCOMPARE(m.dump(Consumers), QStringLiteral("0x1016 0=2 1=0x30064 2=0x400c8"));

    // Without a current row neither does anything.
    ConsumerMask empty({});
    empty.mask->addEntry();
    empty.mask->deleteEntry();
    QCOMPARE(empty.table()->rowCount(), 0);
    // A filled table has no current row until one is set, so there is no position to add below.
    ConsumerMask unselected({"0x10064"});
    unselected.mask->addEntry();
    QCOMPARE(unselected.table()->rowCount(), 1);
}

void TestHeartbeatMasks::consumerRowLimit()
{
    // Nodes 1 to 126 at 1000 ms each, for example 0x103e8 for node 1. That leaves room for exactly
    // one more row.
    QStringList entries;
    for (int node = 1; node <= 126; ++node)
        entries << QStringLiteral("0x%1").arg((node << 16) | 1000, 0, 16);
    ConsumerMask m(entries);
    m.setCurrent(125);
    m.mask->addEntry();
    QCOMPARE(m.table()->rowCount(), 127);
    // Position 127 gives node 127, which is also the highest value the node box takes.
    QCOMPARE(m.box(126, 0)->value(), 127);
    // The 128th row is refused: the array holds 127 entries at most.
    m.mask->addEntry();
    m.setCurrent(0);
    // Refused from the first row as well, so the limit does not depend on where the new row would
    // go.
    m.mask->addEntry();
    QCOMPARE(m.table()->rowCount(), 127);
    m.mask->saveData();
    QCOMPARE(m.db.getSubIndexValue(0, Consumers, 0), QStringLiteral("127"));
    // The 127 entries and the count under sub-index 0.
    QCOMPARE(m.db.getSubIndices(0, Consumers, 0).size(), 128);
}

void TestHeartbeatMasks::consumerMenu()
{
    ConsumerMask m({"0x30064", "0x400c8", "0x5012c"});
    // The mask must be on screen: the menu opens at a real position, and the row lookup below
    // needs a finished layout.
    m.mask->show();
    QVERIFY(QTest::qWaitForWindowExposed(m.mask.data()));
    ScriptedPrompt prompt;
    QStringList shown;

    // A right click on a spin box selects its row first: "Delete entry"
    // takes the row under the pointer.
    prompt.menu(menuChoice(&shown, QStringLiteral("Delete entry"), m.mask.data()));
    // No row is current yet, so the right one can only go if the click itself selects it. Row 1 is
    // node 4 with 200 ms.
    rightClick(m.box(1, 1));
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(shown, (QStringList{"Add entry", "Delete entry"}));
    QCOMPARE(m.rows(), (QStringList{"3:100", "5:300"}));

    // From the line edit inside the node box as well; "Add entry". The
    // boxes of the rows below a removed one move with the next layout.
    QTRY_COMPARE(m.table()->rowAt(m.box(1, 0)->geometry().center().y()), 1);
    shown.clear();
    prompt.menu(menuChoice(&shown, QStringLiteral("Add entry")));
    // QSpinBox keeps its line edit protected, so it is looked up as a child. It is a widget of its
    // own and gets the click in place of the box around it.
    rightClick(m.box(1, 0)->findChild<QLineEdit *>());
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(m.table()->currentRow(), 1);
    // The new row is the third and gets node 3, although the first row already has that node: the
    // number follows the position, not what is free.
    QCOMPARE(m.rows(), (QStringList{"3:100", "5:300", "3:1000"}));

    // On the table itself the menu keeps the current row.
    shown.clear();
    m.setCurrent(0);
    prompt.menu(menuChoice(&shown, QStringLiteral("Delete entry")));
    // A point near the lower edge, below the three rows of 25 pixels, so that no row lies under
    // the pointer.
    const QPoint below(10, m.table()->viewport()->height() - 5);
    emit m.table()->customContextMenuRequested(below);
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(shown, (QStringList{"Add entry", "Delete entry"}));
    // "Delete entry" is offered as enabled even though the first row is current. Choosing it
    // leaves the rows as they are.
    QCOMPARE(m.table()->rowCount(), 3);
    saveScreenshot(m.mask.data(), QStringLiteral("mask-heartbeat-consumer"));
}

void TestHeartbeatMasks::consumerWheel()
{
    ConsumerMask m({"0x30064"});
    m.mask->show();
    QVERIFY(QTest::qWaitForWindowExposed(m.mask.data()));
    for (const int column : {0, 1}) {
        QSpinBox *box = m.box(0, column);
        const int before = box->value();
        const QPoint at(5, 5);
        // An angle of 120 is one notch of a usual wheel. The values 3 and 100 lie away from the
        // limits, so a step up could not go unnoticed.
        QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
        QCOMPARE(box->value(), before);
    }
    QVERIFY(!m.mask->isModified());
    // A key still steps the value.
    QTest::keyClick(m.box(0, 1), Qt::Key_Up);
    // The arrow key adds one step of 100 to the stored 100.
    QCOMPARE(m.box(0, 1)->value(), 200);
}

void TestHeartbeatMasks::serviceControls()
{
    Service s;
    const char *const producer[] = {"label", "spProd"};
    const char *const consumer[] = {"label_2", "spCon", "label_3", "spConTime"};
    // Lists the enabled widgets in a fixed order, producer first, so that one string comparison
    // covers both groups, including what must be off.
    auto enabled = [&] {
        QStringList on;
        for (const char *name : producer)
            if (s.w<QWidget>(name)->isEnabled())
                on << QLatin1String(name);
        for (const char *name : consumer)
            if (s.w<QWidget>(name)->isEnabled())
                on << QLatin1String(name);
        return on.join(QLatin1Char(','));
    };
    QVERIFY(!s.w<QRadioButton>("rbProd")->isChecked() && !s.w<QRadioButton>("rbCon")->isChecked());
    // Before a choice both groups can be used; picking a button switches off the group of the
    // other one.
    QCOMPARE(enabled(), QStringLiteral("label,spProd,label_2,spCon,label_3,spConTime"));
    QCOMPARE(s.w<QSpinBox>("spProd")->maximum(), 65000);
    QCOMPARE(s.w<QSpinBox>("spCon")->value(), 1);
    QCOMPARE(s.w<QSpinBox>("spCon")->maximum(), 127);
    QCOMPARE(s.w<QSpinBox>("spConTime")->maximum(), 65535);
    s.choose("rbProd");
    QCOMPARE(enabled(), QStringLiteral("label,spProd"));
    s.choose("rbCon");
    QVERIFY(!s.w<QRadioButton>("rbProd")->isChecked());
    QCOMPARE(enabled(), QStringLiteral("label_2,spCon,label_3,spConTime"));
    // These values are set only for the picture; nothing is saved here.
    s.w<QSpinBox>("spCon")->setValue(3);
    s.w<QSpinBox>("spConTime")->setValue(1500);
    s.mask->resize(460, 240);
    s.mask->show();
    saveScreenshot(s.mask.data(), QStringLiteral("mask-heartbeat-service"));
}

void TestHeartbeatMasks::service_data()
{
    QTest::addColumn<QString>("choice"); // radio button, empty for none
    QTest::addColumn<int>("value");      // spProd or spConTime
    QTest::addColumn<int>("consumers");
    QTest::addColumn<QStringList>("objects");

    QTest::newRow("producer 500") << "rbProd" << 500 << 1 << QStringList{"0x1017 0=500"};
    // The entries get the nodes 1, 2 and 3 and share one time: 1500 is 0x5dc, so the first is
    // 0x105dc.
    QTest::newRow("consumer 3 x 1500") << "rbCon" << 1500 << 3
                                       << QStringList{"0x1016 0=3 1=0x105dc 2=0x205dc 3=0x305dc"};
    QTest::newRow("consumer 1 x 0") << "rbCon" << 0 << 1 << QStringList{"0x1016 0=1 1=0x10000"};
    // The count becomes 0, yet entry 1 is still there with node 1. Its time is 0 and not the 1500
    // that was set.
    QTest::newRow("no consumer") << "rbCon" << 1500 << 0 << QStringList{"0x1016 0=0 1=0x10000"};
    QTest::newRow("neither") << "" << 500 << 3 << QStringList{};
}

void TestHeartbeatMasks::service()
{
    QFETCH(QString, choice);
    QFETCH(int, value);
    QFETCH(int, consumers);
    QFETCH(QStringList, objects);

    Service s;
    if (!choice.isEmpty())
        s.choose(qPrintable(choice));
    // The boxes are filled whatever the choice, as setValue() also works on a disabled box. Only
    // the chosen group may show up in the result.
    s.w<QSpinBox>("spProd")->setValue(value);
    s.w<QSpinBox>("spConTime")->setValue(value);
    s.w<QSpinBox>("spCon")->setValue(consumers);
    ScriptedPrompt prompt;
    QVERIFY(s.mask->saveData());
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(s.objects(), objects);
    if (objects.isEmpty())
        return;
    // The objects and their entries come from the templates.
    const quint16 index = choice == QLatin1String("rbProd") ? Producer : Consumers;
    QCOMPARE(s.db.getIndexName(0, index),
             index == Producer ? QStringLiteral("Producer Heartbeat Time") : QStringLiteral("Consumer Heartbeat Time"));
    // Starts at sub-index 1. The producer has only sub-index 0, so the loop checks nothing there.
    for (const quint8 number : s.db.getSubIndices(0, index, 1)) {
        Sub entry;
        QVERIFY(s.db.getSubIndexData(0, index, number, entry));
        // The $s is expected as plain text: it is not replaced by the entry's number.
        QCOMPARE(entry.name, QStringLiteral("Consumer Heartbeat Time $s"));
        QCOMPARE(entry.uplimit, QStringLiteral("8388607"));
    }
}

void TestHeartbeatMasks::serviceQuestions()
{
    // An existing consumer array: Cancel keeps it.
    {
        Service s;
        add(s.db, Consumers, object(QStringLiteral("Own consumers"), 8),
            {sub(QStringLiteral("Count"), 5, QStringLiteral("5")), sub(QStringLiteral("Entry"), 7, QStringLiteral("0x70064"))});
        // The object was added after the mask was filled, so the save has to find it in the
        // database by itself.
        s.choose("rbCon");
        ScriptedPrompt prompt;
        prompt.message(overwriteBox(Consumers), QMessageBox::Cancel);
        QVERIFY(!s.mask->saveData());
        QCOMPARE(prompt.pending(), 0);
        QCOMPARE(s.objects(), QStringList{"0x1016 0=5 1=0x70064"});
    }
    // OK replaces it with exactly the template's entries.
    {
        Service s;
        // Four old entries against two new ones: if the save merged instead of replacing,
        // sub-indices 3 and 4 would remain.
        add(s.db, Consumers, object(QStringLiteral("Own consumers"), 8),
            {sub(QStringLiteral("Count"), 5, QStringLiteral("4")), sub(QStringLiteral("Entry"), 7),
             sub(QStringLiteral("Entry"), 7), sub(QStringLiteral("Entry"), 7), sub(QStringLiteral("Entry"), 7)});
        s.choose("rbCon");
        s.w<QSpinBox>("spCon")->setValue(2);
        s.w<QSpinBox>("spConTime")->setValue(100);
        ScriptedPrompt prompt;
        prompt.message(overwriteBox(Consumers), QMessageBox::Ok);
        QVERIFY(s.mask->saveData());
        QCOMPARE(s.objects(), QStringList{"0x1016 0=2 1=0x10064 2=0x20064"});
        QCOMPARE(s.db.getIndexName(0, Consumers), QStringLiteral("Consumer Heartbeat Time"));
    }
    // The producer is asked about as well.
    {
        Service s;
        add(s.db, Producer, object(QStringLiteral("Own producer"), 7, 6), {sub(QStringLiteral("Own"), 6, QStringLiteral("7"))});
        s.choose("rbProd");
        s.w<QSpinBox>("spProd")->setValue(250);
        ScriptedPrompt prompt;
        // The answers are used in order, one for each save. After Cancel the mask keeps its input,
        // so the second save stores the 250 without setting it again.
        prompt.message(overwriteBox(Producer), QMessageBox::Cancel).message(overwriteBox(Producer), QMessageBox::Ok);
        QVERIFY(!s.mask->saveData());
        QCOMPARE(s.objects(), QStringList{"0x1017 0=7"});
        QVERIFY(s.mask->saveData());
        QCOMPARE(prompt.pending(), 0);
        QCOMPARE(s.objects(), QStringList{"0x1017 0=250"});
        QCOMPARE(s.db.getIndexName(0, Producer), QStringLiteral("Producer Heartbeat Time"));
    }
}

void TestHeartbeatMasks::serviceMissingTemplate()
{
    // Kept for the whole test, so the templates are absent in both cases. The producer needs
    // another template file than the consumer, and the warning must name the right path.
    NoTemplates none;
    const struct {
        const char *choice;
        const char *file;
    } cases[] = {{"rbProd", "mt.data"}, {"rbCon", "objects.data"}};
    for (const auto &c : cases) {
        Service s;
        s.choose(c.choice);
        // Created after the fixture, so it counts only what the save does. A save that fails must
        // not leave a half-made object behind.
        QSignalSpy writes(&s.db, &ObjectDataBase::updateNotify);
        ScriptedPrompt prompt;
        prompt.message(templateWarning(none.path(c.file)), QMessageBox::Ok);
        QVERIFY(!s.mask->saveData());
        QCOMPARE(prompt.pending(), 0);
        QCOMPARE(writes.count(), 0);
        QVERIFY(s.objects().isEmpty());
    }
}

QTEST_MAIN(TestHeartbeatMasks)
#include "tst_heartbeatmasks.moc"
