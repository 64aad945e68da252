// Apply on the EnergyBus page over a new project: the build from the
// template, the review in the comparison dialog answered by a scripted
// prompt, and what reaches the project when the review is accepted, taken
// in expert mode or rejected, and when Apply refuses the settings or
// cannot open its template. The built configuration and the EnergyBus
// section of gen_define.h of the accepted project are compared with
// reviewed files in data/ (ZVX_UPDATE_GOLDEN=1 rewrites them).

#include "pavrost.h"
#include "codefinegenerator.h"
#include "cohelper.h"
#include "energybusbuilder.h"
#include "gendefinegenerator.h"
#include "generatedtext.h"
#include "guiresources.h"
#include "modelchecker.h"
#include "objectdatabase.h"
#include "projectdiffdialog.h"
#include "screenshot.h"
#include "scriptedprompt.h"

#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Passed with the dialog's class name when review() scripts the comparison dialog, so a changed
// wording in the page has to be followed here.
const QString ReviewTitle = QStringLiteral("Objects comparison after applying EnergyBus Brelvant settings.");

// Builds the expected message for a refused Apply: a warning with OK as its single button. The
// title is read at the time of the call, so initTestCase() has to set the application name first.
Prompt::Message warning(const QString &text)
{
    Prompt::Message m = ScriptedPrompt::box(QMessageBox::Warning, text, QString(), QMessageBox::Ok, QMessageBox::Ok);
    m.title = QCoreApplication::applicationName();
    return m;
}

// Everything of line 0 that Apply may change, as one comparable text.
QString snapshot(ObjectDataBase *db)
{
    // The prefixes G, D and E keep a key that occurs in more than one settings group apart. The
    // object lines have no prefix and start with the index in hex.
    QStringList lines;
    for (const quint16 index : db->getIndices(0, 0x1000, 0xFFFF))
        for (const quint8 sub : db->getSubIndices(0, index, 0))
            lines << QStringLiteral("%1.%2=%3").arg(index, 4, 16).arg(sub).arg(db->getSubIndexValue(0, index, sub));
    // Key and value go into one two-argument arg() call, so a value that itself contains a place
    // marker such as %1 is not substituted again.
    for (const QString &key : db->getGeneralSettingsKeys())
        lines << QStringLiteral("G %1=%2").arg(key, db->getGeneralSettingsValue(key));
    for (const QString &key : db->getDescriptionSettingsKeys())
        lines << QStringLiteral("D %1=%2").arg(key, db->getDescriptionSettingsValue(key));
    for (const QString &key : db->getEnergyBusKeys())
        lines << QStringLiteral("E %1=%2").arg(key, db->getEnergyBusSettingsValue(key));
    // Sorting makes the text independent of the order in which the database lists its keys, so two
    // snapshots differ only when content differs.
    lines.sort();
    return lines.join(QLatin1Char('\n'));
}

// Compares text line by line with the file data/<name>; with
// ZVX_UPDATE_GOLDEN set the file is rewritten first.
void compareGolden(const QString &text, const QString &name)
{
    // The directory is a string literal from the build, joined to the slash at compile time. It
    // therefore has to be defined with its quotes.
    const QString path = QStringLiteral(ZVX_TEST_DATA_DIR "/") + name;
    // The file object lives in this block alone. It is closed and flushed at the closing brace,
    // before the comparison below reads the same path.
    if (qEnvironmentVariableIsSet("ZVX_UPDATE_GOLDEN")) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
    }
    // Stands after the rewrite, so an empty text fails even in a run that updates the files. The
    // helpers above return an empty string on failure, and this is where that shows. A failed
    // check here leaves this helper only; the calling test function goes on.
    QVERIFY(!text.isEmpty());
    // Comparing lists instead of two long strings makes a failure report the first differing line
    // with its position.
    QCOMPARE(text.split(QLatin1Char('\n')), GeneratedText::read(path).split(QLatin1Char('\n')));
}

// The wizard source and the changed-by-user mark of every sub-index of
// line 0, which the text form leaves out.
QString wizardTable(ObjectDataBase *db)
{
    QStringList lines{QStringLiteral("# index sub-index wizard-source changed-by-user")};
    for (const quint16 index : db->getIndices(0, 0x1000, 0xFFFF)) {
        for (const quint8 sub : db->getSubIndices(0, index, 0)) {
            // Declared inside the loop so that a sub-index starts from default values and nothing
            // is carried over from the one before.
            ObjectDataBase::SUBINDEX_DATA_T r;
            db->getSubIndexData(0, index, sub, r);
            lines << QStringLiteral("0x%1 %2 %3 %4")
                         .arg(index, 4, 16, QLatin1Char('0'))
                         .arg(sub)
                         .arg(r.wizardsource)
                         .arg(r.changedbyuser ? 1 : 0);
        }
    }
    // The join puts no newline after the last row, so one is added to end the file with a complete
    // line.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The database in the text form.
QString textForm(ObjectDataBase *db)
{
    // The directory and the file in it are removed when the function returns, so the content has
    // to be read before that.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("working.qvxt"));
    // An empty result stands for a failed export; compareGolden() turns it into a test failure.
    if (!db->toText(path))
        return QString();
    return GeneratedText::read(path);
}

// The EnergyBus section of gen_define.h written for db by the classic or
// the version 4 generator, up to its closing blank line.
QString energyBusSection(ObjectDataBase *db, bool v4)
{
    // Declared before the generator, so it is destroyed after it and the output directory outlives
    // the object writing into it.
    QTemporaryDir dir;
    std::unique_ptr<DefineSectionWriter> generator;
    if (v4)
        generator = std::make_unique<GenDefineGenerator>();
    else
        generator = std::make_unique<CoDefineGenerator>();
    generator->setOutputDirectory(dir.path());
    generator->setDataBase(db);
    generator->setProjectName(QStringLiteral("Golden"));
    generator->setActiveLine(0);
    // Both failures give an empty section, which compareGolden() refuses. A start result other
    // than 0 counts as a failure.
    if (!generator->checkWritability() || generator->startGeneration() != 0)
        return QString();
    // The header may be read only once the generator has finished, so nothing may be moved between
    // the start and this wait that needs the file.
    generator->wait();
    const QString header = GeneratedText::read(dir.filePath(QStringLiteral("gen_define.h")));
    const int start = header.indexOf(QLatin1String("/* EnergyBus Defines */"));
    const int end = header.indexOf(QLatin1String("\n\n"), start);
    // The two newlines that close the section are kept, hence end + 2. With the marker at 100 and
    // the blank line found at 400, 302 characters are taken. A missing marker or a missing blank
    // line gives an empty string.
    return start < 0 || end < 0 ? QString() : header.mid(start, end + 2 - start);
}

// The values of the section's defines by name, without the "u" suffix.
QMap<QString, QString> defines(const QString &section)
{
    QMap<QString, QString> values;
    // Takes decimal values with the u suffix, one define per line: "#define EB_EBC_CNT 1u" is
    // stored as EB_EBC_CNT with the value 1. Defines in another form are left out, so looking them
    // up later gives an empty string, the same as for a define that was not written.
    static const QRegularExpression line(QStringLiteral("^#define\\s+(\\w+)\\s+(\\d+)u$"),
                                         QRegularExpression::MultilineOption);
    QRegularExpressionMatchIterator it = line.globalMatch(section);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        values.insert(match.captured(1), match.captured(2));
    }
    return values;
}

