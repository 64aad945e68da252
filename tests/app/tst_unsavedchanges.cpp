// The unsaved-changes marker and question in the main window follow the
// project database's own writes: an edit through each kind of mask asks at
// Quit until it is saved, a mask value set back after a save is written,
// and opening an example in any edition and clicking every item of every
// tree and every row of every table on every page of every line writes
// nothing; Tab in a comment or description field moves on and writes
// nothing.

#include "appfixture.h"
#include "maskwindow.h"
#include "../gui/objectdictionary/odfixture.h"

#include "devicetypemaskform.h"
#include "eb_6000_maskform.h"
#include "heartbeatconsumermaskform.h"
#include "heartbeatproducermaskform.h"
#include "nmt_1f80_maskform.h"
#include "nmt_1f81_maskform.h"
#include "pdomappingmaskform.h"
#include "projectdiffdialog.h"
#include "safetyconfigurationsignatureform.h"
#include "syncmaskforms.h"
#include "timecobidmaskform.h"
#include "cnumber.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QTabWidget>
#include <QTreeView>
#include <QProcess>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QThread>

#include <functional>

namespace {

using odfixture::add;
using odfixture::object;
using odfixture::sub;
using Sub = ObjectDataBase::SUBINDEX_DATA_T;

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
// A mask of more than one VAR object builds its objects itself and may
// store its edit in another object than the one it is shown for.
struct Mask
{
    quint16 index = 0;
    QString name;
    QString initial;
    std::function<void(Window &, const QString &)> edit;
    std::function<void(ObjectDataBase &)> build = {};
    quint16 stores = 0;

