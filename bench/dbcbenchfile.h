#ifndef DBCBENCHFILE_H
#define DBCBENCHFILE_H

// The DBC file of the import benchmarks: messages with extended
// identifiers of priority 6 and distinct groups, each with kSignals 8-bit
// signals, a comment, a cycle time and an SPN attribute per signal.

#include <QFile>
#include <QString>
#include <QTextStream>

namespace DbcBenchFile {

constexpr int kSignals = 8;

inline bool write(const QString &path, int messages)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << "VERSION \"\"\n\n\nNS_ :\n\tNS_DESC_\n\tCM_\n\tBA_DEF_\n\tBA_\n\tBA_DEF_DEF_\n\nBS_:\n\nBU_: Ecu\n\n\n";
    auto id = [](int m) { return 0x80000000u | (6u << 26) | (quint32(0x10000 + m) << 8) | 0x80u; };
    for (int m = 0; m < messages; ++m) {
        out << "BO_ " << id(m) << " Message_" << m << ": 8 Ecu\n";
        for (int s = 0; s < kSignals; ++s)
            out << " SG_ Signal_" << s << " : " << s * 8 << "|8@1+ (0.5,-10) [-10|117.5] \"km/h\" Ecu\n";
        out << "\n";
    }
    for (int m = 0; m < messages; ++m)
        out << "CM_ BO_ " << id(m) << " \"Message " << m << " of the benchmark\";\n";
    out << "BA_DEF_ BO_  \"GenMsgCycleTime\" INT 0 3600000;\nBA_DEF_ SG_  \"SPN\" INT 0 524287;\n"
           "BA_DEF_DEF_  \"GenMsgCycleTime\" 0;\nBA_DEF_DEF_  \"SPN\" 0;\n";
    for (int m = 0; m < messages; ++m) {
        out << "BA_ \"GenMsgCycleTime\" BO_ " << id(m) << " " << (10 * (m % 100 + 1)) << ";\n";
        for (int s = 0; s < kSignals; ++s)
            out << "BA_ \"SPN\" SG_ " << id(m) << " Signal_" << s << " " << (m * kSignals + s + 1) << ";\n";
    }
    out.flush();
    return out.status() == QTextStream::Ok && file.error() == QFile::NoError;
}

} // namespace DbcBenchFile

#endif
