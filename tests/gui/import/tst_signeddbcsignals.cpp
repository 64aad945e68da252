// Signed DBC signals of every width from 1 to 64 bits, beside unsigned and
// big-endian ones, read and imported through the parameter-group and the
// CAN identifier import windows into a J1939 and a raw CAN project, which
// the console program then checks and generates. Each signal keeps its sign
// and its length: in the project (a signed type, the width as bit size), in
// the mapping rows of gen_pgn.c and gen_rawcan.c (which compile as strict
// C99) with its variable declared of that type or its managed value as
// given, and in the DBC file written from the J1939 line, as our reader and
// canmatrix read it back.

#include "../../generators/j1939/stubcompile.h"
#include "../../generators/multiprotocol/mpstubcompile.h"
#include "basedbcimporter.h"
#include "canmatrixreader.h"
#include "importdialogfixture.h"
#include "j1939projectimportdialog.h"
#include "rawcanprojectimportdialog.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

using namespace ImportDialogFixture;

namespace {

constexpr quint8 Tx = 0x55;

// One signal of the fixture.
struct Signal
{
    QString name;
    int width = 0;
    bool isSigned = false;
    bool bigEndian = false;
};

// Signed S1 to S64, unsigned U<n> and big-endian signed B<n>, each alone in
// a message of its own, so that every group stays within 8 bytes.
QList<Signal> fixtureSignals()
{
    QList<Signal> list;
    for (int width = 1; width <= 64; ++width)
        list << Signal{QStringLiteral("S%1").arg(width), width, true, false};
    for (int width : {1, 7, 12, 16, 24, 32, 64})
        list << Signal{QStringLiteral("U%1").arg(width), width, false, false};
    for (int width : {7, 12, 16, 26})
        list << Signal{QStringLiteral("B%1").arg(width), width, true, true};
    return list;
}

// The least value of a signed signal of up to 32 bits.
qint64 least(int width)
{
    return -(qint64(1) << (width - 1));
}

// The fixture's text. Messages are extended J1939 identifiers of PGN
// 0xFF00 onwards from source address 0x80. A signed signal of up to 32
// bits is managed by the stack and starts at its least value; the others
// are application variables.
QByteArray fixture()
{
    QString text = QStringLiteral("VERSION \"\"\n\nNS_ :\n\nBS_:\n\nBU_: X\n\n");
    QString attributes;
    int k = 0;
    for (const Signal &s : fixtureSignals()) {
        const quint32 id = 0x80000000u | (6u << 26) | ((0xFF00u + quint32(k++)) << 8) | 0x80u;
        // A big-endian signal's start bit is its most significant bit.
        const int start = s.bigEndian ? 7 : 0;
        text += QStringLiteral("BO_ %1 M%2: 8 X\n SG_ %2 : %3|%4@%5%6 (1,0) [0|0] \"\" X\n\n")
                    .arg(id)
                    .arg(s.name)
                    .arg(start)
                    .arg(s.width)
                    .arg(s.bigEndian ? 0 : 1)
                    .arg(s.isSigned ? QLatin1Char('-') : QLatin1Char('+'));
        if (s.isSigned && s.width <= 32)
            attributes += QStringLiteral("BA_ \"tavrin_implementation_type\" SG_ %1 %2 0;\n"
                                         "BA_ \"GenSigStartValue\" SG_ %1 %2 %3;\n")
                              .arg(id)
                              .arg(s.name)
                              .arg(least(s.width));
    }
    text += QStringLiteral("BA_DEF_ SG_ \"tavrin_implementation_type\" ENUM \"Managed\",\"Variable\";\n"
                           "BA_DEF_ SG_ \"GenSigStartValue\" INT -2147483648 2147483647;\n");
    return (text + attributes).toUtf8();
}

// The type a signal of the fixture is imported as.
quint16 expectedType(const Signal &s)
{
    if (!s.isSigned) {
        const QMap<int, quint16> types = {{1, CAN::BOOLEAN},     {7, CAN::UNSIGNED7},   {12, CAN::UNSIGNED12},
                                          {16, CAN::UNSIGNED16}, {24, CAN::UNSIGNED24}, {32, CAN::UNSIGNED32},
                                          {64, CAN::UNSIGNED64}};
        return types.value(s.width);
    }
    return s.width <= 8    ? CAN::INTEGER8
           : s.width <= 16 ? CAN::INTEGER16
           : s.width <= 32 ? CAN::INTEGER32
                           : CAN::INTEGER64;
}

// The stack's kind of such a signal in a mapping row.
QString expectedKind(const Signal &s)
{
    const QMap<quint16, QString> kinds = {
        {CAN::BOOLEAN, "U1"},    {CAN::UNSIGNED7, "U7"},   {CAN::UNSIGNED12, "U16"}, {CAN::UNSIGNED16, "U16"},
        {CAN::UNSIGNED24, "U32"}, {CAN::UNSIGNED32, "U32"}, {CAN::UNSIGNED64, "U64"}, {CAN::INTEGER8, "I8"},
        {CAN::INTEGER16, "I16"}, {CAN::INTEGER32, "I32"},  {CAN::INTEGER64, "I64"}};
    return QStringLiteral("CORE_DTYPE_") + kinds.value(expectedType(s));
}

QString read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Runs the console program on the project of the folder; its output, or
// the failure.
QString runCli(const QString &folder, const QString &project)
{
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME"})
        env.insert(QLatin1String(name), folder);
    cli.setProcessEnvironment(env);
    cli.setWorkingDirectory(folder);
    cli.start(QStringLiteral(ZVX_CLI_PATH), {QStringLiteral("-project"), project});
    if (!cli.waitForFinished(120000))
        return QStringLiteral("zvx_cli did not finish");
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    if (cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0)
        return QStringLiteral("exit %1\n").arg(cli.exitCode()) + out;
    return QString();
}

// The mapping rows of a generated source by the signal names in their
// comments: the row without its comment.
QHash<QString, QString> mappingRows(const QString &source)
{
    QHash<QString, QString> rows;
    static const QRegularExpression row(QStringLiteral("^\\t(\\{ [^}]* \\})\\t/\\* (\\w+) \\*/"),
                                        QRegularExpression::MultilineOption);
    for (auto it = row.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        rows.insert(m.captured(2), m.captured(1));
    }
    return rows;
}

// The elements of the managed-variable array of a family ("i16").
QStringList managedArray(const QString &source, const QString &family)
{
    const QRegularExpression array(QStringLiteral("mv_%1\\[\\d+\\]= \\{\\n(.*?)\\};").arg(family),
                                   QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = array.match(source);
    QStringList values;
    for (const QString &line : m.captured(1).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        values << line.section(QLatin1String("/*"), 0, 0).trimmed().remove(QRegularExpression(QStringLiteral(",$")));
    return values;
}

// The declared types of the variables: "extern TYPE\tname;".
QHash<QString, QString> declarations(const QString &header)
{
    QHash<QString, QString> types;
    static const QRegularExpression line(QStringLiteral("^extern (\\w+)\\t(\\w+);"),
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(header); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        types.insert(m.captured(2), m.captured(1));
    }
    return types;
}

// "signed|length" of every signal as our reader reads the file.
QHash<QString, QString> ourReading(const QString &dbc)
{
    BASEDBCImporter reader;
    reader.setImportFileName(dbc);
    QString error;
    QHash<QString, QString> found;
    if (!reader.readFile(error))
        return found;
    for (quint32 id : reader.getCanIDs()) {
        for (const DbcSignal &s : reader.getSignals(id))
            found.insert(s.name, QStringLiteral("%1|%2").arg(s.isSigned ? "-" : "+").arg(s.bitLength));
    }
    return found;
}

// The same of what canmatrix read.
QHash<QString, QString> canmatrixReading(const QByteArray &json)
{
    QHash<QString, QString> found;
    for (const QJsonValue &frame : QJsonDocument::fromJson(json).array()) {
        for (const QJsonValue &v : frame.toObject().value(QLatin1String("signals")).toArray()) {
            const QJsonObject s = v.toObject();
            found.insert(s.value(QLatin1String("name")).toString(),
                         QStringLiteral("%1|%2")
                             .arg(s.value(QLatin1String("signed")).toBool() ? "-" : "+")
                             .arg(s.value(QLatin1String("size")).toInt()));
        }
    }
    return found;
}

// The big-endian notice of a Read of the fixture.
Prompt::Message bigEndianNotice(const QString &path)
{
    return dialogBox(QMessageBox::Warning,
                     QStringLiteral("Not everything in \"%1\" could be imported as written:\nBig-endian signals "
                                    "were imported with their start bits as written in 4 message(s): MB7, MB12, "
                                    "MB16, MB26.")
                         .arg(path));
}

// Imports every signal of the DBC file onto line 0 of db through the
// import dialog's own buttons, as transmit entries of the implementation
// kind (the index of its choice); the dialog's label tells what it
// imported, and no question is left unanswered.
template <class Dialog>
void importEverySignal(ScriptedPrompt &prompt, ObjectDataBase &db, const QString &dbc, int implementation,
                       const QString &imported)
{
    ObjectDataBase additional;
    QVERIFY(additional.createNewDataBase());
    // Goes before the databases it works on.
    std::unique_ptr<Dialog> owner(new Dialog);
    Dialog *dialog = owner.get();
    QVERIFY(dialog->setProjectDatabase(&db));
    QVERIFY(dialog->setAdditionalDatabase(&additional));
    QVERIFY(dialog->setCurrentLine(0));
    dialog->show();
    pick(prompt, dialog, dbc);
    prompt.message(bigEndianNotice(dbc), QMessageBox::Ok);
    ImportDialogFixture::read(dialog);
    QCOMPARE(entries(dialog).size(), fixtureSignals().size());
    widget<QRadioButton>(dialog, "rbTransmit")->setChecked(true);
    widget<QComboBox>(dialog, "cbImplementation")->setCurrentIndex(implementation);
    widget<QListWidget>(dialog, "lbObjects")->selectAll();
    QTest::mouseClick(widget<QPushButton>(dialog, "btnImport"), Qt::LeftButton);
    QCOMPARE(label(dialog), imported);
    owner.reset();
    QCOMPARE(prompt.pending(), 0);
}

} // namespace

class tst_SignedDbcSignals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void signalKept_data();
    void signalKept();
    void generatedSourcesAreStrictC();

private:
    void importJ1939();
    void importRawCan();

    QTemporaryDir tmp;
    QString dbc;
    QString j1939Folder;
    QString rawFolder;
    // What the project, the generated files and the readers hold.
    QHash<QString, ObjectDataBase::SPN> spns;
    QHash<QString, ObjectDataBase::DataElement> elements;
    QHash<QString, QString> pgnRows;
    QHash<QString, QString> rawRows;
    QString pgnSource;
    QHash<QString, QString> declared;
    QHash<QString, QString> rawDeclared;
    QHash<QString, QString> ours;
    QHash<QString, QString> canmatrix;
    bool haveCanmatrix = false;
};

void tst_SignedDbcSignals::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Corvane"));
    QSettings().clear();
    QVERIFY(tmp.isValid());
    dbc = tmp.filePath(QStringLiteral("widths.dbc"));
    writeFile(dbc, fixture());
    importJ1939();
    if (QTest::currentTestFailed())
        return;
    importRawCan();
}

