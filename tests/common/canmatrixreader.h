#ifndef CANMATRIXREADER_H
#define CANMATRIXREADER_H

// A DBC file read by an independent reader, canmatrix (Debian's
// python3-canmatrix), as JSON: the messages with their identifiers, names,
// cycle times and comments, and the signals of each with their start bits,
// lengths, signs, scaling, ranges, units, SPN numbers and comments. Tests
// skip the canmatrix parts where no Python with canmatrix is installed.

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace CanmatrixReader {

// Prints what canmatrix reads of a DBC file as JSON into a second file, so
// that the messages canmatrix writes to its standard output do not matter.
inline const char *dumpScript()
{
    return R"(import json, sys
import canmatrix.formats
db = canmatrix.formats.loadp_flat(sys.argv[1], import_type="dbc")
out = []
for f in db.frames:
    out.append({"id": f.arbitration_id.id, "extended": bool(f.arbitration_id.extended), "name": f.name,
                "comment": f.comment or "", "cycle": str(f.attribute("GenMsgCycleTime", db) or ""),
                "signals": [{"name": s.name, "start": s.start_bit, "size": s.size, "comment": s.comment or "",
                             "spn": str(s.attribute("SPN", db) or ""), "factor": float(s.factor),
                             "offset": float(s.offset), "min": float(s.min), "max": float(s.max),
                             "unit": s.unit or "", "signed": bool(s.is_signed)}
                            for s in sorted(f.signals, key=lambda s: s.start_bit)]})
with open(sys.argv[2], "w", encoding="utf-8") as o:
    json.dump(out, o)
)";
}

// The first Python that has canmatrix; empty when there is none.
inline QString python()
{
    for (const QString &python : {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")}) {
        QProcess probe;
        probe.start(python, {QStringLiteral("-c"), QStringLiteral("import canmatrix.formats")});
        if (probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return python;
    }
    return QString();
}

// What canmatrix reads of a DBC file, as the JSON of dumpScript (written
// with its output into dir); empty, with the reason in error, when the run
// fails.
inline QByteArray read(const QString &python, const QString &dbc, const QTemporaryDir &dir, QString &error)
{
    QFile script(dir.filePath(QStringLiteral("dump.py")));
    if (!script.open(QIODevice::WriteOnly) || script.write(dumpScript()) < 0) {
        error = script.errorString();
        return QByteArray();
    }
    script.close();
    const QString json = dir.filePath(QStringLiteral("read.json"));
    QProcess reader;
    reader.setProcessChannelMode(QProcess::MergedChannels);
    reader.start(python, {script.fileName(), dbc, json});
    if (!reader.waitForFinished(120000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        error = QString::fromUtf8(reader.readAll());
        return QByteArray();
    }
    QFile read(json);
    if (!read.open(QIODevice::ReadOnly)) {
        error = read.errorString();
        return QByteArray();
    }
    return read.readAll();
}

} // namespace CanmatrixReader

#endif // CANMATRIXREADER_H