    quint16 stored() const { return stores ? stores : index; }
};

// A click on the box's mark; the box is wider than its text.
void clickBox(QCheckBox *box)
{
    QVERIFY(box);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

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

    // The device type: the box of the bit the value names.
    Mask deviceType{0x1000, QStringLiteral("Device type"), QStringLiteral("0x00F30191"),
                    [](Window &win, const QString &value) {
                        auto *mask = win.openMask<DeviceTypeMaskForm>(QStringLiteral("0x1000"));
                        QVERIFY(mask && mask->subForm());
                        clickBox(mask->subForm()->findChild<QCheckBox *>(QStringLiteral("cbBit") + value));
                    }};
    // The car add-on profile: the box of the virtual device the value
    // names, stored in 0x6000; 0x1000 is written as it was.
    Mask carAddOn{0x1000, QStringLiteral("Device type"), QStringLiteral("0x000001bf"),
                  [](Window &win, const QString &value) {
                      auto *mask = win.openMask<DeviceTypeMaskForm>(QStringLiteral("0x1000"));
                      QVERIFY(mask && mask->subForm());
                      clickBox(mask->subForm()->findChild<QCheckBox *>(QStringLiteral("checkBox") + value));
                  },
                  [](ObjectDataBase &db) {
                      add(db, 0x1000, object(QStringLiteral("Device type"), 7),
                          {sub(QStringLiteral("Device type"), 7, QStringLiteral("0x000001bf"))});
                      add(db, 0x6000, object(QStringLiteral("Virtual devices"), 8, 7),
                          {sub(QStringLiteral("Number of entries"), 5, QStringLiteral("2")),
                           sub(QStringLiteral("Virtual devices 1"), 7, QStringLiteral("0")),
                           sub(QStringLiteral("Virtual devices 2"), 7, QStringLiteral("0"))});
                  },
                  0x6000};
    // The heartbeat consumers: the first consumer's time one step up; the
    // number of entries stays.
    Mask consumers{0x1016, QStringLiteral("Consumer Heartbeat Time"), QString(),
                   [](Window &win, const QString &) {
                       auto *mask = win.openMask<HeartbeatConsumerMaskForm>(QStringLiteral("0x1016"));
                       QVERIFY(mask);
                       QWidget *time = mask->findChild<QTableWidget *>("tblConsumer")->cellWidget(0, 1);
                       time->setFocus();
                       QTest::keyClick(time, Qt::Key_Up);
                   },
                   [](ObjectDataBase &db) {
                       add(db, 0x1016, object(QStringLiteral("Consumer Heartbeat Time"), 8, 7),
                           {sub(QStringLiteral("Highest sub-index supported"), 5, QStringLiteral("2")),
                            sub(QStringLiteral("Consumer Heartbeat Time 1"), 7, QStringLiteral("0x105dc")),
                            sub(QStringLiteral("Consumer Heartbeat Time 2"), 7, QStringLiteral("0x205dc"))});
                   }};
    // The NMT slave assignment: the second slave's retry factor, typed.
    Mask slaves{0x1F81, QStringLiteral("NMT slave assignment"), QString(),
                [](Window &win, const QString &value) {
                    auto *mask = win.openMask<NMT_1F81_MaskForm>(QStringLiteral("0x1f81"));
                    QVERIFY(mask);
                    Window::type(mask->spinBox(1, 7), value);
                },
                [](ObjectDataBase &db) {
                    add(db, 0x1F81, object(QStringLiteral("NMT slave assignment"), 8, 7),
                        {sub(QStringLiteral("Number of entries"), 5, QStringLiteral("2")),
                         sub(QStringLiteral("NMT slave assignment 1"), 7, QStringLiteral("0x0001")),
                         sub(QStringLiteral("NMT slave assignment 2"), 7, QStringLiteral("0x000d"))});
                }};
    // A TPDO mapping: the second mapped object moved up (Ctrl+Up), so that
    // only the values of the two entries change.
    Mask mapping{0x1A00, QStringLiteral("TPDO mapping parameter"), QString(),
                 [](Window &win, const QString &) {
                     QVERIFY(win.openMask<PdoMappingMaskForm>(QStringLiteral("0x1a00")));
                     auto *mapped = win.w<QTableWidget>("tblMappedObjects");
                     QCOMPARE(mapped->rowCount(), 2);
                     QTest::mouseClick(mapped->viewport(), Qt::LeftButton, {},
                                       mapped->visualItemRect(mapped->item(1, 0)).center());
                     QTest::keyClick(mapped, Qt::Key_Up, Qt::ControlModifier);
                     QCOMPARE(mapped->item(0, 1)->text(), QStringLiteral("2"));
                 },
                 [](ObjectDataBase &db) {
                     QList<Sub> outputs{sub(QStringLiteral("Number of entries"), 5, QStringLiteral("2"))};
                     for (int i = 1; i <= 2; ++i) {
                         Sub output = sub(QStringLiteral("Output %1").arg(i), 5);
                         output.pdomapping = PDOMapping(PDOMapping::TPDO_ONLY);
                         outputs << output;
                     }
                     add(db, 0x2000, object(QStringLiteral("Outputs"), 8, 5), outputs);
                     QList<Sub> entries{sub(QStringLiteral("Number of mapped objects"), 5, QStringLiteral("2")),
                                        sub(QStringLiteral("Mapping 1"), 7, QStringLiteral("0x20000108")),
                                        sub(QStringLiteral("Mapping 2"), 7, QStringLiteral("0x20000208"))};
                     // As the mask of a static mapping writes them.
                     for (Sub &entry : entries) {
                         entry.accesstype = QStringLiteral("const");
                         entry.implementation = 1;
                     }
                     add(db, 0x1A00, object(QStringLiteral("TPDO mapping parameter"), 9), entries);
                 }};
    // The virtual devices of a CiA 454 line: the function of the first.
    Mask energyBus{0x6000, QStringLiteral("Supported virtual device"), QString(),
                   [](Window &win, const QString &value) {
                       auto *mask = win.openMask<EB_6000_MaskForm>(QStringLiteral("0x6000"));
                       QVERIFY(mask);
                       Window::choose(mask->functionBox(0), value);
                   },
                   [](ObjectDataBase &db) {
                       QVERIFY(db.setSubIndexValue(0, 0x1000, 0, QStringLiteral("0x000001C6")));
                       add(db, 0x6000, object(QStringLiteral("Supported virtual device"), 8, 7),
                           {sub(QStringLiteral("Number of entries"), 5, QStringLiteral("2")),
                            sub(QStringLiteral("Supported virtual device 1"), 7, QStringLiteral("0x01000106")),
                            sub(QStringLiteral("Supported virtual device 2"), 7, QStringLiteral("0x02000107"))});
                   }};
    // The safety configuration signature: "Calculate", then "Apply CRC
    // checksums" and its question answered Ok.
    Mask signature{0x13FF, QStringLiteral("Safety configuration signature"), QString(),
                   [](Window &win, const QString &) {
                       auto *mask = win.openMask<SafetyConfigurationSignatureForm>(QStringLiteral("0x13ff"));
                       QVERIFY(mask);
                       QTest::mouseClick(mask->findChild<QPushButton *>("btnRecalc"), Qt::LeftButton);
                       Prompt::Message question = ScriptedPrompt::box(
                           QMessageBox::NoIcon,
                           QStringLiteral("Do you really want to take over these values into the sub indices?"),
                           QString(), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
                       question.title.clear();
                       win.prompt.message(question, QMessageBox::Ok);
                       QTest::mouseClick(mask->findChild<QPushButton *>("btnTakeOver"), Qt::LeftButton);
                       QCOMPARE(win.prompt.pending(), 0);
                   },
                   [](ObjectDataBase &db) {
                       addSrdo(db, 1, {"1", "25", "20", "254", "0x101", "0x102"}, {"2", "0x20000108", "0x20010108"});
                       add(db, 0x13FF, object(QStringLiteral("Safety configuration signature"), 8, 6),
                           {sub(QStringLiteral("Highest sub-index supported"), 5, QStringLiteral("1")),
                            sub(QStringLiteral("SRDO1 Signature"), 6, QStringLiteral("0x1234"))});
                   }};
    return {producer, sync, time, nmt, deviceType, carAddOn, consumers, slaves, mapping, energyBus, signature};
}

// The new project of the window with the mask's objects, saved to path.
void startWithObject(Window &win, const Mask &mask, const QString &path)
{
    for (const quint16 index : {mask.index, mask.stored()}) {
        if (win.db().existIndex(0, index) && (mask.build || index == mask.index))
            QVERIFY(win.db().delIndex(0, index, false));
    }
    if (mask.build)
        mask.build(win.db());
    else
        add(win.db(), mask.index, object(mask.name, 7), {sub(mask.name, 7, mask.initial)});
    if (QTest::currentTestFailed())
        return;
    win.desktop.window()->updateLineForms(0, true);
    Desktop::settle();
    win.prompt.file(SaveCaption, path);
    win.desktop.action("actionSave_Project_as")->trigger();
    Desktop::settle();
    QCOMPARE(win.prompt.pending(), 0);
    QVERIFY(!win.desktop.modified());
}

// Leaves the mask shown for another object, which saves it.
void leaveMask(Window &win, quint16 index)
{
    win.click(index == 0x1000 ? QStringLiteral("0x1001") : QStringLiteral("0x1000"));
    Desktop::settle();
}

// The SQLite files open in this process besides the project file itself:
// the working copy of the open project and those of the window's helper
// databases.
QStringList workingCopies(const QString &projectPath)
{
    QStringList files;
    for (const QString &name : QSqlDatabase::connectionNames()) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        const QString file = db.databaseName();
        if (db.isOpen() && QFileInfo(file).isFile()
            && QFileInfo(file).canonicalFilePath() != QFileInfo(projectPath).canonicalFilePath()
            && !files.contains(file))
            files << file;
    }
    files.sort();
    return files;
}

// A click in the middle of the cell, as the user selects it.
void clickIndex(QAbstractItemView *view, const QModelIndex &index)
{
    view->scrollTo(index);
    QCoreApplication::processEvents();
    const QRect rect = view->visualRect(index);
    if (!rect.isValid() || !view->viewport()->rect().contains(rect.center()))
        return;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QCoreApplication::processEvents();
}

// The views of a page as the user sees them now (not the headers, not the
// lists of closed combo boxes).
QList<QAbstractItemView *> shownViews(QWidget *page, bool trees)
{
    QList<QAbstractItemView *> views;
    for (QAbstractItemView *view : page->findChildren<QAbstractItemView *>()) {
        if (qobject_cast<QHeaderView *>(view) || !view->isVisible() || !view->isEnabled() || !view->model())
            continue;
        if (bool(qobject_cast<QTreeView *>(view)) == trees)
            views << view;
    }
    return views;
}

// Every row of every table shown, clicked on a cell that holds no editor
// widget (a click on a check box or a selector would be an edit).
void clickTableRows(QWidget *page)
{
    for (QAbstractItemView *view : shownViews(page, false)) {
        QAbstractItemModel *model = view->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                if (view->indexWidget(index))
                    continue;
                auto *table = qobject_cast<QTableView *>(view);
                if (table && (table->isColumnHidden(column) || table->isRowHidden(row)))
                    continue;
                clickIndex(view, index);
                break;
            }
        }
    }
}

