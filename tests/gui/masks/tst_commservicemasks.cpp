// The masks of the SYNC interval 0x1006 and the time stamp COB-ID 0x1012,
// and the services "SYNC", "Emergency", "Time Stamp", "Node Guarding",
// "SDO Client" and "NMT master inhibit time" of the segment form.

#include "emergencyservicemaskform.h"
#include "screenshot.h"
#include "servicefixture.h"
#include "smallservicemasks.h"
#include "syncmaskforms.h"
#include "timecobidmaskform.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>

using namespace servicefixture;

namespace {

template<class T> struct Service : Masked<T>
{
    Service() { this->mask->updateData(); }
    void click(const char *button) const { this->template w<QAbstractButton>(button)->click(); }
    void set(const char *box, int value) const { this->template w<QSpinBox>(box)->setValue(value); }
};

void addVar(ObjectDataBase &db, quint16 index, const QString &value, quint16 type = 7)
{
    add(db, index, object(QStringLiteral("Own"), 7, type), {sub(QStringLiteral("Own"), type, value)});
}

struct IntervalMask : Masked<SyncIntervalMaskForm>
{
    explicit IntervalMask(const QString &stored)
        : Masked(0x1006, false)
    {
        addVar(db, 0x1006, stored);
        mask->updateData();
    }
    QSpinBox *value() const { return w<QSpinBox>("spValue"); }
};

struct TimeMask : Masked<TimeCobIdMaskForm>
{
    explicit TimeMask(const QString &stored)
        : Masked(0x1012, false)
    {
        addVar(db, 0x1012, stored);
        mask->updateData();
    }
    QString shown() const
    {
        return QStringLiteral("%1%2 %3")
            .arg(w<QCheckBox>("cbConsumer")->isChecked() ? "C" : "-")
            .arg(w<QCheckBox>("cbProducer")->isChecked() ? "P" : "-")
            .arg(w<QLineEdit>("edtCID")->text());
    }
};

} // namespace

class TestCommServiceMasks : public QObject
{
    Q_OBJECT

private slots:
    void syncInterval_data();
    void syncInterval();
    void syncIntervalWriteProtected();
    void syncIntervalBeside_data();
    void syncIntervalBeside();
    void timeMask_data();
    void timeMask();
    void timeMaskField();
    void timeMaskOverOtherWrite();
    void timeService();
    void syncService_data();
    void syncService();
    void syncServiceControls();
    void syncServiceQuestions();
    void emergency_data();
    void emergency();
    void emergencyQuestion();
    void nodeGuarding();
    void sdoClient_data();
    void sdoClient();
    void sdoClientExisting();
    void nmtMaster_data();
    void nmtMaster();
    void missingTemplate();
};

void TestCommServiceMasks::syncInterval_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("savedUntouched"); // after a direct save
    QTest::newRow("decimal") << "1000000" << 1000000 << "1000000";
    QTest::newRow("hex") << "0x000F4240" << 1000000 << "0x000F4240";
    // A save without an edit writes nothing: a period above the box keeps
    // its stored text.
    QTest::newRow("above the box") << "2000000000" << 999999999 << "2000000000";
    QTest::newRow("no signed number") << "0xFFFFFFFF" << 0 << "0xFFFFFFFF";
}

void TestCommServiceMasks::syncInterval()
{
    QFETCH(QString, stored);
    QFETCH(int, shown);
    QFETCH(QString, savedUntouched);
    IntervalMask m(stored);
    QCOMPARE(m.value()->value(), shown);
    // Looking does not count as an edit: the index editor leaves it stored.
    QVERIFY(!m.mask->isModified());
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.db.getSubIndexValue(0, 0x1006, 0), savedUntouched);
    m.mask->updateData();
    m.value()->setValue(2000);
    QVERIFY(m.mask->isModified());
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.db.getSubIndexValue(0, 0x1006, 0), QStringLiteral("2000"));
    QVERIFY(!m.mask->isModified());
}

void TestCommServiceMasks::syncIntervalWriteProtected()
{
    IntervalMask m(QStringLiteral("1000"));
    m.mask->resize(420, 300);
    m.mask->show();
    saveScreenshot(m.mask.data(), QStringLiteral("mask-sync-interval"));
    m.value()->setValue(5000);
    m.db.setLockWriteAccess(true);
    QVERIFY(!m.mask->saveData());
    m.db.setLockWriteAccess(false);
    QCOMPARE(m.db.getSubIndexValue(0, 0x1006, 0), QStringLiteral("1000"));
}

