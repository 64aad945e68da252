// Builds the benchmark project (4 lines x 1,000 objects x 8 sub-objects)
// through the project database's operations and reads every sub-object back
// with getSubIndexData, without and with the sub-index cache. Then adds
// 400 PGNs x 10 SPNs on a J1939 line and 200 CAN-IDs x 4 data elements on a
// raw CAN line, and saves, opens (with its upgrade checks), compares the
// opened project with its file (isDifferent) and writes and reads the text
// form. Prints the time and the number of statements of each
// step. Then writes and reads the text form of projects of 1,000 to 8,000
// objects (4 lines, 8 sub-objects each) and prints each time beside its
// floor measured on the same file: `sqlite3 file .dump` for the read,
// `sqlite3 file "VACUUM INTO ..."` for the write.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include "benchfloor.h"
#include "objectdatabase.h"

namespace {

// Lines are numbered 0 to kLines - 1 and passed on as quint8. kJ1939Line and kRawLine must stay
// below kLines, because createLines adds no node beyond that range.
constexpr int kLines = 4;
constexpr int kObjects = 1000;
constexpr int kSubs = 8;
// With kObjects objects a line covers 0x2000 to 0x23E7; the largest text form project, with 2,000
// objects per line, reaches 0x27CF.
constexpr quint16 kFirstIndex = 0x2000;
constexpr int kPgns = 400;
constexpr int kSpnsPerPgn = 10;
constexpr int kCanIds = 200;
constexpr int kElementsPerCanId = 4;
constexpr quint8 kJ1939Line = 2;
constexpr quint8 kRawLine = 3;
constexpr quint8 kTransmit = 0x55;

// The name carries the object and line numbers, so it differs for each object, while the
// description is the same text for all of them. The project thus holds both distinct and repeated
// texts.
ObjectDataBase::INDEX_DATA_T objectRecord(int line, int object)
{
    ObjectDataBase::INDEX_DATA_T d;
    d.name = QStringLiteral("Object %1 of line %2").arg(object).arg(line);
    d.description = QStringLiteral("Benchmark object");
    d.objecttype = 9; // RECORD
    return d;
}

// The record depends on sub alone, so all objects get the same set. Sub-index 0 holds the highest
// sub-index as its default value, "7" for kSubs = 8; the others hold a hundred times their number,
// so sub-index 3 gets "300".
ObjectDataBase::SUBINDEX_DATA_T subRecord(int sub)
{
    ObjectDataBase::SUBINDEX_DATA_T d;
    d.name = sub == 0 ? QStringLiteral("Highest sub-index supported") : QStringLiteral("Value %1").arg(sub);
    d.datatype = sub == 0 ? CAN::UNSIGNED8 : CAN::UNSIGNED32;
    d.accesstype = sub == 0 ? QStringLiteral("const") : QStringLiteral("rw");
    d.defaultvalue = QString::number(sub == 0 ? kSubs - 1 : sub * 100);
    d.varname = QStringLiteral("value_%1").arg(sub);
    d.pdomapping = PDOMapping(sub == 0 ? PDOMapping::NOT_MAPPABLE : PDOMapping::MAPPABLE);
    return d;
}

// Measures one step on one database. Call start before report, as report reads the database
// through the pointer that start stored; that database must still exist then. One Step serves many
// steps in turn, since each start takes a new baseline.
struct Step
{
    QElapsedTimer timer;
    // The database's statement count when the step began; report prints the difference from it, so
    // statements of earlier steps on the same database do not count.
    quint64 statements = 0;
    const ObjectDataBase *db = nullptr;