// The largest list the kind limits of Add allow, entries 10 to 13 with a
// two-digit number; the security device is an ordinary device.
const QStringList LargestList = {
    "1 EnergyBus Controller", "2 Battery", "3 Battery", "4 Motor Controller Unit", "5 Motor Controller Unit",
    "6 Display", "7 Display", "8 Load Monitoring Device", "9 Load Monitoring Device",
    "10 Security Device/Extension", "11 Voltage Converter", "12 Manufacturer specific device (passive)",
    "13 Manufacturer specific device (active)"};

// The common number of external devices per kind above the local ones in
// the largest network Apply accepts for LargestList.
const int LargestExtra = 4;

// The kinds with external devices: key, name in the header, name of the
// controller's entries for them in 0x6000.
const char *const KindDefines[][3] = {
    {"bat", "BATTERY", "Battery Pack - external"},
    {"mcu", "MCU", "Motor  Controller Unit - external"},
    {"hmi", "HMI", "Display - external"},
    {"lmd", "LMD", "Load Monitoring Device - external"},
    {"sec", "SECURITY", "Security Device  - external"},
    {"vc", "VOLT_CONV", "Voltage Controller - external"},
    {"manup", "MANU_P", "Manufacturer specific device (passive) - external"},
    {"manua", "MANU_A", "Manufacturer specific device (active) - external"}};

} // namespace

// Runs Apply of the page against a real database, with dialogs and message boxes answered by a
// scripted prompt. Qt Test runs init() and cleanup() around each test function and each of its
// data rows, so no test sees the project of another. A test prepares the settings, scripts the
// expected answer, calls Apply and then reads the database. The script has to come before Apply,
// because the dialog is answered while Apply is still running.
class TestEnergyBusApply : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void acceptMergesTheBuild();
    void firmwareAttribute_data();
    void firmwareAttribute();
    void rejectLeavesProject();
    void expertModeMergesOnlyHandImports();
    void securityRefusal();
    void boundRefusals_data();
    void boundRefusals();
    void lowEightBitsOfMaximum();
    void deviceTypeTable_data();
    void deviceTypeTable();
    void deviceTypeOfEmptyList();
    void securityExtensionTakesNoPosition();
    void positionsAreRecordedAfresh();
    void templateCannotBeOpened();
    void withoutProjectNothingHappens();
    void acceptedBuildGolden_data();
    void acceptedBuildGolden();
    void namesBesideTheProject_data();
    void namesBesideTheProject();

private:
    void setList(const QStringList &entries);
    // The two-argument form writes an EnergyBus setting and the one-argument form reads it. A
    // failed write marks the test as failed but returns from this method only, so the caller
    // continues.
    void eb(const QString &key, const QString &value) { QVERIFY(mDb->setEnergyBusSettingsValue(key, value)); }
    QString eb(const QString &key) const { return mDb->getEnergyBusSettingsValue(key); }
    // Sets the answer in one row of the attribute table: row 0 is checked through user_changeable,
    // row 2 through bootloader_support.
    void setAttribute(int row, bool yes);
    // Controller, battery and voltage converter in a network of six.
    void standardNetwork();
    // Scripts the review: run acts on the dialog and returns its result.
    void review(std::function<int(QDialog *)> run);
    void reviewClicking(const char *button);
    QString value(quint16 index, quint8 sub) const { return mDb->getSubIndexValue(0, index, sub); }
    // Reads the name through a record that starts with default values.
    QString subName(quint16 index, quint8 sub) const
    {
        ObjectDataBase::SUBINDEX_DATA_T r;
        mDb->getSubIndexData(0, index, sub, r);
        return r.name;
    }

    // The page works on a plain pointer to this database, so the database is declared first and
    // destroyed last.
    std::unique_ptr<ObjectDataBase> mDb;
    std::unique_ptr<Pavrost> mPage;
    std::unique_ptr<ScriptedPrompt> mPrompt;
};

void TestEnergyBusApply::initTestCase()
{
    // warning() takes its expected title from this name.
    QCoreApplication::setApplicationName(QStringLiteral("EnergyBus Brelvant"));
    // The EnergyBus template is among the compiled-in resources, so they have to be registered
    // before a test applies.
    initGuiResources();
}

void TestEnergyBusApply::init()
{
    // The order matters: the page is given the database pointer, so the database has to exist and
    // hold a new project first.
    mDb = std::make_unique<ObjectDataBase>();
    QVERIFY(mDb->createNewDataBase());
    mPage = std::make_unique<Pavrost>();
    QVERIFY(mPage->setProjectDatabase(mDb.get()));
    mPrompt = std::make_unique<ScriptedPrompt>();
}

void TestEnergyBusApply::cleanup()
{
    // The prompt is missing when a check in init() failed before creating it. Answers still
    // pending mean that an expected dialog or message did not appear, which fails the test even if
    // its other checks passed.
    if (mPrompt)
        QCOMPARE(mPrompt->pending(), 0);
    mPrompt.reset();
    // The page goes before the database it points to.
    mPage.reset();
    mDb.reset();
}

