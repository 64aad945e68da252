#include "clioutputhandler.h"

#include <QDir>
#include <QFile>

#include <cstdio>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

CLIOutputHandler::CLIOutputHandler(QObject *parent)
    : OutputHandlerBase(parent)
{
}

CLIOutputHandler::~CLIOutputHandler()
{
    std::fflush(stdout);
}

QString CLIOutputHandler::plainText(const QString &line)
{
    if (!line.contains(QLatin1Char('<')) && !line.contains(QLatin1Char('&')))
        return line;
    // Only the tags go (a "<" up to the next ">" without another "<" in
    // between); the text between them stays.
    const QChar *data = line.constData();
    const int size = line.size();
    QString stripped;
    stripped.reserve(size);
    for (int i = 0; i < size; ++i) {
        if (data[i] == QLatin1Char('<')) {
            int end = i + 1;
            while (end < size && data[end] != QLatin1Char('<') && data[end] != QLatin1Char('>'))
                ++end;
            if (end < size && data[end] == QLatin1Char('>')) {
                i = end;
                continue;
            }
        }
        stripped += data[i];
    }
    if (!stripped.contains(QLatin1Char('&')))
        return stripped;
    // The four entities of the markup; a decoded "&" never starts another.
    static const struct
    {
        QLatin1String entity;
        QChar character;
    } entities[] = {{QLatin1String("&lt;"), QLatin1Char('<')},
                    {QLatin1String("&gt;"), QLatin1Char('>')},
                    {QLatin1String("&quot;"), QLatin1Char('"')},
                    {QLatin1String("&amp;"), QLatin1Char('&')}};
    QString text;
    text.reserve(stripped.size());
    const QStringRef all(&stripped);
    for (int i = 0; i < stripped.size(); ++i) {
        if (stripped.at(i) == QLatin1Char('&')) {
            bool decoded = false;
            for (const auto &e : entities) {
                if (all.mid(i, e.entity.size()) == e.entity) {
                    text += e.character;
                    i += e.entity.size() - 1;
                    decoded = true;
                    break;
                }
            }
            if (decoded)
                continue;
        }
        text += stripped.at(i);
    }
    return text;
}

void CLIOutputHandler::write(const QString &text, bool logged)
{
    // Encoded once, for the console and the log alike.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
    if (!logged)
        return;
    mBuffer += bytes;
    if (mBuffer.size() >= LogBufferBytes)
        spool();
}

bool CLIOutputHandler::spool()
{
    if (mSpoolFailed)
        return false;
    if (!mSpool) {
        // The file has no name once it is open: nothing of it stays behind
        // when the program ends, however it ends.
        QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/zvx-log-XXXXXX"));
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) {
            mSpoolFailed = true;
            return false;
        }
        ::unlink(pattern.constData());
        // Unbuffered, so that what a write reports is in the file: a full
        // folder of temporary files keeps the rest of the log here, never in
        // a buffer of the file that would be lost.
        auto file = std::make_unique<QFile>();
        if (!file->open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            mSpoolFailed = true;
            return false;
        }
        mSpool = std::move(file);
    }
    if (mBuffer.isEmpty())
        return true;
    const qint64 written = mSpool->write(mBuffer);
    if (written > 0) {
        mSpooled += written;
        mBuffer.remove(0, int(written));
    }
    if (!mBuffer.isEmpty()) {
        // What the file holds stays readable; the rest stays here.
        mSpoolFailed = true;
        return false;
    }
    return true;
}

void CLIOutputHandler::printLine(QVariant line)
{
    QString text = plainText(line.toString());
    text += QLatin1Char('\n');
    write(text, true);
}

void CLIOutputHandler::printLines(const QStringList &lines)
{
    QString block;
    for (const QString &line : lines) {
        block += plainText(line);
        block += QLatin1Char('\n');
    }
    write(block, true);
}

bool CLIOutputHandler::writeLogging(QIODevice &device)
{
    if (mSpool) {
        spool();
        // The file is read from its start and written on at its end.
        constexpr qint64 kPart = LogBufferBytes;
        QByteArray part;
        bool ok = mSpool->seek(0);
        for (qint64 at = 0; ok && at < mSpooled; at += part.size()) {
            part = mSpool->read(qMin(kPart, mSpooled - at));
            ok = !part.isEmpty() && device.write(part) == part.size();
        }
        if (!mSpool->seek(mSpooled))
            mSpoolFailed = true;
        if (!ok)
            return false;
    }
    return device.write(mBuffer) == mBuffer.size();
}

QString CLIOutputHandler::getLogging()
{
    QByteArray all;
    if (mSpool) {
        spool();
        if (mSpool->seek(0))
            all = mSpool->read(mSpooled);
        if (!mSpool->seek(mSpooled))
            mSpoolFailed = true;
    }
    all += mBuffer;
    return QString::fromUtf8(all);
}

void CLIOutputHandler::print(QVariant value)
{
    write(value.toString(), true);
}

CLIOutputHandler &CLIOutputHandler::operator<<(QVariant value)
{
    write(value.toString() + QLatin1Char(' '), true);
    return *this;
}

void CLIOutputHandler::printHelpValue(QString option, QString text)
{
    write(QLatin1Char('\t') + option + QStringLiteral("\t\t") + text + QLatin1Char('\n'), false);
}
