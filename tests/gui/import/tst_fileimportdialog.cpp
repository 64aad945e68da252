// The object import dialog on two databases: the kinds of source and their
// importers, the range fields of the editions, Read and its failures, Import
// with offset, highest sub-index and implementation kind, the copy and delete
// lines of a CSV source, the file information of an EDS file, and the rules
// every imported object passes through.

#include "screenshot.h"
#include "edsimporter.h"
#include "fileimportdialog.h"
#include "modelchecker.h"
#include "objectdatabase.h"
#include "scriptedprompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using Index = ObjectDataBase::INDEX_DATA_T;
using Sub = ObjectDataBase::SUBINDEX_DATA_T;

namespace {

constexpr quint8 Staging = 255;
// The title under which the scripted prompt expects the file dialog.
const QString Picker = QStringLiteral("Select file");

QString fixture(const QString &name)
{
    // The directory is a string macro set at build time; it is joined to the slash as adjacent
    // literals before QStringLiteral sees it.
    return QStringLiteral(ZVX_TEST_DATA_DIR "/") + name;
}

QByteArray fileContent(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array and no error, so a missing fixture shows
    // up later as a failed Read.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Index object(const QString &name, qint32 code)
{
    // The code is the CANopen object code: 7 for a variable, 8 for an array, 9 for a record. The
    // rules for names and for sub-index 0 depend on it. Other fields keep the defaults of the
    // record.
    Index record;
    record.name = name;
    record.objecttype = code;
    return record;
}

Sub sub(const QString &name, quint16 dataType, const QString &access = QStringLiteral("rw"),
        const QString &varname = QString(), quint8 kind = 0)
{
    // The data type is the CANopen type number, such as 5 for UNSIGNED8, 9 for VISIBLE_STRING and
    // 15 for DOMAIN. In the kind, 0 is a managed variable, 1 a managed constant and 2 an
    // application variable, which is why the default of 0 comes with an empty variable name.
    Sub record;
    record.name = name;
    record.datatype = dataType;
    record.accesstype = access;
    record.varname = varname;
    record.implementation = kind;
    return record;
}

// The "File error" box of Read.
Prompt::Message fileError(const QString &informative)
{
    Prompt::Message box;
    box.icon = QMessageBox::Warning;
    box.title = QCoreApplication::applicationName();
    box.text = QStringLiteral("File error");
    // The one part that differs between an unreadable file and an unsupported format; everything
    // else in the box is the same.
    box.informativeText = informative;
    box.buttons = QMessageBox::Ok;
    box.defaultButton = QMessageBox::Ok;
    return box;
}

} // namespace

// Objects take two steps: Read runs an importer that fills the staging line of the additional
// database and lists what it found, then Import copies the selected entries to the current line of
// the project and applies the naming and kind rules. Most tests drive both steps through the
// widgets with pick, read, selectAll and import, then read the project back; the later ones also
// call the dialog's rule methods directly on objects placed in the project. Every test starts with
// fresh databases, cleared settings and a new dialog.
class tst_FileImportDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sourceKinds_data();
    void sourceKinds();
    void choosingASource();
    void unreadableSource();
    void rangeByEdition_data();
    void rangeByEdition();
    void importOffsetAndHighestSub_data();
    void importOffsetAndHighestSub();
    void profileCopies();
    void projectSource_data();
    void projectSource();
    void csvCopyAndDeleteLines_data();
    void csvCopyAndDeleteLines();
    void csvRowsNotTaken();
    void edsFileAndDeviceInfo();
    void dcfReadsParameterValues();
    void brokenEds();
    void progressWindow();
    void closeDuringRead();
    void derivedNames();
    void managedChoice();
    void managedChoiceOnStrings();
    void applicationChoice();
    void derivedNamesAreUnique();
    void keepChoiceNames_data();
    void keepChoiceNames();
    void subIndexZero();
    void sub0CountsAtRunTime_data();
    void sub0CountsAtRunTime();
    void wizardAttributes();
    void refusedAtImport_data();
    void refusedAtImport();
    void rangeHoldsForPdoObjects_data();
    void rangeHoldsForPdoObjects();

private:
    // Looks the widget up by object name and type. A wrong name or type ends the whole run with
    // the name in the message, so callers can use the pointer without a check.
    template <typename T> T *widget(const char *name) const
    {
        T *w = dialog->findChild<T *>(QLatin1String(name));
        if (!w)
            qFatal("no widget %s", name);
        return w;
    }
    // Creates the file in the temporary directory under the given name. The name matters as much
    // as the content, because the suffix decides which importer Read takes. A short write ends the
    // run and does not leave a cut file to be read.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = tmp.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    void pick(const QString &path)
    {
        // The answer is scripted before the click because the file dialog opens within it. An
        // empty path stands for a cancelled dialog.
        prompt->file(Picker, path);
        QTest::mouseClick(widget<QPushButton>("btnSelectFile"), Qt::LeftButton);
    }
    // Clicks Read and waits for its end.
    void read()
    {
        QTest::mouseClick(widget<QPushButton>("btnRead"), Qt::LeftButton);
        // The importer runs beside the dialog, and its end arrives through the event loop, which
        // this macro keeps running while it polls. Where Read refuses the file at once, the button
        // is already enabled and the check passes without waiting.
        QTRY_VERIFY(widget<QPushButton>("btnRead")->isEnabled());
    }
    QStringList entries() const
    {
        QStringList texts;
        auto *list = widget<QListWidget>("lbObjects");
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
    void selectAll() { widget<QListWidget>("lbObjects")->selectAll(); }
    // Import is done when the click returns, so results can be compared right after it, unlike
    // those of Read.
    void import() { QTest::mouseClick(widget<QPushButton>("btnImport"), Qt::LeftButton); }
    // Read and Import write their outcome to the same label, so it has to be read before the next
    // of the two runs.
    QString result() const { return widget<QLabel>("lblObjCount")->text(); }
    Sub projectSub(quint16 index, quint8 number) const
    {
        Sub record;
        project->getSubIndexData(0, index, number, record);
        return record;
    }
    // The dialog reads the application name and the stored settings as it is made, so both have to
    // be in place before this call. A test that changes them deletes the dialog and calls this
    // again.
    void makeDialog()
    {
        dialog = new FileImportDialog;
        QVERIFY(dialog->setProjectDatabase(project));
        QVERIFY(dialog->setAdditionalDatabase(additional));
        QVERIFY(dialog->setCurrentLine(0));
        dialog->show();
    }

    // Lives as long as the test object, so files written by one data function or test are still
    // there for a later one; it removes its directory at the end.
    QTemporaryDir tmp;
    QString sourceProject;
    ScriptedPrompt *prompt = nullptr;
    ObjectDataBase *project = nullptr;
    ObjectDataBase *additional = nullptr;
    // A guarded pointer, because the dialog can delete itself when it is closed during a Read. It
    // then turns null, which closeDuringRead waits for and which makes the delete in cleanup
    // harmless.
    QPointer<FileImportDialog> dialog;
};

void tst_FileImportDialog::initTestCase()
{
    // QSettings without arguments finds its storage by organization and application name, so the
    // organization is set before the first use.
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
    // A project file whose line 0 holds one object, as a source.
    sourceProject = tmp.filePath(QStringLiteral("source.qvxp"));
    ObjectDataBase source;
    QVERIFY(source.createNewDataBase());
    QVERIFY(source.addNode(0, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(source.addIndex(0, 0x2000, object(QStringLiteral("Project object"), 7)));
    // Kind 2 with the name "keep" differs from what the managed choice would give, kind 0 and no
    // name, so projectSource can tell whether the file's own kinds were kept or replaced.
    QVERIFY(source.addSubIndex(0, 0x2000, 0,
                               sub(QStringLiteral("Project object"), 7, QStringLiteral("rw"), QStringLiteral("keep"), 2)));
    // A second line with another object, so that the source line chosen in the dialog can be told
    // from the result.
    QVERIFY(source.addNode(1, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(source.addIndex(1, 0x2100, object(QStringLiteral("Line 1 object"), 7)));
    QVERIFY(source.addSubIndex(1, 0x2100, 0, sub(QStringLiteral("Line 1 object"), 7)));
    QVERIFY(source.saveDataBase(sourceProject));
}

void tst_FileImportDialog::init()
{
    // Set again for every test because rangeByEdition changes it. It has to come before the
    // clearing, which otherwise would empty the settings of another application name, and before
    // makeDialog, which reads it.
    QCoreApplication::setApplicationName(QStringLiteral("CANopen Corvane"));
    QSettings().clear();
    prompt = new ScriptedPrompt;
    project = new ObjectDataBase;
    QVERIFY(project->createNewDataBase());
    QVERIFY(project->addNode(0, ObjectDataBase::NODE_DATA_T()));
    additional = new ObjectDataBase;
    QVERIFY(additional->createNewDataBase());
    QVERIFY(additional->addNode(0, ObjectDataBase::NODE_DATA_T()));
    makeDialog();
}

void tst_FileImportDialog::cleanup()
{
    // The dialog goes first since it works on both databases and its boxes run through the prompt.
    // The pointer is null if the dialog has already deleted itself, and deleting null does
    // nothing.
    delete dialog.data();
    QCOMPARE(prompt->pending(), 0);
    delete prompt;
    delete additional;
    delete project;
}

// The option box and the source-line widgets follow the kind of source, and
// Read takes its importer from the suffixes (or refuses the file).
void tst_FileImportDialog::sourceKinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("optionEnabled");
    QTest::addColumn<bool>("sourceLine");
    // The first entry Read lists; empty: the format is refused.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("implementation");
    // The implementation choice is offered: not where Import takes the
    // project file's own kinds.
    QTest::addColumn<bool>("choiceOffered");

    const QByteArray eds = fileContent(fixture(QStringLiteral("three.eds")));
    const QByteArray csv = "index,sub,objectcode,datatype,edsname,varname,access,value\n"
                           "0x2000,0,VARIABLE,UNSIGNED8,From list,,rw,1\n";
    const QByteArray xdd = "<?xml version=\"1.0\"?>\n<ISO15745ProfileContainer><ISO15745Profile><ProfileBody>"
                           "<ApplicationLayers><CANopenFDObjectList>"
                           "<CANopenFDDataObject index=\"2000\" name=\"Described\" objectType=\"7\" dataType=\"0007\">"
                           "<CANopenFDDataElement subIndex=\"00\" name=\"Described\" dataType=\"0007\"/>"
                           "</CANopenFDDataObject></CANopenFDObjectList></ApplicationLayers>"
                           "</ProfileBody></ISO15745Profile></ISO15745ProfileContainer>\n";
    const QByteArray codb = "2000::Profile object:optional::VAR::UNSIGNED8::rw:m:::::::::0::n:\n";
    const QByteArray qvxp = fileContent(sourceProject);
    const QString copies = QStringLiteral("Include object copies");
    // The doubled ampersand is how a Qt button text writes a plain one; a single one would mark a
    // shortcut letter. The text() of the check box returns it doubled as well.
    const QString info = QStringLiteral("Import FileInfo && DeviceInfo");
    const QString kinds = QStringLiteral("Ignore implementation types in project file");

    QTest::newRow("codb") << "profile.codb" << codb << copies << true << false << "0x2000 - Profile object" << 0 << true;
    QTest::newRow("eds") << "device.eds" << eds << info << true << false << "0x2000 - Speed" << 0 << true;
    // The same content as the row above with the suffix in capitals: the kind is found without
    // regard to case.
    QTest::newRow("dcf") << "device.DCF" << eds << info << true << false << "0x2000 - Speed" << 0 << true;
    QTest::newRow("xdd") << "device.xdd" << xdd << "" << false << false << "0x2000 - Described" << 0 << true;
    QTest::newRow("qvxp") << "other.qvxp" << qvxp << kinds << true << true << "0x2000 - Project object" << 0 << false;
    // The backup copy of a project file has two suffixes that count together, and it is treated in
    // every respect like the project file itself.
    QTest::newRow("qvxp.bak") << "other.qvxp.bak" << qvxp << kinds << true << true << "0x2000 - Project object" << 0 << false;
    // A list carries kinds of its own, so after its Read the implementation choice stands at index
    // 2, "keep as in source", while the other rows stay at 0. The choice remains open to the user,
    // unlike for a project file.
    QTest::newRow("csv") << "list.csv" << csv << " " << false << false << "0x2000 - From list" << 2 << true;
    QTest::newRow("icsv") << "list.icsv" << csv << " " << false << false << "0x2000 - From list" << 2 << true;
    // Holds the same valid list as the csv row, so the refusal can come only from the name and not
    // from the content.
    QTest::newRow("other") << "notes.txt" << csv << " " << false << false << "" << 0 << true;
    // Everything after the first dot is taken as the suffix, here "b.codb", which is no known kind
    // although the file ends in .codb.
    QTest::newRow("a.b.codb") << "a.b.codb" << codb << " " << false << false << "" << 0 << true;
}

void tst_FileImportDialog::sourceKinds()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, option);
    QFETCH(bool, optionEnabled);
    QFETCH(bool, sourceLine);
    QFETCH(QString, entry);
    QFETCH(int, implementation);
    QFETCH(bool, choiceOffered);

    const QString path = write(name, content);
    // Something staged and listed before, to see what Read keeps.
    QVERIFY(additional->addNode(Staging, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(additional->addIndex(Staging, 0x5000, object(QStringLiteral("Earlier"), 7)));
    widget<QListWidget>("lbObjects")->addItem(QStringLiteral("earlier entry"));

    pick(path);
    QCOMPARE(widget<QLineEdit>("edtFilePath")->text(), path);
    QCOMPARE(QSettings().value(QStringLiteral("General/importpath")).toString(), path);
    QCOMPARE(widget<QCheckBox>("chIncludeMultiple")->text(), option);
    QCOMPARE(widget<QCheckBox>("chIncludeMultiple")->isEnabled(), optionEnabled);
    QCOMPARE(widget<QSpinBox>("spSrcLine")->isEnabled(), sourceLine);
    QCOMPARE(widget<QWidget>("lblSrcLine")->isEnabled(), sourceLine);
    QCOMPARE(widget<QComboBox>("cbImplementation")->isEnabled(), choiceOffered);
    QCOMPARE(widget<QWidget>("lblImplementation")->isEnabled(), choiceOffered);

    // Widened from the default of 0x6000 to 0x9FFF, which would filter out the objects at 0x2000.
    // The odd spread of values also shows below that Read stored the fields and not the defaults.
    widget<QLineEdit>("edtLow")->setText(QStringLiteral("0x1000"));
    widget<QLineEdit>("edtHigh")->setText(QStringLiteral("0xFFFF"));
    if (entry.isEmpty()) {
        prompt->message(fileError(QStringLiteral("Format of  %1 is not supported.").arg(path)), QMessageBox::Ok);
        read();
        // A refused format leaves the old list visible, yet the staging line is already emptied by
        // then. An unreadable file, tested in unreadableSource, leaves both alone.
        QCOMPARE(entries(), QStringList{"earlier entry"});
        QCOMPARE(additional->getIndices(Staging, 0, 0xFFFF), QList<quint16>());
    } else {
        read();
        QCOMPARE(entries().value(0), entry);
        // Read replaces the content of the staging line and does not add to it, so objects of an
        // earlier file cannot slip into the next Import.
        QVERIFY(!additional->existIndex(Staging, 0x5000));
    }
    QCOMPARE(widget<QComboBox>("cbImplementation")->currentIndex(), implementation);
    QSettings settings;
    // The range is stored for a refused format too, since storing it comes before the importer is
    // chosen.
    QCOMPARE(settings.value(QStringLiteral("General/importstartindex")).toString(), QStringLiteral("0x1000"));
    QCOMPARE(settings.value(QStringLiteral("General/importendindex")).toString(), QStringLiteral("0xFFFF"));
}

void tst_FileImportDialog::choosingASource()
{
    // A new dialog reads the stored settings; the form's own range is never
    // seen.
    QCOMPARE(widget<QLineEdit>("edtFilePath")->text(), QStringLiteral("."));
    QCOMPARE(widget<QLineEdit>("edtLow")->text(), QStringLiteral("0x6000"));
    QCOMPARE(widget<QLineEdit>("edtHigh")->text(), QStringLiteral("0x9FFF"));
    QSettings().setValue(QStringLiteral("General/importpath"), QStringLiteral("/data/profile.codb"));
    // The upper limit is left unset, so the new dialog has to combine stored values with defaults.
    QSettings().setValue(QStringLiteral("General/importstartindex"), QStringLiteral("0x2000"));
    delete dialog.data();
    makeDialog();
    QCOMPARE(widget<QLineEdit>("edtFilePath")->text(), QStringLiteral("/data/profile.codb"));
    QCOMPARE(widget<QLineEdit>("edtLow")->text(), QStringLiteral("0x2000"));
    // The option follows the stored path from the start, without any picking or typing.
    QCOMPARE(widget<QCheckBox>("chIncludeMultiple")->text(), QStringLiteral("Include object copies"));
    QVERIFY(widget<QCheckBox>("chIncludeMultiple")->isEnabled());

    // The built-in sources: a blank entry, then the profile databases.
    auto *sources = widget<QComboBox>("cbQVXP");
    QCOMPARE(sources->count(), 3);
    QCOMPARE(sources->itemText(0), QStringLiteral(" "));
    QCOMPARE(sources->itemText(1), QStringLiteral(":/codb/v301.codb"));
    QCOMPARE(sources->itemText(2), QStringLiteral(":/codb/v302.codb"));

    // Cancelling the picker empties the path and keeps the stored one.
    pick(QString());
    QCOMPARE(widget<QLineEdit>("edtFilePath")->text(), QString());
    // The picked path is appended to the sources even when it is empty, which makes a fourth
    // entry; the selection stays on the blank first one.
    QCOMPARE(sources->count(), 4);
    QCOMPARE(sources->itemText(3), QString());
    QCOMPARE(sources->currentIndex(), 0);
    QCOMPARE(QSettings().value(QStringLiteral("General/importpath")).toString(), QStringLiteral("/data/profile.codb"));
    QVERIFY(!widget<QCheckBox>("chIncludeMultiple")->isEnabled());

    // A typed path offers the choices of its kind, as a picked one does.
    QTest::keyClicks(widget<QLineEdit>("edtFilePath"), QStringLiteral("/typed/by/hand.codb"));
    QCOMPARE(widget<QCheckBox>("chIncludeMultiple")->text(), QStringLiteral("Include object copies"));
    QVERIFY(widget<QCheckBox>("chIncludeMultiple")->isEnabled());
    // Replacing the whole text at once must update the options as typing does, including taking
    // the choice back for an unknown kind.
    widget<QLineEdit>("edtFilePath")->setText(QStringLiteral("/typed/by/hand.txt"));
    QCOMPARE(widget<QCheckBox>("chIncludeMultiple")->text(), QStringLiteral(" "));
    QVERIFY(!widget<QCheckBox>("chIncludeMultiple")->isEnabled());
    widget<QLineEdit>("edtFilePath")->setText(QStringLiteral("/typed/by/hand.qvxp"));
    QVERIFY(widget<QSpinBox>("spSrcLine")->isEnabled());
    QVERIFY(!widget<QComboBox>("cbImplementation")->isEnabled());

    // A built-in source is a path of its own; the blank entry changes nothing.
    sources->setCurrentIndex(1);
    QCOMPARE(widget<QLineEdit>("edtFilePath")->text(), QStringLiteral(":/codb/v301.codb"));
    QCOMPARE(QSettings().value(QStringLiteral("General/importpath")).toString(), QStringLiteral(":/codb/v301.codb"));
    sources->setCurrentIndex(0);
    QCOMPARE(widget<QLineEdit>("edtFilePath")->text(), QStringLiteral(":/codb/v301.codb"));

    // ... and is read like a file.
    widget<QLineEdit>("edtLow")->setText(QStringLiteral("0x1000"));
    widget<QLineEdit>("edtHigh")->setText(QStringLiteral("0x1001"));
    read();
    QCOMPARE(entries(), (QStringList{"0x1000 - Device type", "0x1001 - Error register"}));
    QCOMPARE(result(), QStringLiteral("2 objects read."));
}

void tst_FileImportDialog::unreadableSource()
{
    QVERIFY(additional->addNode(Staging, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(additional->addIndex(Staging, 0x5000, object(QStringLiteral("Earlier"), 7)));
    // Three ways to be unreadable: a file that does not exist, a directory and an empty path. All
    // get the same text with the path put in, which for the empty one leaves two spaces in a row.
    for (const QString &path : {tmp.filePath(QStringLiteral("missing.eds")), tmp.path(), QString()}) {
        widget<QLineEdit>("edtFilePath")->setText(path);
        prompt->message(fileError(QStringLiteral("File %1 is not readable.").arg(path)), QMessageBox::Ok);
        read();
    }
    // The readability check comes before anything is changed: the staged object survives, and the
    // range is not written to the settings.
    QVERIFY(additional->existIndex(Staging, 0x5000));
    QVERIFY(!QSettings().contains(QStringLiteral("General/importstartindex")));
}

// Only the EnergyBus edition ties the range to the expert mode; the next
// Read stores what the fields show.
void tst_FileImportDialog::rangeByEdition_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<bool>("expert");
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("high");
    QTest::addColumn<bool>("editable");
    // The fixed range is narrower than the usual default and its fields are locked; expert mode
    // brings back the default range and the editing.
    QTest::newRow("EnergyBus") << "EnergyBus Brelvant" << false << "0x2000" << "0x5FFF" << false;
    QTest::newRow("EnergyBus expert") << "EnergyBus Brelvant" << true << "0x6000" << "0x9FFF" << true;
    QTest::newRow("CANopen") << "CANopen Corvane" << false << "0x6000" << "0x9FFF" << true;
}

void tst_FileImportDialog::rangeByEdition()
{
    QFETCH(QString, edition);
    QFETCH(bool, expert);
    QFETCH(QString, low);
    QFETCH(QString, high);
    QFETCH(bool, editable);
    // The order matters: the name selects the settings storage, the storage is then emptied, and
    // only a dialog made after both sees the edition with its defaults.
    QCoreApplication::setApplicationName(edition);
    QSettings().clear();
    delete dialog.data();
    makeDialog();
    dialog->setExpertMode(expert);
    QCOMPARE(widget<QLineEdit>("edtLow")->text(), low);
    QCOMPARE(widget<QLineEdit>("edtHigh")->text(), high);
    QCOMPARE(widget<QLineEdit>("edtLow")->isEnabled(), editable);
    QCOMPARE(widget<QLineEdit>("edtHigh")->isEnabled(), editable);
    widget<QLineEdit>("edtFilePath")->setText(fixture(QStringLiteral("three.eds")));
    // The objects listed do not matter here; Read is what stores the range that the fields show,
    // locked or not.
    read();
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("General/importstartindex")).toString(), low);
    QCOMPARE(settings.value(QStringLiteral("General/importendindex")).toString(), high);
}

void tst_FileImportDialog::importOffsetAndHighestSub_data()
{
    QTest::addColumn<QString>("offset");
    QTest::addColumn<int>("highest");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<quint16>("target");
    QTest::addColumn<QList<quint8>>("subs");
    // 0x6000 plus 0x1000 gives 0x7000. All sub-indices from 0 to 6 come along because 254 cuts off
    // none of them.
    QTest::newRow("0x1000") << "0x1000" << 254 << "0x6000 - Digital Inputs" << quint16(0x7000)
                            << QList<quint8>{0, 1, 2, 3, 4, 5, 6};
    // 0x2000 plus 0xF000 is 0x11000, which does not fit 16 bits; the upper digit is dropped and
    // the object lands at 0x1000.
    QTest::newRow("16-bit wrap") << "0xF000" << 254 << "0x2000 - Speed" << quint16(0x1000) << QList<quint8>{0};
    // The source has sub-indices up to 6; with a highest of 3 the rest is not imported. The offset
    // is accepted without the 0x prefix.
    QTest::newRow("highest 3") << "0" << 3 << "0x6000 - Digital Inputs" << quint16(0x6000)
                               << QList<quint8>{0, 1, 2, 3};
}

void tst_FileImportDialog::importOffsetAndHighestSub()
{
    QFETCH(QString, offset);
    QFETCH(int, highest);
    QFETCH(QString, entry);
    QFETCH(quint16, target);
    QFETCH(QList<quint8>, subs);
    widget<QLineEdit>("edtFilePath")->setText(fixture(QStringLiteral("three.eds")));
    // Lowered from the default 0x6000 so that 0x2000 is listed as well. The upper limit stays at
    // 0x9FFF.
    widget<QLineEdit>("edtLow")->setText(QStringLiteral("0x1000"));
    read();
    QCOMPARE(entries(), (QStringList{"0x2000 - Speed", "0x6000 - Digital Inputs", "0x6001 - Device Name"}));
    widget<QLineEdit>("edtOffset")->setText(offset);
    widget<QSpinBox>("spMaxSub")->setValue(highest);
    // Selects one entry by its full text, so the offset is seen on a single object. first() needs
    // the entry to be there, which the comparison of the list has just made sure of.
    widget<QListWidget>("lbObjects")->findItems(entry, Qt::MatchExactly).first()->setSelected(true);
    import();
    QCOMPARE(project->getIndices(0, 0, 0xFFFF), QList<quint16>{target});
    QCOMPARE(project->getSubIndices(0, target, 0), subs);
    QCOMPARE(result(), QStringLiteral("1 objects imported as managed variables."));
    QVERIFY(widget<QPushButton>("btnImport")->isEnabled());
    if (subs.size() > 1) {
        // Sub-index 0 holds the highest sub-index that was imported, not the one in the file: 6
        // for the whole array, 3 when the rest was cut off. It becomes a managed constant. An
        // object with nothing but sub-index 0 is left out, as its value is the data itself.
        QCOMPARE(projectSub(target, 0).defaultvalue, QString::number(subs.last()));
        QCOMPARE(projectSub(target, 0).implementation, quint8(1));
    }
}

// A profile database creates its object copies only when asked to.
void tst_FileImportDialog::profileCopies()
{
    pick(write(QStringLiteral("copies.codb"), "2000::Profile object:optional::VAR::UNSIGNED8::rw:m:::::::::0::n:\n"
                                              "$2001=2000\n"));
    widget<QLineEdit>("edtLow")->setText(QStringLiteral("0x1000"));
    read();
    QCOMPARE(entries(), QStringList{"0x2000 - Profile object"});
    // The copies are made while the file is read, so ticking the option has no effect on the list
    // until the next Read. The line "$2001=2000" then adds an object at 0x2001.
    widget<QCheckBox>("chIncludeMultiple")->setChecked(true);
    read();
    QCOMPARE(entries().size(), 2);
    QCOMPARE(entries().at(1).left(6), QStringLiteral("0x2001"));
}

// A project source, a project file or its backup copy: the source line
// chooses the line read, and the kinds of the file stay unless the option
// says to ignore them.
void tst_FileImportDialog::projectSource_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("qvxp") << "other.qvxp";
    QTest::newRow("qvxp.bak") << "other.qvxp.bak";
}

void tst_FileImportDialog::projectSource()
{
    QFETCH(QString, name);
    pick(write(name, fileContent(sourceProject)));
    widget<QLineEdit>("edtLow")->setText(QStringLiteral("0x1000"));
    // The line is used when the file is read, so each change of it needs a new Read before the
    // list follows.
    widget<QSpinBox>("spSrcLine")->setValue(1);
    read();
    QCOMPARE(entries(), QStringList{"0x2100 - Line 1 object"});
    widget<QSpinBox>("spSrcLine")->setValue(0);
    read();
    QCOMPARE(entries(), QStringList{"0x2000 - Project object"});

    selectAll();
    QVERIFY(!widget<QComboBox>("cbImplementation")->isEnabled());
    import();
    QCOMPARE(result(), QStringLiteral("1 objects imported as original implementation types."));
    QCOMPARE(projectSub(0x2000, 0).implementation, quint8(2));
    QCOMPARE(projectSub(0x2000, 0).varname, QStringLiteral("keep"));

    // Ignoring the file's kinds offers the choice; it then decides.
    auto *ignore = widget<QCheckBox>("chIncludeMultiple");
    // The click is aimed near the left edge, where the box is drawn. The default is the middle of
    // the widget, which can lie beyond the text, where a click need not count.
    QTest::mouseClick(ignore, Qt::LeftButton, {}, QPoint(8, ignore->height() / 2));
    QVERIFY(ignore->isChecked());
    QVERIFY(widget<QComboBox>("cbImplementation")->isEnabled());
    import();
    QCOMPARE(result(), QStringLiteral("1 objects imported as managed variables."));
    // The managed choice turns the file's kind 2 into 0 and clears the name. Selecting again is
    // not needed, since the list keeps its selection between Imports.
    QCOMPARE(projectSub(0x2000, 0).implementation, quint8(0));
    QCOMPARE(projectSub(0x2000, 0).varname, QString());
    widget<QComboBox>("cbImplementation")->setCurrentIndex(1);
    import();
    QCOMPARE(result(), QStringLiteral("1 objects imported as application variables."));
    // Each Import copies from the staging line again: the name of the file
    // is there and stays.
    QCOMPARE(projectSub(0x2000, 0).implementation, quint8(2));
    QCOMPARE(projectSub(0x2000, 0).varname, QStringLiteral("keep"));
}

// A CSV source keeps its kinds; its copy and delete lines run in the current
// line only after an Import that copied objects.
// The lines follow the file's objects to where the offset moved them; the
// project's own objects at the file's indices stay.
void tst_FileImportDialog::csvCopyAndDeleteLines_data()
{
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QList<quint16>>("after");
    QTest::newRow("no offset") << "0x0000" << QList<quint16>{0x2000, 0x2001, 0x2002};
    QTest::newRow("offset 0x1000") << "0x1000" << QList<quint16>{0x2003, 0x3000, 0x3001, 0x3002};
}

void tst_FileImportDialog::csvCopyAndDeleteLines()
{
    QFETCH(QString, offset);
    QFETCH(QList<quint16>, after);
    // Gives the index at which an object of the file ends up in the project. Base 16 accepts the
    // 0x prefix, and the cast keeps the sum within 16 bits.
    const auto at = [&offset](quint16 index) { return quint16(index + offset.toUShort(nullptr, 16)); };
    // The first index of a copy line is the target and the second the source: "c,0x2000,0x2002"
    // makes 0x2000 a copy of Gamma, and "c,0x2001,1,2" gives sub-index 1 the content of 2. The
    // delete lines run after them, so sub-index 2 is gone only once it has been copied.
    const QString path = write(QStringLiteral("objects.csv"),
                               "index,sub,objectcode,datatype,edsname,varname,access,value\n"
                               "0x2000,0,VARIABLE,UNSIGNED8,Alpha,,rw,1\n"
                               "0x2001,0,RECORD,UNSIGNED8,Pair,,ro,2\n"
                               "0x2001,1,VARIABLE,UNSIGNED8,One,,rw,11\n"
                               "0x2001,2,VARIABLE,UNSIGNED8,Two,,rw,22\n"
                               "0x2002,0,VARIABLE,UNSIGNED8,Gamma,,rw,3\n"
                               "0x2003,0,VARIABLE,UNSIGNED8,Delta,,rw,4\n"
                               "c,0x2000,0x2002\n"
                               "c,0x2001,1,2\n"
                               "d,0x2003\n"
                               "d,0x2001,2\n"
                               // Lines naming what neither the file nor the
                               // project has change nothing.
                               "c,0x2100,0x2200\n"
                               "c,0x2002,0x2300\n"
                               "c,0x2002,1,9\n"
                               "d,0x2500\n"
                               "d,0x2002,7\n");
    // Without an offset the file's own Delta overwrites this object and the delete line then
    // removes it. With an offset of 0x1000 the delete line has to act on 0x3003, and this object
    // at 0x2003 must survive.
    QVERIFY(project->addIndex(0, 0x2003, object(QStringLiteral("Delta before"), 7)));
    // An earlier Read of another file: its importer is replaced.
    widget<QLineEdit>("edtLow")->setText(QStringLiteral("0x1000"));
    pick(fixture(QStringLiteral("three.eds")));
    read();
    pick(path);
    read();
    QCOMPARE(widget<QComboBox>("cbImplementation")->currentText(), QStringLiteral("keep as in source (csv, qvxp)"));
    QCOMPARE(entries().size(), 4);

    // Nothing selected: the project stays as it was.
    import();
    // An Import without a selection must not run the copy and delete lines either: 0x2003 is named
    // by one of them and is still there.
    QCOMPARE(result(), QStringLiteral("0 objects imported as managed variables."));
    QCOMPARE(project->getIndices(0, 0, 0xFFFF), QList<quint16>{0x2003});

    selectAll();
    widget<QLineEdit>("edtOffset")->setText(offset);
    import();
    // The count is of the objects copied from the list, so Delta is included although a delete
    // line removes it afterwards.
    QCOMPARE(result(), QStringLiteral("4 objects imported as original implementation types."));
    QCOMPARE(project->getIndices(0, 0, 0xFFFF), after);
    QCOMPARE(project->getIndexName(0, at(0x2000)), QStringLiteral("Gamma"));
    QCOMPARE(projectSub(at(0x2000), 0).defaultvalue, QStringLiteral("3"));
    // Two rules show here: sub-index 2 was deleted, and sub-index 1 stayed with its new content.
    QCOMPARE(project->getSubIndices(0, at(0x2001), 0), (QList<quint8>{0, 1}));
    QCOMPARE(projectSub(at(0x2001), 1).name, QStringLiteral("Two"));
    QCOMPARE(projectSub(at(0x2001), 1).defaultvalue, QStringLiteral("22"));
    QCOMPARE(project->getIndexName(0, at(0x2002)), QStringLiteral("Gamma"));
    // "c,0x2002,1,9" names a source that does not exist, so no sub-index 1 may appear, not even an
    // empty one.
    QCOMPARE(project->getSubIndices(0, at(0x2002), 0), QList<quint8>{0});
}

// The file information goes to the description settings of the line the
// objects went to, only when asked for.
void tst_FileImportDialog::edsFileAndDeviceInfo()
{
    QVERIFY(project->addNode(1, ObjectDataBase::NODE_DATA_T()));
    // The description settings are read and written for one selected line at a time, so the test
    // has to select the line before each access.
    project->setDescriptionSettingsLine(0);
    QVERIFY(project->setDescriptionSettingsValue(QStringLiteral("VendorName"), QStringLiteral("Line 0 vendor")));
    QVERIFY(dialog->setCurrentLine(1));
    pick(fixture(QStringLiteral("three.eds")));
    widget<QLineEdit>("edtLow")->setText(QStringLiteral("0x1000"));
    read();

    widget<QListWidget>("lbObjects")->item(0)->setSelected(true);
    import();
    project->setDescriptionSettingsLine(1);
    QCOMPARE(project->getDescriptionSettingsValue(QStringLiteral("VendorName")), QString());

    widget<QCheckBox>("chIncludeMultiple")->setChecked(true);
    project->setDescriptionSettingsLine(0);
    import();
    QVERIFY(project->existIndex(1, 0x2000));
    project->setDescriptionSettingsLine(1);
    // Selected again by the test, so the comparison does not depend on which line Import left
    // selected.
    QCOMPARE(project->getDescriptionSettingsValue(QStringLiteral("VendorName")), QStringLiteral("Acme Drives"));
    QCOMPARE(project->getDescriptionSettingsValue(QStringLiteral("CreatedBy")), QStringLiteral("Tester"));
    project->setDescriptionSettingsLine(0);
    QCOMPARE(project->getDescriptionSettingsValue(QStringLiteral("VendorName")), QStringLiteral("Line 0 vendor"));
}

void tst_FileImportDialog::dcfReadsParameterValues()
{
    // Both a default of 1 and a configured value of 42 are given. For the .dcf suffix the
    // configured value has to end up as the default value of the staged object.
    const QString path = write(QStringLiteral("node.dcf"), "[2000]\nParameterName=Configured\nObjectType=0x7\n"
                                                           "DataType=0x0006\nAccessType=rw\nDefaultValue=1\n"
                                                           "ParameterValue=42\n");
    pick(path);
    widget<QLineEdit>("edtLow")->setText(QStringLiteral("0x1000"));
    read();
    QCOMPARE(entries(), QStringList{"0x2000 - Configured"});
    Sub staged;
    // Read from the staging line, before any Import, so the value is known to come from the
    // importer.
    QVERIFY(additional->getSubIndexData(Staging, 0x2000, 0, staged));
    QCOMPARE(staged.defaultvalue, QStringLiteral("42"));
}

// A broken file: the importer's text in "Import error", the list shows what
// was read, and Import waits for the end of the Read.
void tst_FileImportDialog::brokenEds()
{
    const QString path = write(QStringLiteral("broken.eds"), "[2000]\nParameterName=Speed\n[2001\n");
    QString expected;
    {
        EDSImporter reference;
        QVERIFY(reference.setDatabase(additional));
        reference.setActiveLine(0);
        reference.setImportFileName(path);
        // A direct connection runs the lambda in the thread that emits. A queued one would wait
        // for this thread's event loop, which does not run during wait(), and the text would still
        // be empty.
        connect(&reference, QOverload<QString>::of(&BaseDataImporter::importError), this,
                [&expected](const QString &text) { expected = text; }, Qt::DirectConnection);
        QVERIFY(reference.startImport());
        // The string may be read only after the importer's thread has finished.
        reference.wait();
    }
    QVERIFY(!expected.isEmpty());
    Prompt::Message box;
    box.icon = QMessageBox::Critical;
    box.title = QStringLiteral("Import error");
    box.text = expected;
    box.buttons = QMessageBox::Ok;
    prompt->message(box, QMessageBox::Ok);

    widget<QLineEdit>("edtFilePath")->setText(path);
    // Clicked directly and not through read(), because the buttons have to be looked at while the
    // importer is still running.
    QTest::mouseClick(widget<QPushButton>("btnRead"), Qt::LeftButton);
    QVERIFY(!widget<QPushButton>("btnImport")->isEnabled());
    QVERIFY(!widget<QPushButton>("btnRead")->isEnabled());
    QTRY_VERIFY(widget<QPushButton>("btnRead")->isEnabled());
    QVERIFY(widget<QPushButton>("btnImport")->isEnabled());
    // The section for 0x2000 is complete up to the damaged line but has no object type or data
    // type; nothing of it is listed.
    QCOMPARE(entries(), QStringList());
    QCOMPARE(result(), QStringLiteral("0 objects read."));
}

// The busy window appears only for a Read that runs longer than half a
// second, never by itself (a progress window otherwise shows itself a few
// seconds after it was made).
void tst_FileImportDialog::progressWindow()
{
    auto *progress = dialog->findChild<QProgressDialog *>();
    QVERIFY(progress);
    QCOMPARE(progress->labelText(), QStringLiteral("Reading import file..."));
    // A maximum of 0 turns the bar into a busy indicator without a percentage, as the length of a
    // Read is not known beforehand.
    QCOMPARE(progress->maximum(), 0);
    QCOMPARE(progress->windowModality(), Qt::WindowModal);
    // A QProgressDialog shows itself after four seconds unless told otherwise, so the wait is a
    // little longer than that.
    QTest::qWait(4500);
    QVERIFY(!progress->isVisible());
    widget<QLineEdit>("edtFilePath")->setText(fixture(QStringLiteral("three.eds")));
    read();
    QVERIFY(!progress->isVisible());
}

// Closing while a Read runs ends the dialog after the run.
void tst_FileImportDialog::closeDuringRead()
{
    // The built-in profile with a range from 0x1000 gives the importer enough to do that Cancel is
    // clicked before its end has been handled.
    widget<QLineEdit>("edtFilePath")->setText(QStringLiteral(":/codb/v301.codb"));
    widget<QLineEdit>("edtLow")->setText(QStringLiteral("0x1000"));
    QTest::mouseClick(widget<QPushButton>("btnRead"), Qt::LeftButton);
    QTest::mouseClick(widget<QPushButton>("btnCancel"), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    // Hiding is immediate, but the object lives on until the importer has ended. The guarded
    // pointer turns null when it is deleted, which needs the running event loop of this macro.
    QTRY_VERIFY(!dialog);
    QVERIFY(additional->existIndex(Staging, 0x1000));
}

// ---------------------------------------------------------------------------
// The rules of an imported object
// ---------------------------------------------------------------------------

void tst_FileImportDialog::derivedNames()
{
    QVERIFY(project->addIndex(0, 0x2000, object(QStringLiteral("Text"), 7)));
    QVERIFY(project->addSubIndex(0, 0x2000, 0, sub(QStringLiteral("  Digital Input - 8 Bit "), 9)));
    QVERIFY(project->addIndex(0, 0x2001, object(QStringLiteral("Mixed"), 7)));
    QVERIFY(project->addSubIndex(0, 0x2001, 0, sub(QStringLiteral("Mixed.Case[1]\tName"), 15)));
    dialog->convertImplementationToManagedVar(0, 0x2000);
    dialog->convertImplementationToManagedVar(0, 0x2001);
    // The name is trimmed, put in lower case, blanks become underscores and the hyphen is dropped.
    // The blanks on both sides of the hyphen remain as two underscores: "Input - 8" gives
    // "input__8".
    QCOMPARE(projectSub(0x2000, 0).varname, QStringLiteral("digital_input__8_bit"));
    // "mixed.case[1]_name" is no C name (and holds the keyword case): the
    // index and sub-index name the variable instead.
    QCOMPARE(projectSub(0x2001, 0).varname, QStringLiteral("v_81930"));
}

void tst_FileImportDialog::managedChoice()
{
    // One object per case of the managed rule, converted one by one: strings that are read-only or
    // writable, a number, raw bytes, a record with mixed entries, and an object code that the rule
    // does not handle.
    const struct
    {
        quint16 index;
        qint32 code;
        QList<Sub> subs;
    } objects[] = {
        {0x2000, 7, {sub(QStringLiteral("Name"), 9, QStringLiteral("ro"), QStringLiteral("keep"), 2)}},
        {0x2001, 7, {sub(QStringLiteral("Serial Text"), 9, QStringLiteral("rw"), QStringLiteral("old"))}},
        {0x2002, 7, {sub(QStringLiteral("Count"), 6, QStringLiteral("rw"), QStringLiteral("count"), 2)}},
        {0x2003, 7, {sub(QStringLiteral("Raw Bytes"), 10, QStringLiteral("ro"))}},
        {0x2004, 7, {sub(QStringLiteral("Label"), 124, QStringLiteral("ro"))}},
        {0x2005, 9,
         {sub(QStringLiteral("Entries"), 5, QStringLiteral("ro"), QStringLiteral("n"), 3),
          sub(QStringLiteral("Program Data"), 15, QStringLiteral("rw"), QStringLiteral("old")),
          sub(QStringLiteral("Mode"), 5, QStringLiteral("rw"), QStringLiteral("mode"), 2)}},
        {0x2006, 6, {sub(QStringLiteral("Other code"), 5, QStringLiteral("rw"), QStringLiteral("x"), 2)}},
    };
    for (const auto &o : objects) {
        QVERIFY(project->addIndex(0, o.index, object(QStringLiteral("Object"), o.code)));
        for (int i = 0; i < o.subs.size(); ++i)
            QVERIFY(project->addSubIndex(0, o.index, quint8(i), o.subs.at(i)));
        dialog->convertImplementationToManagedVar(0, o.index);
    }
    const struct
    {
        quint16 index;
        quint8 sub;
        quint8 kind;
        // A read-only text becomes a constant and keeps its name, a writable one becomes an
        // application variable whose old name is replaced, and a number becomes managed and loses
        // its name. Raw bytes become an application variable even when read-only. Sub-index 0 of
        // the record keeps kind 3, and the object with code 6 is not touched at all.
        const char *varname;
    } expected[] = {
        {0x2000, 0, 1, "keep"},         {0x2001, 0, 2, "serial_text"}, {0x2002, 0, 0, ""},
        {0x2003, 0, 2, "raw_bytes"},    {0x2004, 0, 1, ""},            {0x2005, 0, 3, "n"},
        {0x2005, 1, 2, "program_data"}, {0x2005, 2, 0, ""},            {0x2006, 0, 2, "x"},
    };
    for (const auto &e : expected) {
        const Sub record = projectSub(e.index, e.sub);
        // Puts index, sub-index, kind and name into one string, so a failure in the loop shows
        // which object it was and what differs.
        QCOMPARE(QStringLiteral("%1/%2 %3 %4").arg(e.index, 0, 16).arg(e.sub).arg(record.implementation).arg(record.varname),
                 QStringLiteral("%1/%2 %3 %4").arg(e.index, 0, 16).arg(e.sub).arg(e.kind).arg(QLatin1String(e.varname)));
    }
}

// Through the dialog: the "Managed Variables" choice gives the strings of an
// ARRAY and a RECORD the kind the model check takes (Managed Const when
// read-only, else an Application Variable named after the sub-index);
// other entries become Managed Variables as before.
void tst_FileImportDialog::managedChoiceOnStrings()
{
    // Builds the body of one sub-index section; the bracketed heading is added by the caller. The
    // arguments are name, data type, access and default value.
    const auto section = [](const char *name, const char *type, const char *access, const char *value) {
        return QByteArray("ParameterName=") + name + "\nObjectType=0x7\nDataType=" + type + "\nAccessType=" + access
            + "\nDefaultValue=" + value + "\nPDOMapping=0\n";
    };
    // The array has a read-only and a writable string. The record adds writable bytes, a constant
    // string, a plain number and a string whose name ends in a dot. Sub-index 0 is a read-only
    // number in both.
    const QString path = write(QStringLiteral("strings.eds"),
                               "[2100]\nParameterName=Labels\nObjectType=0x8\nSubNumber=3\n\n[2100sub0]\n"
                                   + section("Count", "0x0005", "ro", "2") + "\n[2100sub1]\n"
                                   + section("Label 1", "0x0009", "ro", "a") + "\n[2100sub2]\n"
                                   + section("Label 2", "0x0009", "rw", "b")
                                   + "\n[2200]\nParameterName=Info\nObjectType=0x9\nSubNumber=5\n\n[2200sub0]\n"
                                   + section("Count", "0x0005", "ro", "4") + "\n[2200sub1]\n"
                                   + section("Raw-Bytes", "0x000A", "rw", "0102") + "\n[2200sub2]\n"
                                   + section("Fixed", "0x0009", "const", "x") + "\n[2200sub3]\n"
                                   + section("Mode", "0x0005", "rw", "1") + "\n[2200sub4]\n"
                                   + section("Serial No.", "0x0009", "rw", "s"));
    pick(path);
    widget<QLineEdit>("edtLow")->setText(QStringLiteral("0x1000"));
    read();
    QCOMPARE(entries(), (QStringList{"0x2100 - Labels", "0x2200 - Info"}));
    QCOMPARE(widget<QComboBox>("cbImplementation")->currentText(), QStringLiteral("Managed Variables"));
    selectAll();
    import();
    // The name that the check's rule refuses is said with the one given.
    QCOMPARE(result(), QStringLiteral("2 objects imported as managed variables.\nLine 0, object 0x2200-0x04: the "
                                      "variable 'serial_no.' is no name the check takes; it is now 'v_87044'."));

    const struct
    {
        quint16 index;
        quint8 sub;
        quint8 kind;
        const char *varname;
    } expected[] = {
        {0x2100, 0, 1, ""}, {0x2100, 1, 1, ""}, {0x2100, 2, 2, "label_2"},
        {0x2200, 0, 1, ""}, {0x2200, 1, 2, "rawbytes"}, {0x2200, 2, 1, ""}, {0x2200, 3, 0, ""},
        // A derived name that is no C identifier: named after index and
        // sub-index, as a DOMAIN is.
        {0x2200, 4, 2, "v_87044"},
    };
    for (const auto &e : expected) {
        const Sub record = projectSub(e.index, e.sub);
        QCOMPARE(QStringLiteral("%1/%2 %3 %4").arg(e.index, 0, 16).arg(e.sub).arg(record.implementation).arg(record.varname),
                 QStringLiteral("%1/%2 %3 %4").arg(e.index, 0, 16).arg(e.sub).arg(e.kind).arg(QLatin1String(e.varname)));
    }
}

void tst_FileImportDialog::applicationChoice()
{
    QVERIFY(project->addIndex(0, 0x6000, object(QStringLiteral("Analog Input"), 8)));
    // Sub-indices 1 to 3 are the elements of the array and sub-index 0 is its count. As C arrays
    // start at 0, the element number is one less than the sub-index.
    for (quint8 i = 0; i <= 3; ++i)
        QVERIFY(project->addSubIndex(0, 0x6000, i, sub(QStringLiteral("Element %1").arg(i), 6, "rw", QString(), 0)));
    QVERIFY(project->addIndex(0, 0x2000, object(QStringLiteral("Device Info"), 9)));
    QVERIFY(project->addSubIndex(0, 0x2000, 0, sub(QStringLiteral("Entries"), 5, "ro", QStringLiteral("n"), 1)));
    QVERIFY(project->addSubIndex(0, 0x2000, 1, sub(QStringLiteral("Own"), 7, "rw", QStringLiteral("mine"), 0)));
    QVERIFY(project->addSubIndex(0, 0x2000, 2, sub(QStringLiteral("Vendor-ID"), 7)));
    QVERIFY(project->addIndex(0, 0x2001, object(QStringLiteral("Plain"), 7)));
    QVERIFY(project->addSubIndex(0, 0x2001, 0, sub(QStringLiteral("Set Point"), 6)));
    // A name the source gives that another variable holds, or that the
    // check refuses, is derived.
    QVERIFY(project->addIndex(0, 0x2002, object(QStringLiteral("Clash"), 7)));
    QVERIFY(project->addSubIndex(0, 0x2002, 0, sub(QStringLiteral("Clash"), 6, "rw", QStringLiteral("mine"), 0)));
    QVERIFY(project->addIndex(0, 0x2003, object(QStringLiteral("Word"), 7)));
    QVERIFY(project->addSubIndex(0, 0x2003, 0, sub(QStringLiteral("Word"), 6, "rw", QStringLiteral("default"), 0)));
    // 0x2000 is converted before 0x2002, and both bring the name "mine": the first keeps it, the
    // second gets one derived from its own name.
    for (quint16 index : {0x6000, 0x2000, 0x2001, 0x2002, 0x2003})
        dialog->convertImplementationToApplicationVar(0, index);
    QCOMPARE(projectSub(0x2002, 0).varname, QStringLiteral("clash"));
    QCOMPARE(projectSub(0x2003, 0).varname, QStringLiteral("word"));

    QCOMPARE(projectSub(0x6000, 3).varname, QStringLiteral("analog_input[2]"));
    QCOMPARE(projectSub(0x6000, 1).varname, QStringLiteral("analog_input[0]"));
    QCOMPARE(projectSub(0x6000, 3).implementation, quint8(2));
    // Sub-index 0 of an array or a record is the count and not an application value, so the
    // conversion leaves its kind and name alone. The same holds for 0x2000 below, which keeps kind
    // 1 and "n".
    QCOMPARE(projectSub(0x6000, 0).implementation, quint8(0));
    QCOMPARE(projectSub(0x6000, 0).varname, QString());
    // Entries of a record are named as members of a struct that carries the object's name; the
    // hyphen is dropped as in other derived names.
    QCOMPARE(projectSub(0x2000, 2).varname, QStringLiteral("device_info.vendorid"));
    QCOMPARE(projectSub(0x2000, 1).varname, QStringLiteral("mine"));
    QCOMPARE(projectSub(0x2000, 1).implementation, quint8(2));
    QCOMPARE(projectSub(0x2000, 0).implementation, quint8(1));
    QCOMPARE(projectSub(0x2000, 0).varname, QStringLiteral("n"));
    QCOMPARE(projectSub(0x2001, 0).varname, QStringLiteral("set_point"));
    QCOMPARE(projectSub(0x2001, 0).implementation, quint8(2));
}

// Both choices derive names that no other object of the line holds and
// that are no C keyword: the object's name, then its index, decide.
void tst_FileImportDialog::derivedNamesAreUnique()
{
    for (quint16 index : {0x2200, 0x2201}) {
        QVERIFY(project->addIndex(0, index, object(QStringLiteral("Channel %1").arg(index - 0x21FF), 9)));
        QVERIFY(project->addSubIndex(0, index, 0, sub(QStringLiteral("Entries"), 5, "ro", QString(), 1)));
        QVERIFY(project->addSubIndex(0, index, 1, sub(QStringLiteral("Name"), 9)));
        // Converted inside the loop, so the first object already holds "name" when the second one
        // asks for it.
        dialog->convertImplementationToManagedVar(0, index);
    }
    QVERIFY(project->addIndex(0, 0x2300, object(QStringLiteral("Default"), 7)));
    QVERIFY(project->addSubIndex(0, 0x2300, 0, sub(QStringLiteral("Default"), 9)));
    dialog->convertImplementationToManagedVar(0, 0x2300);
    for (quint16 index : {0x6000, 0x6001}) {
        QVERIFY(project->addIndex(0, index, object(QStringLiteral("Analog Input"), 8)));
        QVERIFY(project->addSubIndex(0, index, 1, sub(QStringLiteral("Input"), 6)));
        dialog->convertImplementationToApplicationVar(0, index);
    }
    QVERIFY(project->addIndex(0, 0x2400, object(QStringLiteral("Limits"), 9)));
    QVERIFY(project->addSubIndex(0, 0x2400, 1, sub(QStringLiteral("Default"), 6)));
    QVERIFY(project->addSubIndex(0, 0x2400, 2, sub(QStringLiteral("Upper"), 6)));
    QVERIFY(project->addSubIndex(0, 0x2400, 3, sub(QStringLiteral("Upper"), 6)));
    dialog->convertImplementationToApplicationVar(0, 0x2400);

    QCOMPARE(projectSub(0x2200, 1).varname, QStringLiteral("name"));
    // "name" is taken by 0x2200, so the object's name is put in front. Index 0x2201 less 0x21FF is
    // 2, which makes the object "Channel 2".
    QCOMPARE(projectSub(0x2201, 1).varname, QStringLiteral("channel_2_name"));
    // "default" is a C keyword. Putting the object's name in front makes a valid name, here the
    // same word twice.
    QCOMPARE(projectSub(0x2300, 0).varname, QStringLiteral("default_default"));
    QCOMPARE(projectSub(0x6000, 1).varname, QStringLiteral("analog_input[0]"));
    // Both arrays would be named analog_input. The second takes its index in decimal, 0x6001 being
    // 24577, and the element numbers still start at 0.
    QCOMPARE(projectSub(0x6001, 1).varname, QStringLiteral("analog_input_24577[0]"));
    // Inside a struct the fallback is the sub-index: "default" is refused as a keyword here too,
    // and the second "upper" would clash with the first, so they become sub1 and sub3.
    QCOMPARE(projectSub(0x2400, 1).varname, QStringLiteral("limits.sub1"));
    QCOMPARE(projectSub(0x2400, 2).varname, QStringLiteral("limits.upper"));
    QCOMPARE(projectSub(0x2400, 3).varname, QStringLiteral("limits.sub3"));
}

// The "keep as in source" choice keeps a variable name of the source where
// the model check takes it and no other variable of the project holds it;
// any other name is derived, as the other choices derive it, and the
// result says old and new name. An Import again over the same objects
// keeps what the first one took.
void tst_FileImportDialog::keepChoiceNames_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("note"); // beside the count, empty: none
    QTest::addColumn<bool>("application"); // the Application Variables choice instead
    // The placeholder is the name in the file. The new name is the same in every row because it is
    // derived from the object's name, "Alpha Value".
    const QString held = QStringLiteral("Line 0, object 0x2000-0x00: the variable '%1' is held by another holder of "
                                        "the device; it is now 'alpha_value'.");
    const QString refused = QStringLiteral("Line 0, object 0x2000-0x00: the variable '%1' is no name the check "
                                           "takes; it is now 'alpha_value'.");
    QTest::newRow("free") << "alpha" << "alpha" << "" << false;
    QTest::newRow("free member") << "alpha.part" << "alpha.part" << "" << false;
    QTest::newRow("held by another object") << "taken" << "alpha_value" << held.arg("taken") << false;
    // A member name needs its struct, so "taken.part" clashes with a variable "taken" although the
    // full texts differ.
    QTest::newRow("root held by another object") << "taken.part" << "alpha_value" << held.arg("taken.part") << false;
    QTest::newRow("held on another line") << "elsewhere" << "alpha_value" << held.arg("elsewhere") << false;
    QTest::newRow("keyword") << "switch" << "alpha_value" << refused.arg("switch") << false;
    QTest::newRow("generated files' own") << "od_description" << "alpha_value" << refused.arg("od_description") << false;
    QTest::newRow("reserved") << "__alpha" << "alpha_value" << refused.arg("__alpha") << false;
    // A leading 0 makes a number octal in C, and 8 is no octal digit, so the index is not a valid
    // constant.
    QTest::newRow("index no C constant") << "outbuf[08]" << "alpha_value" << refused.arg("outbuf[08]") << false;
    // The Application Variables choice takes a name it brings the same way.
    QTest::newRow("application choice, free") << "alpha" << "alpha" << "" << true;
    QTest::newRow("application choice, held by another object") << "taken" << "alpha_value" << held.arg("taken") << true;
}

void tst_FileImportDialog::keepChoiceNames()
{
    QFETCH(QString, given);
    QFETCH(QString, expected);
    QFETCH(QString, note);
    QFETCH(bool, application);
    QVERIFY(project->addIndex(0, 0x2100, object(QStringLiteral("Held"), 7)));
    QVERIFY(project->addSubIndex(0, 0x2100, 0, sub(QStringLiteral("Held"), 5, "rw", QStringLiteral("taken"), 2)));
    QVERIFY(project->addNode(1, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(project->addIndex(1, 0x2100, object(QStringLiteral("Held"), 7)));
    QVERIFY(project->addSubIndex(1, 0x2100, 0, sub(QStringLiteral("Held"), 5, "rw", QStringLiteral("elsewhere"), 2)));
    // 0x2001 brings two names with the same root, "blk.one" and "blk.two". They are members of one
    // struct within one object, so neither may count as held by the other.
    const QString path = write(QStringLiteral("kept.csv"),
                               "index,sub,objectcode,datatype,edsname,varname,access,value\n"
                               "0x2000,0,VARIABLE,UNSIGNED8,Alpha Value,"
                                   + given.toUtf8()
                                   + ",rw,1\n"
                                     "0x2001,0,RECORD,UNSIGNED8,Pair,,ro,2\n"
                                     "0x2001,1,VARIABLE,UNSIGNED8,One,blk.one,rw,11\n"
                                     "0x2001,2,VARIABLE,UNSIGNED8,Two,blk.two,rw,22\n");
    widget<QLineEdit>("edtLow")->setText(QStringLiteral("0x1000"));
    pick(path);
    read();
    QCOMPARE(widget<QComboBox>("cbImplementation")->currentText(), QStringLiteral("keep as in source (csv, qvxp)"));
    if (application)
        widget<QComboBox>("cbImplementation")->setCurrentIndex(1);
    selectAll();
    // The second run finds the names that the first one stored. If an object's own earlier name
    // counted as held, "alpha" would be derived anew and a note would appear that is not expected.
    for (int run = 0; run < 2; ++run) {
        import();
        const QString count = application ? QStringLiteral("2 objects imported as application variables.")
                                          : QStringLiteral("2 objects imported as original implementation types.");
        // The note stands on a line of its own below the count, and a kept name adds no line at
        // all.
        QCOMPARE(result(), note.isEmpty() ? count : count + QLatin1Char('\n') + note);
        QCOMPARE(projectSub(0x2000, 0).implementation, quint8(2));
        QCOMPARE(projectSub(0x2000, 0).varname, expected);
        QCOMPARE(projectSub(0x2001, 1).varname, QStringLiteral("blk.one"));
        QCOMPARE(projectSub(0x2001, 2).varname, QStringLiteral("blk.two"));
        QCOMPARE(projectSub(0x2100, 0).varname, QStringLiteral("taken"));
    }
}

void tst_FileImportDialog::subIndexZero()
{
    QVERIFY(project->addIndex(0, 0x6000, object(QStringLiteral("Inputs"), 8)));
    for (quint8 i = 0; i <= 8; ++i)
        QVERIFY(project->addSubIndex(0, 0x6000, i, sub(QStringLiteral("Input %1").arg(i), 5)));
    QVERIFY(project->addIndex(0, 0x1A00, object(QStringLiteral("Mapping"), 8)));
    Sub mapped = sub(QStringLiteral("Number of mapped objects"), 5);
    // A mapping object with one entry present but a count of 0. Its count says how many entries
    // are active, so it must not be raised to 1.
    mapped.defaultvalue = QStringLiteral("0");
    QVERIFY(project->addSubIndex(0, 0x1A00, 0, mapped));
    QVERIFY(project->addSubIndex(0, 0x1A00, 1, sub(QStringLiteral("Mapping 1"), 7)));
    QVERIFY(project->addIndex(0, 0x2000, object(QStringLiteral("Virtual"), 9)));
    QVERIFY(project->addSubIndex(0, 0x2000, 0, sub(QStringLiteral("Count"), 5, "ro", QString(), 3)));
    // Sub-index 5 directly after 0: the value expected below is the highest sub-index, 5, and not
    // the number of entries.
    QVERIFY(project->addSubIndex(0, 0x2000, 5, sub(QStringLiteral("Fifth"), 5)));
    QVERIFY(project->addIndex(0, 0x2001, object(QStringLiteral("Plain"), 7)));
    Sub plain = sub(QStringLiteral("Plain"), 5);
    plain.defaultvalue = QStringLiteral("7");
    QVERIFY(project->addSubIndex(0, 0x2001, 0, plain));
    // A stray sub-index in a plain variable. Sub-index 0 holds the value 7 itself there, so it
    // must not be overwritten by the count 2.
    QVERIFY(project->addSubIndex(0, 0x2001, 2, sub(QStringLiteral("Stray"), 5)));
    for (quint16 index : {0x6000, 0x1A00, 0x2000, 0x2001})
        dialog->updateSub0Values(0, index);

    QCOMPARE(projectSub(0x6000, 0).defaultvalue, QStringLiteral("8"));
    QCOMPARE(projectSub(0x6000, 0).implementation, quint8(1));
    QCOMPARE(projectSub(0x1A00, 0).defaultvalue, QStringLiteral("0"));
    QCOMPARE(projectSub(0x1A00, 0).implementation, quint8(0));
    QCOMPARE(projectSub(0x2000, 0).defaultvalue, QStringLiteral("5"));
    // The value is updated, but kind 3 stays; the change to a managed constant that 0x6000 shows
    // does not apply to it.
    QCOMPARE(projectSub(0x2000, 0).implementation, quint8(3));
    QCOMPARE(projectSub(0x2001, 0).defaultvalue, QStringLiteral("7"));
    QCOMPARE(projectSub(0x2001, 0).implementation, quint8(0));
}

void tst_FileImportDialog::sub0CountsAtRunTime_data()
{
    QTest::addColumn<quint16>("index");
    QTest::addColumn<bool>("counts");
    // The first and last index of the ranges 0x1600 to 0x17FF and 0x1A00 to 0x1BFF, the PDO
    // mapping objects, and three from the block below 0x1400. The second loop takes their outer
    // neighbours.
    for (quint16 index : {0x13FF, 0x1381, 0x13FD, 0x1600, 0x17FF, 0x1A00, 0x1BFF})
        QTest::newRow(qPrintable(QString::number(index, 16))) << index << true;
    // 0x13FE lies between 0x13FD and 0x13FF, which do count, so that block is not one unbroken
    // range.
    for (quint16 index : {0x1003, 0x1380, 0x13FE, 0x15FF, 0x1800, 0x1C00, 0x6000})
        QTest::newRow(qPrintable(QString::number(index, 16))) << index << false;
}

void tst_FileImportDialog::sub0CountsAtRunTime()
{
    QFETCH(quint16, index);
    QFETCH(bool, counts);
    QCOMPARE(dialog->isSub0Changeable(index), counts);
}

void tst_FileImportDialog::wizardAttributes()
{
    Index record = object(QStringLiteral("Assisted"), 9);
    // Fills everything the removal has to clear together with fields it has to keep, so a removal
    // that resets the whole record would be noticed as well.
    record.device_class = QStringLiteral("man");
    record.fwsupported = true;
    QVERIFY(project->addIndex(0, 0x2000, record));
    for (quint8 i = 0; i <= 1; ++i) {
        Sub s = sub(QStringLiteral("Entry %1").arg(i), 7, "rw", QStringLiteral("v%1").arg(i), 2);
        s.defaultvalue = QString::number(10 + i);
        s.changedbyuser = true;
        s.wizardsource = 7;
        QVERIFY(project->addSubIndex(0, 0x2000, i, s));
    }
    // The method takes no line; it works on the current line of the dialog, which makeDialog set
    // to 0.
    dialog->removeWizardAttributes(0x2000);
    Index after;
    QVERIFY(project->getIndexData(0, 0x2000, after));
    QCOMPARE(after.device_class, QString());
    QVERIFY(!after.fwsupported);
    QCOMPARE(after.name, QStringLiteral("Assisted"));
    QCOMPARE(after.objecttype, 9);
    // The removal has to reach every sub-index and not just the first, while name, value, variable
    // name and kind stay.
    for (quint8 i = 0; i <= 1; ++i) {
        const Sub s = projectSub(0x2000, i);
        QVERIFY(!s.changedbyuser);
        QCOMPARE(s.wizardsource, quint16(0));
        QCOMPARE(s.name, QStringLiteral("Entry %1").arg(i));
        QCOMPARE(s.defaultvalue, QString::number(10 + i));
        QCOMPARE(s.varname, QStringLiteral("v%1").arg(i));
        QCOMPARE(s.implementation, quint8(2));
    }
}

// The rows of a list that could not be taken are named beside the count.
void tst_FileImportDialog::csvRowsNotTaken()
{
    // The columns are found by the header, which here puts value before datatype. The quoted field
    // holds a comma that must not split it. The second row has three fields where the header has
    // five.
    pick(write(QStringLiteral("rows.csv"), "index,sub,edsname,value,datatype\n"
                                           "0x2000,0,\"Out, byte\",1,UNSIGNED8\n"
                                           "0x2001,0,Short\n"));
    widget<QLineEdit>("edtLow")->setText(QStringLiteral("0x1000"));
    read();
    QCOMPARE(entries(), QStringList{"0x2000 - Out, byte"});
    QCOMPARE(result(), QStringLiteral("1 objects read.\n1 rows of the file could not be taken:\n"
                                      "Line 3: the row has 3 fields, an object row at least 5; it was not taken."));
}

// Import names every object whose data type or variable name the model
// check will refuse, and every name it changed with the old and the new
// one: those the Read derived (a string's) and those the Import derived.
// What it says agrees with the check run on the imported objects.
void tst_FileImportDialog::refusedAtImport_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QStringList>("said"); // under the count, in order
    // The check's findings on the imported objects, by their beginning.
    QTest::addColumn<QStringList>("refused");

    const QString type = QStringLiteral("Line 0, object 0x2000-0x00: the data type INTEGER24 is not held by the "
                                        "generated object dictionary; the model check refuses it.");
    // The two placeholders are the index and the name, which appears three times. The object and
    // its sub-index have the same name, a C keyword, so the derived name is the object's name in
    // front of it: "switch_switch".
    const QString keyword = QStringLiteral("Line 0, object 0x%1-0x00: the variable '%2' is no name the check "
                                           "takes; it is now '%2_%2'.");
    QTest::newRow("eds, application variables")
        << fixture(QStringLiteral("refused.eds")) << 1
        << QStringList{QStringLiteral("3 objects imported as application variables."),
                       keyword.arg(QStringLiteral("2001"), QStringLiteral("switch")),
                       keyword.arg(QStringLiteral("2002"), QStringLiteral("case")), type}
        << QStringList{QStringLiteral("Object 0x2000-0x00: The data type INTEGER24")};
    // With the managed choice 0x2001 gets no variable name and so has nothing to report. 0x2002
    // still needs one and keeps its note.
    QTest::newRow("eds, managed variables")
        << fixture(QStringLiteral("refused.eds")) << 0
        << QStringList{QStringLiteral("3 objects imported as managed variables."),
                       keyword.arg(QStringLiteral("2002"), QStringLiteral("case")), type}
        << QStringList{QStringLiteral("Object 0x2000-0x00: The data type INTEGER24")};
    // A project file's define name that the rule refuses stays with the
    // file's kinds, and is named as the check will name it.
    const QString source = tmp.filePath(QStringLiteral("refused.qvxp"));
    {
        // The block closes the database after saving, before the row names the file as a source.
        // The define name starts with a digit, which no C identifier may.
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.addNode(0, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(db.addIndex(0, 0x2004, object(QStringLiteral("Fast"), 7)));
        QVERIFY(db.addSubIndex(0, 0x2004, 0, sub(QStringLiteral("Fast"), 5)));
        QVERIFY(db.saveIndexMetaData(0, 0x2004, {{QStringLiteral("objectdefine"), QStringLiteral("2fast")}}));
        QVERIFY(db.saveDataBase(source));
    }
    // The choice column is without effect here, since a project file's own kinds are taken. The
    // refused define name is reported but not replaced, unlike a variable name.
    QTest::newRow("project file, refused define name")
        << source << 0
        << QStringList{QStringLiteral("1 objects imported as original implementation types."),
                       QStringLiteral("Line 0, object 0x2004: the define name '2fast' is no name the check "
                                      "takes; the model check refuses it.")}
        << QStringList{QStringLiteral("Object 0x2004: The define name '2fast'")};
}

void tst_FileImportDialog::refusedAtImport()
{
    QFETCH(QString, file);
    QFETCH(int, choice);
    QFETCH(QStringList, said);
    QFETCH(QStringList, refused);
    pick(file);
    widget<QLineEdit>("edtLow")->setText(QStringLiteral("0x1000"));
    read();
    widget<QComboBox>("cbImplementation")->setCurrentIndex(choice);
    selectAll();
    import();
    // The row's name goes into the file name with blanks turned into underscores, so every row
    // gets a picture of its own.
    saveScreenshot(dialog, QStringLiteral("fileimport_refused_%1")
                               .arg(QString::fromUtf8(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))));
    QCOMPARE(result().split(QLatin1Char('\n')), said);

    // The check refuses exactly what the import named: the type or the name
    // left, and no name the import gave.
    ModelChecker checker;
    // The spy has to be connected before the check starts, as it records only what is emitted from
    // then on.
    QSignalSpy findings(&checker, &ModelChecker::newError);
    bool corrected = false;
    checker.startCANopenCheck(0, project, corrected);
    QStringList found;
    for (const QList<QVariant> &finding : qAsConst(findings)) {
        const QString text = finding.at(0).toString();
        // Findings that are not errors do not refuse anything and are left out of the comparison.
        if (ModelChecker::findingKind(text) != ModelChecker::Error)
            continue;
        // Keeps the errors about types and names of objects from 0x2000 to 0x20FF. A project this
        // small can raise other errors that have nothing to do with the import. The text is cut to
        // begin at the object, so any prefix before it does not matter.
        for (const QString &start : {QStringLiteral("The data type"), QStringLiteral("The variable name"),
                                     QStringLiteral("The define name"), QStringLiteral("Unknown or unsupported")}) {
            if (text.contains(start) && text.contains(QLatin1String("Object 0x20")))
                found << text.mid(text.indexOf(QLatin1String("Object 0x20")));
        }
    }
    // Compared first, because the loop below uses the position in one list to read the other; it
    // also catches an error that Import did not name.
    QCOMPARE(found.size(), refused.size());
    for (int i = 0; i < refused.size(); ++i)
        QVERIFY2(found.at(i).startsWith(refused.at(i)), qPrintable(found.at(i)));
}

// The index range holds for the PDO objects that the counts of
// [DeviceInfo] make, as for the file's own objects: outside the range they
// are neither listed nor imported.
void tst_FileImportDialog::rangeHoldsForPdoObjects_data()
{
    QTest::addColumn<QString>("low");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("range without PDO objects") << "0x2000" << QStringList{"0x2000 - Speed"};
    // 0x1400 lies below the range and is missing, while the three other PDO objects are there: the
    // limit cuts among the generated objects and does not switch them on or off together.
    QTest::newRow("range from 0x1600")
        << "0x1600"
        << QStringList{"0x1600 - Mapping Parameter", "0x1800 - Transmit PDO parameter 1",
                       "0x1a00 - Mapping Parameter", "0x2000 - Speed"};
    QTest::newRow("range with PDO objects")
        << "0x1000"
        << QStringList{"0x1400 - Receive PDO parameter 1", "0x1600 - Mapping Parameter",
                       "0x1800 - Transmit PDO parameter 1", "0x1a00 - Mapping Parameter", "0x2000 - Speed"};
}

void tst_FileImportDialog::rangeHoldsForPdoObjects()
{
    QFETCH(QString, low);
    QFETCH(QStringList, listed);
    pick(fixture(QStringLiteral("pdocounts.eds")));
    widget<QLineEdit>("edtLow")->setText(low);
    read();
    QCOMPARE(entries(), listed);
    QCOMPARE(result(), QStringLiteral("%1 objects read.").arg(listed.size()));
    selectAll();
    import();
    QList<quint16> imported;
    // The first six characters of an entry are its index, such as "0x1a00"; base 16 accepts the
    // prefix and either case. The entries are in ascending order, as getIndices is expected to
    // return them.
    for (const QString &entry : qAsConst(listed))
        imported << quint16(entry.left(6).toUShort(nullptr, 16));
    // With everything selected, the project holds exactly the listed objects. A generated PDO
    // object outside the range would show here even if the list had hidden it.
    QCOMPARE(project->getIndices(0, 0, 0xFFFF), imported);
}

// Creates the application object that the dialog's widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_FileImportDialog)
#include "tst_fileimportdialog.moc"