void TestEnergyBusApply::setList(const QStringList &list)
{
    // The entries are stored under keys counted from 1, device_1 to device_n, with n in
    // device_cnt. The number at the start of an entry's text follows the same count, so the
    // callers write it to match the position.
    eb(QStringLiteral("device_cnt"), QString::number(list.size()));
    for (int i = 0; i < list.size(); ++i)
        eb(QStringLiteral("device_%1").arg(i + 1), list.at(i));
    // Callers that need further settings write them after setList(), so that they come after this
    // save.
    mPage->saveData();
}

void TestEnergyBusApply::setAttribute(int row, bool yes)
{
    // Column 1 holds the combo box of a row, with no at index 0 and yes at index 1. The change
    // goes through the widget, as a user's choice would, and not through the database.
    auto *table = mPage->findChild<QTableWidget *>("tblConfig");
    auto *box = qobject_cast<QComboBox *>(table->cellWidget(row, 1));
    QVERIFY(box);
    box->setCurrentIndex(yes ? 1 : 0);
}

void TestEnergyBusApply::standardNetwork()
{
    // Three devices are local. With a maximum of six, three external ones remain at 0x80 to 0x82:
    // one battery (2 allowed, 1 local) at 0x80, one voltage converter (2 allowed, 1 local) at 0x81
    // and one more device. Several tests rely on these numbers, and namesBesideTheProject()
    // compares with a reviewed file made from the same list and limits.
    setList({QStringLiteral("1 EnergyBus Controller"), QStringLiteral("2 Battery"),
             QStringLiteral("3 Voltage Converter")});
    eb(QStringLiteral("ebc_max_dev_number"), QStringLiteral("6"));
    eb(QStringLiteral("ebc_max_bat_number"), QStringLiteral("2"));
    eb(QStringLiteral("ebc_max_vc_number"), QStringLiteral("2"));
    eb(QStringLiteral("ebc_in_charger"), QStringLiteral("0"));
    // Marks unapplied changes, so that a test can tell whether Apply cleared the mark.
    eb(QStringLiteral("modificationWithoutApply"), QStringLiteral("1"));
}

void TestEnergyBusApply::review(std::function<int(QDialog *)> run)
{
    // Only queues the answer; run is called later, when Apply opens the dialog. Whatever run
    // captures has to live until then.
    mPrompt->dialog(QStringLiteral("ProjectDiffDialog"), ReviewTitle, run);
}

void TestEnergyBusApply::reviewClicking(const char *button)
{
    // Captured by value below, because the lambda runs after this function has returned.
    const QString name = QLatin1String(button);
    review([name](QDialog *dialog) {
        auto *b = dialog->findChild<QPushButton *>(name);
        // A missing button gives -1, which is neither the accepted nor the rejected result of a
        // QDialog.
        if (!b)
            return -1;
        b->click();
        return dialog->result();
    });
}

void TestEnergyBusApply::acceptMergesTheBuild()
{
    // Checks the whole path of an accepted review: objects, settings of the line being applied,
    // and the settings of a second line, which have to stay as they were.
    standardNetwork();
    // Line 1 of a two-line project, selected by another page.
    QVERIFY(mDb->setGeneralSettingsValue(QStringLiteral("nmtmaster"), QStringLiteral("0,0")));
    // A zero written in hex, which Apply has to replace with 1 as it would a plain 0.
    QVERIFY(mDb->setGeneralSettingsValue(QStringLiteral("event_pdo"), QStringLiteral("0x0")));
    QVERIFY(mDb->setGeneralSettingsValue(QStringLiteral("event_nmt"), QStringLiteral("1")));
    mDb->setDescriptionSettingsLine(1);

    // The screenshot has to be taken before the click, which ends the dialog.
    review([](QDialog *dialog) {
        dialog->resize(1100, 700);
        saveScreenshot(dialog, QStringLiteral("review-energybus"));
        dialog->findChild<QPushButton *>("btnAccept")->click();
        return dialog->result();
    });
    mPage->on_btnApply_clicked();

    QCOMPARE(value(0x1000, 0), QStringLiteral("0x010101c6"));
    // The firmware attribute is not set in this network, so the program control object has to stay
    // out.
    QVERIFY(!mDb->existIndex(0, 0x1F51));
    // Sub-index 0 of arrays and records holds their highest sub-index,
    // except the error field and the receive PDO mappings.
    int checked = 0;
    // Without a gap the highest sub-index and the number of entries say the same. Sub-indices 0 to
    // 3 and 0x80 to 0x82 are seven entries with 130 as the highest, so there a count stored in
    // sub-index 0 would be noticed.
    bool gapSeen = false;
    for (const quint16 index : mDb->getIndices(0, 0x1000, 0xFFFF)) {
        ObjectDataBase::INDEX_DATA_T object;
        mDb->getIndexData(0, index, object);
        // Type 8 is an array and type 9 a record in CANopen; a plain variable keeps its value in
        // sub-index 0 and is skipped.
        if (object.objecttype != 8 && object.objecttype != 9)
            continue;
        const QList<quint8> subs = mDb->getSubIndices(0, index, 0);
        // These objects do not keep their highest sub-index in sub-index 0. One of them, 0x1611,
        // is checked for 0 after the loop.
        if (index == 0x1003 || (index >= 0x1600 && index <= 0x17FF))
            continue;
        // Takes the last list element as the highest sub-index, so it relies on the database
        // listing them in ascending order.
        QCOMPARE(value(index, 0), QString::number(subs.last()));
        gapSeen = gapSeen || subs.last() + 1 != subs.size();
        ++checked;
    }
    // Guards against a loop that passes because it found almost nothing to compare.
    QVERIFY(checked > 10);
    QVERIFY(gapSeen);
    QCOMPARE(value(0x1611, 0), QStringLiteral("0"));

    QCOMPARE(subName(0x6000, 1), QStringLiteral("EnergyBus Controller"));
    QCOMPARE(subName(0x6000, 2), QStringLiteral("Battery"));
    QCOMPARE(subName(0x6000, 3), QStringLiteral("Voltage Converter"));
    // The last of the three external devices, 6 allowed less 3 local, counted from 0x80.
    QVERIFY(mDb->existSubIndex(0, 0x6000, 0x82));
    // A consumer heartbeat entry holds the node id above the low 16 bits and the time in
    // milliseconds in them: 0x7c is node 124 and 0x12c is 300 ms.
    QCOMPARE(value(0x1016, 1), QStringLiteral("0x7c012c"));
    // The entries run up to the maximum number of devices less one, here 6 - 1 = 5.
    QVERIFY(mDb->existSubIndex(0, 0x1016, 5));
    QVERIFY(mDb->existIndex(0, 0x1282));

    QCOMPARE(eb(QStringLiteral("modificationWithoutApply")), QStringLiteral("0"));
    QCOMPARE(eb(QStringLiteral("user_changeable")), QStringLiteral("0"));
    QCOMPARE(mDb->getGeneralSettingsValue(QStringLiteral("event_pdo")), QStringLiteral("1"));
    QCOMPARE(mDb->getGeneralSettingsValue(QStringLiteral("event_lss")), QStringLiteral("1"));
    QCOMPARE(mDb->getGeneralSettingsValue(QStringLiteral("sdo_client_queue_size")), QStringLiteral("20"));
    QCOMPARE(mDb->getGeneralSettingsValue(QStringLiteral("lss_supported")), QStringLiteral("1"));
    // The stored text has one value per line, separated by commas. Apply has to change the first
    // and keep the second.
    QCOMPARE(mDb->getGeneralSettingsValueLine(QStringLiteral("nmtmaster"), 0), QStringLiteral("1"));
    QCOMPARE(mDb->getGeneralSettingsValueLine(QStringLiteral("nmtmaster"), 1), QStringLiteral("0"));
    // The description settings are read for the selected line, so the selection is switched to
    // look at each line in turn.
    mDb->setDescriptionSettingsLine(1);
    QVERIFY(mDb->getDescriptionSettingsValue(QStringLiteral("Granularity")).isEmpty());
    mDb->setDescriptionSettingsLine(0);
    QCOMPARE(mDb->getDescriptionSettingsValue(QStringLiteral("Granularity")), QStringLiteral("8"));
    QCOMPARE(mDb->getDescriptionSettingsValue(QStringLiteral("LSS_Supported")), QStringLiteral("1"));
    // The external battery takes 128, so the voltage converter's block starts at 129.
    QCOMPARE(eb(QStringLiteral("ext_start_pos_vc")), QStringLiteral("129"));
}

