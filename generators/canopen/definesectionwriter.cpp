/*
 * Produces gen_define.h, the C header that configures the protocol stack, from the settings and
 * object dictionary in the project database. One job reads the previous header, takes the user's
 * section and the generation counter from it, writes the blocks in a fixed order to a new output
 * and commits that at the end. The name set passed at construction lets the same sequence serve
 * two stacks. Settings are texts; a comma turns one into a list indexed by line number, which the
 * helpers resolve, while the counting methods derive table sizes from the objects of each line.
 */
#include "definesectionwriter.h"

#include "linesubrecords.h"

#include "abstractgenerator.h"
#include "commongeneratorhelper.h"
#include "ctext.h"
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include "filenamecodec.h"
#include "outputfile.h"

namespace {

// Both markers are written by writeUserSection() and searched for by userSectionOf() in the next
// run. With a changed text, the sections in existing headers would no longer be found and would
// drop out of the new file.
const char *const UserSectionStart = "/* user-specific section: start */";
const char *const UserSectionEnd = "/* user-specific section: end */";

using CText::commentSafe;

} // namespace

// The entries are matched to the members of DefineNames by position alone. Swapping two strings
// still compiles but puts a value under the wrong define, so a new member needs its entry at the
// same place in both tables.
const DefineSectionWriter::DefineNames DefineSectionWriter::ClassicNames = {
    "",
    "CO_MULTI_LINE",
    "CO_MULTI_LINE_CNT",
    "CO_REC_BUFFER_COUNTS",
    "CO_TR_BUFFER_COUNTS",
    "CO_COB_COUNTS",
    "CO_INHIBIT_SUPPORTED",
    "CO_COB_CNT",
    "CO_EVENT_DYNAMIC_CAN",
    "CO_CONFIG_REC_BUFFER_CNT",
    "CO_CONFIG_TRANS_BUFFER_CNT",
    "CO_TIMER_INTERVAL",
    "CO_BIG_ENDIAN",
    "CO_DRV_FILTER",
    "CO_DRV_GROUP_FILTER",
    true,
    false,
};

// Entry for entry the counterpart of ClassicNames. The banner suffix begins with a blank because
// prepareOutputFile() appends it directly to the tool version.
const DefineSectionWriter::DefineNames DefineSectionWriter::V4Names = {
    " (v4)",
    "CAN_MULTI_LINE",
    "CAN_MULTI_LINE_CNT",
    "CORE_REC_BUFFER_COUNTS",
    "CORE_TR_BUFFER_COUNTS",
    "CORE_COB_COUNTS",
    "CORE_INHIBIT_SUPPORTED",
    "CORE_COB_CNT",
    "CORE_EVENT_DYNAMIC_CAN",
    "CORE_CONFIG_REC_BUFFER_CNT",
    "CORE_CONFIG_TRANS_BUFFER_CNT",
    "CORE_TIMER_INTERVAL",
    "CORE_BIG_ENDIAN",
    "CORE_DRV_FILTER",
    "CORE_DRV_GROUP_FILTER",
    false,
    true,
};

DefineSectionWriter::DefineSectionWriter(const DefineNames &names)
    : mNames(names)
{
}

DefineSectionWriter::~DefineSectionWriter() = default;

QString DefineSectionWriter::targetPath() const
{
    return QStringLiteral("%1/gen_define.h").arg(outputDirectory);
}

bool DefineSectionWriter::checkWritability()
{
    return isTargetWritable(targetPath());
}

quint8 DefineSectionWriter::startGeneration()
{
    // The callback clears dynamicCanEventDefined, so that a value left by an earlier run of the
    // same object does not carry over into the new header.
    return startJobThread(QStringLiteral("gen_define.h"), [this] { dynamicCanEventDefined = false; });
}

quint8 DefineSectionWriter::abortGeneration()
{
    return requestAbort();
}

// ---------------------------------------------------------------------------
// Settings and lines
// ---------------------------------------------------------------------------

QString DefineSectionWriter::setting(const QString &key) const
{
    // Without a database the text is null, which the numeric helpers below turn into 0.
    return database ? database->getGeneralSettingsValue(key) : QString();
}