// The J1939 example with the fixture's groups imported as transmit groups
// "as in source", generated: gen_pgn.c and the line's DBC file.
void tst_SignedDbcSignals::importJ1939()
{
    j1939Folder = tmp.filePath(QStringLiteral("j1939"));
    QVERIFY(QDir().mkpath(j1939Folder));
    const QString project = j1939Folder + QStringLiteral("/engine.qvxp");
    QVERIFY(QFile::copy(QStringLiteral(ZVX_SOURCE_DIR "/examples/engine.qvxp"), project));
    {
        ScriptedPrompt prompt;
        ObjectDataBase db;
        QVERIFY(db.openDataBase(project, true));
        // As in source.
        importEverySignal<J1939ProjectImportDialog>(prompt, db, dbc, 2,
                                                    QStringLiteral("%1 PGNs imported.").arg(fixtureSignals().size()));
        if (QTest::currentTestFailed())
            return;

        for (quint32 pgn : db.getPGNs(0, Tx, false)) {
            for (quint32 number : db.getSPNs(0, pgn, Tx)) {
                ObjectDataBase::SPN spn;
                QVERIFY(db.getSPNData(0, pgn, Tx, number, spn));
                spns.insert(spn.name, spn);
            }
        }
        QVERIFY(db.saveDataBase(project));
    }
    const QString failure = runCli(j1939Folder, QStringLiteral("engine.qvxp"));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    pgnSource = read(j1939Folder + QStringLiteral("/gen_pgn.c"));
    pgnRows = mappingRows(pgnSource);
    declared = declarations(read(j1939Folder + QStringLiteral("/gen_extern_decl.h")));

    QStringList written;
    for (QDirIterator it(j1939Folder, {QStringLiteral("*.dbc")}, QDir::Files); it.hasNext();)
        written << it.next();
    QCOMPARE(written.size(), 1);
    ours = ourReading(written.first());
    const QString python = CanmatrixReader::python();
    haveCanmatrix = !python.isEmpty();
    if (haveCanmatrix) {
        QString error;
        const QByteArray json = CanmatrixReader::read(python, written.first(), tmp, error);
        QVERIFY2(!json.isEmpty(), qPrintable(error));
        canmatrix = canmatrixReading(json);
    }
}

