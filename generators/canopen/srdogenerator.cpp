/*
 * Generates the C source gen_srdo.c from the project database. doJob first settles the multi-line
 * mode and the list of lines, then opens the file and lets the section writers append to one
 * QTextStream: file head, static data, process variables, mapping tables, project-dependent
 * functions and the fixed block. The writers read mLines and mMultiLine, so both must be set
 * before the first of them runs. They take SRDOs and mapping entries from the same small readers,
 * which keeps declarations, tables and switch cases in step. The finished file is committed last,
 * with the state of the stream.
 */
#include "srdogenerator.h"

#include "ctext.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QLocale>
#include "outputfile.h"
#include <QTextStream>

#include "cohelper.h"
#include "generatorregistry.h"
#include "objdictgenerator_p.h"
#include "objectdatabase.h"

// The fixed C blocks live in a resource of this static library; it has to
// be registered by name before it can be read.
static void initSrdoBlocks()
{
    // The macro cannot be used inside a namespace, which is why this function stands ahead of the
    // unnamed namespace below.
    Q_INIT_RESOURCE(srdo_blocks);
}

namespace {

// The range holds 64 communication objects. The SRDO number is the index minus 0x1300, so 0x1301
// is SRDO 1 and 0x1340 is SRDO 64; the mapping object lies 0x80 higher, at 0x1381 for SRDO 1.
constexpr quint16 FirstComm = 0x1301;
constexpr quint16 LastComm = 0x1340;
constexpr quint16 MappingOffset = 0x80;
// The CAN line parameter of the multi-line functions.
constexpr const char *LineParam = "        CO_LINE_TYPE\tCO_LINE,\t/**< CAN line */\n";
// Same parameter with tab indentation. Both texts end in a comma, so another parameter has to
// follow them in the generated list.
constexpr const char *LineParamTab = "\tCO_LINE_TYPE\tCO_LINE,\t/**< CAN line */\n";
constexpr const char *LintNote = " /*lint !e960 Note pointer arithmetic other than array indexing used */";

// A value of an SRDO sub-object of the data type, through the one reading
// of value texts; false (and 0) for a text it refuses.
bool readCUnsigned(quint16 type, const QString &text, quint64 *result)
{
    const COHelper::IntegerValue value = COHelper::readInteger(type, text);
    // The result pointer may be null: cobId only asks whether the text is a number and passes
    // none.
    if (result)
        *result = value.isOk() ? value.bits : 0;
    return value.isOk();
}

// The copy shape of a data type, which fixes the number of buffer bytes and the form of the
// generated assignment.
enum class Group { None, Bits8, Bits16, Bits32, Real32, Unsigned64 };

// Signed and unsigned types of one width share a group, because the bytes are moved alike and only
// the final cast on reception differs. A type that is not listed gives None, for which no copy
// code is written.
Group groupOf(quint16 type)
{
    switch (type) {
    case 0x02: case 0x05: return Group::Bits8;
    case 0x03: case 0x06: return Group::Bits16;
    case 0x04: case 0x07: return Group::Bits32;
    case 0x08: return Group::Real32;
    case 0x1B: return Group::Unsigned64;
    default: return Group::None;
    }
}

} // namespace

// Registering the resource here makes the fixed blocks readable before a job can ask fixedBlock
// for them.
SrdoGenerator::SrdoGenerator()
{
    initSrdoBlocks();
}

// The one place that builds the target path, so the writability check and the later opening refer
// to the same file.
QString SrdoGenerator::outputPath() const
{
    return QStringLiteral("%1/gen_srdo.c").arg(outputDirectory);
}

bool SrdoGenerator::checkWritability()
{
    return isTargetWritable(outputPath());
}

quint8 SrdoGenerator::startGeneration()
{
    return startJobThread(QStringLiteral("gen_srdo.c"), [this] { activeLine = 0; });
}

quint8 SrdoGenerator::abortGeneration()
{
    return requestAbort();
}

QString SrdoGenerator::suffix(quint8 line) const
{
    return mMultiLine ? QStringLiteral("_line%1").arg(line) : QString();
}

QString SrdoGenerator::value(quint8 line, quint16 index, quint8 sub) const
{
    return database->getSubIndexValue(line, index, sub);
}

// The text is not parsed, only trimmed and given the C suffix: "0x20" becomes "0x20u" and an empty
// value "0u". Hexadecimal input therefore stays hexadecimal in the generated file.
QString SrdoGenerator::unsignedValue(quint8 line, quint16 index, quint8 sub) const
{
    const QString text = value(line, index, sub).trimmed();
    return (text.isEmpty() ? QStringLiteral("0") : text) + QLatin1Char('u');
}