// Reads base 10 only: "010" gives 10 and "0x10" gives 0, where settingC() gives 8 and 16. Empty,
// malformed and out-of-range texts also give 0, so a caller cannot tell a missing setting from a
// zero.
int DefineSectionWriter::settingDecimal(const QString &key) const
{
    bool ok = false;
    const int value = setting(key).toInt(&ok, 10);
    return ok ? value : 0;
}

qint64 DefineSectionWriter::settingC(const QString &key) const
{
    bool ok = false;
    const qint64 value = setting(key).toLongLong(&ok, 0);
    return ok ? value : 0;
}

// Follows the same prefix rules as settingC(), but also takes values from 2^63 up to 2^64-1, which
// the signed version would report as 0.
quint64 DefineSectionWriter::settingUnsigned(const QString &key) const
{
    bool ok = false;
    const quint64 value = setting(key).toULongLong(&ok, 0);
    return ok ? value : 0;
}

int DefineSectionWriter::lineType(quint8 line) const
{
    return settingDecimal(QStringLiteral("line%1type").arg(line));
}

QString DefineSectionWriter::bufferSetting(const QString &key, const QString &fallback) const
{
    // A new project holds the per-line row with empty elements only ("",
    // ",", ...); written as it stands that would give a define without a
    // number, so it counts as no size at all.
    const QString value = setting(key);
    // The copy serves only for the test; the value returned keeps its commas and blanks. A row
    // such as ", ," therefore gives the fallback, while "8,,4" is returned whole and has its gap
    // filled later by perLineElements().
    QString digits = value;
    digits.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    if (!database->existGeneralSettingsValue(key) || digits.isEmpty())
        return fallback;
    return value;
}

// The fallback works on two levels: it replaces a setting that holds no size at all, and it fills
// single empty elements of a list. An empty line list stands for all real lines.
QString DefineSectionWriter::bufferSize(const QString &key, const QString &fallback,
                                        const QList<quint8> &lines) const
{
    // The list is indexed by line number; the arrays it fills hold one
    // element per real line.
    return perLineElements(bufferSetting(key, fallback), lines.isEmpty() ? realLines() : lines, fallback);
}

QList<quint8> DefineSectionWriter::realLines() const
{
    return AbstractGenerator::realLines(database);
}

QList<quint8> DefineSectionWriter::canopenLines() const
{
    QList<quint8> lines;
    const QList<quint8> all = realLines();
    for (quint8 line : all) {
        // Lines numbered above 31 are dropped here, so they influence neither the init struct
        // versions, nor the virtual object counts, nor the COB total over all lines.
        if (line <= 31)
            lines << line;
    }
    return lines;
}

bool DefineSectionWriter::anyLineHas(const QList<quint8> &lines, quint16 index) const
{
    for (quint8 line : lines) {
        if (database->existIndex(line, index))
            return true;
    }
    return false;
}

int DefineSectionWriter::objectCount(quint8 line, quint16 first, quint16 last) const
{
    return database->getIndices(line, first, last).size();
}

int DefineSectionWriter::assignedObjectCount(quint8 line) const
{
    // An object whose sub-index 0 is virtual lives in the virtual object
    // dictionary only; a missing sub-index 0 reads as a managed one.
    int count = 0;
    LineSubRecords records(*database, line);
    for (quint16 index : database->getIndices(line, 0x1000, 0xFFFF)) {
        const ObjectDataBase::SUBINDEX_DATA_T *sub0 = records.find(index, 0);
        if (!sub0 || sub0->implementation != 3)
            ++count;
    }
    return count;
}

QString DefineSectionWriter::perLineElements(const QString &value, const QList<quint8> &lines,
                                             const QString &fallback)
{
    // One value serves as it stands; a list gives each line its element
    // by line number, an empty element taking the fallback.
    if (!value.contains(QLatin1Char(',')))
        return value;
    const QStringList parts = value.split(QLatin1Char(','));
    QStringList elements;
    for (quint8 line : lines) {
        const QString element = line < parts.size() ? parts.at(line) : parts.last();
        elements << (element.trimmed().isEmpty() ? fallback : element);
    }
    return elements.join(QLatin1Char(','));
}

int DefineSectionWriter::subCount(quint8 line, quint16 index) const
{
    return database->getSubIndices(line, index, 1).size();
}

