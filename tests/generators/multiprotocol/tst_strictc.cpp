// Generated C under the strictest settings users build with: every .c and
// .h that the console program writes for a project whose names and texts
// hold trigraphs, comment marks, backslashes, quotes and line breaks, and
// whose variables are named as the importers name them after texts that C
// refuses (keywords, digits first, marks, the generated files' own names),
// compiles with -std=c99 -pedantic-errors -Wall -Wextra -Werror (gcc, gcc
// -m32, clang and arm-none-eabi-gcc where they work on this machine), also
// with a static store indication, the limit check, CAN FD, the UDS server
// and on several CANopen lines, no macro of gen_indices.h is defined twice
// or takes another's name, and every string constant reads back as the
// project holds it, no shorter than its length. The compiler runs of a
// project go side by side, as many as the machine has cores.

#include <functional>

#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include "../j1939/stubcompile.h"
#include "mpstubcompile.h"
#include "gatewayfixture.h"
#include "cnames.h"
#include "importedobject.h"
#include "objectdatabase.h"

using Settings = QMap<QString, QString>;
Q_DECLARE_METATYPE(Settings)

namespace {

const quint8 Rx = 0x77;
const quint8 Tx = 0x55;

// Texts that C reads otherwise than written when they go unescaped into a
// string literal or a comment.
const QStringList Hostile = {
    QStringLiteral("ends in ?\?/"),         QStringLiteral("Err?\?!"),
    QStringLiteral("?\?= ?\?( ?\?) ?\?' ?\?< ?\?> ?\?-"), QStringLiteral("opens /* a comment"),
    QStringLiteral("closes */ a comment"), QStringLiteral("back\\slash \\"),
    QStringLiteral("a \"quoted\" word"),   QStringLiteral("two\nlines\r\nthree"),
    QStringLiteral("/*/ mixed */* ?\\"),
};

// The string constants of the CANopen line: managed constants of both
// string types, each holding one of the texts.
const quint16 FirstText = 0x2200;
const quint16 FirstUtf8 = 0x2240;

// String constants with a node-ID formula, as the project holds them.
struct NodeIdText
{
    quint16 type;
    QString text;
    qint32 size;
};
const QList<NodeIdText> NodeIdTexts = {
    {CAN::VISIBLE_STRING, QStringLiteral("a+$NODEID"), 9},
    {CAN::VISIBLE_STRING, QStringLiteral("$NODEID+b"), 9},
    {CAN::OCTET_STRING, QStringLiteral(" $NODEID + 0x10 "), 16},
    {CAN::UTF8_STRING, QStringLiteral("a+$NODEID"), 9},
    {CAN::VISIBLE_STRING, QStringLiteral("ab"), 9},
};
const quint16 FirstNodeIdText = 0x2270;

void addObject(ObjectDataBase &db, quint8 line, quint16 index, qint32 code, const QString &name,
               const QMap<int, ObjectDataBase::SUBINDEX_DATA_T> &subs)
{
    ObjectDataBase::INDEX_DATA_T data;
    data.objecttype = code;
    data.name = name;
    data.datatype = subs.value(subs.lastKey()).datatype;
    QVERIFY(db.addIndex(line, index, data));
    for (auto it = subs.constBegin(); it != subs.constEnd(); ++it)
        QVERIFY(db.addSubIndex(line, index, quint8(it.key()), it.value()));
}

ObjectDataBase::SUBINDEX_DATA_T sub(const QString &name, quint16 type, const QString &value,
                                    const QString &access = QStringLiteral("ro"), quint8 kind = 0,
                                    const QString &var = QString(), qint32 size = 0)
{
    ObjectDataBase::SUBINDEX_DATA_T s;
    s.name = name;
    s.datatype = type;
    s.defaultvalue = value;
    s.accesstype = access;
    s.implementation = kind;
    s.varname = var;
    s.size = size;
    return s;
}

// Source texts of names that C, the compilers or the generated files
// refuse as they stand; every line kind names variables after them as its
// importers do (ImportedObject::VariableNames), and the header of the
// application declares what they derived.
const QStringList HostileNames = {
    QStringLiteral("Switch"),      QStringLiteral("Default"),        QStringLiteral("_1stGear"),
    QStringLiteral("Engine Speed [rpm]"), QStringLiteral("2nd Gear Ratio"), QStringLiteral("int"),
    QStringLiteral("12V_Voltage"), QStringLiteral("ASM"),            QStringLiteral("OD const vis string"),
    QStringLiteral("main"),        QStringLiteral("od_description"), QStringLiteral("__int128"),
    QStringLiteral("UNSIGNED8"),   QStringLiteral("Speed"),          QStringLiteral("Speed"),
};

// The declarations of the application's variables with derived names.
QByteArray &derivedDeclarations()
{
    static QByteArray declarations;
    return declarations;
}

void declareDerived(const QString &name, const char *type, int size = 0)
{
    derivedDeclarations() += QByteArray("extern ") + type + ' ' + name.toUtf8()
        + (size > 0 ? QByteArray("[") + QByteArray::number(size) + ']' : QByteArray()) + ";\n";
}

void canopenLine(ObjectDataBase &db, quint8 line)
{
    for (int i = 0; i < Hostile.size(); ++i) {
        const QString text = Hostile.at(i);
        addObject(db, line, quint16(FirstText + i), 7, QStringLiteral("Text ") + text,
                  {{0, sub(QStringLiteral("Text ") + text, CAN::VISIBLE_STRING, text, QStringLiteral("ro"), 1,
                           QString(), qint32(text.toUtf8().size()))}});
        const QString utf8 = QStringLiteral("\u00e4 ") + text;
        addObject(db, line, quint16(FirstUtf8 + i), 7, QStringLiteral("UTF-8 ") + text,
                  {{0, sub(QStringLiteral("UTF-8 ") + text, CAN::UTF8_STRING, utf8, QStringLiteral("ro"), 1,
                           QString(), qint32(utf8.toUtf8().size()))}});
    }
    // String constants whose texts hold a node-ID formula, which is a
    // number's notion and stays text here, and a text shorter than its
    // length, which the constant fills up.
    for (int i = 0; i < NodeIdTexts.size(); ++i) {
        const NodeIdText &c = NodeIdTexts.at(i);
        addObject(db, line, quint16(FirstNodeIdText + i), 7, QStringLiteral("Formula %1").arg(i),
                  {{0, sub(QStringLiteral("Formula %1").arg(i), c.type, c.text, QStringLiteral("ro"), 1, QString(),
                           c.size)}});
    }
    // Strings of the application whose default values hold bytes from 0x80.
    addObject(db, line, 0x2288, 7, QStringLiteral("High bytes"),
              {{0, sub(QStringLiteral("High bytes"), CAN::VISIBLE_STRING, QStringLiteral("|x80ff41"),
                       QStringLiteral("rw"), 2, QStringLiteral("probeHigh"), 4)}});
    addObject(db, line, 0x2289, 7, QStringLiteral("Umlaut"),
              {{0, sub(QStringLiteral("Umlaut"), CAN::OCTET_STRING, QStringLiteral("\u00e4\u00ff"),
                       QStringLiteral("rw"), 2, QStringLiteral("probeUmlaut"), 4)}});
    // A define name with marks, which the indices header makes a macro name
    // of (the check refuses one that another header defines).
    QVERIFY(db.saveIndexMetaData(line, 0x2289, {{QStringLiteral("objectdefine"), QStringLiteral("probe define (1)")}}));
    // A string of the application with a default value (its comment in the
    // default values array), and a record whose first entry has the name of
    // the indices header's own macro.
    addObject(db, line, 0x2280, 7, QStringLiteral("Label /* ?\?/"),
              {{0, sub(QStringLiteral("Label */ ?\?/"), CAN::VISIBLE_STRING, QStringLiteral("Hi?\?! /* */\nx\\"),
                       QStringLiteral("rw"), 2, QStringLiteral("probeLabel"), 16)}});
    // Writable strings named by the hostile texts, as the object imports
    // name them.
    ImportedObject::VariableNames names;
    names.takeDevice(db, line);
    for (int i = 0; i < HostileNames.size(); ++i) {
        const quint16 index = quint16(0x22A0 + i);
        ObjectDataBase::SUBINDEX_DATA_T text = sub(HostileNames.at(i), CAN::VISIBLE_STRING, QStringLiteral("ab"),
                                                   QStringLiteral("rw"), 0, QString(), 4);
        QVERIFY(ImportedObject::takeStringKind(index, 0, text, &names, HostileNames.at(i)));
        declareDerived(text.varname, "char", 4);
        addObject(db, line, index, 7, HostileNames.at(i), {{0, text}});
    }
    addObject(db, line, 0x2290, 9, QStringLiteral("Record /* of */ entries\\"),
              {{0, sub(QStringLiteral("Number of entries"), CAN::UNSIGNED8, QStringLiteral("2"),
                       QStringLiteral("const"), 1)},
               {1, sub(QStringLiteral("Number of entries"), CAN::UNSIGNED16, QStringLiteral("7"),
                       QStringLiteral("rw"))},
               {2, sub(QStringLiteral("Speed /* rpm */ \"x\"\n"), CAN::UNSIGNED16, QStringLiteral("9"),
                       QStringLiteral("rw"))}});
}

void j1939Line(ObjectDataBase &db, quint8 line)
{
    QVERIFY(db.setJ1939SettingsValue(QStringLiteral("safetysupport"), QStringLiteral("1")));
    QVERIFY(db.setJ1939SettingsValue(QStringLiteral("sdm_loop_counter"), QStringLiteral("10")));
    const QList<QPair<quint32, quint8>> groups = {{65300, Rx}, {65301, Tx}};
    for (int g = 0; g < groups.size(); ++g) {
        ObjectDataBase::PGN p;
        p.number = groups.at(g).first;
        p.direction = groups.at(g).second;
        p.name = QStringLiteral("Group ") + Hostile.at(g * 3 % Hostile.size()) + QStringLiteral(" /* ?\?/");
        p.priority = 6;
        p.cycletime_ms = 100;
        p.mappingcount = 2;
        QVERIFY(db.addPGN(line, p.number, p));
        for (int i = 0; i < 2; ++i) {
            ObjectDataBase::SPN s;
            s.pos = quint8(i * 8);
            s.datatype = CAN::UNSIGNED8;
            s.implementation = quint8(i == 0 ? 2 : 0);
            s.varname = i == 0 ? QStringLiteral("probeSpn%1").arg(g) : QString();
            s.name = QStringLiteral("Number of entries");
            if (i == 0)
                s.name = QStringLiteral("Signal ") + Hostile.at((g + 4) % Hostile.size()) + QStringLiteral(" /*");
            QVERIFY(db.addSPN(line, p.number, p.direction, 5200 + quint32(g * 2 + i), s));
        }
    }
    // A safety group: gen_sdg.c names it and its signal.
    ObjectDataBase::PGN safe;
    safe.number = 65310;
    safe.direction = Tx;
    safe.name = QStringLiteral("Safe /* out */ ?\?!");
    safe.priority = 6;
    safe.cycletime_ms = 20;
    safe.mappingcount = 1;
    safe.issafe = true;
    QVERIFY(db.addPGN(line, safe.number, safe));
    ObjectDataBase::SPN s;
    s.datatype = CAN::UNSIGNED8;
    s.varname = QStringLiteral("probeSafe");
    s.name = QStringLiteral("Safe signal /* ?\?/\n");
    QVERIFY(db.addSPN(line, safe.number, Tx, 5300, s));

    // Groups of eight SPNs named by the hostile texts, in the DBC importers'
    // style, a name twice in two groups.
    ImportedObject::VariableNames names;
    names.takeDevice(db, line);
    for (int i = 0; i < HostileNames.size(); ++i) {
        const quint32 number = 65320 + quint32(i / 8);
        if (i % 8 == 0) {
            ObjectDataBase::PGN p;
            p.number = number;
            p.direction = Tx;
            p.name = QStringLiteral("Named %1").arg(i / 8);
            p.priority = 6;
            p.cycletime_ms = 100;
            p.mappingcount = quint16(qMin(8, int(HostileNames.size()) - i));
            QVERIFY(db.addPGN(line, p.number, p));
        }
        ObjectDataBase::SPN spn;
        spn.pos = quint8(i % 8 * 8);
        spn.datatype = CAN::UNSIGNED8;
        spn.bitsize = 8;
        spn.implementation = 2;
        spn.name = HostileNames.at(i);
        const quint32 spnNumber = 5400 + quint32(i);
        spn.varname = names.propose(spn.name, CNames::Style::Letters, number,
                                    ImportedObject::VariableNames::spnHolder(line, number, Tx, spnNumber));
        declareDerived(spn.varname, "unsigned char");
        QVERIFY(db.addSPN(line, number, Tx, spnNumber, spn));
    }
}

void rawLine(ObjectDataBase &db, quint8 line)
{
    // A receive message named as the by-number define of the transmit
    // message 0x302.
    const QList<QPair<quint32, quint8>> messages = {{0x301, Rx}, {0x302, Tx}, {0x303, Rx}};
    for (int m = 0; m < messages.size(); ++m) {
        ObjectDataBase::CANID c;
        c.id = messages.at(m).first;
        c.direction = messages.at(m).second;
        c.name = m == 2 ? QStringLiteral("0302")
                        : QStringLiteral("Message ") + Hostile.at((m * 2 + 3) % Hostile.size())
                              + QStringLiteral(" /* ?\?/");
        c.cycletime_ms = 100;
        c.mappingcount = 2;
        QVERIFY(db.addCANID(line, c.id, c));
        for (quint32 i = 0; i < 2; ++i) {
            ObjectDataBase::DataElement e;
            e.pos = quint8(i * 8);
            e.datatype = CAN::UNSIGNED8;
            e.implementation = quint8(i == 0 ? 2 : 0);
            e.varname = i == 0 ? QStringLiteral("probeElement%1").arg(m % 2) : QString();
            e.name = i == 0 ? QStringLiteral("Element ") + Hostile.at((m + 5) % Hostile.size())
                            : QStringLiteral("Number of entries");
            QVERIFY(db.addDataElement(line, c.id, c.direction, i, e));
        }
    }

    // Transmit messages of eight signals named by the hostile texts, in the
    // J1939 text importers' style.
    ImportedObject::VariableNames names;
    names.takeDevice(db, line);
    for (int i = 0; i < HostileNames.size(); ++i) {
        const quint32 id = 0x310 + quint32(i / 8);
        if (i % 8 == 0) {
            ObjectDataBase::CANID c;
            c.id = id;
            c.direction = Tx;
            c.name = QStringLiteral("Named %1").arg(i / 8);
            c.cycletime_ms = 100;
            c.mappingcount = quint16(qMin(8, int(HostileNames.size()) - i));
            QVERIFY(db.addCANID(line, c.id, c));
        }
        ObjectDataBase::DataElement e;
        e.pos = quint8(i % 8 * 8);
        e.datatype = CAN::UNSIGNED8;
        e.bitsize = 8;
        e.implementation = 2;
        e.name = HostileNames.at(i);
        e.varname = names.propose(e.name, CNames::Style::Compact, id,
                                  ImportedObject::VariableNames::elementHolder(line, id, Tx, quint32(i % 8)));
        declareDerived(e.varname, "unsigned char");
        QVERIFY(db.addDataElement(line, id, Tx, quint32(i % 8), e));
    }
}

// The gateway example (line 0 CANopen, line 1 J1939, line 2 raw CAN) with
// the hostile names and texts, or one line 0 of the given type made from
// it; the application header declares the application's variables.
bool probe(const QTemporaryDir &dir, const QList<quint8> &types, const QMap<QString, QString> &settings)
{
    const QString project = dir.filePath(QStringLiteral("probe.qvxp"));
    QFile header(dir.filePath(QStringLiteral("probe_app.h")));
    if (!header.open(QIODevice::WriteOnly))
        return false;
    header.write("extern char probeLabel[16], probeHigh[4];\n"
                 "extern unsigned char probeUmlaut[4];\n"
                 "extern unsigned char probeSpn0, probeSpn1, probeSafe, probeElement0, probeElement1;\n");
    derivedDeclarations().clear();
    ObjectDataBase db;
    if (!GatewayFixture::open(db, project, types))
        return false;
    for (int line = 0; line < types.size(); ++line) {
        const quint8 type = types.at(line);
        if (!db.existNode(quint8(line))
            && (!db.addNode(quint8(line), ObjectDataBase::NODE_DATA_T())
                || !db.setGeneralSettingsValue(QStringLiteral("line%1type").arg(line), QString::number(type))))
            return false;
        // A second CANopen line takes the objects of the first that come
        // before the probe's own.
        if (type == 1 && line > 0 && !db.copyLineFromDatabase(&db, 0, quint8(line), 0x1000, FirstText - 1))
            return false;
        if (type == 1)
            canopenLine(db, quint8(line));
        else if (type == 2)
            j1939Line(db, quint8(line));
        else
            rawLine(db, quint8(line));
    }
    // A second CANopen line names its strings anew, after the same texts.
    QByteArray declared;
    for (const QByteArray &declaration : derivedDeclarations().split('\n')) {
        if (!declaration.isEmpty() && !declared.contains(declaration + '\n'))
            declared += declaration + '\n';
    }
    header.write(declared);
    header.close();
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
        if (!db.setGeneralSettingsValue(it.key(), it.value()))
            return false;
    }
    return !QTest::currentTestFailed() && db.setGeneralSettingsValue(QStringLiteral("applicationheader"),
                                                                     QStringLiteral("probe_app.h"))
        && db.setGeneralSettingsValue(QStringLiteral("generate_string_defaults"), QStringLiteral("1"))
        && db.saveDataBase(project);
}