// A raw CAN project (the gateway's CANopen line turned into a raw CAN line,
// the other lines left out) with the fixture's messages imported as
// transmit messages of application variables, generated: gen_rawcan.c.
void tst_SignedDbcSignals::importRawCan()
{
    rawFolder = tmp.filePath(QStringLiteral("raw"));
    QVERIFY(QDir().mkpath(rawFolder));
    QStringList kept;
    for (const QString &line : read(QStringLiteral(ZVX_SOURCE_DIR "/examples/gateway.qvxt")).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("1\\")) || line.startsWith(QLatin1String("2\\"))
            || line.startsWith(QLatin1String("line1type")) || line.startsWith(QLatin1String("line2type")))
            continue;
        kept << (line == QLatin1String("line0type=1") ? QStringLiteral("line0type=4") : line);
    }
    const QString text = rawFolder + QStringLiteral("/raw.qvxt");
    writeFile(text, kept.join(QLatin1Char('\n')).toUtf8());
    const QString project = rawFolder + QStringLiteral("/raw.qvxp");
    {
        ScriptedPrompt prompt;
        ObjectDataBase db;
        QVERIFY(db.openDataBase(text, true));
        // Application variables.
        importEverySignal<RawCANProjectImportDialog>(prompt, db, dbc, 1,
                                                     QStringLiteral("%1 CAN-IDs imported.").arg(fixtureSignals().size()));
        if (QTest::currentTestFailed())
            return;

        for (quint32 id : db.getCANIDs(0, Tx)) {
            for (quint32 number : db.getDataElements(0, id, Tx)) {
                ObjectDataBase::DataElement element;
                QVERIFY(db.getDataElementData(0, id, Tx, number, element));
                elements.insert(element.name, element);
            }
        }
        QVERIFY(db.saveDataBase(project));
    }
    const QString failure = runCli(rawFolder, QStringLiteral("raw.qvxp"));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    rawRows = mappingRows(read(rawFolder + QStringLiteral("/gen_rawcan.c")));
    rawDeclared = declarations(read(rawFolder + QStringLiteral("/gen_extern_decl.h")));
}