// ---------------------------------------------------------------------------
// The job
// ---------------------------------------------------------------------------

void DefineSectionWriter::doJob()
{
    // Held as a local object so that its destructor runs on every way out of the job, the early
    // returns included.
    JobScope scope(this);
    checkForceMLFlag();
    // Has to be set before the blocks are generated, because getCobCount() reads this member and
    // not the setting itself.
    canFdSupported = settingDecimal(QStringLiteral("canfd_supported")) > 0;

    // The previous file carries the user's section and the counter. It is
    // read once, and both are taken from what was read. When it exists but
    // cannot be read, writing a new one would lose that section; a link,
    // FIFO or device of that name is neither read nor replaced.
    QByteArray previous;
    if (!readPreviousOutput(targetPath(), kMaxPreviousFileSize, previous))
        return;
    userSection = userSectionOf(previous);
    generationCounter = generationCounterOf(previous);

    if (!prepareOutputFile())
        return;
    emit progress(25);

    const bool j1939 = j1939Present;
    // A J1939 project that is not multiprotocol skips the service and event defines. A
    // multiprotocol project gets these as well as the J1939 defines further down.
    if (!j1939 || multiProtocol) {
        generateServiceDefines();
        emit progress(50);
        if (QCoreApplication::applicationName() == QLatin1String("EnergyBus Brelvant"))
            generateEnergyBusDefines();
        generateEventDefines();
        emit progress(75);
    }
    generateBufferDefines();
    if (j1939 || multiProtocol)
        generateJ1939Defines();
    generateCANRAWDefines();
    generateISOTP_UDS_Defines();
    generateVODDefines();
    generateHardwareDefines();
    writeApplicationDefines();
    // The define refers to the other macro by name. The preprocessor resolves it where
    // J1939_TIMER_INTERVAL is used, so a later change of CO_TIMER_INTERVAL in the header is
    // followed.
    if (mNames.j1939TimerLine && (j1939 || multiProtocol))
        write(QStringLiteral("#define J1939_TIMER_INTERVAL\tCO_TIMER_INTERVAL\n"));
    if (multiProtocol)
        generateMultiCOBs();
    // Must stay the last write of the job: it also closes the include guard, and anything written
    // after it would lie outside the guard.
    writeUserSection(userSection);

    // Only a complete file replaces the previous one.
    commitOutputFile(outputFile);
}

void DefineSectionWriter::write(const QString &text)
{
    if (!outputFile)
        return;
    // The stream is local, so its destructor flushes the text into the file before this method
    // returns. That keeps the order right with writeUserSection(), which writes to the file
    // directly. The codec is set because the default one of the stream depends on the user's
    // locale.
    QTextStream out(outputFile.data());
    out.setCodec("UTF-8");
    out << text;
}

// ---------------------------------------------------------------------------
// User section and generation counter of the previous file
// ---------------------------------------------------------------------------

namespace {

// One line of a file: its text without the line end, and its bytes as
// they stand in the file, line end included.
struct FileLine
{
    QByteArray text;
    QByteArray bytes;
};

// The lines of a file: a line ends in "\r\n", "\n" or "\r" (each of them a
// line ending the user can choose, and a file may mix them). The end of the
// file counts as one more, empty line; it and a last line without a line
// end are given the bytes of a "\n", so that every line kept ends in one.
QList<FileLine> linesOf(const QByteArray &content)
{
    // For the content "a\r\nb" the list holds "a" with the bytes "a\r\n", "b" with the bytes
    // "b\n", and the closing empty line with "\n".
    QList<FileLine> lines;
    int start = 0;
    for (int i = 0; i < content.size(); ++i) {
        const char c = content.at(i);
        if (c != '\n' && c != '\r')
            continue;
        // The length is taken before i may step on to the "\n" of a pair; computed afterwards, it
        // would leave the "\r" in the text and no marker in a "\r\n" file would match.
        const int text = i - start;
        if (c == '\r' && i + 1 < content.size() && content.at(i + 1) == '\n')
            ++i;
        lines.append({content.mid(start, text), content.mid(start, i + 1 - start)});
        start = i + 1;
    }
    if (start < content.size())
        lines.append({content.mid(start), content.mid(start) + '\n'});
    lines.append({QByteArray(), QByteArrayLiteral("\n")});
    return lines;
}

// The whole line is the marker, in any letter case.
bool isMarker(const QByteArray &line, const char *marker)
{
    // Because the sizes must agree, a marker that is indented or followed by a blank counts as an
    // ordinary line.
    const int length = int(qstrlen(marker));
    return line.size() == length && qstrnicmp(line.constData(), marker, uint(length)) == 0;
}

} // namespace