// The communication objects found in the database decide which SRDOs exist. All writers go through
// this list, so an SRDO with a switch case also has its data structure.
QList<quint16> SrdoGenerator::srdos(quint8 line) const
{
    return database->getIndices(line, FirstComm, LastComm);
}

QList<quint8> SrdoGenerator::mappingSubs(quint8 line, quint16 commIndex) const
{
    return database->getSubIndices(line, quint16(commIndex + MappingOffset), 1);
}

// Splits each 32-bit mapping value into index, sub-index and length, and looks up type and
// variable of the mapped object. For example 0x20010110 gives index 0x2001, sub-index 0x01 and a
// low byte of 0x10. That low byte is not kept: the copy writers take the width from the data type.
QList<SrdoGenerator::MapEntry> SrdoGenerator::mapEntries(quint8 line, quint16 commIndex) const
{
    QList<MapEntry> entries;
    const quint16 mapIndex = quint16(commIndex + MappingOffset);
    for (quint8 sub : mappingSubs(line, commIndex)) {
        quint64 raw = 0;
        // The return value is not needed, since a refused text leaves raw at 0 and the entry then
        // refers to index 0, sub-index 0.
        readCUnsigned(CAN::UNSIGNED32, value(line, mapIndex, sub), &raw);
        MapEntry entry;
        entry.sub = sub;
        entry.index = quint16((raw >> 16) & 0xFFFF);
        entry.subIndex = quint8((raw >> 8) & 0xFF);
        ObjectDataBase::SUBINDEX_DATA_T data;
        database->getSubIndexData(line, entry.index, entry.subIndex, data);
        entry.dataType = data.datatype;
        entry.varName = data.varname.trimmed();
        entries.append(entry);
    }
    return entries;
}

// Directions 0, 1 and 2 pass, 3 and above do not; a text that cannot be read counts as 0 and
// passes. The transmit and receive writers both use this test, so a passing SRDO gets a case in
// either direction.
bool SrdoGenerator::qualifies(quint8 line, quint16 commIndex) const
{
    quint64 direction = 0;
    readCUnsigned(CAN::UNSIGNED8, value(line, commIndex, 1), &direction);
    return (direction & 0xFF) <= 2;
}

QString SrdoGenerator::cobId(quint8 line, quint16 commIndex, quint8 sub) const
{
    // The first SRDO ignores the database and uses fixed formulas. With node id 1 sub-index 5
    // gives 0xff + 2 = 0x101 and sub-index 6 gives 0x100 + 2 = 0x102, so each node gets a pair of
    // neighbouring identifiers.
    if (commIndex == FirstComm)
        return sub == 5 ? QStringLiteral("0xfful + (ownNodeId * 2ul)") : QStringLiteral("0x100ul + (ownNodeId * 2ul)");
    QString text = value(line, commIndex, sub).trimmed();
    // The generated assignment needs a right-hand side even when the database has no text.
    if (text.isEmpty())
        return QStringLiteral("0u");
    // A plain number keeps the spelling of the project; the parse only confirms that the suffix
    // may be appended.
    if (readCUnsigned(CAN::UNSIGNED32, text, nullptr))
        return text + QLatin1Char('u');
    // The node-id formula in any spelling and order ("$NODEID+0x101",
    // "$NodeID + 0x101", "0x101+$NODEID")
    // becomes one C expression; other expressions get the variable in place
    // of every node-id marker.
    QString offset;
    if (COHelper::splitNodeIdFormula(text, &offset))
        return QStringLiteral("ownNodeId+") + offset;
    return CText::replaced(text, QStringLiteral("$NODEID"), QStringLiteral("ownNodeId"), Qt::CaseInsensitive);
}

