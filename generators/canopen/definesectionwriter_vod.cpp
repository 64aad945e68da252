#include "definesectionwriter.h"

#include <QDebug>

#include "objectdatabase.h"
#include "virtualobjectwalk.h"

// The virtual object dictionary section of gen_define.h: the sizes of the
// tables of gen_vobjdict.c. Every count comes from the walk that also
// writes those tables, so each size equals the number of rows it sizes.

namespace {

struct TypeCountLine
{
    const char *classicText;
    const char *v4Text; // null: not in the version 4 header
    int group;          // storage group of the walk, 0: count by data type
    quint16 dataType;
};

// U8 counts the whole BOOLEAN/UNSIGNED8 storage group, as the reference
// positions of gen_vobjdict.c index into it.
const TypeCountLine TypeCountLines[] = {
    {"#define CO_VIRTUAL_U8_CNT \t", "#define CO_VIRTUAL_U8_CNT\t", 1, 0x05},
    {"#define CO_VIRTUAL_U16_CNT\t", "#define CO_VIRTUAL_U16_CNT\t", 5, 0x06},
    {"#define CO_VIRTUAL_U32_CNT\t", "#define CO_VIRTUAL_U32_CNT\t", 6, 0x07},
    {"#define CO_VIRTUAL_I8_CNT \t", "#define CO_VIRTUAL_I8_CNT\t", 2, 0x02},
    {"#define CO_VIRTUAL_I16_CNT\t", "#define CO_VIRTUAL_I16_CNT\t", 3, 0x03},
    {"#define CO_VIRTUAL_I32_CNT\t", "#define CO_VIRTUAL_I32_CNT\t", 4, 0x04},
    {"#define CO_VIRTUAL_R32_CNT\t", "#define CO_VIRTUAL_R32_CNT\t", 7, 0x08},
    {"#define CO_VIRTUAL_U24_CNT\t", "#define CO_VIRTUAL_U24_CNT\t", 10, 0x16},
    {"#define CO_VIRTUAL_OS_CNT \t", nullptr, 0, 0x0A},
    {"#define CO_VIRTUAL_VS_CNT \t", nullptr, 0, 0x09},
    {"#define CO_VIRTUAL_DOMAIN_CNT\t", nullptr, 0, 0x0F},
};

} // namespace

bool DefineSectionWriter::generateVODDefines()
{
    if (!database)
        return true;
    const VirtualObjectWalk walk(*database);
    const bool v4 = mNames.virtualObjectsLine0Only;

    // Block 1: the storage counts per data type. The version 4 header
    // leaves it out in multi-protocol runs, and its test leaves out the
    // UNSIGNED24 count.
    if (!(v4 && multiProtocol)) {
        bool any = false;
        QString lines;
        for (const TypeCountLine &row : TypeCountLines) {
            const char *text = v4 ? row.v4Text : row.classicText;
            if (!text)
                continue;
            const quint16 count = row.group ? walk.groupCount(row.group) : walk.typeCount(row.dataType);
            if (count > 0 && !(v4 && row.dataType == 0x16))
                any = true;
            lines += QLatin1String(text) + QString::number(count) + QStringLiteral("u\n");
        }
        if (any) {
            write(QStringLiteral("\n"));
            write(QStringLiteral("#define CO_VIRTUAL_INDEX_CNT %1u\n").arg(walk.assignments().size()));
            write(QStringLiteral("/* number of virtual objects */\n"));
            write(lines);
            write(QStringLiteral("\n"));
        }
    }

    // Block 2: the sizes of vod_assign and vod_description.
    if (walk.assignments().isEmpty())
        return true;
    for (const VirtualObjectWalk::Assignment &assignment : walk.assignments())
        qDebug().noquote() << QStringLiteral("Index found: index 0x%1").arg(assignment.index, 4, 16, QLatin1Char('0'));
    write(QStringLiteral("#define CO_VOD_ASSIGN_CNT %1u\n").arg(walk.assignments().size()));
    write(QStringLiteral("#define CO_VOBJ_DESC_CNT %1u\n").arg(walk.descriptions().size()));
    if (!v4 && walk.lines().size() > 1) {
        QStringList counts;
        for (quint8 line : walk.lines())
            counts << QStringLiteral("%1u").arg(walk.assignmentsOfLine(line));
        write(QStringLiteral("#define CO_VIRTUAL_OBJECT_CNT ") + counts.join(QStringLiteral(", ")) + QStringLiteral("\n"));
    }
    return true;
}