void TestCommServiceMasks::syncIntervalBeside_data()
{
    QTest::addColumn<int>("typed");      // 0: the user changes nothing
    QTest::addColumn<QString>("other");  // written elsewhere; null deletes the object
    QTest::addColumn<int>("shown");      // after the notice
    QTest::addColumn<QString>("stored"); // after the save; null: no object
    QTest::addColumn<bool>("saved");
    QTest::newRow("untouched") << 0 << "5000" << 5000 << "5000" << true;
    QTest::newRow("typed beside a write") << 2000 << "5000" << 2000 << "2000" << true;
    QTest::newRow("typed beside a delete") << 2000 << QString() << 2000 << QString() << false;
}

void TestCommServiceMasks::syncIntervalBeside()
{
    // Another window writes 0x1006 while the mask shows it: the notice stores
    // what the user typed over the project's value, an untouched mask shows
    // the project and writes nothing, and an object deleted there is not
    // brought back.
    QFETCH(int, typed);
    QFETCH(QString, other);
    QFETCH(int, shown);
    QFETCH(QString, stored);
    QFETCH(bool, saved);
    IntervalMask m(QStringLiteral("1000"));
    if (typed)
        m.value()->setValue(typed);
    QCOMPARE(m.mask->isModified(), typed != 0);
    if (other.isNull())
        QVERIFY(m.db.delIndex(0, 0x1006, false));
    else
        QVERIFY(m.db.setSubIndexValue(0, 0x1006, 0, other));
    if (!other.isNull())
        QVERIFY(m.mask->refresh());
    QCOMPARE(m.value()->value(), shown);
    QCOMPARE(m.mask->saveData(), saved);
    QCOMPARE(m.db.existIndex(0, 0x1006), !stored.isNull());
    if (!stored.isNull())
        QCOMPARE(m.db.getSubIndexValue(0, 0x1006, 0), stored);
    QVERIFY(!m.mask->isModified());
}

void TestCommServiceMasks::timeMask_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("uncheck"); // box to click, empty for none
    QTest::addColumn<QString>("saved");
    QTest::newRow("consumer") << "0x80000100" << "C- 0x100" << "" << "0x80000100";
    QTest::newRow("producer") << "0x40000180" << "-P 0x180" << "cbProducer" << "0x0180";
    // Only the box the user changed is written: the bits the mask does not
    // show stay as stored, and a save without a change writes nothing.
    QTest::newRow("29-bit kept") << "0xA0000100" << "C- 0x100" << "" << "0xA0000100";
    QTest::newRow("29-bit kept, consumer off") << "0xA0000100" << "C- 0x100" << "cbConsumer" << "0x20000100";
    QTest::newRow("upper identifier kept") << "0x8001F87F" << "C- 0x07f" << "cbConsumer" << "0x1f87f";
}

void TestCommServiceMasks::timeMask()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, uncheck);
    QFETCH(QString, saved);
    TimeMask m(stored);
    QCOMPARE(m.shown(), shown);
    QVERIFY(m.w<QLabel>("label")->isVisibleTo(m.mask.data()));
    QVERIFY(!m.w<QCheckBox>("cbProducer_2")->isEnabled());
    QVERIFY(!m.mask->isModified());
    if (!uncheck.isEmpty()) {
        m.w<QCheckBox>(qPrintable(uncheck))->click();
        QVERIFY(m.mask->isModified());
    }
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.db.getSubIndexValue(0, 0x1012, 0), saved);
}