QString DefineSectionWriter::userSectionOf(const QByteArray &content)
{
    // The section is kept as the bytes it has in the file, line ends
    // included, whatever their encoding: the text holds each byte that is no
    // UTF-8 as a character of its own, and writeUserSection writes the same
    // bytes again.
    QByteArray result;
    bool inside = false;
    for (const FileLine &line : linesOf(content)) {
        // The end marker is tested before the line is taken and the start marker after it, so
        // neither marker gets into the result; writeUserSection() adds both again. Several
        // sections in one file are joined in their order, and a section without an end marker runs
        // to the end of the file.
        if (isMarker(line.text, UserSectionEnd))
            inside = false;
        if (inside)
            result += line.bytes;
        if (isMarker(line.text, UserSectionStart))
            inside = true;
    }
    return FileNameCodec::fromBytes(result);
}

quint32 DefineSectionWriter::generationCounterOf(const QByteArray &content)
{
    // Only the counter define itself counts: other lines that mention the
    // name (comments, the user's own defines) are passed over.
    static const QRegularExpression counterLine(
        QStringLiteral("^#define GEN_GENERATION_COUNT\\t(0[xX][0-9A-Fa-f]+|[0-9]+)(?:ul)?$"));
    // The first line that both fits the pattern and parses decides: "#define
    // GEN_GENERATION_COUNT\t7ul" gives 7. The captured group leaves out the suffix, which the
    // number conversion would refuse. Without such a line the result is 0, so the first counter
    // written is 1.
    for (const FileLine &line : linesOf(content)) {
        if (!line.text.contains("GEN_GENERATION_COUNT"))
            continue;
        // Latin-1 gives every byte exactly one character, so a line in an unknown encoding cannot
        // fail to decode here.
        const QRegularExpressionMatch match = counterLine.match(QString::fromLatin1(line.text));
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const quint64 value = match.captured(1).toULongLong(&ok, 0);
        // Only the low 32 bits are kept, the width in which the counter is carried on.
        if (ok)
            return quint32(value);
    }
    return 0;
}

QString DefineSectionWriter::extractUserSection() const
{
    // Reads the header as it stands on disk at the time of the call, independent of the copy that
    // doJob() took when it started.
    QByteArray content;
    OutputFile::readExisting(targetPath(), kMaxPreviousFileSize, content, nullptr, nullptr);
    return userSectionOf(content);
}

quint32 DefineSectionWriter::extractGenerationCounter() const
{
    QByteArray content;
    OutputFile::readExisting(targetPath(), kMaxPreviousFileSize, content, nullptr, nullptr);
    return generationCounterOf(content);
}

// ---------------------------------------------------------------------------
// Frame of the file
// ---------------------------------------------------------------------------

