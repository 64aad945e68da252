// The unsaved-changes marker and question in the main window follow the
// project database's own writes: an edit through a mask asks at Quit until
// it is saved, a mask value set back after a save is written, and opening
// an example and looking at every page of every line writes nothing.

#include "appfixture.h"
#include "maskwindow.h"
#include "../gui/objectdictionary/odfixture.h"

#include "heartbeatproducermaskform.h"
#include "nmt_1f80_maskform.h"
#include "projectdiffdialog.h"
#include "syncmaskforms.h"
#include "timecobidmaskform.h"
#include "cnumber.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

namespace {

using odfixture::add;
using odfixture::object;
using odfixture::sub;

const QString SaveCaption = QStringLiteral("Save Project");

Prompt::Message unsavedQuestion(int listed)
{
    return ScriptedPrompt::box(QMessageBox::Question,
                               QStringLiteral("The current project contains %1 unsaved modifications.").arg(listed),
                               QStringLiteral("Do you want to save your changes?"),
                               QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save,
                               {QStringLiteral("Show Details")});
}

// One mask: the object it edits, its value in the project, how its widgets
// set a value (given as the value to set) and the stored text of a value.
struct Mask
{
    quint16 index = 0;
    QString name;
    QString initial;
    std::function<void(Window &, const QString &)> edit;
};

void openAndType(Window &win, quint16 index, const QString &value)
{
    const QString prefix = QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0'));
    QWidget *mask = nullptr;
    if (index == 0x1017)
        mask = win.openMask<HeartbeatProducerMaskForm>(prefix);
    else
        mask = win.openMask<SyncIntervalMaskForm>(prefix);
    QVERIFY(mask);
    Window::type(mask->findChild<QSpinBox *>("spValue"), value);
}

QList<Mask> masks()
{
    Mask producer{0x1017, QStringLiteral("Producer Heartbeat Time"), QStringLiteral("1000"),
                  [](Window &win, const QString &value) { openAndType(win, 0x1017, value); }};
    Mask sync{0x1006, QStringLiteral("Communication Cycle Period"), QStringLiteral("1000"),
              [](Window &win, const QString &value) { openAndType(win, 0x1006, value); }};
    // The time stamp mask: the consumer switch set as the value says ("1"
    // on, "0" off).
    Mask time{0x1012, QStringLiteral("COB ID Time Stamp"), QStringLiteral("0x80000100"),
              [](Window &win, const QString &value) {
                  auto *mask = win.openMask<TimeCobIdMaskForm>(QStringLiteral("0x1012"));
                  QVERIFY(mask);
                  auto *consumer = mask->findChild<QCheckBox *>("cbConsumer");
                  if (consumer->isChecked() != (value == QLatin1String("1")))
                      QTest::mouseClick(consumer, Qt::LeftButton, {}, QPoint(8, consumer->height() / 2));
              }};
    // The NMT start-up mask: bit 2 set as the value says.
    Mask nmt{0x1F80, QStringLiteral("NMT Startup"), QStringLiteral("0x00"),
             [](Window &win, const QString &value) {
                 auto *mask = win.openMask<NMT_1F80_MaskForm>(QStringLiteral("0x1f80"));
                 QVERIFY(mask);
                 auto *bit = mask->findChild<QCheckBox *>("cb2");
                 QVERIFY(bit);
                 if (bit->isChecked() != (value == QLatin1String("1")))
                     QTest::mouseClick(bit, Qt::LeftButton, {}, QPoint(8, bit->height() / 2));
             }};
    return {producer, sync, time, nmt};
}

// The new project of the window with the mask's object, saved to path.
void startWithObject(Window &win, const Mask &mask, const QString &path)
{
    if (win.db().existIndex(0, mask.index))
        QVERIFY(win.db().delIndex(0, mask.index, false));
    add(win.db(), mask.index, object(mask.name, 7), {sub(mask.name, 7, mask.initial)});
    win.desktop.window()->updateLineForms(0, true);
    Desktop::settle();
    win.prompt.file(SaveCaption, path);
    win.desktop.action("actionSave_Project_as")->trigger();
    Desktop::settle();
    QCOMPARE(win.prompt.pending(), 0);
    QVERIFY(!win.desktop.modified());
}

// Leaves the mask shown, which saves it.
void leaveMask(Window &win)
{
    win.click(QStringLiteral("0x1000"));
    Desktop::settle();
}

QByteArray dump(const QString &path)
{
    if (path.endsWith(QLatin1String(".qvxt"))) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {path, QStringLiteral(".dump")});
    if (!sqlite.waitForFinished(30000))
        return QByteArray();
    return sqlite.readAllStandardOutput();
}

} // namespace