// Every item of every tree shown, each followed by the rows of the tables
// it fills (the SPNs of a PGN, the mask of an object); then every tab of the
// page with its tables.
void walkPage(QWidget *page)
{
    const QList<QAbstractItemView *> trees = shownViews(page, true);
    for (QAbstractItemView *tree : trees) {
        QList<QModelIndex> indexes;
        std::function<void(const QModelIndex &)> collect = [&](const QModelIndex &parent) {
            for (int row = 0; row < tree->model()->rowCount(parent); ++row) {
                const QModelIndex index = tree->model()->index(row, 0, parent);
                indexes << index;
                collect(index);
            }
        };
        collect(QModelIndex());
        for (const QPersistentModelIndex &index : QList<QPersistentModelIndex>(indexes.begin(), indexes.end())) {
            if (!index.isValid())
                continue;
            clickIndex(tree, index);
            clickTableRows(page);
        }
    }
    clickTableRows(page);
    for (QTabWidget *tabs : page->findChildren<QTabWidget *>()) {
        if (!tabs->isVisible())
            continue;
        const int shown = tabs->currentIndex();
        for (int tab = 0; tab < tabs->count(); ++tab) {
            if (!tabs->isTabEnabled(tab) || tab == shown)
                continue;
            tabs->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            clickTableRows(page);
        }
        tabs->setCurrentIndex(shown);
        QCoreApplication::processEvents();
    }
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
    void tabInTextFieldMovesOn_data();
    void tabInTextFieldMovesOn();
    void openedExampleEqualsItsFile_data();
    void openedExampleEqualsItsFile();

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
    // The differences the comparison lists: the object and each sub-index
    // the edit changed or added.
    QTest::addColumn<int>("listed");
    const QList<Mask> all = masks();
    QTest::newRow("0x1017 heartbeat producer") << all.at(0) << QStringLiteral("1500") << 2;
    QTest::newRow("0x1006 SYNC interval") << all.at(1) << QStringLiteral("2000") << 2;
    QTest::newRow("0x1012 time stamp") << all.at(2) << QStringLiteral("0") << 2;
    QTest::newRow("0x1F80 NMT start-up") << all.at(3) << QStringLiteral("1") << 2;
    QTest::newRow("0x1000 device type") << all.at(4) << QStringLiteral("18") << 2;
    QTest::newRow("0x1000 car add-on, 0x6000") << all.at(5) << QStringLiteral("1") << 2;
    QTest::newRow("0x1016 consumer time") << all.at(6) << QString() << 2;
    QTest::newRow("0x1F81 retry factor") << all.at(7) << QStringLiteral("3") << 2;
    QTest::newRow("0x1A00 mapping order") << all.at(8) << QString() << 3;
    QTest::newRow("0x6000 EnergyBus function") << all.at(9) << QStringLiteral("EBC") << 2;
    QTest::newRow("0x13FF Apply CRC checksums") << all.at(10) << QString() << 2;
}