bool DefineSectionWriter::prepareOutputFile()
{
    // An output object left by an earlier run is deleted before the same path is opened again.
    if (outputFile)
        delete outputFile.data();
    outputFile = openOutputFile(targetPath());
    if (!outputFile)
        return false;

    // The name becomes the bare value of a macro, so it is reduced to ASCII letters, digits and
    // underscores: "CAN Corvane" turns into CAN_CORVANE.
    const QString appName = QCoreApplication::applicationName();
    QString toolName = appName.toUpper();
    toolName.replace(QLatin1Char(' '), QLatin1Char('_'));
    toolName.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")), QStringLiteral("_"));

    // Each part is printed as two decimal digits behind a hexadecimal prefix, so the version stays
    // readable in the number: "2.10.3" gives 0x021003ul. Missing or non-numeric parts count as 00,
    // and parts after the third are ignored. The two-digit layout holds for parts up to 99.
    const QStringList versionParts = toolVersion.split(QLatin1Char('.'));
    QString version = QStringLiteral("0x");
    for (int i = 0; i < 3; ++i) {
        const quint8 part = i < versionParts.size() ? quint8(versionParts.at(i).toInt()) : 0;
        version += QStringLiteral("%1").arg(part, 2, 10, QLatin1Char('0'));
    }
    version += QLatin1String("ul");

    QString text;
    text += QLatin1String("/*\n");
    text += QStringLiteral(" * Stack definitions for %1 - generated by %2 %3")
                .arg(commentSafe(projectName), commentSafe(appName), commentSafe(toolVersion));
    text += QLatin1String(mNames.bannerSuffix) + QLatin1Char('\n');
    // The C locale keeps the day and month names in English, whatever language the user's system
    // has.
    text += QLatin1String(" * ") + QLocale::c().toString(QDateTime::currentDateTime(),
                                                         QStringLiteral("ddd MMM d HH:mm:ss yyyy"))
            + QLatin1Char('\n');
    text += QLatin1String(" */\n\n");
    text += QLatin1String("/* protect against multiple inclusion of the file */\n");
    text += QLatin1String("#ifndef GEN_DEFINE_H\n");
    text += QLatin1String("#define GEN_DEFINE_H 1\n\n");
    text += QLatin1String("/* some information about the tool that has generated this file */\n");
    text += QLatin1String("#define GEN_TOOL_NAME\t") + toolName + QLatin1Char('\n');
    text += QLatin1String("#define GEN_TOOL_VERSION\t") + version + QLatin1Char('\n');

    bool canopen = false, j1939 = false, raw = false;
    // Type 5 counts as both CANopen and J1939. One line of a kind is enough, since each struct
    // version is written once per header and not once per line.
    for (quint8 line : canopenLines()) {
        const int type = lineType(line);
        canopen = canopen || type == 1 || type == 5;
        j1939 = j1939 || type == 2 || type == 5;
        raw = raw || type == 4;
    }
    // UDS does not depend on a line type; either of the two project settings switches its struct
    // version on.
    const bool uds = quint8(settingDecimal(QStringLiteral("udsserver_supported"))) != 0
                     || quint8(settingDecimal(QStringLiteral("udsclient_supported"))) != 0;

    CommonGeneratorHelper helper(database.data());
    auto versionLine = [&helper](const char *name, CommonGeneratorHelperBase::InitStructTypes type) {
        return QStringLiteral("#define %1 \t%2u\n").arg(QLatin1String(name)).arg(helper.getInitStructVersion(type));
    };
    text += QLatin1String("/* init struct versions */\n");
    text += versionLine("GEN_COMMON_INIT_STRUCT_VERSION", CommonGeneratorHelperBase::InitStructCommon);
    if (uds)
        text += versionLine("GEN_UDS_INIT_STRUCT_VERSION", CommonGeneratorHelperBase::InitStructUDS);
    if (canopen)
        text += versionLine("GEN_CANOPEN_INIT_STRUCT_VERSION", CommonGeneratorHelperBase::InitStructCANopen);
    if (j1939)
        text += versionLine("GEN_J1939_INIT_STRUCT_VERSION", CommonGeneratorHelperBase::InitStructJ1939);
    if (raw)
        text += versionLine("GEN_RAWCAN_INIT_STRUCT_VERSION", CommonGeneratorHelperBase::InitStructRawCan);
    text += QLatin1Char('\n');
    write(text);
    return true;
}

bool DefineSectionWriter::writeApplicationDefines()
{
    QString text;
    const QString userDefines = setting(QStringLiteral("user_defines"));
    // A text of a single character, such as a lone line break, counts as no user defines, and the
    // frame comments are left out with it.
    if (userDefines.size() >= 2) {
        text += QLatin1String("/* application-specific defines as defined in Corvane */\n");
        text += userDefines + QLatin1Char('\n');
        text += QLatin1String("/* end of application-specific defines */\n\n");
    }
    if (settingDecimal(QStringLiteral("generate_generation_counter")) == 1) {
        const quint32 next = generationCounter + 1u;
        // The tab and the "ul" suffix have to stay in step with the pattern in
        // generationCounterOf(). Otherwise the next run would not recognise the line and would
        // start counting at 1 again. The counter wraps to 0 after 4294967295.
        text += QStringLiteral("#define GEN_GENERATION_COUNT\t%1ul\n").arg(next);
    }
    write(text);
    return true;
}