void TestEnergyBusApply::firmwareAttribute_data()
{
    QTest::addColumn<bool>("firmware");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
}

void TestEnergyBusApply::firmwareAttribute()
{
    QFETCH(bool, firmware);
    setList({QStringLiteral("1 Battery")});
    // Row 2 is the firmware attribute.
    setAttribute(2, firmware);
    // An earlier Apply left the program download object in the project.
    ObjectDataBase::INDEX_DATA_T download;
    download.name = QStringLiteral("Program control");
    download.objecttype = 8;
    // Both outcomes need the object to be there beforehand: without the attribute Apply has to
    // take it out, with the attribute it has to remain.
    QVERIFY(mDb->addIndex(0, 0x1F51, download));
    // Line 0's node id is empty, line 1's set.
    QVERIFY(mDb->setGeneralSettingsValue(QStringLiteral("co_node_id"), QStringLiteral(",7")));
    reviewClicking("btnAccept");
    mPage->on_btnApply_clicked();
    QCOMPARE(mDb->existIndex(0, 0x1F51), firmware);
    // A battery without a controller; compare 0x010101c6 for the network with a controller in
    // acceptMergesTheBuild().
    QCOMPARE(value(0x1000, 0), QStringLiteral("0x010001c6"));
    QCOMPARE(eb(QStringLiteral("bootloader_support")), firmware ? QStringLiteral("1") : QStringLiteral("0"));
    // Without a controller the node id is filled in.
    QCOMPARE(mDb->getGeneralSettingsValueLine(QStringLiteral("co_node_id"), 0), QStringLiteral("255"));
    QCOMPARE(mDb->getGeneralSettingsValueLine(QStringLiteral("co_node_id"), 1), QStringLiteral("7"));
}

void TestEnergyBusApply::rejectLeavesProject()
{
    standardNetwork();
    // These three settings get values that an accepted Apply would replace: event_pdo with 1,
    // Granularity with 8 and ext_start_pos_vc with 129. An unchanged snapshot therefore shows that
    // none of them was written.
    QVERIFY(mDb->setGeneralSettingsValue(QStringLiteral("event_pdo"), QStringLiteral("0")));
    QVERIFY(mDb->setDescriptionSettingsValue(QStringLiteral("Granularity"), QStringLiteral("0")));
    eb(QStringLiteral("ext_start_pos_vc"), QStringLiteral("200"));
    const QString before = snapshot(mDb.get());
    reviewClicking("btnReject");
    mPage->on_btnApply_clicked();
    QCOMPARE(snapshot(mDb.get()), before);
    // The changes are still unapplied after a rejection, so the mark has to stay.
    QCOMPARE(eb(QStringLiteral("modificationWithoutApply")), QStringLiteral("1"));
}

