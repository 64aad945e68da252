#ifndef MPSTUBCOMPILE_H
#define MPSTUBCOMPILE_H

// Compiling a generated multi-protocol source with gcc -c -Wall -Werror
// against the stack stubs, beside the headers of its own run, and checking
// a generated source as ISO C99.

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace MpStubCompile {

// A folder of the stack headers a generated source includes, each leading
// to the stubs, and of the application's own headers of the header
// fixture. False when it cannot be written.
inline bool writeIncludes(const QTemporaryDir &includes)
{
    for (const char *name : {"mp_mp.h", "rawcan_rawcan.h", "ico_commtask.h", "ico_cobhandler.h", "ico_queue.h",
                             "icore_commtask.h", "icore_cobhandler.h", "icore_queue.h", "ico_odaccess.h",
                             "j1939_cam11_cam21.h", "co_canopen.h", "co_datatype.h", "core_datatype.h",
                             "iso_tp.h", "uds_uds.h", "j1939_j1939.h"}) {
        QFile file(includes.filePath(QLatin1String(name)));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("#include \"mp_stack_stubs.h\"\n#include \"uds_types_stub.h\"\n");
    }
    for (const char *name : {"app.h", "second.h"}) {
        QFile file(includes.filePath(QLatin1String(name)));
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

// gcc -c -Wall -Werror over the source with the run's headers; the stack
// headers it includes lead to the stubs. The object's undefined symbols,
// or the compiler's messages.
inline QString compile(const QString &folder, const QString &fileName, const QStringList &flags,
                       QStringList *undefined)
{
    QTemporaryDir includes;
    if (!writeIncludes(includes))
        return QStringLiteral("cannot write the forwarding headers");
    const QString object = includes.filePath(QStringLiteral("out.o"));
    QProcess gcc;
    QStringList args{QStringLiteral("-c"), QStringLiteral("-Wall"), QStringLiteral("-Werror"), QStringLiteral("-o"),
                     object, QStringLiteral("-I") + folder, QStringLiteral("-I") + includes.path(),
                     QStringLiteral("-I" ZVX_SOURCE_DIR "/tests/stubs")};
    args << flags << folder + QLatin1Char('/') + fileName;
    gcc.start(QStringLiteral("gcc"), args);
    if (!gcc.waitForFinished(60000) || gcc.exitCode() != 0)
        return QString::fromLocal8Bit(gcc.readAllStandardError());
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-u"), object});
    nm.waitForFinished(120000);
    for (const QString &symbol : QString::fromLocal8Bit(nm.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!symbol.trimmed().isEmpty())
            *undefined << symbol.trimmed().section(QLatin1Char(' '), -1);
    return QString();
}

// Whether the source is ISO C99 as a strict embedded compiler reads it:
// gcc -std=c99 -pedantic-errors -Wall -Wextra -fsyntax-only (warnings
// allowed) with the run's headers and the stubs. The compiler's messages
// when it refuses the file.
inline QString isoC99(const QString &folder, const QString &fileName)
{
    QTemporaryDir includes;
    if (!writeIncludes(includes))
        return QStringLiteral("cannot write the forwarding headers");
    QProcess gcc;
    gcc.start(QStringLiteral("gcc"),
              {QStringLiteral("-std=c99"), QStringLiteral("-pedantic-errors"), QStringLiteral("-Wall"),
               QStringLiteral("-Wextra"), QStringLiteral("-fsyntax-only"), QStringLiteral("-I") + folder,
               QStringLiteral("-I") + includes.path(), QStringLiteral("-I" ZVX_SOURCE_DIR "/tests/stubs"),
               folder + QLatin1Char('/') + fileName});
    if (!gcc.waitForFinished(60000))
        return QStringLiteral("gcc did not finish");
    if (gcc.exitStatus() != QProcess::NormalExit || gcc.exitCode() != 0)
        return fileName + QStringLiteral(": ") + QString::fromLocal8Bit(gcc.readAllStandardError());
    return QString();
}

} // namespace MpStubCompile

#endif // MPSTUBCOMPILE_H