bool DefineSectionWriter::writeUserSection(const QString &section)
{
    QString text;
    text += QLatin1String("/* do not modify comments starting with 'user-specific section:' */\n");
    text += QLatin1String(UserSectionStart) + QLatin1Char('\n');
    // An empty section is written as one blank line, which the next run reads back as "\n" and
    // writes unchanged, so the header does not grow. A section passed in must end in a line break,
    // or the end marker would share its last line and no longer be recognised.
    text += section.isEmpty() ? QStringLiteral("\n") : section;
    text += QLatin1String(UserSectionEnd) + QLatin1Char('\n');
    text += QLatin1String("\n#endif /* GEN_DEFINE_H */\n");
    // The user's bytes go back as they were read (see userSectionOf).
    if (outputFile)
        outputFile->write(FileNameCodec::toBytes(text));
    return true;
}

// ---------------------------------------------------------------------------
// Counting operations
// ---------------------------------------------------------------------------

QString DefineSectionWriter::getLineValue(const QString &key, quint8 line) const
{
    const QString value = setting(key);
    if (!value.contains(QLatin1Char(',')))
        return value;
    const QStringList parts = value.split(QLatin1Char(','));
    return line < parts.size() ? parts.at(line) : parts.last();
}

// Changes the caller's text too, which loses each "u". The text "10u, 0x10u" is summed to "26"; a
// text without a comma comes back unparsed, only stripped of blanks. Elements that are no number
// add nothing, and the sum is cut to 16 bits.
QString DefineSectionWriter::combineCobBufferCounts(QString &counts)
{
    counts.remove(QLatin1Char('u'));
    QString result = counts;
    result.remove(QLatin1Char(' '));
    if (!result.contains(QLatin1Char(',')))
        return result;
    quint64 sum = 0;
    const QStringList parts = result.split(QLatin1Char(','));
    for (const QString &part : parts) {
        bool ok = false;
        const qint64 value = part.toLongLong(&ok, 0);
        if (ok)
            sum += quint64(value);
    }
    return QString::number(quint16(sum));
}

// Finds where the run of alike elements at the end of an array begins. If sub-indices 3, 4 and 5
// agree and 2 differs, the result is 3. A gap in the numbering ends the run as well. Records, and
// arrays without such a run, give their last sub-index; other object types and objects without
// sub-indices give 0.
quint8 DefineSectionWriter::getSameStartSub(quint8 line, quint16 index) const
{
    ObjectDataBase::INDEX_DATA_T object;
    database->getIndexData(line, index, object);
    if (object.objecttype != 8 && object.objecttype != 9)
        return 0;
    const QList<quint8> subs = database->getSubIndices(line, index, 0);
    if (subs.isEmpty())
        return 0;
    // Up to two sub-indices mean at most one element beside sub-index 0, so there is no pair to
    // compare. Past this point an array has several elements, which elements.last() below relies
    // on.
    if (object.objecttype == 9 || subs.size() <= 2)
        return subs.last();

    const QList<quint8> elements = database->getSubIndices(line, index, 1);
    ObjectDataBase::SUBINDEX_DATA_T lastSub;
    database->getSubIndexData(line, index, elements.last(), lastSub);
    // Alike: equal in every content field but the name.
    auto alike = [&](quint8 sub) {
        ObjectDataBase::SUBINDEX_DATA_T data;
        database->getSubIndexData(line, index, sub, data);
        // The name is overwritten in the local copy only, so that the comparison ignores it and
        // the database stays untouched.
        data.name = lastSub.name;
        return data.contentCompare(lastSub);
    };
    int first = -1;
    for (int i = elements.size() - 2; i >= 0; --i) {
        if (elements.at(i) + 1 != elements.at(i + 1) || !alike(elements.at(i)))
            break;
        first = elements.at(i);
    }
    return first >= 0 ? quint8(first) : subs.last();
}