void TestEnergyBusApply::expertModeMergesOnlyHandImports()
{
    standardNetwork();
    // Row 0 is the attribute behind user_changeable, checked at the end to show that settings are
    // merged in expert mode too.
    setAttribute(0, true);
    ObjectDataBase *project = mDb.get();
    const QList<quint16> before = project->getIndices(0, 0x1000, 0xFFFF);
    // The import goes straight into the project while the dialog is open. In expert mode the built
    // objects are not merged afterwards, so this one sub-index has to be the whole difference in
    // objects.
    review([project](QDialog *dialog) {
        dialog->findChild<QPushButton *>("btnExpert")->click();
        // What the context menu's import does with one sub-index.
        ObjectDataBase::INDEX_DATA_T object;
        object.name = QStringLiteral("Consumer Heartbeat Time");
        object.objecttype = 8;
        project->addIndex(0, 0x1016, object);
        ObjectDataBase::SUBINDEX_DATA_T sub;
        sub.defaultvalue = QStringLiteral("0x7c012c");
        project->addSubIndex(0, 0x1016, 1, sub);
        // Closes the dialog from expert mode, in place of the accept button used in the other
        // tests.
        dialog->findChild<QPushButton *>("pushButton")->click();
        return dialog->result();
    });
    mPage->on_btnApply_clicked();
    // The index lists are compared as wholes. 0x1016 must not be in the new project already, or it
    // would stand twice in the expected list.
    QList<quint16> expected = before;
    expected.append(0x1016);
    std::sort(expected.begin(), expected.end());
    QCOMPARE(mDb->getIndices(0, 0x1000, 0xFFFF), expected);
    // Sub-index 1 alone: Apply must not complete the hand-made object with sub-index 0 or further
    // entries from the build.
    QCOMPARE(mDb->getSubIndices(0, 0x1016, 0), QList<quint8>{1});
    // From here on the settings are checked. Unlike the objects, they are taken over from the
    // build even in expert mode.
    QCOMPARE(mDb->getGeneralSettingsValue(QStringLiteral("event_sync")), QStringLiteral("1"));
    QCOMPARE(mDb->getGeneralSettingsValue(QStringLiteral("sdo_client_queue_supported")), QStringLiteral("1"));
    QCOMPARE(eb(QStringLiteral("user_changeable")), QStringLiteral("1"));
    QCOMPARE(eb(QStringLiteral("ext_start_pos_vc")), QStringLiteral("129"));
    QCOMPARE(eb(QStringLiteral("modificationWithoutApply")), QStringLiteral("0"));
}

void TestEnergyBusApply::securityRefusal()
{
    setList({QStringLiteral("1 EnergyBus Controller"), QStringLiteral("2 Battery")});
    // One security device is allowed in the network, but the list has no security extension, and
    // that combination is refused.
    eb(QStringLiteral("ebc_max_sec_number"), QStringLiteral("1"));
    eb(QStringLiteral("modificationWithoutApply"), QStringLiteral("1"));
    // Taken after the last setting and before Apply, so that any difference comes from Apply
    // itself.
    const QString before = snapshot(mDb.get());
    mPrompt->message(warning(QStringLiteral("Cannot apply configuration. Add a security extension to the EBC in order "
                                            "to use security devices in the network.")),
                     QMessageBox::Ok, QStringLiteral("security-refusal"));
    mPage->on_btnApply_clicked();
    QCOMPARE(snapshot(mDb.get()), before);
}

void TestEnergyBusApply::boundRefusals_data()
{
    // The settings are a flat list of keys and values in turn. The second column is the key that
    // the warning has to name.
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("key");
    QTest::newRow("200 devices") << QStringList{"ebc_max_dev_number", "200"} << "ebc_max_dev_number";
    // One above the largest accepted maximum; acceptedBuildGolden() applies 126 successfully.
    QTest::newRow("127 overall") << QStringList{"ebc_max_dev_number", "127"} << "ebc_max_dev_number";
    QTest::newRow("128 displays") << QStringList{"ebc_max_dev_number", "100", "ebc_max_hmi_number", "128"}
                                  << "ebc_max_hmi_number";
    // One of the 130 batteries is local, so 129 external ones would start at 0x80 and end at
    // 0x100, which no longer fits a one-byte sub-index.
    QTest::newRow("battery past 0xFF") << QStringList{"ebc_max_dev_number", "100", "ebc_max_bat_number", "130"}
                                       << "ebc_max_bat_number";
    QTest::newRow("motor controller into load monitor")
        << QStringList{"ebc_max_dev_number", "20", "ebc_max_lmd_number", "1", "ebc_max_mcu_number", "5"}
        << "ebc_max_mcu_number";
}

void TestEnergyBusApply::boundRefusals()
{
    QFETCH(QStringList, settings);
    QFETCH(QString, key);
    setList({QStringLiteral("1 EnergyBus Controller"), QStringLiteral("2 Battery"),
             QStringLiteral("3 Voltage Converter")});
    // Takes two elements per step; the condition on i + 1 stops before a key without a value.
    for (int i = 0; i + 1 < settings.size(); i += 2)
        eb(settings.at(i), settings.at(i + 1));
    const QString before = snapshot(mDb.get());
    mPrompt->message(warning(QStringLiteral("Cannot apply configuration. The EnergyBus Controller setting \"%1\" does "
                                            "not fit the network.")
                                 .arg(key)),
                     QMessageBox::Ok);
    mPage->on_btnApply_clicked();
    QCOMPARE(snapshot(mDb.get()), before);
}

void TestEnergyBusApply::lowEightBitsOfMaximum()
{
    setList({QStringLiteral("1 EnergyBus Controller"), QStringLiteral("2 Battery"),
             QStringLiteral("3 Voltage Converter")});
    // 300 is 256 + 44, so the low eight bits leave 44 and the settings are accepted. The 200 in
    // boundRefusals_data() fits into eight bits unchanged and is refused.
    eb(QStringLiteral("ebc_max_dev_number"), QStringLiteral("300"));
    reviewClicking("btnAccept");
    mPage->on_btnApply_clicked();
    // 44 devices: 41 external ones from 0x80, heartbeat entries 3 to 43.
    QVERIFY(mDb->existSubIndex(0, 0x6000, 0x80 + 40));
    QVERIFY(!mDb->existSubIndex(0, 0x6000, 0x80 + 41));
    QVERIFY(mDb->existSubIndex(0, 0x1016, 43));
    QVERIFY(!mDb->existSubIndex(0, 0x1016, 44));
}