void TestCommServiceMasks::timeMaskField()
{
    TimeMask m(QStringLiteral("0x80000100"));
    auto *field = m.w<QLineEdit>("edtCID");
    auto *consumer = m.w<QCheckBox>("cbConsumer");
    // Types the text over the field's and saves; the stored value, or what
    // went wrong on the way.
    const auto typeAndSave = [&](const QString &typed) -> QString {
        field->selectAll();
        QTest::keyClicks(field, typed);
        if (field->text() != typed)
            return QStringLiteral("field shows ") + field->text();
        if (!m.mask->isModified())
            return QStringLiteral("not modified");
        if (!m.mask->saveData())
            return QStringLiteral("save failed");
        return m.db.getSubIndexValue(0, 0x1012, 0);
    };
    QCOMPARE(typeAndSave(QStringLiteral("2047")), QStringLiteral("0x800007ff"));
    // The typed number is taken whole: with the consumer box off it still
    // brings bit 31, since no flag bit is cleared.
    consumer->click();
    QVERIFY(!consumer->isChecked());
    QCOMPARE(typeAndSave(QStringLiteral("0x80000123")), QStringLiteral("0x80000123"));
    QCOMPARE(typeAndSave(QStringLiteral("0x123")), QStringLiteral("0x0123"));
    // Text that is no number, and an empty field, count 0.
    QCOMPARE(typeAndSave(QStringLiteral("abc")), QStringLiteral("0x0000"));
    consumer->click();
    field->clear();
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.db.getSubIndexValue(0, 0x1012, 0), QStringLiteral("0x80000000"));
    m.mask->resize(420, 220);
    m.mask->updateData();
    m.mask->show();
    saveScreenshot(m.mask.data(), QStringLiteral("mask-time-cobid"));
}

// Another window writes 0x1012 while the user's change of a box is not
// saved yet: the refresh keeps the box and shows the new identifier; the
// save writes the box's bit over the value the project holds.
void TestCommServiceMasks::timeMaskOverOtherWrite()
{
    TimeMask m(QStringLiteral("0x80000100"));
    m.w<QCheckBox>("cbProducer")->click();
    QVERIFY(m.db.setSubIndexValue(0, 0x1012, 0, QStringLiteral("0x20000180")));
    QVERIFY(m.mask->refresh());
    QCOMPARE(m.shown(), QStringLiteral("-P 0x180"));
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.db.getSubIndexValue(0, 0x1012, 0), QStringLiteral("0x60000180"));
    // Nothing is left to write.
    QVERIFY(!m.mask->isModified());
}

void TestCommServiceMasks::timeService()
{
    {
        Service<TimeCobIdMaskForm> s;
        QVERIFY(!s.w<QLabel>("label")->isVisibleTo(s.mask.data()));
        ScriptedPrompt prompt;
        QVERIFY(s.mask->saveData());
        QCOMPARE(s.objects(), QStringList{"0x1012 0=0x0100"});
        QCOMPARE(s.db.getIndexName(0, 0x1012), QStringLiteral("COB ID Time Stamp"));
        s.mask->resize(420, 200);
        s.mask->show();
        saveScreenshot(s.mask.data(), QStringLiteral("mask-time-service"));
    }
    // An emptied field composes 0: the template's value stays.
    {
        Service<TimeCobIdMaskForm> s;
        s.w<QLineEdit>("edtCID")->clear();
        QVERIFY(s.mask->saveData());
        QCOMPARE(s.objects(), QStringList{"0x1012 0=0x80000100"});
    }
    // An existing object is asked about before anything is copied.
    {
        Service<TimeCobIdMaskForm> s;
        addVar(s.db, 0x1012, QStringLiteral("0x40000180"));
        s.click("cbProducer");
        ScriptedPrompt prompt;
        prompt.message(overwriteBox(0x1012), QMessageBox::Cancel).message(overwriteBox(0x1012), QMessageBox::Ok);
        QVERIFY(!s.mask->saveData());
        QCOMPARE(s.objects(), QStringList{"0x1012 0=0x40000180"});
        QVERIFY(s.mask->saveData());
        QCOMPARE(prompt.pending(), 0);
        QCOMPARE(s.objects(), QStringList{"0x1012 0=0x40000100"});
        QCOMPARE(s.db.getIndexName(0, 0x1012), QStringLiteral("COB ID Time Stamp"));
    }
}

void TestCommServiceMasks::syncService_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("objects");
    QTest::newRow("producer defaults") << QStringList{"rbProd"}
                                       << QStringList{"0x1005 0=0x40000080", "0x1006 0=100000"};
    QTest::newRow("consumer alone") << QStringList{"rbCon"} << QStringList{"0x1005 0=0x00000080"};
    QTest::newRow("consumer with all")
        << QStringList{"rbCon", "cbSyncInterval", "cbSyncWindow", "cbSyncCounter"}
        << QStringList{"0x1005 0=0x00000080", "0x1006 0=20000", "0x1007 0=5000", "0x1019 0=10"};
    QTest::newRow("neither") << QStringList{"cbSyncWindow"} << QStringList{};
}