QString DefineSectionWriter::getNVSDefine() const
{
    QStringList counts;
    for (quint8 line : realLines()) {
        // The loops below fetch every sub-index of the line one by one, so the cache is filled
        // beforehand when it is incomplete.
        if (!database->hasCompleteSubCache(line))
            database->cacheAllSubs(line, 0);
        int count = 0;
        const QList<quint16> indices = database->getIndices(line, 0x1000, 0xFFFF);
        for (quint16 index : indices) {
            const QList<quint8> subs = database->getSubIndices(line, index, 0);
            for (quint8 sub : subs) {
                ObjectDataBase::SUBINDEX_DATA_T data;
                if (database->getSubIndexData(line, index, sub, data) && data.nvstorage != 0)
                    ++count;
            }
        }
        // A line without stored values still adds its "0u", which keeps the elements aligned with
        // the real lines: counts of 3 and 0 give "3u, 0u".
        counts << QStringLiteral("%1u").arg(count);
    }
    const QString result =
        QStringLiteral("#define CO_STORE_NVS_CNT\t") + counts.join(QLatin1String(", ")) + QLatin1Char('\n');
    qDebug() << "DefineSectionWriter::getNVSDefine" << result;
    return result;
}

quint16 DefineSectionWriter::countVirtualIndices() const
{
    QList<quint8> lines = canopenLines();
    if (mNames.virtualObjectsLine0Only)
        lines = lines.contains(0) ? QList<quint8>{0} : QList<quint8>{};
    quint16 count = 0;
    for (quint8 line : lines) {
        const QList<quint16> indices = database->getIndices(line, 0x1000, 0xBFFF);
        for (quint16 index : indices) {
            const QList<quint8> subs = database->getSubIndices(line, index, 0);
            for (quint8 sub : subs) {
                ObjectDataBase::SUBINDEX_DATA_T data;
                if (database->getSubIndexData(line, index, sub, data) && data.implementation == 3) {
                    ++count;
                    qDebug() << QStringLiteral("Index 1found: index 0x%1").arg(index, 4, 16, QLatin1Char('0'));
                    // One virtual sub-index is enough for the object to count. Without the break,
                    // an object with three of them would be counted three times.
                    break;
                }
            }
        }
    }
    return count;
}

quint16 DefineSectionWriter::countVirtualSubs(CAN::CANopenDataType type) const
{
    QList<quint8> lines = canopenLines();
    if (mNames.virtualObjectsLine0Only)
        lines = lines.contains(0) ? QList<quint8>{0} : QList<quint8>{};
    quint16 count = 0;
    for (quint8 line : lines) {
        const QList<quint16> indices = database->getIndices(line, 0x1000, 0xBFFF);
        for (quint16 index : indices) {
            const QList<quint8> subs = database->getSubIndices(line, index, 0);
            for (quint8 sub : subs) {
                ObjectDataBase::SUBINDEX_DATA_T data;
                // Counts single sub-indices and not objects, and only those of the requested data
                // type, so an object with mixed types contributes to several counts.
                if (database->getSubIndexData(line, index, sub, data) && data.implementation == 3
                    && data.datatype == quint16(type))
                    ++count;
            }
        }
    }
    return count;
}