void TestEnergyBusApply::deviceTypeTable_data()
{
    // The rows show how the value is put together on the base 0x000001c6: 0x01000000 for a
    // battery, a controller or an active manufacturer device, a further 0x00010000 for the
    // controller, 0x02000000 for changeable and 0x04000000 for the functionality flag.
    QTest::addColumn<QStringList>("built");
    QTest::addColumn<bool>("changeable");
    QTest::addColumn<bool>("functionality");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("empty") << QStringList{} << false << false << 0x000001c6u;
    QTest::newRow("battery") << QStringList{"bat"} << false << false << 0x010001c6u;
    QTest::newRow("controller") << QStringList{"ebc"} << false << false << 0x010101c6u;
    QTest::newRow("changeable") << QStringList{} << true << false << 0x020001c6u;
    QTest::newRow("functionality") << QStringList{"hmi"} << false << true << 0x040001c6u;
    QTest::newRow("active manufacturer") << QStringList{"manua", "manup"} << false << false << 0x010001c6u;
    QTest::newRow("passive kinds") << QStringList{"vc", "lmd", "sec", "manup"} << false << false << 0x000001c6u;
}

void TestEnergyBusApply::deviceTypeTable()
{
    QFETCH(QStringList, built);
    QFETCH(bool, changeable);
    QFETCH(bool, functionality);
    QFETCH(quint32, expected);
    QMap<QString, quint8> counts;
    // Kinds that are not in the row stay out of the map entirely, so the function also has to cope
    // with missing keys.
    for (const QString &kind : built)
        counts[kind] = 1;
    QCOMPARE(Pavrost::deviceTypeValue(counts, changeable, functionality), expected);
}

void TestEnergyBusApply::deviceTypeOfEmptyList()
{
    // The new project has no device list, and Apply still opens the review and builds. The value
    // keeps its leading zeros in the project.
    reviewClicking("btnAccept");
    mPage->on_btnApply_clicked();
    QCOMPARE(value(0x1000, 0), QStringLiteral("0x000001c6"));
}

void TestEnergyBusApply::securityExtensionTakesNoPosition()
{
    setList({QStringLiteral("1 EnergyBus Controller"), QStringLiteral("2 Security Device/Extension"),
             QStringLiteral("3 Voltage Converter")});
    // The key carries the list position of the security device, here 2. The value 0 makes it an
    // extension of the controller; the largest list uses 1 for an ordinary device.
    eb(QStringLiteral("sec_2_kind"), QStringLiteral("0"));
    reviewClicking("btnAccept");
    mPage->on_btnApply_clicked();
    QCOMPARE(mPage->builder().securityExtensionPosition(), qint8(2));
    QCOMPARE(subName(0x6000, 1), QStringLiteral("EnergyBus Controller"));
    // The converter is third in the list but second in 0x6000, since the extension gets no entry.
    // int_offset_vc below follows the entries, not the list.
    QCOMPARE(subName(0x6000, 2), QStringLiteral("Voltage Converter"));
    QVERIFY(!mDb->existSubIndex(0, 0x6000, 3));
    QCOMPARE(eb(QStringLiteral("int_offset_vc")), QStringLiteral("2"));
}

void TestEnergyBusApply::positionsAreRecordedAfresh()
{
    standardNetwork();
    // A position left over from an earlier list. Apply has to overwrite it with 2, the battery's
    // place in this network.
    eb(QStringLiteral("int_offset_bat"), QStringLiteral("9"));
    reviewClicking("btnAccept");
    mPage->on_btnApply_clicked();
    QCOMPARE(eb(QStringLiteral("int_offset_bat")), QStringLiteral("2"));
    QCOMPARE(eb(QStringLiteral("ext_start_pos_bat")), QStringLiteral("128"));
}

void TestEnergyBusApply::templateCannotBeOpened()
{
    standardNetwork();
    const QString before = snapshot(mDb.get());
    mPrompt->message(warning(QStringLiteral("Cannot apply configuration. The EnergyBus template cannot be opened.")),
                     QMessageBox::Ok);
    // Without the compiled-in resources the template's path names nothing.
    Q_CLEANUP_RESOURCE(zvx_gui);
    mPage->on_btnApply_clicked();
    // Comes before the checks, because a failed check returns at once and would leave the later
    // tests without their template.
    initGuiResources();
    QCOMPARE(snapshot(mDb.get()), before);
    QCOMPARE(eb(QStringLiteral("modificationWithoutApply")), QStringLiteral("1"));
}

void TestEnergyBusApply::withoutProjectNothingHappens()
{
    // Any question or review would fail the test through the scripted prompt.
    Pavrost page;
    page.on_btnApply_clicked();
    // The count is read with value(), which gives 0 for a kind that was not counted, so nothing
    // has to be built for this check.
    QCOMPARE(page.builder().componentCounts().value(QStringLiteral("bat")), quint8(0));
}

void TestEnergyBusApply::acceptedBuildGolden_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("working");
    QTest::newRow("controller, battery, voltage converter")
        << QStringList{"1 EnergyBus Controller", "2 Battery", "3 Voltage Converter"}
        << QStringList{"ebc_max_dev_number", "6", "ebc_max_bat_number", "2", "ebc_max_vc_number", "2",
                       "ebc_in_charger", "0"}
        << "apply_controller" << true;
    // The largest maxima Apply accepts for this list.
    QStringList largest{"ebc_max_dev_number", "126", "sec_10_kind", "1"};
    // The number of devices per kind in LargestList without the controller, 12 of its 13 entries.
    // A change to that list has to be repeated here, or the limits no longer leave LargestExtra
    // external devices per kind.
    const QMap<QString, int> local = {{"bat", 2}, {"mcu", 2}, {"hmi", 2}, {"lmd", 2},
                                      {"sec", 1}, {"vc", 1},  {"manup", 1}, {"manua", 1}};
    // Two local batteries and four external ones give ebc_max_bat_number 6.
    for (auto it = local.cbegin(); it != local.cend(); ++it)
        largest << QStringLiteral("ebc_max_%1_number").arg(it.key()) << QString::number(it.value() + LargestExtra);
    // The last column is false, so this row compares the generated header and not the working
    // database.
    QTest::newRow("largest list") << LargestList << largest << "apply_largest" << false;
}