struct CliRun
{
    int status = -1;
    QString output;
};

CliRun runCli(const QTemporaryDir &dir, const QString &project)
{
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME"})
        env.insert(QLatin1String(name), dir.path());
    cli.setProcessEnvironment(env);
    cli.setWorkingDirectory(dir.path());
    cli.start(QStringLiteral(ZVX_CLI_PATH), {QStringLiteral("-project"), project});
    CliRun run;
    if (!cli.waitForFinished(120000))
        return run;
    run.status = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.output = QString::fromUtf8(cli.readAllStandardOutput() + cli.readAllStandardError());
    return run;
}

// A compiler of this machine, with the flags that choose its target.
struct Compiler
{
    QString program;
    QStringList flags;
};

QString runCompiler(const Compiler &compiler, const QStringList &args)
{
    QProcess process;
    process.start(compiler.program, compiler.flags + args);
    if (!process.waitForFinished(60000))
        return compiler.program + QStringLiteral(" did not finish");
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return QString();
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    return errors.isEmpty() ? compiler.program + QStringLiteral(" failed to start") : errors;
}

// The flags of the strictest builds: ISO C99 with every warning an error,
// among them an initialiser that leaves a member of its structure out (the
// stubs declare each optional member under the switch of gen_define.h that
// configures it).
const QStringList Strict = {QStringLiteral("-std=c99"), QStringLiteral("-pedantic-errors"), QStringLiteral("-Wall"),
                            QStringLiteral("-Wextra"),  QStringLiteral("-Werror"),          QStringLiteral("-fsyntax-only")};

