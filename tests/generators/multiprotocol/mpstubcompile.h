#ifndef MPSTUBCOMPILE_H
#define MPSTUBCOMPILE_H

// Compiling a generated multi-protocol source with gcc -c -Wall -Werror
// against the stack stubs, beside the headers of its own run.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace MpStubCompile {

// gcc -c -Wall -Werror over the source with the run's headers; the stack
// headers it includes lead to the stubs. The object's undefined symbols,
// or the compiler's messages.
inline QString compile(const QString &folder, const QString &fileName, const QStringList &flags,
                       QStringList *undefined)
{
    QTemporaryDir includes;
    for (const char *name : {"mp_mp.h", "rawcan_rawcan.h", "ico_commtask.h", "ico_cobhandler.h", "ico_queue.h",
                             "icore_commtask.h", "icore_cobhandler.h", "icore_queue.h", "ico_odaccess.h",
                             "j1939_cam11_cam21.h", "co_canopen.h", "co_datatype.h", "core_datatype.h",
                             "iso_tp.h", "uds_uds.h"}) {
        QFile file(includes.filePath(QLatin1String(name)));
        if (!file.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write the forwarding headers");
        file.write("#include \"mp_stack_stubs.h\"\n#include \"uds_types_stub.h\"\n");
    }
    // The application's own headers of the header fixture.
    for (const char *name : {"app.h", "second.h"}) {
        QFile file(includes.filePath(QLatin1String(name)));
        if (!file.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write the application headers");
    }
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

} // namespace MpStubCompile

#endif // MPSTUBCOMPILE_H