void TestEnergyBusApply::acceptedBuildGolden()
{
    QFETCH(QStringList, list);
    QFETCH(QStringList, settings);
    QFETCH(QString, name);
    QFETCH(bool, working);
    setList(list);
    for (int i = 0; i + 1 < settings.size(); i += 2)
        eb(settings.at(i), settings.at(i + 1));

    // Filled inside the dialog and compared after Apply. The references captured below stay valid
    // because Apply runs the lambda before this function ends.
    QString text, table;
    review([&](QDialog *dialog) {
        auto *diff = qobject_cast<ProjectDiffDialog *>(dialog);
        // The working database is taken from the dialog, so without the expected dialog type or
        // its second database there is nothing to compare.
        if (!diff || !diff->additionalDatabase())
            return -1;
        // Read before the click, while the dialog still offers the built database next to the
        // project.
        if (working) {
            table = wizardTable(diff->additionalDatabase());
            text = textForm(diff->additionalDatabase());
        }
        dialog->findChild<QPushButton *>("btnAccept")->click();
        return dialog->result();
    });
    mPage->on_btnApply_clicked();
    if (working) {
        compareGolden(text, name + QStringLiteral("_working.qvxt"));
        compareGolden(table, name + QStringLiteral("_wizard.txt"));
    }

    const QString section = energyBusSection(mDb.get(), false);
    compareGolden(section, name + QStringLiteral("_gendefine.h"));
    // Both generators have to write the same section, so one reviewed file serves them both.
    QCOMPARE(energyBusSection(mDb.get(), true), section);

    // The section matches the build: the devices and their kinds as built,
    // the local blocks where each kind's first device stands, the external
    // blocks where the controller's entries for them start.
    const QMap<QString, QString> values = defines(section);
    const EnergyBusBuilder &built = mPage->builder();
    // Read by index from 1 below, so that an index in this list is also the sub-index of the
    // device in 0x6000.
    const QStringList positions = built.virtualDevicePositions();
    QCOMPARE(values.value(QStringLiteral("EB_VIRTUAL_DEV_CNT")), QString::number(list.size()));
    QVERIFY(mDb->existSubIndex(0, 0x6000, quint8(list.size())));
    // The entry after the last local device has to be missing: 4 for the list of three and 14 for
    // the list of thirteen.
    QVERIFY(!mDb->existSubIndex(0, 0x6000, quint8(list.size() + 1)));
    QCOMPARE(values.value(QStringLiteral("EB_EBC_CNT")), QStringLiteral("1"));
    QCOMPARE(values.value(QStringLiteral("EB_NETWORK_VIRTUAL_DEV_CNT")),
             QString::number(EnergyBusBuilder::maxDeviceNumber(mDb.get())));
    for (const auto &kind : KindDefines) {
        const QString key = QLatin1String(kind[0]);
        const QString define = QLatin1String(kind[1]);
        const int count = built.componentCount(key);
        // A kind that was not built has no count define, so an empty string is expected instead of
        // 0.
        QCOMPARE(values.value(QStringLiteral("EB_%1_CNT").arg(define)), count ? QString::number(count) : QString());
        if (count) {
            // Looks for the first device of the kind. In the largest list the motor controllers
            // are entries 4 and 5, so the search stops at 4.
            int first = 1;
            while (first < positions.size() && COHelper::convertEBType(Pavrost::entryKind(positions.at(first))) != key)
                ++first;
            // Keeps the at() calls below within the list when the kind was counted but is not
            // found.
            QVERIFY2(first < positions.size(), qPrintable(define));
            QCOMPARE(values.value(QStringLiteral("EB_LOCAL_%1_SUBIDX_OFFS").arg(define)), QString::number(first));
            QCOMPARE(subName(0x6000, quint8(first)), Pavrost::entryKind(positions.at(first)));
        }
        const int external = built.externalCount(mDb.get(), key);
        // Without external devices there is no block in 0x6000 to compare the network offset with.
        if (external == 0)
            continue;
        // A missing define reads as 0, and sub-index 0 does not carry the label, so the next check
        // fails.
        const int offset = values.value(QStringLiteral("EB_NETWORK_%1_SUBIDX_OFFS").arg(define)).toInt();
        const QString label = QLatin1String(kind[2]);
        QCOMPARE(subName(0x6000, quint8(offset)), label);
        // Four external devices from 0x80 end at 0x83. The first and last entry have to carry the
        // label and the neighbours must not, which fixes both the start and the length of the
        // block.
        QCOMPARE(subName(0x6000, quint8(offset + external - 1)), label);
        // A block at 0x80 is the first one, so it has no external entry before it to compare.
        QVERIFY2(offset == 0x80 || subName(0x6000, quint8(offset - 1)) != label, qPrintable(define));
        QVERIFY2(subName(0x6000, quint8(offset + external)) != label, qPrintable(define));
    }
}

void TestEnergyBusApply::namesBesideTheProject_data()
{
    // The columns are where the project already uses a name, the names it uses, the root the build
    // has to give up and the root it takes instead. An empty root means that nothing is renamed.
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("renamed");
    QTest::newRow("manufacturer object named like a root") << "object" << "ebData" << "ebData" << "ebData_2";
    // The project holds one full expression, yet the whole root is renamed, so that the build's
    // names stay together under one root.
    QTest::newRow("manufacturer object holding a build's expression")
        << "object" << "ebEbcData[0].energyBusState" << "ebEbcData" << "ebEbcData_2";
    // With ebData and ebData_2 both in use, the next free number is 3.
    QTest::newRow("the count taken as well") << "object" << "ebData,ebData_2" << "ebData" << "ebData_3";
    QTest::newRow("SPN of another line") << "spn" << "tavrinVendorId" << "tavrinVendorId" << "tavrinVendorId_2";
    QTest::newRow("raw CAN signal of another line") << "signal" << "ebData.level" << "ebData" << "ebData_2";
    // ebDatas merely begins like ebData and is a different identifier, so the build keeps its
    // names.
    QTest::newRow("a name of its own") << "object" << "ebDatas" << "" << "";
}