// One run of a compiler and what it reports.
struct CompileJob
{
    Compiler compiler;
    QStringList args;
    QString label; // for the failure text
};

// Runs the jobs, as many at once as the machine has cores, and returns the
// failure text of each job that failed (empty when all passed). The
// processes report through the event loop of this thread, which waits for
// the last of them.
QStringList runJobs(const QList<CompileJob> &jobs)
{
    QStringList failures;
    if (jobs.isEmpty())
        return failures;
    const int limit = qMax(1, QThread::idealThreadCount());
    QEventLoop loop;
    int next = 0;
    int running = 0;
    int done = 0;
    std::function<void()> startMore;
    const auto finish = [&](QProcess *process, const CompileJob &job, const QString &failure) {
        if (!failure.isEmpty())
            failures << job.label + QStringLiteral(":\n") + failure;
        process->deleteLater();
        --running;
        if (++done == jobs.size())
            loop.quit();
        else
            startMore();
    };
    startMore = [&]() {
        while (running < limit && next < jobs.size()) {
            const CompileJob &job = jobs.at(next++);
            auto *process = new QProcess(&loop);
            ++running;
            QObject::connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop,
                             [&, process, job](int code, QProcess::ExitStatus status) {
                                 QString failure;
                                 if (status != QProcess::NormalExit || code != 0) {
                                     failure = QString::fromLocal8Bit(process->readAllStandardError());
                                     if (failure.isEmpty())
                                         failure = job.compiler.program + QStringLiteral(" failed");
                                 }
                                 finish(process, job, failure);
                             });
            QObject::connect(process, &QProcess::errorOccurred, &loop, [&, process, job](QProcess::ProcessError e) {
                if (e == QProcess::FailedToStart)
                    finish(process, job, job.compiler.program + QStringLiteral(" failed to start"));
            });
            process->start(job.compiler.program, job.compiler.flags + job.args);
        }
    };
    // A compiler that hangs ends the wait; its job counts as failed.
    QTimer::singleShot(600000, &loop, [&]() {
        failures << QStringLiteral("%1 of %2 compiler runs did not finish").arg(jobs.size() - done).arg(jobs.size());
        loop.quit();
    });
    startMore();
    if (done < jobs.size())
        loop.exec();
    return failures;
}