void TestUnsavedChanges::maskEditAsksUntilSaved()
{
    QFETCH(Mask, mask);
    QFETCH(QString, edited);
    QFETCH(int, listed);
    Window win;
    const QString path = mDir.filePath(QStringLiteral("mask%1-%2.qvxp").arg(mask.index, 0, 16).arg(mask.stored(), 0, 16));
    startWithObject(win, mask, path);
    if (QTest::currentTestFailed())
        return;
    const QString before = win.dump(mask.stored());

    mask.edit(win, edited);
    if (QTest::currentTestFailed())
        return;
    leaveMask(win, mask.index);
    QVERIFY2(win.dump(mask.stored()) != before, qPrintable(before));
    // The mask writes without a notice; the marker follows the database.
    QVERIFY(win.desktop.modified());
    win.prompt.message(unsavedQuestion(listed), QMessageBox::Cancel);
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
    for (const char *edition : {"CANopen Corvane", "J1939 Corvane", "CAN Corvane", "EnergyBus Brelvant"}) {
        for (const char *example : {"gateway.qvxp", "engine.qvxp", "pump.qvxt"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(edition), QLatin1String(example))))
                << QString::fromLatin1(edition) << QString::fromLatin1(example);
    }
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
    const quint64 writes = desktop.db()->writeCount();
    // Each working copy as the open left it.
    const QStringList working = workingCopies(path);
    QVERIFY(!working.isEmpty());
    QList<QByteArray> opened;
    for (const QString &file : working) {
        opened << dump(file);
        QVERIFY(!opened.last().isEmpty());
    }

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
            walkPage(desktop.toolBox()->widget(page));
            QCoreApplication::processEvents();
            // A page saves when it is left: a write shows here for the page
            // walked before.
            QVERIFY2(desktop.db()->writeCount() == writes,
                     qPrintable(QStringLiteral("line %1, %2").arg(line).arg(desktop.toolBox()->itemText(page))));
        }
    }
    desktop.choose(0);
    Desktop::settle();
    QVERIFY2(!desktop.modified(), qPrintable(example));
    QCOMPARE(desktop.db()->writeCount(), writes);
    for (int i = 0; i < working.size(); ++i)
        QVERIFY2(dump(working.at(i)) == opened.at(i), qPrintable(working.at(i)));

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