void TestEnergyBusApply::namesBesideTheProject()
{
    QFETCH(QString, holder);
    QFETCH(QString, held);
    QFETCH(QString, root);
    QFETCH(QString, renamed);

    // What the project keeps: manufacturer objects of line 0 (they survive
    // every Apply), or an SPN or signal of line 1.
    const QStringList heldNames = held.split(QLatin1Char(','));
    // One object per held name, from 0x2000 upwards. The comparison below leaves out 0x2000 to
    // 0x200F, so a row may hold up to 16 names.
    if (holder == QLatin1String("object")) {
        for (int i = 0; i < heldNames.size(); ++i) {
            const quint16 index = quint16(0x2000 + i);
            ObjectDataBase::INDEX_DATA_T object;
            object.name = QStringLiteral("Kept %1").arg(i);
            object.datatype = 5;
            QVERIFY(mDb->addIndex(0, index, object));
            ObjectDataBase::SUBINDEX_DATA_T sub;
            sub.name = object.name;
            sub.datatype = 5;
            sub.accesstype = QStringLiteral("rw");
            sub.implementation = 2;
            sub.varname = heldNames.at(i);
            QVERIFY(mDb->addSubIndex(0, index, 0, sub));
        }
    } else {
        // The second line has to exist before anything can be added to it.
        QVERIFY(mDb->addNode(1, ObjectDataBase::NODE_DATA_T()));
        if (holder == QLatin1String("spn")) {
            QVERIFY(mDb->setGeneralSettingsValue(QStringLiteral("line1type"), QStringLiteral("2")));
            ObjectDataBase::PGN group;
            // The same direction is used again when the SPN is added, because it is part of what
            // identifies the group.
            group.direction = 0x77;
            QVERIFY(mDb->addPGN(1, 0xFF00, group));
            ObjectDataBase::SPN spn;
            spn.name = QStringLiteral("Vendor");
            spn.datatype = 7;
            spn.varname = held;
            QVERIFY(mDb->addSPN(1, 0xFF00, 0x77, 520192, spn));
        } else {
            QVERIFY(mDb->setGeneralSettingsValue(QStringLiteral("line1type"), QStringLiteral("4")));
            ObjectDataBase::CANID message;
            // As with the group above, the element is added under the same identifier and
            // direction.
            message.direction = 0x77;
            QVERIFY(mDb->addCANID(1, 0x181, message));
            ObjectDataBase::DataElement element;
            element.name = QStringLiteral("Level");
            element.datatype = 5;
            element.varname = held;
            QVERIFY(mDb->addDataElement(1, 0x181, 0x77, 1, element));
        }
    }

    // The names the build gives in a project of its own, from the reviewed
    // working database of the same network.
    QMap<QString, QString> expected;
    // Reads lines such as 0x1000\0x0\varname=abc. The first capture is the index and sub-index,
    // the second the variable name; lines with an empty name do not match.
    static const QRegularExpression varname(QStringLiteral("^(0x[0-9a-f]+\\\\0x[0-9a-f]+)\\\\varname=(.+)$"),
                                            QRegularExpression::MultilineOption);
    QRegularExpressionMatchIterator it =
        varname.globalMatch(GeneratedText::read(QStringLiteral(ZVX_TEST_DATA_DIR "/apply_controller_working.qvxt")));
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QString name = match.captured(2);
        // The root counts as used when it is the whole name or is followed by a bracket or a dot.
        // With the root ebData, ebData[0].level becomes ebData_2[0].level, while ebDatas stays.
        if (!root.isEmpty() && (name == root || name.startsWith(root + QLatin1Char('['))
                                || name.startsWith(root + QLatin1Char('.'))))
            name.replace(0, root.size(), renamed);
        expected.insert(match.captured(1), name);
    }
    // Guards against a pattern that no longer fits the file, which would leave little or nothing
    // to compare.
    QVERIFY(expected.size() > 100);

    // Collects the names in the project under keys of the same form as in the reviewed file:
    // lower-case hex without padding. It reads the database at each call and so serves both runs
    // of Apply.
    auto built = [this] {
        QMap<QString, QString> names;
        for (const quint16 index : mDb->getIndices(0, 0x1000, 0xFFFF)) {
            // The project's own objects are not in the reviewed file and are checked separately.
            if (index >= 0x2000 && index < 0x2010)
                continue;
            for (const quint8 sub : mDb->getSubIndices(0, index, 0)) {
                ObjectDataBase::SUBINDEX_DATA_T r;
                mDb->getSubIndexData(0, index, sub, r);
                // Empty names are left out because the pattern above does not collect them either.
                if (!r.varname.isEmpty())
                    names.insert(QStringLiteral("0x%1\\0x%2").arg(index, 0, 16).arg(sub, 0, 16), r.varname);
            }
        }
        return names;
    };

    // Has to describe the same network as the first row of acceptedBuildGolden_data(), whose
    // working database supplies the expected names.
    standardNetwork();
    // This test presses the real button, so the connection from the button to the slot is covered
    // as well.
    auto *apply = mPage->findChild<QPushButton *>("btnApply");
    QVERIFY(apply);
    reviewClicking("btnAccept");
    apply->click();
    QCOMPARE(built(), expected);

    // The project keeps its own names, and the check takes every name.
    if (holder == QLatin1String("object")) {
        for (int i = 0; i < heldNames.size(); ++i) {
            ObjectDataBase::SUBINDEX_DATA_T r;
            QVERIFY(mDb->getSubIndexData(0, quint16(0x2000 + i), 0, r));
            QCOMPARE(r.varname, heldNames.at(i));
        }
    }
    ModelChecker checker;
    // Connected before the checks start, so that no finding is missed.
    QSignalSpy spy(&checker, &ModelChecker::newError);
    bool corrected = false;
    checker.startGlobalCheck(mDb.get());
    checker.startCANopenCheck(0, mDb.get(), corrected);
    QStringList refused;
    for (const QList<QVariant> &finding : spy) {
        const QString text = finding.at(0).toString();
        // Findings about other matters are ignored; those that mention a variable are collected
        // and shown together if the test fails.
        if (text.contains(QLatin1String("variable")))
            refused << text;
    }
    QVERIFY2(refused.isEmpty(), qPrintable(refused.join('\n')));

    // Applied again, the build finds its own names free and keeps them.
    reviewClicking("btnAccept");
    // A build that took its own earlier names for foreign ones would move on from ebData_2 to
    // ebData_3 here.
    apply->click();
    QCOMPARE(built(), expected);
}

// Supplies main() with the application object that the widgets need. The include after it is
// required because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestEnergyBusApply)
#include "tst_energybusapply.moc"