// The compilers that can check a source with the C library headers the
// stubs include; each one that cannot is named in the skipped list. Found
// once per run of the test.
QList<Compiler> compilers(QStringList *skipped)
{
    static QStringList left;
    static const QList<Compiler> found = [] {
    QTemporaryDir dir;
    const QString probeFile = dir.filePath(QStringLiteral("probe.c"));
    QFile file(probeFile);
    if (file.open(QIODevice::WriteOnly))
        file.write("#include <stdint.h>\n#include <string.h>\nint probe(void) { return (int)strlen(\"a\\?\"); }\n");
    file.close();
    const QList<Compiler> candidates = {
        {QStringLiteral("gcc"), {}},
        {QStringLiteral("gcc"), {QStringLiteral("-m32")}},
        {QStringLiteral("clang"), {}},
        {QStringLiteral("arm-none-eabi-gcc"), {QStringLiteral("-mcpu=cortex-m0"), QStringLiteral("-mthumb")}},
        {QStringLiteral("arm-none-eabi-gcc"), {QStringLiteral("-mcpu=cortex-m4"), QStringLiteral("-mthumb")}},
    };
    QList<Compiler> usable;
    for (const Compiler &compiler : candidates) {
        if (runCompiler(compiler, Strict + QStringList{probeFile}).isEmpty())
            usable << compiler;
        else
            left << (compiler.program + QLatin1Char(' ') + compiler.flags.join(QLatin1Char(' '))).trimmed();
    }
    return usable;
    }();
    *skipped = left;
    return found;
}

