#ifndef FUZZINPUT_H
#define FUZZINPUT_H

// What the fuzz targets share: a Qt application without message output,
// and a temporary folder into which each input is written as a file.

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzzinput {

inline QTemporaryDir *&folder()
{
    static QTemporaryDir *dir = nullptr;
    return dir;
}

inline void handleQtMessage(QtMsgType, const QMessageLogContext &, const QString &)
{
}

inline void initialize(int *argc, char ***argv)
{
    qInstallMessageHandler(handleQtMessage);
    new QCoreApplication(*argc, *argv);
    folder() = new QTemporaryDir;
}

// Writes the bytes as the file name in the folder and returns its path.
inline QString write(const QString &name, const uint8_t *data, size_t size)
{
    const QString path = folder()->filePath(name);
    // A new file each time: rewriting a truncated file makes some file
    // systems flush it to disk on close, which costs more than the run.
    QFile::remove(path);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)
        || out.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        abort();
    return path;
}

} // namespace fuzzinput

#endif // FUZZINPUT_H