    void start(const ObjectDataBase &d)
    {
        db = &d;
        statements = d.objectStatementCount();
        // Started last, so that reading the statement count is not part of the measured time.
        timer.start();
    }
    void report(QTextStream &out, const QString &what, int operations)
    {
        // Taken before the counting and formatting below, to keep them out of the figure.
        const qint64 ms = timer.elapsed();
        const quint64 count = db->objectStatementCount() - statements;
        // The cast to double keeps the fraction: 10 statements for 4 operations print as 2.50. The
        // caller must pass a number of operations above 0.
        out << what.leftJustified(52) << QStringLiteral("%1 ms").arg(ms, 7) << "  "
            << QStringLiteral("%1 statements").arg(count, 8) << "  "
            << QStringLiteral("(%1 per operation)").arg(double(count) / operations, 0, 'f', 2) << '\n';
        out.flush();
    }
};

void createLines(ObjectDataBase &db)
{
    db.createNewDataBase();
    for (int line = 1; line < kLines; ++line)
        db.addNode(quint8(line), ObjectDataBase::NODE_DATA_T());
}

// Returns how many sub-objects were found, 32,000 for a complete project, and the caller reports
// the shortfall. It computes the indices as the build loops do, so a change to the numbering there
// must be made here too. The same function serves the reads with and without the cache.
int readAll(ObjectDataBase &db)
{
    int found = 0;
    ObjectDataBase::SUBINDEX_DATA_T d;
    for (int line = 0; line < kLines; ++line)
        for (int object = 0; object < kObjects; ++object)
            for (int sub = 0; sub < kSubs; ++sub)
                found += db.getSubIndexData(quint8(line), quint16(kFirstIndex + object), quint8(sub), d) ? 1 : 0;
    return found;
}

// Needs the lines of createLines. The results of the single inserts are not looked at here; main
// instead counts the PGNs and CAN-IDs after the project has been saved and opened again.
void addSignals(ObjectDataBase &db)
{
    db.setGeneralSettingsValue(QStringLiteral("line%1type").arg(kJ1939Line), QStringLiteral("2"));
    db.setGeneralSettingsValue(QStringLiteral("line%1type").arg(kRawLine), QStringLiteral("4"));
    for (int p = 0; p < kPgns; ++p) {
        // The low byte runs from 0x00 to 0xFF and then the number moves on by 0x10000, which keeps
        // the 0xFF byte in the middle: p = 255 gives 0xFFFF, p = 256 gives 0x1FF00 and p = 399
        // gives 0x1FF8F. Simply adding p would carry into the middle byte.
        const quint32 number = 0xFF00 + quint32(p) % 0x100 + (quint32(p) / 0x100) * 0x10000;
        ObjectDataBase::PGN pgn;
        pgn.name = QStringLiteral("PGN %1").arg(p);
        pgn.direction = kTransmit;
        pgn.cycletime_ms = 100;
        pgn.mappingcount = kSpnsPerPgn;
        db.addPGN(kJ1939Line, number, pgn);
        for (int i = 0; i < kSpnsPerPgn; ++i) {
            ObjectDataBase::SPN spn;
            spn.name = QStringLiteral("SPN %1.%2").arg(p).arg(i);
            spn.pos = quint8(i);
            spn.bitsize = 8;
            // The number is unique over the whole line, from 1 for the first SPN to 399 * 10 + 9 +
            // 1 = 4000 for the last. PGN number and direction must be those of the addPGN call
            // above, as they tell which group the SPN belongs to.
            db.addSPN(kJ1939Line, number, kTransmit, quint32(p * kSpnsPerPgn + i + 1), spn);
        }
    }
    for (int c = 0; c < kCanIds; ++c) {
        ObjectDataBase::CANID id;
        id.name = QStringLiteral("Message %1").arg(c);
        id.direction = kTransmit;
        id.mappingcount = kElementsPerCanId;
        db.addCANID(kRawLine, quint32(0x100 + c), id);
        for (int e = 0; e < kElementsPerCanId; ++e) {
            ObjectDataBase::DataElement element;
            element.name = QStringLiteral("Element %1.%2").arg(c).arg(e);
            element.pos = quint8(e);
            element.bitsize = 16;
            // Unlike the SPN numbers, these start again at 1 for each CAN-ID, so an element is
            // told apart only together with its CAN-ID and direction.
            db.addDataElement(kRawLine, quint32(0x100 + c), kTransmit, quint32(e + 1), element);
        }
    }
}

// A project of objects objects spread over the lines, built in batches.
bool buildProject(ObjectDataBase &db, int objects)
{
    createLines(db);
    // Integer division: a remainder would be dropped, so objects should be a multiple of kLines.
    // 1,000 gives 250 per line.
    const int perLine = objects / kLines;
    for (int line = 0; line < kLines; ++line) {
        // A new list for each line keeps the batch to that line: with 2,000 objects per line it
        // holds 16,000 entries.
        QList<ObjectDataBase::SubEntry> entries;
        for (int object = 0; object < perLine; ++object) {
            const quint16 index = quint16(kFirstIndex + object);
            if (!db.addIndex(quint8(line), index, objectRecord(line, object)))
                return false;
            for (int sub = 0; sub < kSubs; ++sub)
                entries.append({quint8(line), index, quint8(sub), subRecord(sub)});
        }
        // The batch comes after the addIndex calls of its line, so each sub-object finds its
        // object in place. On failure the database stays partly filled, and the caller gives up
        // this project size.
        if (!db.addSubIndices(entries))
            return false;
    }
    return true;
}

// For each size, builds a project file, then times the sqlite3 floors and the database's own write
// and read in turn within each run. Floor and operation of one run thus meet about the same
// machine load, which makes the ratio of the pair steadier than the times themselves.
void textFormRatios(QTextStream &out)
{
    constexpr int kRuns = 5;
    out << "\nText form against its floors (" << kLines << " lines, " << kSubs
        << " sub-objects per object); median (lowest-highest) of " << kRuns
        << " runs, each interleaved with a run of its floor, ratio of each pair\n";
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
               .arg(QStringLiteral("objects"), 8)
               .arg(QStringLiteral(".dump ms"), 20)
               .arg(QStringLiteral("read ms"), 20)
               .arg(QStringLiteral("read/.dump"), 20)
               .arg(QStringLiteral("VACUUM ms"), 20)
               .arg(QStringLiteral("write ms"), 20)
               .arg(QStringLiteral("write/VACUUM"), 20)
               .arg(QStringLiteral("load"), 6);
    out.flush();
    // Median times by number of objects, for the growth line at the end. A size whose project
    // could not be built has no entry.
    QMap<int, double> reads;
    QMap<int, double> writes;
    for (const int objects : {1000, 2000, 4000, 8000}) {
        // Created anew for each size, so the files of one size are deleted before the next begins,
        // also on the continue below.
        QTemporaryDir dir;
        const QString projectFile = dir.filePath(QStringLiteral("ratio.qvxp"));
        const QString textFile = dir.filePath(QStringLiteral("ratio.qvxt"));
        {
            // The block destroys the building database before the timed runs, which work from the
            // saved file.
            ObjectDataBase db;
            if (!buildProject(db, objects) || !db.saveDataBase(projectFile)) {
                out << "  building the project of " << objects << " objects failed\n";
                continue;
            }
        }
        const QString load = BenchFloor::loadAverage();
        BenchFloor::Samples dump;
        BenchFloor::Samples vacuum;
        BenchFloor::Samples writeMs;
        BenchFloor::Samples readMs;
        BenchFloor::Samples readRatio;
        BenchFloor::Samples writeRatio;
        // These stay true only if all runs of this size succeed.
        bool written = true;
        bool read = true;
        const QString vacuumTarget = projectFile + QStringLiteral(".vacuum");
        for (int run = 0; run < kRuns; ++run) {
            const double dumpRun = BenchFloor::shellMs({projectFile, QStringLiteral(".dump")});
            // VACUUM INTO refuses a target that already has content, so a file left from an
            // earlier run would make the floor measure a failure.
            QFile::remove(vacuumTarget);
            const double vacuumRun =
                BenchFloor::shellMs({projectFile, QStringLiteral("VACUUM INTO '%1'").arg(vacuumTarget)});
            QFile::remove(vacuumTarget);

            ObjectDataBase opened;
            // Opening the project is left out of the write time: the timer starts after it.
            opened.openDataBase(projectFile, false);
            QElapsedTimer timer;
            timer.start();
            // The call stands before the && so that it runs even after an earlier run failed; the
            // other way round it would be skipped and its time would be close to zero.
            written = opened.saveDataBase(textFile) && written;
            const double writeRun = timer.nsecsElapsed() / 1e6;

            // A new database for each run, so that no read profits from what an earlier one
            // loaded. It reads the text file that this run has just written.
            ObjectDataBase fromText;
            timer.restart();
            read = fromText.openDataBase(textFile, false) && read;
            const double readRun = timer.nsecsElapsed() / 1e6;
            dump.add(dumpRun);
            vacuum.add(vacuumRun);
            writeMs.add(writeRun);
            readMs.add(readRun);
            // The ratio is formed within the run and its median taken later, which need not equal
            // the ratio of the two medians. A read of 50 ms beside a dump of 20 ms adds 2.5.
            readRatio.add(readRun / dumpRun);
            writeRatio.add(writeRun / vacuumRun);
        }
        reads.insert(objects, readMs.median());
        writes.insert(objects, writeMs.median());

        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                   .arg(objects, 8)
                   .arg(dump.text(1), 20)
                   .arg(readMs.text(1), 20)
                   .arg(readRatio.text(2, QStringLiteral("x")), 20)
                   .arg(vacuum.text(1), 20)
                   .arg(writeMs.text(1), 20)
                   .arg(writeRatio.text(2, QStringLiteral("x")), 20)
                   .arg(load, 6);
        if (objects == 2000 || objects == 8000)
            out << QStringLiteral("  (goals: read 3x %1, write 4x %2)")
                       .arg(BenchFloor::verdict(readRatio.median(), 3), BenchFloor::verdict(writeRatio.median(), 4));
        if (!written || !read)
            out << "  (failed: write " << written << ", read " << read << ')';
        out << '\n';
        if (objects == 2000 || objects == 8000) {
            // Shows a range if the load changed during the runs, such as "0.5 to 0.9", and a
            // single value if it did not, so that a reader can judge how far the figures were
            // disturbed.
            const QString loads = load == BenchFloor::loadAverage()
                ? load : load + QStringLiteral(" to ") + BenchFloor::loadAverage();
            // A failed run passes -1 in place of the median, a value no real ratio can take, so
            // the times of failed operations are not offered as a result.
            out << BenchFloor::goalLine(QStringLiteral("text form read against .dump, %1 objects").arg(objects),
                                        readRatio.text(2, QStringLiteral("x")), read ? readRatio.median() : -1, 3,
                                        QStringLiteral("3x"), loads)
                << '\n'
                << BenchFloor::goalLine(QStringLiteral("text form write against VACUUM INTO, %1 objects").arg(objects),
                                        writeRatio.text(2, QStringLiteral("x")), written ? writeRatio.median() : -1, 4,
                                        QStringLiteral("4x"), loads)
                << '\n';
        }
        out.flush();
    }
    // Four times the objects: time growing in proportion gives about 4, quadratic growth about 16.
    // Both maps are filled together, so testing reads covers writes as well.
    if (reads.contains(2000) && reads.contains(8000))
        out << QStringLiteral("time(8,000)/time(2,000), of the medians: read %1, write %2\n")
                   .arg(reads.value(8000) / reads.value(2000), 0, 'f', 2)
                   .arg(writes.value(8000) / writes.value(2000), 0, 'f', 2);
    out << QStringLiteral("peak resident memory: %1 MB\n").arg(BenchFloor::peakRssMb(), 0, 'f', 0);
}

// The database's diagnostic lines would drown the figures.
void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Warnings and errors still get through, but on stderr, so they do not mix with the table on
    // stdout.
    if (type != QtDebugMsg && type != QtInfoMsg)
        QTextStream(stderr) << message << '\n';
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietHandler);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));

    QTextStream out(stdout);
    // --text-form: only the text form against its floors.
    if (app.arguments().contains(QStringLiteral("--text-form"))) {
        // Returns before the other steps, which a full run goes through before it comes to the
        // same table.
        textFormRatios(out);
        return 0;
    }
    const int subObjects = kLines * kObjects * kSubs;
    out << QStringLiteral("Benchmark project: %1 lines x %2 objects x %3 sub-objects = %4 sub-objects\n")
               .arg(kLines).arg(kObjects).arg(kSubs).arg(subObjects);
    out << "Statements counted: those of the string pool, object, cache and query operations\n\n";

    Step step;

    // Build one sub-object at a time, as the editor does.
    ObjectDataBase single;
    createLines(single);
    step.start(single);
    for (int line = 0; line < kLines; ++line) {
        for (int object = 0; object < kObjects; ++object) {
            const quint16 index = quint16(kFirstIndex + object);
            single.addIndex(quint8(line), index, objectRecord(line, object));
            for (int sub = 0; sub < kSubs; ++sub)
                single.addSubIndex(quint8(line), index, quint8(sub), subRecord(sub));
        }
    }
    // One addIndex and kSubs addSubIndex calls for each object: 4 * 1,000 * 9 = 36,000 operations.
    step.report(out, QStringLiteral("build: addIndex + addSubIndex"), kLines * kObjects * (kSubs + 1));

    // Build with the batch insert, as the importers do.
    {
        // A database of its own, gone at the end of the block; the steps below go on with single.
        ObjectDataBase batch;
        createLines(batch);
        step.start(batch);
        for (int line = 0; line < kLines; ++line) {
            QList<ObjectDataBase::SubEntry> entries;
            for (int object = 0; object < kObjects; ++object) {
                const quint16 index = quint16(kFirstIndex + object);
                batch.addIndex(quint8(line), index, objectRecord(line, object));
                for (int sub = 0; sub < kSubs; ++sub)
                    entries.append({quint8(line), index, quint8(sub), subRecord(sub)});
            }
            batch.addSubIndices(entries);
        }
        // The divisor is the same as for the single inserts although far fewer calls are made, so
        // the two figures per operation can be compared directly.
        step.report(out, QStringLiteral("build: addIndex + addSubIndices (one batch per line)"),
                    kLines * kObjects * (kSubs + 1));
    }

    // Read back without the cache: one statement per sub-object (texts come
    // from the string pool cache once read).
    single.clearAllCachedSubs();
    step.start(single);
    int found = readAll(single);
    step.report(out, QStringLiteral("read: getSubIndexData without cache"), subObjects);
    if (found != subObjects)
        out << "  missing sub-objects: " << subObjects - found << '\n';

    // Read back with the cache, as a generation run does: load the string
    // pool and the record cache of every line, then read from memory.
    step.start(single);
    single.cacheStrings();
    for (int line = 0; line < kLines; ++line)
        single.cacheAllSubs(quint8(line), 0);
    // The operations here are the lines, so the statements of the one cacheStrings call are spread
    // over the four of them.
    step.report(out, QStringLiteral("fill: cacheStrings + cacheAllSubs per line"), kLines);
    // A second start, so that the read is measured without the cost of filling the caches.
    step.start(single);
    found = readAll(single);
    step.report(out, QStringLiteral("read: getSubIndexData with cache"), subObjects);
    if (found != subObjects)
        out << "  missing sub-objects: " << subObjects - found << '\n';
    // Drops the cached records before the project is extended and saved.
    single.clearAllCachedSubs();

    // Parameter groups and raw CAN messages, then the project file and the
    // text form.
    step.start(single);
    addSignals(single);
    // Counts each group with its SPNs and each CAN-ID with its elements: 400 * 11 + 200 * 5 =
    // 5,400. The two line type settings are timed as well but not counted.
    step.report(out, QStringLiteral("build: %1 PGNs x %2 SPNs, %3 CAN-IDs x %4 elements")
                         .arg(kPgns).arg(kSpnsPerPgn).arg(kCanIds).arg(kElementsPerCanId),
                kPgns * (kSpnsPerPgn + 1) + kCanIds * (kElementsPerCanId + 1));

    QTemporaryDir dir;
    const QString projectFile = dir.filePath(QStringLiteral("bench.qvxp"));
    const QString textFile = dir.filePath(QStringLiteral("bench.qvxt"));
    step.start(single);
    // The result is kept and judged after the last step, so a failure does not stop the run; the
    // steps that depend on the file then show up as failed too.
    const bool saved = single.saveDataBase(projectFile);
    step.report(out, QStringLiteral("save: project file"), 1);

    ObjectDataBase opened;
    step.start(opened);
    const bool open = opened.openDataBase(projectFile, false);
    step.report(out, QStringLiteral("open: project file with upgrade checks"), 1);

    // The unsaved-changes test of an unchanged project reads every table of
    // both copies: its slowest case.
    step.start(opened);
    const bool differs = opened.isDifferent();
    step.report(out, QStringLiteral("compare: isDifferent, project unchanged"), 1);
    opened.setSubIndexCurrentValue(0, kFirstIndex + kObjects - 1, kSubs - 1, QStringLiteral("1"));
    step.start(opened);
    const bool differsAfterEdit = opened.isDifferent();
    step.report(out, QStringLiteral("compare: isDifferent, last sub-object changed"), 1);

    step.start(opened);
    const bool textSaved = opened.saveDataBase(textFile);
    step.report(out, QStringLiteral("write: text form"), 1);

    ObjectDataBase fromText;
    step.start(fromText);
    const bool textOpened = fromText.openDataBase(textFile, false);
    step.report(out, QStringLiteral("read: text form"), 1);

    out << "  project file " << QFileInfo(projectFile).size() << " bytes, text form "
        << QFileInfo(textFile).size() << " bytes\n";
    if (!saved || !open || !textSaved || !textOpened)
        out << "  failed: save " << saved << ", open " << open << ", text write " << textSaved
            << ", text read " << textOpened << '\n';
    // Tests the comparison both ways: a project just opened must equal its file, and one edited
    // value must be noticed. A fast isDifferent with a wrong answer would otherwise look like a
    // good figure.
    if (differs || !differsAfterEdit)
        out << "  wrong comparison: unchanged " << differs << ", changed " << differsAfterEdit << '\n';
    // Looks at the opened project, not at single, so it shows that the groups and messages of
    // addSignals survived saving and opening.
    if (opened.getPGNs(kJ1939Line, 0, false).size() != kPgns
        || opened.getCANIDs(kRawLine, 0).size() != kCanIds)
        out << "  the opened project lacks parameter groups or CAN-IDs\n";

    textFormRatios(out);
    // The exit code is 0 even if a step failed; failures appear only in the printed lines.
    return 0;
}