// The bytes of the C string literals in the text, escapes resolved.
QList<QByteArray> stringLiterals(const QByteArray &text)
{
    QList<QByteArray> literals;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) != '"')
            continue;
        QByteArray bytes;
        for (++i; i < text.size() && text.at(i) != '"'; ++i) {
            char c = text.at(i);
            if (c != '\\') {
                bytes += c;
                continue;
            }
            c = text.at(++i);
            if (c >= '0' && c <= '7') {
                int value = 0;
                for (int n = 0; n < 3 && i < text.size() && text.at(i) >= '0' && text.at(i) <= '7'; ++n, ++i)
                    value = value * 8 + (text.at(i) - '0');
                --i;
                bytes += char(value);
            } else if (c == 'x') {
                int value = 0;
                while (i + 1 < text.size() && isxdigit(uchar(text.at(i + 1))))
                    value = value * 16 + QByteArray(1, text.at(++i)).toInt(nullptr, 16);
                bytes += char(value);
            } else {
                static const QByteArray simple = "n\nt\tr\ra\ab\bf\fv\v";
                const int at = simple.indexOf(c);
                bytes += at >= 0 && at % 2 == 0 ? simple.at(at + 1) : c;
            }
        }
        literals << bytes;
    }
    return literals;
}

// The elements of one constant array of the source: the text between its
// opening "= {" and its "};".
QByteArray arrayText(const QByteArray &source, const QByteArray &name)
{
    const int start = source.indexOf(name + '[');
    if (start < 0)
        return QByteArray();
    const int open = source.indexOf("= {", start);
    const int close = source.indexOf("};", open);
    return open < 0 || close < 0 ? QByteArray() : source.mid(open + 3, close - open - 3);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestStrictC : public QObject
{
    Q_OBJECT

private slots:
    void strictBuildsTakeEveryFile_data()
    {
        QTest::addColumn<QList<quint8>>("types"); // of lines 0, 1, ...
        QTest::addColumn<Settings>("settings");   // general settings of the project
        const Settings none;
        const Settings store = {{QStringLiteral("fct_store"), QStringLiteral("probeStore")}};
        QTest::newRow("CANopen, J1939 and raw CAN") << QList<quint8>{1, 2, 4} << none;
        QTest::newRow("CANopen alone") << QList<quint8>{1} << none;
        QTest::newRow("J1939 alone") << QList<quint8>{2} << none;
        QTest::newRow("raw CAN alone") << QList<quint8>{4} << none;
        QTest::newRow("CANopen alone, static store indication") << QList<quint8>{1} << store;
        QTest::newRow("gateway, static store indication") << QList<quint8>{1, 2, 4} << store;
        QTest::newRow("two CANopen lines, static masters")
            << QList<quint8>{1, 1} << Settings{{QStringLiteral("nmtmaster"), QStringLiteral("0,1")}};
        // The members the stacks have only with the limit check or CAN FD
        // (the probe's CANopen line is no CANopen FD device).
        const Settings limits = {{QStringLiteral("limit_check"), QStringLiteral("1")}};
        const Settings fd = {{QStringLiteral("canfd_supported"), QStringLiteral("1")}};
        QTest::newRow("gateway, limit check") << QList<quint8>{1, 2, 4} << limits;
        QTest::newRow("two CANopen lines, limit check") << QList<quint8>{1, 1} << limits;
        QTest::newRow("J1939 alone, CAN FD") << QList<quint8>{2} << fd;
        QTest::newRow("raw CAN alone, CAN FD") << QList<quint8>{4} << fd;
        QTest::newRow("J1939 and raw CAN, CAN FD") << QList<quint8>{2, 4} << fd;
        // The UDS server and its ISO-TP connections (before the CAN FD
        // modes), with the line structure of an unset and of the newest
        // structure version.
        const Settings uds = {{QStringLiteral("udsserver_supported"), QStringLiteral("1")}};
        Settings udsV4 = uds;
        udsV4.insert(QStringLiteral("udsserver_version"), QStringLiteral("4"));
        udsV4.insert(QStringLiteral("canfd_supported"), QStringLiteral("1"));
        QTest::newRow("gateway, UDS server") << QList<quint8>{1, 2, 4} << uds;
        QTest::newRow("J1939 and raw CAN, CAN FD, UDS server version 4") << QList<quint8>{2, 4} << udsV4;
        // A UDS client alone has the ISO-TP section too: its counts stand
        // before the CAN FD modes.
        const Settings client = {{QStringLiteral("udsclient_supported"), QStringLiteral("1")},
                                 {QStringLiteral("canfd_supported"), QStringLiteral("1")}};
        QTest::newRow("J1939 and raw CAN, CAN FD, UDS client") << QList<quint8>{2, 4} << client;
        QTest::newRow("gateway, UDS client") << QList<quint8>{1, 2, 4}
                                             << Settings{{QStringLiteral("udsclient_supported"), QStringLiteral("1")}};
        QTest::newRow("two CANopen lines, one master chosen at run time")
            << QList<quint8>{1, 1}
            << Settings{{QStringLiteral("nmtmaster"), QStringLiteral("2,0")},
                        {QStringLiteral("fct_store"), QStringLiteral("probeStore")}};
    }

    // Every generated file compiles on every compiler at hand, no macro is
    // defined twice (a redefinition with another value is refused), and
    // each string constant holds the project's text.
    void strictBuildsTakeEveryFile()
    {
        QFETCH(QList<quint8>, types);
        QFETCH(Settings, settings);
        QStringList skipped;
        const QList<Compiler> found = compilers(&skipped);
        QVERIFY2(!found.isEmpty(), "no C compiler");
        if (!skipped.isEmpty() && QTest::currentDataTag() == QLatin1String("CANopen, J1939 and raw CAN"))
            qInfo("Compilers left out (not installed, or without the C library headers of the target): %s",
                  qPrintable(skipped.join(QStringLiteral(", "))));

        QTemporaryDir dir;
        QVERIFY(probe(dir, types, settings));
        const CliRun run = runCli(dir, QStringLiteral("probe.qvxp"));
        QVERIFY2(run.status == 0, qPrintable(run.output));

        // The stack headers that the files include, each leading to the
        // stubs: the safety data source has stubs of its own.
        QTemporaryDir includes, sdgIncludes;
        QVERIFY(MpStubCompile::writeIncludes(includes));
        QVERIFY(StubCompile::writeForwarders(sdgIncludes.path()));
        const QStringList files = QDir(dir.path()).entryList({QStringLiteral("*.c"), QStringLiteral("*.h")},
                                                             QDir::Files, QDir::Name);
        QStringList expected = {QStringLiteral("gen_define.h"), QStringLiteral("gen_indices.h")};
        const bool multi = types.size() > 1 && (types.contains(2) || types.contains(4));
        if (types.contains(1))
            expected << (multi ? QStringLiteral("gen_mp.c") : QStringLiteral("gen_objdict.c"));
        if (types.contains(2))
            expected << QStringLiteral("gen_sdg.c") << QStringLiteral("gen_extern_decl.h")
                     << QStringLiteral("gen_var_decl.c");
        if (!multi && types.contains(2))
            expected << QStringLiteral("gen_pgn.c");
        if (!multi && types.contains(4))
            expected << QStringLiteral("gen_rawcan.c");
        for (const QString &name : expected)
            QVERIFY2(files.contains(name), qPrintable(name + QStringLiteral(" missing: ") + files.join(' ')));

        // A header is checked as the first include of a unit that holds a
        // declaration (ISO C has no empty unit, and a header of macros
        // alone would be one).
        QTemporaryDir unitDir;
        const QString unit = unitDir.filePath(QStringLiteral("unit.c"));
        QFile unitFile(unit);
        QVERIFY(unitFile.open(QIODevice::WriteOnly));
        unitFile.write("typedef int probe_unit;\n");
        unitFile.close();
        // Every file on every compiler, the runs side by side.
        QList<CompileJob> jobs;
        for (const Compiler &compiler : found) {
            for (const QString &name : files) {
                if (name == QLatin1String("probe_app.h"))
                    continue;
                // The indication header declares functions of the stack's
                // types, after the stack's header as the sources include it.
                QStringList source;
                if (name == QLatin1String("gen_indication.h"))
                    source << QStringLiteral("-include") << QStringLiteral("co_canopen.h");
                if (name.endsWith(QLatin1String(".h")))
                    source << QStringLiteral("-include") << dir.filePath(name) << unit;
                else
                    source << dir.filePath(name);
                jobs.append({compiler,
                             Strict + QStringList{QStringLiteral("-I") + dir.path(),
                                                  QStringLiteral("-I") + (name == QLatin1String("gen_sdg.c")
                                                                              ? sdgIncludes.path()
                                                                              : includes.path()),
                                                  QStringLiteral("-I" ZVX_SOURCE_DIR "/tests/stubs")}
                                 + source,
                             compiler.program + QLatin1Char(' ') + compiler.flags.join(QLatin1Char(' '))
                                 + QLatin1Char(' ') + name});
            }
        }
        const QStringList failures = runJobs(jobs);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));

        // The record's first entry, an SPN and a raw CAN signal of that
        // name are no second S_NUMBER_OF_ENTRIES.
        const QByteArray indices = fileBytes(dir.filePath(QStringLiteral("gen_indices.h")));
        const QRegularExpression entries(QStringLiteral("^#define +S_NUMBER_OF_ENTRIES\\s"),
                                         QRegularExpression::MultilineOption);
        QCOMPARE(QString::fromUtf8(indices).count(entries), 1);
        QVERIFY(indices.contains("#define  S_NUMBER_OF_ENTRIES      \t0x0u\n"));

        if (!types.contains(1))
            return;
        const QByteArray source =
            fileBytes(dir.filePath(multi ? QStringLiteral("gen_mp.c") : QStringLiteral("gen_objdict.c")));
        // Each constant holds its text as the project holds it, filled up
        // with zero bytes to its length; none is shorter than its length.
        const QList<QByteArray> vis = stringLiterals(arrayText(source, "od_const_vis_string"));
        const QList<QByteArray> utf8 = stringLiterals(arrayText(source, "od_const_utf8_string"));
        const QList<QByteArray> visLengths = arrayText(source, "od_const_vis_string_len").simplified().split(',');
        const QList<QByteArray> utf8Lengths = arrayText(source, "od_const_utf8_string_len").simplified().split(',');
        QCOMPARE(visLengths.size(), vis.size());
        QCOMPARE(utf8Lengths.size(), utf8.size());
        const auto text = [](const QByteArray &bytes) {
            const int end = bytes.indexOf('\0');
            return end < 0 ? bytes : bytes.left(end);
        };
        QList<QByteArray> visTexts, utf8Texts;
        for (int i = 0; i < vis.size(); ++i) {
            QVERIFY2(vis.at(i).size() >= visLengths.at(i).trimmed().toInt(), vis.at(i).constData());
            visTexts << text(vis.at(i));
        }
        for (int i = 0; i < utf8.size(); ++i) {
            QVERIFY2(utf8.at(i).size() >= utf8Lengths.at(i).trimmed().toInt(), utf8.at(i).constData());
            utf8Texts << text(utf8.at(i));
        }
        for (const QString &hostile : Hostile) {
            QVERIFY2(visTexts.contains(hostile.toUtf8()), qPrintable(hostile));
            QVERIFY2(utf8Texts.contains((QStringLiteral("\u00e4 ") + hostile).toUtf8()), qPrintable(hostile));
        }
        for (const NodeIdText &c : NodeIdTexts) {
            const QList<QByteArray> &texts = c.type == CAN::UTF8_STRING ? utf8Texts : visTexts;
            const QList<QByteArray> &lengths = c.type == CAN::UTF8_STRING ? utf8Lengths : visLengths;
            const int at = texts.indexOf(c.text.toUtf8());
            QVERIFY2(at >= 0, qPrintable(c.text));
            QCOMPARE(lengths.at(at).trimmed().toInt(), c.size);
        }

        // The default values of the strings keep their bytes on a host
        // whose char is signed.
        if (!multi) {
            const QByteArray defaults = arrayText(source, "stringDefaultValues");
            QVERIFY(source.contains("unsigned char stringDefaultValues[]"));
            QVERIFY2(defaults.contains("0x80, 0xff, 0x41, 0x00, "), defaults.constData());
            QVERIFY2(defaults.contains("0xc3, 0xa4, 0xc3, 0xbf, "), defaults.constData());
        }

        // A by-number define of a raw CAN message keeps its name; a message
        // named like it takes the suffix; the object's define name is the
        // macro made of it.
        const auto define = [](const char *name, const char *value) {
            return QByteArray(name).leftJustified(25, ' ') + '\t' + value + '\n';
        };
        if (types.contains(4)) {
            QByteArray messages;
            for (const QByteArray &l : indices.split('\n'))
                messages += l.contains("ID_") ? l + '\n' : QByteArray();
            // The gateway's raw CAN line holds 0x201 (receive) and 0x181
            // (transmit) before the probe's messages.
            QVERIFY2(indices.contains(define("ID_0302", "2u")), messages.constData());
            QVERIFY2(indices.contains(define("ID_0302_0303", "3u")), messages.constData());
        }
        if (!indices.contains("#define L0_"))
            QVERIFY2(indices.contains(define("PROBE_DEFINE_1_", "0x2289u")), indices.constData());
    }
};

QTEST_GUILESS_MAIN(TestStrictC)
#include "tst_strictc.moc"