void TestCommServiceMasks::syncService()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, objects);
    Service<SyncServiceMaskForm> s;
    for (const QString &button : clicks)
        s.click(qPrintable(button));
    if (clicks.size() > 1) {
        s.set("spCycle", 20000);
        s.set("spWindowLength", 5000);
        s.set("spSyncCounter", 10);
    }
    ScriptedPrompt prompt;
    QVERIFY(s.mask->saveData());
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(s.objects(), objects);
    if (!objects.isEmpty())
        QCOMPARE(s.db.getIndexName(0, 0x1005), QStringLiteral("COB ID SYNC"));
}

void TestCommServiceMasks::syncServiceControls()
{
    Service<SyncServiceMaskForm> s;
    auto *interval = s.w<QCheckBox>("cbSyncInterval");
    QVERIFY(!s.w<QSpinBox>("spWindowLength")->isEnabled() && !s.w<QSpinBox>("spSyncCounter")->isEnabled());
    QVERIFY(s.w<QSpinBox>("spCycle")->isEnabled());
    s.click("rbProd");
    QVERIFY(interval->isChecked() && !interval->isEnabled());
    s.click("rbCon");
    QVERIFY(interval->isChecked() && interval->isEnabled());
    s.click("cbSyncInterval");
    QVERIFY(!s.w<QSpinBox>("spCycle")->isEnabled());
    s.click("cbSyncCounter");
    QVERIFY(s.w<QSpinBox>("spSyncCounter")->isEnabled());
    s.mask->resize(420, 240);
    s.mask->show();
    saveScreenshot(s.mask.data(), QStringLiteral("mask-sync-service"));
}

void TestCommServiceMasks::syncServiceQuestions()
{
    Service<SyncServiceMaskForm> s;
    addVar(s.db, 0x1005, QStringLiteral("0x81"));
    addVar(s.db, 0x1006, QStringLiteral("5000"));
    s.click("rbProd");
    ScriptedPrompt prompt;
    prompt.message(overwriteBox(0x1005), QMessageBox::Ok).message(overwriteBox(0x1006), QMessageBox::Cancel);
    QVERIFY(!s.mask->saveData());
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(s.objects(), (QStringList{"0x1005 0=0x40000080", "0x1006 0=5000"}));
    QCOMPARE(s.db.getIndexName(0, 0x1006), QStringLiteral("Own"));
}

void TestCommServiceMasks::emergency_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<int>("value"); // spConCount or spInhibit
    QTest::addColumn<QStringList>("objects");
    QTest::newRow("consumer 1") << QStringList{"rbConsumer"} << 1 << QStringList{"0x1028 0=1 1=0x0081"};
    QTest::newRow("consumer 0") << QStringList{"rbConsumer"} << 0 << QStringList{"0x1028 0=0 1=0"};
    QTest::newRow("producer") << QStringList{"rbProducer"} << 7 << QStringList{"0x1014 0=$NODEID+0x80"};
    QTest::newRow("producer 5 ms") << QStringList{"rbProducer", "cbInhibit"} << 5
                                   << QStringList{"0x1014 0=$NODEID+0x80", "0x1015 0=50"};
    QTest::newRow("producer 6553 ms") << QStringList{"rbProducer", "cbInhibit"} << 6553
                                      << QStringList{"0x1014 0=$NODEID+0x80", "0x1015 0=65530"};
    QTest::newRow("consumer, then producer") << QStringList{"rbConsumer", "rbProducer"} << 3
                                             << QStringList{"0x1014 0=$NODEID+0x80"};
    QTest::newRow("neither") << QStringList{"cbInhibit"} << 3 << QStringList{};
}

