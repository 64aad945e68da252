#ifndef STUBCOMPILE_H
#define STUBCOMPILE_H

// Compiling generated J1939 sources with gcc -Wall -Werror against the stack
// stubs: the stack headers they include lead to the stubs in tests/stubs.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace StubCompile {

const QString StubDir = QStringLiteral(ZVX_SOURCE_DIR "/tests/stubs");

// The stack headers that the generated files include, with the stub that
// stands in for each.
inline bool writeForwarders(const QString &folder)
{
    const QList<QPair<const char *, const char *>> headers = {
        {"j1939_j1939.h", "j1939_stack_stubs.h"}, {"iso_tp.h", "uds_stack_stubs.h"},
        {"uds_uds.h", "uds_stack_stubs.h"},       {"co_datatype.h", "j1939_datatype_stubs.h"},
        {"core_datatype.h", "j1939_datatype_stubs.h"}, {"j1939_sdg.h", "j1939_sdg_stubs.h"},
        {"co_timer.h", "co_stack_stubs.h"},       {"co_drv.h", "co_stack_stubs.h"},
        {"ico_cobhandler.h", "co_stack_stubs.h"}, {"ij1939_address.h", "j1939_stack_stubs.h"},
        {"ij1939_transmit.h", "j1939_stack_stubs.h"}, {"ij1939_main.h", "j1939_stack_stubs.h"}};
    for (const auto &header : headers) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(header.first));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QByteArray("#include \"") + header.second + "\"\n");
    }
    return true;
}

// Runs gcc; its messages, empty when it succeeded.
inline QString gcc(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral("gcc"), args);
    if (!process.waitForFinished(60000))
        return QStringLiteral("gcc did not finish");
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return QString();
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    return errors.isEmpty() ? QStringLiteral("gcc failed: ") + args.join(QLatin1Char(' ')) : errors;
}

// Compiles one generated file of the folder (which also holds the run's
// gen_define.h) into an object file beside it, or only checks it when
// object is empty.
inline QString compile(const QString &folder, const QString &file, const QStringList &flags = {},
                       const QString &object = QString())
{
    QTemporaryDir includes;
    if (!writeForwarders(includes.path()))
        return QStringLiteral("cannot write the forwarding headers");
    QStringList args{QStringLiteral("-Wall"), QStringLiteral("-Werror"), QStringLiteral("-I") + folder,
                     QStringLiteral("-I") + includes.path(), QStringLiteral("-I") + StubDir};
    args << flags;
    if (object.isEmpty())
        args << QStringLiteral("-fsyntax-only");
    else
        args << QStringLiteral("-c") << QStringLiteral("-o") << object;
    args << folder + QLatin1Char('/') + file;
    const QString errors = gcc(args);
    return errors.isEmpty() ? QString() : file + QStringLiteral(": ") + errors;
}

} // namespace StubCompile

#endif // STUBCOMPILE_H