Q_DECLARE_METATYPE(Mask)

class TestUnsavedChanges : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void maskEditAsksUntilSaved_data();
    void maskEditAsksUntilSaved();
    void maskRevertAfterSaveIsWritten_data();
    void maskRevertAfterSaveIsWritten();
    void writeWithoutNoticeOnAnotherLineMarks();
    void visitingEveryPageWritesNothing_data();
    void visitingEveryPageWritesNothing();

private:
    QTemporaryDir mDir;
};

void TestUnsavedChanges::init()
{
    useEdition(QStringLiteral("CANopen Corvane"));
    clearUserSettings();
}

void TestUnsavedChanges::maskEditAsksUntilSaved_data()
{
    QTest::addColumn<Mask>("mask");
    QTest::addColumn<QString>("edited");
    const QList<Mask> all = masks();
    QTest::newRow("0x1017 heartbeat producer") << all.at(0) << QStringLiteral("1500");
    QTest::newRow("0x1006 SYNC interval") << all.at(1) << QStringLiteral("2000");
    QTest::newRow("0x1012 time stamp") << all.at(2) << QStringLiteral("0");
    QTest::newRow("0x1F80 NMT start-up") << all.at(3) << QStringLiteral("1");
}

void TestUnsavedChanges::maskEditAsksUntilSaved()
{
    QFETCH(Mask, mask);
    QFETCH(QString, edited);
    Window win;
    const QString path = mDir.filePath(QStringLiteral("mask%1.qvxp").arg(mask.index, 0, 16));
    startWithObject(win, mask, path);
    if (QTest::currentTestFailed())
        return;

    mask.edit(win, edited);
    leaveMask(win);
    QVERIFY(win.db().getSubIndexValue(0, mask.index, 0) != mask.initial);
    // The mask writes without a notice; the marker follows the database.
    // The comparison lists the object and its sub-index.
    QVERIFY(win.desktop.modified());
    win.prompt.message(unsavedQuestion(2), QMessageBox::Cancel);
    win.desktop.action("actionQuit")->trigger();
    QCOMPARE(win.prompt.pending(), 0);
    QVERIFY(!userSettings().contains("Geometry/size"));

    win.desktop.action("actionSave_Project")->trigger();
    Desktop::settle();
    QVERIFY(!win.desktop.modified());
    win.desktop.action("actionQuit")->trigger();
    QCOMPARE(win.prompt.pending(), 0);
    QVERIFY(userSettings().contains("Geometry/size"));
}

void TestUnsavedChanges::maskRevertAfterSaveIsWritten_data()
{
    QTest::addColumn<Mask>("mask");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("reverted");
    const QList<Mask> all = masks();
    QTest::newRow("0x1017 heartbeat producer") << all.at(0) << QStringLiteral("1500") << QStringLiteral("1000");
    QTest::newRow("0x1006 SYNC interval") << all.at(1) << QStringLiteral("2000") << QStringLiteral("1000");
    QTest::newRow("0x1012 time stamp") << all.at(2) << QStringLiteral("0") << QStringLiteral("1");
    QTest::newRow("0x1F80 NMT start-up") << all.at(3) << QStringLiteral("1") << QStringLiteral("0");
}

void TestUnsavedChanges::maskRevertAfterSaveIsWritten()
{
    QFETCH(Mask, mask);
    QFETCH(QString, edited);
    QFETCH(QString, reverted);
    Window win;
    const QString path = mDir.filePath(QStringLiteral("revert%1.qvxp").arg(mask.index, 0, 16));
    startWithObject(win, mask, path);
    if (QTest::currentTestFailed())
        return;
    const QString initialValue = win.db().getSubIndexValue(0, mask.index, 0);

    // The mask stays on the object across the save, as a user would work.
    mask.edit(win, edited);
    win.desktop.action("actionSave_Project")->trigger();
    Desktop::settle();
    const QString editedValue = win.db().getSubIndexValue(0, mask.index, 0);
    QVERIFY(editedValue != initialValue);
    mask.edit(win, reverted);
    win.desktop.action("actionSave_Project")->trigger();
    Desktop::settle();
    QVERIFY(!win.desktop.modified());

    ObjectDataBase saved;
    QVERIFY(saved.openDataBase(path, true));
    QCOMPARE(readCUInt32(saved.getSubIndexValue(0, mask.index, 0)), readCUInt32(initialValue));
    QCOMPARE(win.prompt.pending(), 0);
}