void TestCommServiceMasks::emergency()
{
    QFETCH(QStringList, clicks);
    QFETCH(int, value);
    QFETCH(QStringList, objects);
    Service<EmergenyServiceMaskForm> s;
    for (const QString &button : clicks)
        s.click(qPrintable(button));
    s.set("spConCount", value);
    s.set("spInhibit", value);
    // The last side chosen decides what is enabled.
    const bool producer = clicks.lastIndexOf(QStringLiteral("rbProducer")) > clicks.lastIndexOf(QStringLiteral("rbConsumer"));
    QCOMPARE(s.w<QSpinBox>("spConCount")->isEnabled(), !producer);
    QCOMPARE(s.w<QSpinBox>("spInhibit")->isEnabled(), producer || !clicks.contains(QStringLiteral("rbConsumer")));
    ScriptedPrompt prompt;
    QVERIFY(s.mask->saveData());
    QCOMPARE(s.objects(), objects);
    // 127 consumers: one entry per node, lower-case digits.
    if (clicks == QStringList{"rbConsumer"} && value == 1) {
        s.set("spConCount", 127);
        prompt.message(overwriteBox(0x1028), QMessageBox::Ok);
        QVERIFY(s.mask->saveData());
        QCOMPARE(s.db.getSubIndices(0, 0x1028, 0).size(), 128);
        QCOMPARE(s.db.getSubIndexValue(0, 0x1028, 127), QStringLiteral("0x00ff"));
        QCOMPARE(s.db.getSubIndexValue(0, 0x1028, 10), QStringLiteral("0x008a"));
        QCOMPARE(s.db.getSubIndexName(0, 0x1028, 127, false), QStringLiteral("EMCY Consumer $s"));
        s.mask->resize(420, 220);
        s.mask->show();
        saveScreenshot(s.mask.data(), QStringLiteral("mask-emergency-service"));
    }
    QCOMPARE(prompt.pending(), 0);
}

void TestCommServiceMasks::emergencyQuestion()
{
    Service<EmergenyServiceMaskForm> s;
    addVar(s.db, 0x1014, QStringLiteral("0x85"));
    addVar(s.db, 0x1015, QStringLiteral("9"), 6);
    s.click("rbProducer");
    s.click("cbInhibit");
    ScriptedPrompt prompt;
    prompt.message(overwriteBox(0x1014), QMessageBox::Cancel);
    QVERIFY(!s.mask->saveData());
    QCOMPARE(s.objects(), (QStringList{"0x1014 0=0x85", "0x1015 0=9"}));
    // The first confirmed, the second declined: 0x1014 stays made.
    prompt.message(overwriteBox(0x1014), QMessageBox::Ok).message(overwriteBox(0x1015), QMessageBox::Cancel);
    QVERIFY(!s.mask->saveData());
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(s.objects(), (QStringList{"0x1014 0=$NODEID+0x80", "0x1015 0=9"}));
}

void TestCommServiceMasks::nodeGuarding()
{
    {
        Service<NodeGuardingServiceMaskForm> s;
        s.set("spGuardTime", 1234);
        ScriptedPrompt prompt;
        QVERIFY(s.mask->saveData());
        QCOMPARE(s.objects(), (QStringList{"0x100c 0=1234", "0x100d 0=0"}));
        QCOMPARE(s.db.getIndexName(0, 0x100C), QStringLiteral("Guard Time"));
        s.mask->resize(360, 140);
        s.mask->show();
        saveScreenshot(s.mask.data(), QStringLiteral("mask-nodeguarding-service"));
    }
    // Both asked before either is copied; the second declined changes nothing.
    {
        Service<NodeGuardingServiceMaskForm> s;
        addVar(s.db, 0x100C, QStringLiteral("5"), 6);
        addVar(s.db, 0x100D, QStringLiteral("3"), 5);
        s.set("spGuardTime", 100);
        s.set("spLifeTime", 2);
        ScriptedPrompt prompt;
        prompt.message(overwriteBox(0x100C), QMessageBox::Ok).message(overwriteBox(0x100D), QMessageBox::Cancel);
        QVERIFY(!s.mask->saveData());
        QCOMPARE(s.objects(), (QStringList{"0x100c 0=5", "0x100d 0=3"}));
        prompt.message(overwriteBox(0x100C), QMessageBox::Ok).message(overwriteBox(0x100D), QMessageBox::Ok);
        QVERIFY(s.mask->saveData());
        QCOMPARE(prompt.pending(), 0);
        QCOMPARE(s.objects(), (QStringList{"0x100c 0=100", "0x100d 0=2"}));
        QCOMPARE(s.db.getIndexName(0, 0x100D), QStringLiteral("Life Time Factor"));
    }
}