// Gives an empty string when the named block cannot be opened.
QString SrdoGenerator::fixedBlock(const QString &name)
{
    QFile file(QStringLiteral(":/srdo/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Opens the target and writes everything up to the prototypes. False means that no file could be
// opened and nothing was written; doJob then stops without a commit.
bool SrdoGenerator::prepareOutputFile(QTextStream &out)
{
    OutputFile *file = openOutputFile(outputPath());
    // Kept as a member because doJob hands the same file to commitOutputFile at the end.
    mOutputFile = file;
    if (!file)
        return false;
    out.setDevice(file);
    // Set after the device and before the first text, so the whole file has one encoding.
    out.setCodec("UTF-8"); // generated files are UTF-8
    out << "/*\n";
    // The arg() call with three texts fills the places in a single pass, so a "%2" inside the
    // project name is not taken for a place holder.
    out << QStringLiteral(" *  SRDO definitions for %1 - generated by %2 %3\n")
               .arg(ObjDictText::commentSafe(projectName), QCoreApplication::applicationName(), toolVersion);
    // The C locale keeps day and month names in English whatever the language of the machine.
    out << " * " << QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("ddd MMM d hh:mm:ss yyyy"))
        << "\n";
    out << " */\n\n";
    out << "#include <stdlib.h>\n" << "#include <gen_define.h>\n" << "#include <co_canopen.h>\n" << "\n";
    if (database->existGeneralSettingsValue(QStringLiteral("applicationheader"))) {
        const QString headers = database->getGeneralSettingsValue(QStringLiteral("applicationheader")).trimmed();
        if (!headers.isEmpty()) {
            out << "/* application header file(s) */\n";
            // Blanks separate the names, so "app.h io.h" gives two include lines and repeated
            // blanks give no empty one. The loop variable is a copy because the replacements below
            // change it.
            for (QString header : headers.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                // A name cannot close the include or start a new line.
                header.replace(QLatin1Char('>'), QLatin1Char('_'));
                header.replace(QLatin1Char('\n'), QLatin1Char('_'));
                out << "#include <" << header << ">\n";
            }
            out << "\n";
        }
    }
    out << "\n";
    out << "/* shutdown function, called from srdo timer interrupt */\n"
        << "#ifndef SHUT_DOWN_APPLICATION\n"
        << "# define SHUT_DOWN_APPLICATION \n"
        << "#endif /* SHUT_DOWN_APPLICATION */\n"
        << "\n";
    out << "/*\n"
        << "* This counter used in SRDO timer ISR to check,\n"
        << "* if SRDO process is called outside interrupt in main loop\n"
        << "* SRDO_LOOP_COUNTER defines, how many srdo timer interrupts are allowed\n"
        << "* until main loop has to be called.\n"
        << "*/\n";
    // Written as text with the suffix added below: "5" becomes 5u, and a missing setting becomes
    // 0u.
    QString loopCounter = database->getGeneralSettingsValue(QStringLiteral("srdo_loop_counter")).trimmed();
    if (loopCounter.isEmpty())
        loopCounter = QStringLiteral("0");
    out << "#define SRDO_LOOP_COUNTER\t" << loopCounter << "u\n" << "\n";
    out << "/* local function prototypes */\n";
    // The prototype block has to be the variant that matches the fixed code addFixedFileParts
    // appends at the end; both choose by mMultiLine.
    out << fixedBlock(mMultiLine ? QStringLiteral("srdoproto_ml.data") : QStringLiteral("srdoproto.data")) << "\n";
    return true;
}

void SrdoGenerator::addStaticModuleData(QTextStream &out)
{
    out << "/* static module data */\n";
    if (!mMultiLine) {
        out << "static UNSIGNED8\tconfigurationValid = 0u;\n"
            << "static CO_NMT_STATE_T\tsrdoNmtState = CO_NMT_STATE_PREOP;\n"
            << "static UNSIGNED8\tsrdoConfigReady = 0u;\n"
            << "static CO_SRDO_TIMER_T  *pSrdoTimer = NULL;";
    } else {
        // One initialiser is collected per entry of mLines, so two lines give {0u, 0u}. C rejects
        // a list longer than its array, so CO_LINE_ARRAY_DECL must be at least as large as the
        // number of lines.
        QStringList a, b, c;
        for (int i = 0; i < mLines.size(); ++i) {
            a << QStringLiteral("0u");
            b << QStringLiteral("NULL");
            c << QStringLiteral("CO_NMT_STATE_PREOP");
        }
        const QString A = QLatin1Char('{') + a.join(QStringLiteral(", ")) + QLatin1Char('}');
        const QString B = QLatin1Char('{') + b.join(QStringLiteral(", ")) + QLatin1Char('}');
        const QString C = QLatin1Char('{') + c.join(QStringLiteral(", ")) + QLatin1Char('}');
        out << "static UNSIGNED8\tconfigurationValid[CO_LINE_ARRAY_DECL] = " << A << ";\n"
            << "static CO_NMT_STATE_T\tsrdoNmtState[CO_LINE_ARRAY_DECL] = " << C << ";\n"
            << "static UNSIGNED8\tsrdoConfigReady[CO_LINE_ARRAY_DECL] = " << A << ";\n"
            << "static CO_SRDO_TIMER_T  *pSrdoTimer[CO_LINE_ARRAY_DECL] = " << B << ";\n";
    }
    // In single-line mode the first newline also ends the pSrdoTimer declaration, which is written
    // without one.
    out << "\n" << "\n";
}

// Declares the variables that the transmit and receive functions copy from and to. The
// declarations carry neither static nor an initialiser, so C accepts a variable that is mapped
// twice as a repeated tentative definition of the same type.
void SrdoGenerator::addSRDOProcessVariables(QTextStream &out)
{
    out << "/* SRDO process variables according to mapping */\n";
    for (quint8 line : qAsConst(mLines)) {
        if (mMultiLine)
            out << "/* line " << line << " */\n";
        for (quint16 comm : srdos(line)) {
            for (const MapEntry &entry : mapEntries(line, comm)) {
                const QString where = QStringLiteral("0x%1:%2").arg(entry.index, 0, 16).arg(entry.subIndex, 0, 16);
                // An entry without a variable (a gap, a missing object)
                // declares nothing.
                if (entry.varName.isEmpty()) {
                    out << "/* no variable for " << where << " */\n";
                    continue;
                }
                out << COHelper::index2DataTypeString(entry.dataType) << "\t" << entry.varName << "; /* " << where
                    << "*/\n";
            }
        }
        out << "\n";
    }
    out << "\n";
}

// Writes one data structure and one constant mapping table per SRDO. They must stand ahead of the
// functions, since getSrdoDataPtr and genSrdoSetDefaultValue take their addresses.
void SrdoGenerator::addSRDOData(QTextStream &out)
{
    out << "/* SRDO Data Definitons */\n";
    for (quint8 line : qAsConst(mLines)) {
        for (quint16 comm : srdos(line)) {
            const int n = comm - 0x1300;
            const QList<quint8> subs = mappingSubs(line, comm);
            const quint8 k = quint8(subs.size());
            out << "static CO_SRDO_DATA_T\tsrdo" << n << suffix(line) << ";\n";
            QStringList values;
            // Reads sub-indexes 1 to k, where k is only the number of existing ones. This relies
            // on the mapping being filled without gaps from sub-index 1.
            for (int i = 1; i <= k; ++i)
                values << unsignedValue(line, quint16(comm + MappingOffset), quint8(i));
            out << "static const UNSIGNED32\tmapTable" << n << suffix(line) << "[" << k << "] = {"
                << values.join(QStringLiteral(", ")) << " };\n";
        }
    }
    out << "\n";
}

// Odd mapping sub-indexes go to the normal buffer and even ones to the inverted buffer, each with
// its own write position. With 16-bit entries at sub-indexes 1 and 2 and an 8-bit one at 3, the
// first two fill bytes 0 and 1 of their buffers and the third lands in byte 2 of the normal one.
// The generated code inverts nothing: the inverted bytes come from the variables mapped at the
// even sub-indexes.
void SrdoGenerator::writeTxSRDOData(QTextStream &out, quint8 line, quint16 commIndex)
{
    quint8 positions[2] = {0, 0};
    for (const MapEntry &entry : mapEntries(line, commIndex)) {
        const bool plain = (entry.sub % 2) == 1;
        const char *buffer = plain ? "pBufferNormal" : "pBufferInverted";
        // A reference, so that advancing p moves the position of the chosen buffer and leaves the
        // other alone.
        quint8 &p = positions[plain ? 0 : 1];
        const QString &v = entry.varName;
        const Group group = groupOf(entry.dataType);
        if (group == Group::None)
            continue;
        int bytes = 0;
        switch (group) {
        case Group::Bits8: bytes = 1; break;
        case Group::Bits16: bytes = 2; break;
        case Group::Bits32: case Group::Real32: bytes = 4; break;
        case Group::Unsigned64: bytes = 8; break;
        case Group::None: break;
        }
        if (v.isEmpty()) {
            // No variable: the bytes stay reserved and are sent as 0.
            for (int i = 0; i < bytes; ++i)
                out << "\t\t" << buffer << "[" << (p + i) << "] = 0u;\n";
            p = quint8(p + bytes);
            continue;
        }
        if (group == Group::Unsigned64) {
            // The eight bytes of the value at this entry's own position.
            for (int i = 0; i < 8; ++i)
                out << "\t\t" << buffer << "[" << (p + i) << "]   = (UNSIGNED8)(" << v << ".val[" << i << "]);\n";
            p = quint8(p + 8);
            continue;
        }
        // The text the byte statements below read from. For Real32 it is switched to a local copy
        // of the bits, because C has no shift or mask on a floating-point value.
        QString source = v;
        if (group == Group::Real32) {
            // The bit pattern of the value, not a numeric conversion.
            out << "\t\t{\n\t\tUNSIGNED32 r32Bits;\n\t\t(void)memcpy(&r32Bits, &" << v << ", sizeof(r32Bits));\n";
            source = QStringLiteral("r32Bits");
        }
        // Both branches write the same statement; they differ only in the blanks before the equals
        // sign.
        if (group == Group::Bits8 && !plain)
            out << "\t\t" << buffer << "[" << p << "] = (UNSIGNED8)(" << source << " & 0xffu);\n";
        else
            out << "\t\t" << buffer << "[" << p << "]   = (UNSIGNED8)(" << source << " & 0xffu);\n";
        // Each text closes the parentheses opened in the loop, and its position is the byte
        // number; the first is unused because byte 0 is already written. A 32-bit value at
        // position 2 gives buffer[3] = (UNSIGNED8)((v >> 8u) & 0xffu), so the low byte goes first.
        // Eight-byte values have left the loop above, so four texts suffice.
        static const char *shifts[] = {"", " >> 8u) & 0xffu);\n", " >> 16u) & 0xffu);\n", " >> 24u) & 0xffu);\n"};
        for (int i = 1; i < bytes; ++i)
            out << "\t\t" << buffer << "[" << (p + i) << "] = (UNSIGNED8)((" << source << shifts[i];
        // Closes the block opened for r32Bits, which lets several Real32 entries of one SRDO each
        // declare their own copy.
        if (group == Group::Real32)
            out << "\t\t}\n";
        p = quint8(p + bytes);
    }
}

// The counterpart of writeTxSRDOData for one buffer per call. Entries of the other parity are
// skipped before the position moves, so a single counter is enough and both sides arrive at the
// same offsets.
void SrdoGenerator::writeRxSRDOData(QTextStream &out, quint8 line, quint16 commIndex, bool plain)
{
    quint8 p = 0;
    for (const MapEntry &entry : mapEntries(line, commIndex)) {
        if (((entry.sub % 2) == 1) != plain)
            continue;
        const Group group = groupOf(entry.dataType);
        const QString type = COHelper::index2DataTypeString(entry.dataType);
        const QString &v = entry.varName;
        if (group == Group::None) {
            qDebug().noquote() << type << "not supported";
            continue;
        }
        // Bits32 and Real32 share the final 4; None has already been left out above.
        const int bytes = group == Group::Bits8 ? 1 : group == Group::Bits16 ? 2 : group == Group::Unsigned64 ? 8 : 4;
        // Received bytes without a variable are passed over, which keeps the following entries at
        // the offsets the transmit side uses.
        if (v.isEmpty()) {
            p = quint8(p + bytes);
            continue;
        }
        switch (group) {
        case Group::Bits8:
            out << "\t\t" << v << "= (" << type << ")pData[" << p << "];" << LintNote << "\n";
            break;
        // The bytes are joined as unsigned values and cast to the variable's type last. The bytes
        // 0xFF, 0xFE become 0xFEFF, which a signed 16-bit variable holds as -257 in two's
        // complement.
        case Group::Bits16:
            out << "\t\t" << v << "= (" << type << ")((UNSIGNED16)pData[" << p << "] "
                << "| ((UNSIGNED16)pData[" << (p + 1) << "] << 8u));" << LintNote << "\n";
            break;
        case Group::Bits32:
            out << "\t\t" << v << "= (" << type << ")((UNSIGNED32)pData[" << p << "] "
                << "| ((UNSIGNED32)pData[" << (p + 1) << "] << 8u) "
                << "| ((UNSIGNED32)pData[" << (p + 2) << "] << 16u) "
                << "| ((UNSIGNED32)pData[" << (p + 3) << "] << 24u));" << LintNote << " \n";
            break;
        case Group::Real32:
            // The received bytes are the bit pattern of the value.
            out << "\t\t{\n\t\tUNSIGNED32 r32Bits = (UNSIGNED32)pData[" << p << "] "
                << "| ((UNSIGNED32)pData[" << (p + 1) << "] << 8u) "
                << "| ((UNSIGNED32)pData[" << (p + 2) << "] << 16u) "
                << "| ((UNSIGNED32)pData[" << (p + 3) << "] << 24u);" << LintNote << " \n"
                << "\t\t(void)memcpy(&" << v << ", &r32Bits, sizeof(r32Bits));\n\t\t}\n";
            break;
        // Copied byte by byte through the val member, as on the transmit side, so no shifts are
        // needed.
        case Group::Unsigned64:
            for (int i = 0; i < 8; ++i)
                out << "\t\t" << v << ".val[" << i << "] = (UNSIGNED8)pData[" << (p + i) << "];\n";
            break;
        case Group::None:
            break;
        }
        p = quint8(p + bytes);
    }
}

// The functions that depend on the project, in the order of the file.
bool SrdoGenerator::addVariableSRDOFunctions(QTextStream &out)
{
    writeSrdoDataPtrFunction(out);
    writeSetDefaultValueFunction(out);
    writeTransmitMappingFunction(out);
    // Called once per buffer: true gives the function for the odd sub-indexes, false the one for
    // the even.
    writeSaveRecDataFunction(out, true);
    writeSaveRecDataFunction(out, false);
    return true;
}

// getSrdoDataPtr: the data of an SRDO by its communication or mapping
// index.
void SrdoGenerator::writeSrdoDataPtrFunction(QTextStream &out)
{
    out << "/* internal functions */\n"
        << "/**********************************************************************/\n"
        << "/**\n" << " * \\internal\n" << " *\n" << " * \\brief getSrdoDataPtr - get pointer to SRDO data\n" << " *\n"
        << " * returns pointer to SRDO data \n" << " * if SRDO doesn't exist, return NULL\n" << " *\n" << " * \\return\n"
        << " * \tpointer to SRDO data\n" << " *\n" << " */\n";
    out << "static CO_SRDO_DATA_T *getSrdoDataPtr(\n";
    if (mMultiLine)
        out << LineParam;
    out << "        UNSIGNED16 index\t\t\t/**< OD index */\n" << "    )\n" << "{\n" << "CO_SRDO_DATA_T\t*pSrdo = NULL;\n"
        << " \n";
    if (!mMultiLine) {
        out << "\tswitch (index)  {\n";
        // Two case labels share one result: 0x1303 and 0x1383 both lead to &srdo3. An index
        // without a case leaves the pointer at its initial NULL.
        for (quint16 comm : srdos(0)) {
            out << "\tcase 0x" << QString::number(comm, 16) << ":\n"
                << "\tcase 0x" << QString::number(comm + MappingOffset, 16) << ":\n"
                << "\t\tpSrdo = &srdo" << (comm - 0x1300) << ";\n" << "\t\tbreak;\n";
        }
        out << "\tdefault:\n" << "\t\tbreak;\n" << "\t}\n";
    } else {
        out << "\tswitch (CO_LINE)\t{\n";
        for (quint8 line : qAsConst(mLines)) {
            out << "\t\tcase " << line << ":\n" << "\t\tswitch (index)  {\n";
            for (quint16 comm : srdos(line)) {
                out << "\t\t\tcase 0x" << QString::number(comm, 16) << ":\n"
                    << "\t\t\tcase 0x" << QString::number(comm + MappingOffset, 16) << ":\n"
                    << "\t\t\tpSrdo = &srdo" << (comm - 0x1300) << "_line" << line << ";\n" << "\t\t\tbreak;\n";
            }
            // The first break and brace end the index switch, the second break ends the case of
            // the line. Without it control would run into the next line's switch, which could
            // replace pSrdo with the data of another line.
            out << "\t\tdefault:\n" << "\t\tbreak;\n" << "\t\t}\n" << "\t\tbreak;\n" << "\t\t\n";
        }
        out << "\t\tdefault:\n" << "\t\tbreak;\n" << "\t}\n";
    }
    out << "\treturn (pSrdo);\n" << "}\n";
}

// genSrdoSetDefaultValue: every SRDO back to its project values.
void SrdoGenerator::writeSetDefaultValueFunction(QTextStream &out)
{
    out << "/**********************************************************************/\n" << "/*\n" << " * \\internal\n"
        << "*\n" << "* \\brief genSrdoSetDefaultValue - set default value\n" << "*\n"
        << "* This function is called at reset communication\n" << "* and sets all values to there defaults,\n"
        << "* which are specified in Qvx.\n" << "*\n" << "* \\return\n" << "* \tnone\n" << "*\n" << "*/\n";
    out << "void genSrdoSetDefaultValue(\n";
    if (mMultiLine)
        out << LineParamTab;
    out << "\tUNSIGNED8\townNodeId\t\t/**< actual node id */\n" << "\t)\n" << "{\n";
    if (mMultiLine)
        out << "\tswitch(CO_LINE) {\n";
    for (quint8 line : qAsConst(mLines)) {
        if (mMultiLine)
            out << "\tcase " << line << ":\n";
        const QString s = suffix(line);
        for (quint16 comm : srdos(line)) {
            const int n = comm - 0x1300;
            const QString name = QStringLiteral("\tsrdo%1%2").arg(n).arg(s);
            // Counted and narrowed in the same way as in addSRDOData, so mapCnt agrees with the
            // size of the table.
            const int k = quint8(mappingSubs(line, comm).size());
            // The signature of SRDO n is sub-index n of object 0x13FF, so SRDO 3 reads 0x13FF:3.
            QString signature = value(line, 0x13FF, quint8(n)).trimmed();
            if (signature.isEmpty())
                signature = QStringLiteral("0x0000");
            // Sub-indexes 1, 2 and 3 supply direction, refresh time and srvt, 5 and 6 the two
            // identifiers. The transmission type is not read from the project but fixed at 254.
            out << name << ".direction = " << unsignedValue(line, comm, 1) << ";\n"
                << name << ".refreshTime = " << unsignedValue(line, comm, 2) << ";\n"
                << name << ".srvt = " << unsignedValue(line, comm, 3) << ";\n"
                << name << ".transType = 254u;\n"
                << name << ".cobId1 = " << cobId(line, comm, 5) << ";\n"
                << name << ".cobId2 = " << cobId(line, comm, 6) << ";\n"
                << name << ".mapCnt = " << k << "u;\n"
                << name << ".maxMapCnt = " << k << "u;\n"
                << name << ".mapTable = &mapTable" << n << s << "[0];\n"
                << name << ".signature = " << signature << "u;\n"
                << "\n";
        }
        if (mMultiLine)
            out << "\tbreak;\n";
    }
    if (mMultiLine)
        out << "\tdefault:\n" << "\tbreak;\n" << "\t}\n";
    out << "\n";
    if (mMultiLine) {
        out << "\tconfigurationValid[CO_LINE] = 0x00u;\n" << "\tsrdoConfigReady[CO_LINE] = 0u;\n"
            << "\tsrdoNmtState[CO_LINE] = CO_NMT_STATE_RESET_COMM;\n";
    } else {
        // Only the single-line form takes its start value from the project. The suffix is added
        // when it is absent: "0x12" becomes "0x12u", while "0x12u" stays as it is.
        QString valid = value(0, 0x13FE, 0).trimmed();
        if (valid.isEmpty())
            valid = QStringLiteral("0x00u");
        else if (!valid.endsWith(QLatin1Char('u')))
            valid += QLatin1Char('u');
        out << "\tconfigurationValid = " << valid << ";\n" << "\tsrdoConfigReady = 0u;\n"
            << "\tsrdoNmtState = CO_NMT_STATE_RESET_COMM;\n";
    }
    out << "}\n" << "\n";
}

// genSrdoTransmitMapping: the mapped variables into the normal and the
// inverted buffer of a transmitted SRDO.
void SrdoGenerator::writeTransmitMappingFunction(QTextStream &out)
{
    out << "/**********************************************************************/\n" << "/**\n"
        << " * \\brief genSrdoTransmitMapping - generate the SRDO mapping\n" << " *\n"
        << " * This function is called from CANopen stack after refresh time is up\n"
        << " * to map the data to the transmit buffer.\n" << " *\n" << " * If data are not correct\n"
        << " * \\return RET_T\n" << " * \\retval RET_OK\n" << " *      data are ok and can be transmitted\n"
        << " * \\retval RET_INVALID_PARAMETER\n" << " *      data not ok, transmission forbidden\n" << " */\n";
    out << "RET_T genSrdoTransmitMapping(\n";
    if (mMultiLine)
        out << LineParamTab;
    out << "\tUNSIGNED16\tsrdoNr,                         /**< SRDO number (1..64) */\n"
        << "\tUNSIGNED8\tpBufferNormal[],         /**< pointer to can buffer normal */\n"
        << "\tUNSIGNED8\tpBufferInverted[]        /**< pointer to can buffer inverted */\n" << "\t)\n" << "{\n"
        << "RET_T retVal = RET_INVALID_PARAMETER;\n";
    // The state test comes first in the generated function, so outside OPERATIONAL neither the
    // indication is called nor a buffer touched.
    out << (mMultiLine ? "        if (srdoNmtState[CO_LINE] != CO_NMT_STATE_OPERATIONAL) {\n"
                       : "        if (srdoNmtState != CO_NMT_STATE_OPERATIONAL) {\n");
    out << "                return(RET_INVALID_NMT_STATE);\n" << "        }\n" << "\n"
        << "        /* call application indication */\n";
    // Called before the copy code, so a value the application changes in this indication still
    // goes out with the current transmission.
    out << (mMultiLine ? "        srdoProducerIndication(CO_LINE, srdoNr);\n" : "        srdoProducerIndication(srdoNr);\n");
    out << "\n" << "\n";
    if (mMultiLine)
        out << "\tswitch(CO_LINE) {\n";
    for (quint8 line : qAsConst(mLines)) {
        if (mMultiLine)
            out << "\tcase " << line << ":\n";
        out << "\t\tswitch (srdoNr) {\n";
        for (quint16 comm : srdos(line)) {
            if (!qualifies(line, comm))
                continue;
            out << "        case " << (comm - 0x1300) << ":\n";
            writeTxSRDOData(out, line, comm);
            // The only place where the result turns to RET_OK. retVal starts as
            // RET_INVALID_PARAMETER, and a CO_LINE without a case leaves it so.
            out << "\t\tretVal = RET_OK;\n" << "\tbreak;\n" << "\n";
        }
        // An SRDO number without a case, including one that qualifies() turned down, leaves the
        // function here at once.
        out << "\tdefault:\n" << "\treturn(RET_INVALID_PARAMETER);\n" << "\t}\n";
        if (mMultiLine)
            out << "\tbreak;\n" << "\n";
    }
    if (mMultiLine)
        out << "\tdefault:\n" << "\tbreak;\n" << "\t}\n";
    out << "\n" << "\treturn(retVal);\n" << "}" << "\n" << "\n";
}

// saveRecDataNormal (plain) or saveRecDataInvers: the received buffer into
// the mapped variables.
void SrdoGenerator::writeSaveRecDataFunction(QTextStream &out, bool plain)
{
    // The two generated functions differ in return type, so the closing part below has to pick the
    // matching return statement.
    out << (plain ? "static void saveRecDataNormal(\n" : "static RET_T saveRecDataInvers(\n");
    if (mMultiLine)
        out << LineParamTab;
    out << (plain ? "\tUNSIGNED16\tsrdoNr,\n" : "\tUNSIGNED16       srdoNr,\n");
    out << (plain ? "\tCO_CONST UNSIGNED8\t*pData\n" : "\tCO_CONST UNSIGNED8      *pData\n");
    out << ")\n" << "{\n";
    if (mMultiLine)
        out << "\tswitch(CO_LINE) {\n";
    for (quint8 line : qAsConst(mLines)) {
        if (mMultiLine)
            out << "\tcase " << line << ":\n";
        out << (plain ? "\tswitch (srdoNr) {\n" : "\tswitch (srdoNr)  {\n");
        for (quint16 comm : srdos(line)) {
            if (!qualifies(line, comm))
                continue;
            out << "\tcase " << (comm - 0x1300) << ":\n";
            writeRxSRDOData(out, line, comm, plain);
            out << "\t\tbreak;\n" << "\n";
        }
        // An unknown SRDO number changes no variable; the inverted form still returns RET_OK.
        out << "\tdefault:\n" << "\t\tbreak;\n" << "\t}\n";
        if (mMultiLine)
            out << "\tbreak;\n\n";
    }
    if (mMultiLine)
        out << "\tdefault:\n" << "\t\tbreak;\n" << "\t}\n";
    if (plain)
        out << "\n" << "\treturn;\n" << "}\n" << "\n" << "\n";
    else
        out << "\n" << "\treturn(RET_OK);\n" << "}\n";
}

// Appended last, so the static data and project functions are already declared where this code
// begins.
void SrdoGenerator::addFixedFileParts(QTextStream &out)
{
    out << fixedBlock(mMultiLine ? QStringLiteral("srdo_ml.data") : QStringLiteral("srdo.data"));
}

void SrdoGenerator::doJob()
{
    // A local object, so its destructor runs on each return path below.
    JobScope scope(this);
    if (!database) {
        setError(tr("No project database is set."));
        return;
    }
    // Stays ahead of the decision below, which reads forcedMultiLine.
    checkForceMLFlag();
    // Multi-line as every file of the run decides it. The file then covers
    // the real lines up to 31.
    QList<quint8> lines;
    for (quint8 line : realLines(database)) {
        if (line <= 31)
            lines.append(line);
    }
    mMultiLine = isMultiLineDevice(database) || forcedMultiLine;
    mLines.clear();
    if (mMultiLine && !lines.isEmpty())
        mLines = lines;
    else
        mLines.append(0);

    QTextStream out;
    if (!prepareOutputFile(out))
        return;
    emit progress(25);
    addStaticModuleData(out);
    addSRDOProcessVariables(out);
    addSRDOData(out);
    addVariableSRDOFunctions(out);
    addFixedFileParts(out);
    // Write errors of buffered text show in status() only after the flush, so it has to precede
    // the test. It also leaves nothing for the stream's destructor to write after the commit.
    out.flush();
    commitOutputFile(mOutputFile, out.status() == QTextStream::Ok);
}

namespace {

// Registration happens as a side effect of initialising this object, so nothing else in the file
// refers to it. The factory ignores the options because the constructor takes none.
const GeneratorRegistration registration(
    QStringLiteral("SrdoGenerator"),
    GeneratorEntry{[](const GeneratorOptions &) -> AbstractGenerator * { return new SrdoGenerator; }, {}, {}});

} // namespace