void TestUnsavedChanges::writeWithoutNoticeOnAnotherLineMarks()
{
    Window win;
    QVERIFY(win.db().addNode(1, ObjectDataBase::NODE_DATA_T()));
    add(win.db(), 0x2000, object(QStringLiteral("Value"), 7), {sub(QStringLiteral("Value"), 7, QStringLiteral("1"))});
    win.desktop.window()->updateLinesComboBox();
    const QString path = mDir.filePath(QStringLiteral("otherline.qvxp"));
    win.prompt.file(SaveCaption, path);
    win.desktop.action("actionSave_Project_as")->trigger();
    Desktop::settle();
    win.desktop.choose(1);
    Desktop::settle();
    QVERIFY(!win.desktop.modified());

    // A write of line 0 from a worker, without a notice, while line 1 is shown.
    QThread *worker = QThread::create([&win] { win.db().setSubIndexValue(0, 0x2000, 0, QStringLiteral("2")); });
    worker->start();
    QVERIFY(worker->wait(10000));
    delete worker;
    Desktop::settle();
    QVERIFY(win.desktop.modified());
    win.prompt.message(unsavedQuestion(2), QMessageBox::Discard);
    win.desktop.action("actionQuit")->trigger();
    QCOMPARE(win.prompt.pending(), 0);
}

void TestUnsavedChanges::visitingEveryPageWritesNothing_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("example");
    QTest::newRow("gateway") << QStringLiteral("J1939 Corvane") << QStringLiteral("gateway.qvxp");
    QTest::newRow("engine") << QStringLiteral("J1939 Corvane") << QStringLiteral("engine.qvxp");
    QTest::newRow("pump") << QStringLiteral("CANopen Corvane") << QStringLiteral("pump.qvxt");
}

void TestUnsavedChanges::visitingEveryPageWritesNothing()
{
    QFETCH(QString, edition);
    QFETCH(QString, example);
    useEdition(edition);
    const QString path = mDir.filePath(example);
    QFile::remove(path);
    QVERIFY(QFile::copy(QStringLiteral(ZVX_SOURCE_DIR "/examples/") + example, path));
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    const QByteArray before = dump(path);
    QVERIFY(!before.isEmpty());

    ScriptedPrompt prompt;
    Desktop desktop({QStringLiteral("zvx"), path});
    desktop.session.start();
    Desktop::settle();
    QCOMPARE(desktop.status()->text(), path);
    QVERIFY(!desktop.modified());

    for (const quint8 line : desktop.db()->getNodes()) {
        if (line > 239)
            continue;
        desktop.choose(line);
        Desktop::settle();
        QCOMPARE(desktop.shownLine(), int(line));
        for (int page = 0; page < desktop.toolBox()->count(); ++page) {
            if (!desktop.toolBox()->isItemEnabled(page))
                continue;
            desktop.toolBox()->setCurrentIndex(page);
            Desktop::settle();
            // Every object of the dictionary, with its mask where it has one.
            auto *objects = desktop.toolBox()->widget(page)->findChild<TavrinTreeWidget *>("treeWidget");
            if (!objects || !qobject_cast<ObjectDictionaryForm *>(desktop.toolBox()->widget(page)))
                continue;
            QList<QTreeWidgetItem *> items;
            for (QTreeWidgetItemIterator it(objects); *it; ++it)
                items << *it;
            for (QTreeWidgetItem *item : items) {
                objects->scrollToItem(item);
                QCoreApplication::processEvents();
                QTest::mouseClick(objects->viewport(), Qt::LeftButton, {}, objects->visualItemRect(item).center());
                QCoreApplication::processEvents();
            }
            Desktop::settle();
        }
    }
    desktop.choose(0);
    Desktop::settle();
    QVERIFY2(!desktop.modified(), qPrintable(example));

    // The comparison with the project's own file lists nothing.
    desktop.action("action_Project_Diff")->trigger();
    auto *diff = desktop.window()->findChild<ProjectDiffDialog *>();
    QVERIFY(diff);
    QVERIFY(diff->openSpecificProject(path));
    QCOMPARE(diff->differenceCount(), 0);
    diff->hide();

    desktop.action("actionQuit")->trigger();
    QCOMPARE(prompt.pending(), 0);
    QVERIFY(userSettings().contains("Geometry/size"));
    QVERIFY(dump(path) == before);
}

QTEST_MAIN(TestUnsavedChanges)
#include "tst_unsavedchanges.moc"