void TestCommServiceMasks::sdoClient_data()
{
    QTest::addColumn<QList<int>>("existing");
    QTest::addColumn<int>("proposed");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QList<int>>("indices");
    QTest::newRow("empty line, 2") << QList<int>{} << 1 << 1 << 2 << true << QList<int>{0x1280, 0x1281};
    QTest::newRow("after two") << QList<int>{0x1280, 0x1281} << 3 << 3 << 1 << true
                               << QList<int>{0x1280, 0x1281, 0x1282};
    QTest::newRow("none") << QList<int>{} << 1 << 1 << 0 << true << QList<int>{};
    QTest::newRow("to the end") << QList<int>{} << 1 << 127 << 2 << true << QList<int>{0x12FE, 0x12FF};
    QTest::newRow("past the end") << QList<int>{} << 1 << 127 << 5 << false << QList<int>{};
}

void TestCommServiceMasks::sdoClient()
{
    QFETCH(QList<int>, existing);
    QFETCH(int, proposed);
    QFETCH(int, start);
    QFETCH(int, number);
    QFETCH(bool, result);
    QFETCH(QList<int>, indices);
    Masked<SDOClientMaskForm> s;
    for (const int index : existing)
        add(s.db, quint16(index), object(QStringLiteral("Own"), 9), {sub(QStringLiteral("Count"), 5, QStringLiteral("0"))});
    s.mask->updateData();
    QCOMPARE(s.w<QSpinBox>("spStartPos")->value(), proposed);
    s.w<QSpinBox>("spStartPos")->setValue(start);
    s.w<QSpinBox>("spNumber")->setValue(number);
    QSignalSpy writes(&s.db, &ObjectDataBase::updateNotify);
    ScriptedPrompt prompt;
    QCOMPARE(s.mask->saveData(), result);
    QCOMPARE(prompt.pending(), 0);
    QList<int> found;
    for (const quint16 index : s.db.getIndices(0, 0, 0xFFFF))
        found << index;
    QCOMPARE(found, indices);
    QVERIFY(!s.db.existIndex(0, 0x1300));
    if (!result)
        QCOMPARE(writes.count(), 0);
    for (const int index : indices) {
        if (existing.contains(index))
            continue;
        QCOMPARE(s.dump(quint16(index)), QStringLiteral("0x%1 0=3 1=0x80000000 2=0x80000000 3=").arg(index, 0, 16));
        QCOMPARE(s.db.getIndexName(0, quint16(index)), QStringLiteral("SDO client parameter"));
    }
}

void TestCommServiceMasks::sdoClientExisting()
{
    Masked<SDOClientMaskForm> s;
    for (const quint16 index : {0x1280, 0x1282})
        add(s.db, index, object(QStringLiteral("Own"), 9), {sub(QStringLiteral("Count"), 5, QStringLiteral("0"))});
    s.mask->updateData();
    QCOMPARE(s.w<QSpinBox>("spStartPos")->value(), 3);
    s.w<QSpinBox>("spNumber")->setValue(2);
    ScriptedPrompt prompt;
    prompt.message(overwriteBox(0x1282), QMessageBox::Cancel);
    QVERIFY(!s.mask->saveData());
    QCOMPARE(s.db.getIndexName(0, 0x1282), QStringLiteral("Own"));
    QVERIFY(!s.db.existIndex(0, 0x1283));
    // Declining the second keeps the first made.
    s.w<QSpinBox>("spStartPos")->setValue(2);
    prompt.message(overwriteBox(0x1282), QMessageBox::Cancel);
    QVERIFY(!s.mask->saveData());
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(s.db.getIndexName(0, 0x1281), QStringLiteral("SDO client parameter"));
    QCOMPARE(s.db.getIndexName(0, 0x1282), QStringLiteral("Own"));
    s.mask->resize(360, 140);
    s.mask->show();
    saveScreenshot(s.mask.data(), QStringLiteral("mask-sdoclient-service"));
}