quint16 DefineSectionWriter::getCobCount(quint8 line) const
{
    QList<quint8> lines;
    // The value 255 asks for the sum over the CANopen lines that have object 0x1000. For a single
    // line that object is not required, which is why the loop tests for it again.
    if (line == 255) {
        for (quint8 l : canopenLines()) {
            if (database->existIndex(l, 0x1000))
                lines << l;
        }
    } else {
        lines << line;
    }

    auto decimal = [](const QString &text) {
        bool ok = false;
        const int value = text.toInt(&ok, 10);
        return ok ? value : 0;
    };
    auto cNotation = [](const QString &text) {
        bool ok = false;
        const qint64 value = text.toLongLong(&ok, 0);
        return ok ? value : 0;
    };

    // With the other settings unset, a line with 0x1000, 0x1005, 0x1014, two objects from 0x1A00
    // and one from 0x1600 gives 2 + 1 + 2 + 4 = 9: the base, 0x1014, the default SDO server, then
    // the PDOs and 0x1005.
    quint16 total = 0;
    for (quint8 l : lines) {
        const bool has1000 = database->existIndex(l, 0x1000);
        if (canFdSupported)
            total += settingC(QStringLiteral("usdo_client_cnt")) != 0 ? 4 : 2;
        if (has1000)
            total += 2;
        if (database->existIndex(l, 0x1014))
            total += 1;
        if (database->existIndex(l, 0x1028))
            total += qMax(0, database->getSubIndices(l, 0x1028, 0).size() - 1);
        const int servers = objectCount(l, 0x1200, 0x127F);
        // Each SDO server takes two COBs, one per direction. A line with 0x1000 but no server
        // object still gets two for the default server.
        total += servers ? 2 * servers : (has1000 ? 2 : 0);
        if (database->existIndex(l, 0x1300))
            total += 2;
        total += 2 * objectCount(l, 0x1280, 0x12FF) + objectCount(l, 0x1A00, 0x1BFF)
                 + objectCount(l, 0x1600, 0x17FF) + (database->existIndex(l, 0x1005) ? 1 : 0);
        const quint8 hbSubs = quint8(database->getSubIndices(l, 0x1016, 0).size());
        // The count includes sub-index 0, so five sub-indices add 4, or just 1 when a single
        // heartbeat buffer is chosen.
        if (hbSubs > 1)
            total += settingDecimal(QStringLiteral("only_one_hb_buffer")) > 0 ? 1 : hbSubs - 1;
        if (database->existIndex(l, 0x1012))
            total += 2;
        if (settingDecimal(QStringLiteral("lss_supported")) > 0)
            total += 2;
        if (settingDecimal(QStringLiteral("idnego_supported")) > 0)
            total += 2;
        if (database->existIndex(l, 0x1F81)) {
            const QString maxSlaves = setting(QStringLiteral("max_slave_assignment")).trimmed();
            const int value = decimal(maxSlaves);
            // A configured maximum takes precedence over the entries present; an empty, zero or
            // unreadable one falls back to counting the sub-indices from 1 on.
            total += (maxSlaves.isEmpty() || value == 0) ? database->getSubIndices(l, 0x1F81, 1).size()
                                                         : value;
        }
        const int sleepMode = settingDecimal(QStringLiteral("sleep_mode_selection"));
        if (sleepMode == 2)
            total += 3;
        else if (sleepMode == 1)
            total += decimal(database->getGeneralSettingsValueLine(QStringLiteral("nmtmaster"), l)) != 0 ? 16 : 2;
        if (database->existIndex(l, 0x1F10))
            total += 1;
        total += 2 * objectCount(l, 0x1301, 0x137F);

        // Additional COBs: one element per line, taken by the line's number.
        const QString additional = setting(QStringLiteral("additional_cob_count"));
        if (additional.contains(QLatin1Char(','))) {
            const QStringList parts = additional.split(QLatin1Char(','));
            // A line past the end of the list adds nothing here, whereas getLineValue() would
            // repeat the last element.
            if (l < parts.size())
                total += quint8(decimal(parts.at(l).trimmed()));
        } else if (cNotation(additional) != 0) {
            total += decimal(additional);
        }

        // Only bit 5 decides: a value of 0x21 adds ten COBs, a value of 0x01 none.
        if (cNotation(database->getSubIndexValue(l, 0x1F80, 0)) & 0x20)
            total += 10;

        // ISO-TP and UDS are counted here only outside multiprotocol projects. One ISO-TP server
        // and two clients give 2 * 3 = 6; a UDS server with two clients gives 6 + 3 * 2 = 12. Both
        // partial sums are held in 8 bits.
        if (!multiProtocol) {
            quint8 isotp = 0;
            if (settingDecimal(QStringLiteral("isotp_supported")) == 1)
                isotp = quint8(2 * (cNotation(getLineValue(QStringLiteral("isotp_client_con"), l))
                                    + cNotation(getLineValue(QStringLiteral("isotp_server_con"), l))));
            quint8 uds = settingDecimal(QStringLiteral("udsserver_supported")) == 1 ? 6 : 0;
            if (settingDecimal(QStringLiteral("udsclient_supported")) == 1)
                uds = quint8(uds + 3 * cNotation(getLineValue(QStringLiteral("uds_client_cnt"), l)));
            total += isotp + uds;
        }
    }
    return total;
}