void TestUnsavedChanges::tabInTextFieldMovesOn_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("example");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("field");
    QTest::newRow("device comment") << "CANopen Corvane" << "gateway.qvxp" << 0 << "CANopen Device Description"
                                    << "" << "plainTextEdit";
    QTest::newRow("device sections") << "CANopen Corvane" << "gateway.qvxp" << 0 << "CANopen Device Description"
                                     << "" << "teAdditional";
    QTest::newRow("object description") << "CANopen Corvane" << "pump.qvxt" << 0 << "CANopen Object Dictionary"
                                        << "0x1017" << "textEdit";
    QTest::newRow("sub-index description") << "CANopen Corvane" << "pump.qvxt" << 0 << "CANopen Object Dictionary"
                                           << "0x1018/1 - " << "txtDescription";
    QTest::newRow("PGN description") << "J1939 Corvane" << "engine.qvxp" << 0 << "J1939 Signal Definition"
                                     << "PGN 61444" << "txtPGNDescription";
    QTest::newRow("CAN-ID description") << "CAN Corvane" << "gateway.qvxp" << 2 << "CAN ID Database"
                                        << "ID std 385" << "txtCANIDDescription";
}

// Tab in a comment or description field moves the focus on, as everywhere
// else on the pages, instead of adding an invisible tab character that the
// page then stores: walking a page with Tab changes nothing.
void TestUnsavedChanges::tabInTextFieldMovesOn()
{
    QFETCH(QString, edition);
    QFETCH(QString, example);
    QFETCH(int, line);
    QFETCH(QString, page);
    QFETCH(QString, item);
    QFETCH(QString, field);
    useEdition(edition);
    const QString path = mDir.filePath(example);
    QFile::remove(path);
    QVERIFY(QFile::copy(QStringLiteral(ZVX_SOURCE_DIR "/examples/") + example, path));
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);

    ScriptedPrompt prompt;
    Desktop desktop({QStringLiteral("zvx"), path});
    desktop.session.start();
    Desktop::settle();
    const quint64 writes = desktop.db()->writeCount();
    desktop.choose(line);
    Desktop::settle();
    const int index = desktop.pages().indexOf(page);
    QVERIFY2(index >= 0, qPrintable(desktop.pages().join(QLatin1String(", "))));
    desktop.toolBox()->setCurrentIndex(index);
    Desktop::settle();
    QWidget *shown = desktop.toolBox()->widget(index);
    if (!item.isEmpty()) {
        const QList<QAbstractItemView *> trees = shownViews(shown, true);
        QVERIFY(!trees.isEmpty());
        QAbstractItemModel *model = trees.first()->model();
        // The item is named by the start of its text, below the item named
        // before a slash.
        QModelIndex found;
        for (const QString &part : item.split(QLatin1Char('/'))) {
            const QModelIndex under = found;
            found = QModelIndex();
            std::function<void(const QModelIndex &)> search = [&](const QModelIndex &parent) {
                for (int row = 0; row < model->rowCount(parent) && !found.isValid(); ++row) {
                    const QModelIndex at = model->index(row, 0, parent);
                    if (at.data().toString().startsWith(part))
                        found = at;
                    else
                        search(at);
                }
            };
            search(under);
        }
        QVERIFY2(found.isValid(), qPrintable(item));
        if (auto *tree = qobject_cast<QTreeView *>(trees.first()))
            tree->setExpanded(found.parent(), true);
        clickIndex(trees.first(), found);
        Desktop::settle();
    }
    auto *text = shown->findChild<QAbstractScrollArea *>(field);
    QVERIFY(text && text->isEnabled());
    auto plain = [text] {
        if (auto *edit = qobject_cast<QPlainTextEdit *>(text))
            return edit->toPlainText();
        return qobject_cast<QTextEdit *>(text)->toPlainText();
    };
    const QString before = plain();
    QTest::keyClick(text, Qt::Key_Tab);
    QTest::keyClick(text, Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCOMPARE(plain(), before);

    // Leaving the page saves what it shows.
    desktop.toolBox()->setCurrentIndex(index == 0 ? 1 : 0);
    Desktop::settle();
    QCOMPARE(desktop.db()->writeCount(), writes);
    QVERIFY(!desktop.modified());
    desktop.action("actionQuit")->trigger();
    QCOMPARE(prompt.pending(), 0);
}