// One row per signal: its type and bit size on both lines, its mapping
// rows, its variable or managed value, and its sign and length in the DBC
// file written back.
void tst_SignedDbcSignals::signalKept_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("isSigned");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("kind");
    for (const Signal &s : fixtureSignals())
        QTest::newRow(qPrintable(s.name)) << s.name << s.width << s.isSigned << int(expectedType(s)) << expectedKind(s);
}

void tst_SignedDbcSignals::signalKept()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(bool, isSigned);
    QFETCH(int, type);
    QFETCH(QString, kind);
    const QString variable = name.toLower();
    const int typeWidth = int(COHelper::getDataLengthBits(quint16(type)));

    // The J1939 line: the width is the bit size where the type is wider.
    QVERIFY(spns.contains(name));
    const ObjectDataBase::SPN spn = spns.value(name);
    QCOMPARE(int(spn.datatype), type);
    QCOMPARE(int(spn.bitsize), width == typeWidth ? 0 : width);
    const bool managed = isSigned && width <= 32;
    QCOMPARE(spn.implementation, quint8(managed ? 0 : 2));
    const QString pgnRow = pgnRows.value(name);
    QVERIFY2(pgnRow.endsWith(QStringLiteral(", %1u, %2u, %3 }").arg(width).arg(spn.spnnumber).arg(kind)),
             qPrintable(pgnRow));
    if (managed) {
        // The managed variable holds the least value of the signal's bits.
        const QString family = QStringLiteral("i%1").arg(typeWidth);
        const QRegularExpressionMatch slot =
            QRegularExpression(QStringLiteral("^\\{ &mv_%1\\[(\\d+)\\],").arg(family)).match(pgnRow);
        QVERIFY2(slot.hasMatch(), qPrintable(pgnRow));
        const QStringList values = managedArray(pgnSource, family);
        const int index = slot.captured(1).toInt();
        QVERIFY(index < values.size());
        // The literal after the array's cast, whatever its suffix.
        const QRegularExpressionMatch value =
            QRegularExpression(QStringLiteral("^\\(INTEGER%1\\)(-?[0-9]+)[uUlL]*$").arg(typeWidth))
                .match(values.at(index));
        QVERIFY2(value.hasMatch(), qPrintable(values.at(index)));
        QCOMPARE(value.captured(1), QString::number(least(width)));
    } else {
        QVERIFY2(pgnRow.startsWith(QStringLiteral("{ &%1,").arg(variable)), qPrintable(pgnRow));
        if (isSigned)
            QCOMPARE(declared.value(variable), QStringLiteral("INTEGER%1").arg(typeWidth));
    }

    // The raw CAN line: the width is always the bit size.
    QVERIFY(elements.contains(name));
    const ObjectDataBase::DataElement element = elements.value(name);
    QCOMPARE(int(element.datatype), type);
    QCOMPARE(int(element.bitsize), width);
    QCOMPARE(rawRows.value(name), QStringLiteral("{ &%1, %2u, %3 }").arg(variable).arg(width).arg(kind));
    if (isSigned)
        QCOMPARE(rawDeclared.value(variable), QStringLiteral("INTEGER%1").arg(typeWidth));

    // The DBC file written from the J1939 line.
    const QString sign = QStringLiteral("%1|%2").arg(isSigned ? "-" : "+").arg(width);
    QCOMPARE(ours.value(name), sign);
    if (!haveCanmatrix)
        QSKIP("No Python with canmatrix (python3-canmatrix) is installed: the written file was read by our "
              "reader only.");
    QCOMPARE(canmatrix.value(name), sign);
}

// gen_pgn.c and gen_rawcan.c with these signals compile as strict C99.
void tst_SignedDbcSignals::generatedSourcesAreStrictC()
{
    const QStringList strict{QStringLiteral("-std=c99"), QStringLiteral("-pedantic-errors"), QStringLiteral("-Wextra")};
    QString errors = StubCompile::compile(j1939Folder, QStringLiteral("gen_pgn.c"), strict);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    QStringList undefined;
    errors = MpStubCompile::compile(rawFolder, QStringLiteral("gen_rawcan.c"), strict, &undefined);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
}

QTEST_MAIN(tst_SignedDbcSignals)
#include "tst_signeddbcsignals.moc"