void TestCommServiceMasks::nmtMaster_data()
{
    QTest::addColumn<QString>("stored"); // empty: no object
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("typed"); // -1: untouched
    QTest::addColumn<QString>("other"); // written elsewhere after the fill; empty: nothing
    // The answer to the overwrite question an existing object brings.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("saved");
    const int ok = QMessageBox::Ok;
    QTest::newRow("no object") << "" << 0 << -1 << "" << ok << "0";
    QTest::newRow("10") << "10" << 1000 << 1250 << "" << ok << "12";
    QTest::newRow("10, overwrite cancelled") << "10" << 1000 << 1250 << "" << int(QMessageBox::Cancel) << "10";
    // A time the mask only shows is not written again: 65535 stays, though
    // the box ends at 6500000 µs.
    QTest::newRow("65535 untouched") << "65535" << 6500000 << -1 << "" << ok << "65535";
    QTest::newRow("65535 typed") << "65535" << 6500000 << 6400000 << "" << ok << "64000";
    QTest::newRow("untouched beside a write") << "10" << 1000 << -1 << "20" << ok << "20";
    QTest::newRow("typed beside a write") << "10" << 1000 << 1250 << "20" << ok << "12";
}

void TestCommServiceMasks::nmtMaster()
{
    QFETCH(QString, stored);
    QFETCH(int, shown);
    QFETCH(int, typed);
    QFETCH(QString, other);
    QFETCH(int, answer);
    QFETCH(QString, saved);
    Masked<NMTMasterMaskForm> s;
    if (!stored.isEmpty())
        addVar(s.db, 0x102A, stored, 6);
    s.mask->updateData();
    QCOMPARE(s.w<QSpinBox>("spNmtInhibit")->value(), shown);
    if (typed >= 0)
        s.w<QSpinBox>("spNmtInhibit")->setValue(typed);
    if (!other.isEmpty())
        QVERIFY(s.db.setSubIndexValue(0, 0x102A, 0, other));
    ScriptedPrompt prompt;
    if (!stored.isEmpty())
        prompt.message(overwriteBox(0x102A), answer);
    QCOMPARE(s.mask->saveData(), answer == QMessageBox::Ok);
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(s.db.getSubIndexValue(0, 0x102A, 0), saved);
    // An existing object keeps its own attributes.
    QCOMPARE(s.db.getIndexName(0, 0x102A), stored.isEmpty() ? QStringLiteral("NMT inhibit time") : QStringLiteral("Own"));
    if (stored.isEmpty()) {
        s.mask->resize(360, 100);
        s.mask->show();
        saveScreenshot(s.mask.data(), QStringLiteral("mask-nmtmaster-service"));
    }
}

void TestCommServiceMasks::missingTemplate()
{
    NoTemplates none;
    const Prompt::Message warning = templateWarning(none.path("objects.data"));
    auto check = [&](BaseObjectMask *mask, ObjectDataBase &db, const QStringList &before) {
        QSignalSpy writes(&db, &ObjectDataBase::updateNotify);
        ScriptedPrompt prompt;
        prompt.message(warning, QMessageBox::Ok);
        QVERIFY(!mask->saveData());
        QCOMPARE(prompt.pending(), 0);
        QCOMPARE(writes.count(), 0);
        QStringList objects;
        for (const quint16 index : db.getIndices(0, 0, 0xFFFF))
            objects << QStringLiteral("0x%1=%2").arg(index, 0, 16).arg(db.getSubIndexValue(0, index, 0));
        QCOMPARE(objects, before);
    };
    {
        Service<SyncServiceMaskForm> s;
        s.click("rbProd");
        check(s.mask.data(), s.db, {});
    }
    {
        Service<EmergenyServiceMaskForm> s;
        s.click("rbConsumer");
        check(s.mask.data(), s.db, {});
    }
    {
        Service<TimeCobIdMaskForm> s;
        check(s.mask.data(), s.db, {});
    }
    {
        Service<NodeGuardingServiceMaskForm> s;
        check(s.mask.data(), s.db, {});
    }
    {
        Service<SDOClientMaskForm> s;
        s.set("spNumber", 1);
        check(s.mask.data(), s.db, {});
    }
    {
        Service<NMTMasterMaskForm> s;
        check(s.mask.data(), s.db, {});
        // An existing object needs no template.
        addVar(s.db, 0x102A, QStringLiteral("4"), 6);
        s.set("spNmtInhibit", 700);
        ScriptedPrompt prompt;
        prompt.message(overwriteBox(0x102A), QMessageBox::Ok);
        QVERIFY(s.mask->saveData());
        QCOMPARE(prompt.pending(), 0);
        QCOMPARE(s.db.getSubIndexValue(0, 0x102A, 0), QStringLiteral("7"));
    }
}

QTEST_MAIN(TestCommServiceMasks)
#include "tst_commservicemasks.moc"