void TestUnsavedChanges::openedExampleEqualsItsFile_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("example");
    for (const char *edition : {"CANopen Corvane", "J1939 Corvane", "CAN Corvane", "EnergyBus Brelvant"}) {
        for (const char *example : {"gateway.qvxp", "engine.qvxp", "pump.qvxt"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(edition), QLatin1String(example))))
                << QString::fromLatin1(edition) << QString::fromLatin1(example);
    }
}

// In every edition, an example as opened is its file: nothing marks it
// changed and the comparison with the file lists no difference.
void TestUnsavedChanges::openedExampleEqualsItsFile()
{
    QFETCH(QString, edition);
    QFETCH(QString, example);
    useEdition(edition);
    const QString path = mDir.filePath(example);
    QFile::remove(path);
    QVERIFY(QFile::copy(QStringLiteral(ZVX_SOURCE_DIR "/examples/") + example, path));
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);

    ScriptedPrompt prompt;
    Desktop desktop({QStringLiteral("zvx"), path});
    desktop.session.start();
    Desktop::settle();
    QCOMPARE(desktop.status()->text(), path);
    QVERIFY(!desktop.modified());
    desktop.action("action_Project_Diff")->trigger();
    auto *diff = desktop.window()->findChild<ProjectDiffDialog *>();
    QVERIFY(diff);
    QVERIFY(diff->openSpecificProject(path));
    QCOMPARE(diff->differenceCount(), 0);
    diff->hide();
    desktop.action("actionQuit")->trigger();
    QCOMPARE(prompt.pending(), 0);
}

QTEST_MAIN(TestUnsavedChanges)
#include "tst_unsavedchanges.moc"
