#include "clioutputhandler.h"

#include <QDir>
#include <QFile>

#include <cstdio>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// The position of the first "<" or "&" of the text, else size: most lines
// hold no markup, and one pass over them finds that, eight characters at a
// time where the processor has the instructions.
int firstMarkup(const ushort *units, int size)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i lt = _mm_set1_epi16('<');
    const __m128i amp = _mm_set1_epi16('&');
    for (; i + 8 <= size; i += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(chunk, lt), _mm_cmpeq_epi16(chunk, amp))) != 0)
            break;
    }
#endif
    while (i < size && units[i] != '<' && units[i] != '&')
        ++i;
    return i;
}

// Appends the line to out as UTF-8 where it is plain ASCII text without
// markup (each character one byte); false, with out unchanged, for any
// other line.
bool appendAsciiLine(QByteArray &out, const QString &line)
{
    const ushort *units = reinterpret_cast<const ushort *>(line.constData());
    const int size = line.size();
    const int at = out.size();
    out.resize(at + size);
    char *bytes = out.data() + at;
    int i = 0;
#if defined(__SSE2__)
    // Eight characters are tested and written at a time; a line found not
    // to be plain ASCII takes its bytes back.
    const __m128i lt = _mm_set1_epi16('<');
    const __m128i amp = _mm_set1_epi16('&');
    const __m128i high = _mm_set1_epi16(short(0xFF80));
    for (; i + 8 <= size; i += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
        const __m128i markup = _mm_or_si128(_mm_cmpeq_epi16(chunk, lt), _mm_cmpeq_epi16(chunk, amp));
        const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(chunk, high), _mm_setzero_si128());
        if (_mm_movemask_epi8(_mm_andnot_si128(markup, ascii)) != 0xFFFF) {
            out.resize(at);
            return false;
        }
        _mm_storel_epi64(reinterpret_cast<__m128i *>(bytes + i), _mm_packus_epi16(chunk, chunk));
    }
#endif
    for (; i < size; ++i) {
        const ushort u = units[i];
        if (u >= 0x80 || u == '<' || u == '&') {
            out.resize(at);
            return false;
        }
        bytes[i] = char(u);
    }
    return true;
}

} // namespace

QString CLIOutputHandler::plainText(const QString &line)
{
    QString text;
    appendPlainText(text, line);
    return text;
}

void CLIOutputHandler::appendPlainText(QString &out, const QString &line)
{
    const QChar *data = line.constData();
    const int size = line.size();
    const int first = firstMarkup(reinterpret_cast<const ushort *>(data), size);
    if (first == size) {
        out += line;
        return;
    }
    int tag = line.indexOf(QLatin1Char('<'), first);
    const bool ampersand = line.indexOf(QLatin1Char('&'), first) >= 0;
    // Only the tags go (a "<" up to the next ">" without another "<" in
    // between); the text between them stays. It is appended a run at a
    // time.
    const int from = out.size();
    int run = 0;
    while (tag >= 0) {
        int end = tag + 1;
        while (end < size && data[end] != QLatin1Char('<') && data[end] != QLatin1Char('>'))
            ++end;
        if (end < size && data[end] == QLatin1Char('>')) {
            out.append(data + run, tag - run);
            run = end + 1;
            tag = line.indexOf(QLatin1Char('<'), run);
        } else {
            // No tag: the next one can begin at the "<" that ended it.
            tag = end < size ? end : -1;
        }
    }
    out.append(data + run, size - run);
    if (!ampersand)
        return;
    // The four entities of the markup, decoded in the text without its
    // tags; a decoded "&" never starts another. Decoding only shortens the
    // text, so it is done in place.
    static const struct
    {
        QLatin1String entity;
        QChar character;
    } entities[] = {{QLatin1String("&lt;"), QLatin1Char('<')},
                    {QLatin1String("&gt;"), QLatin1Char('>')},
                    {QLatin1String("&quot;"), QLatin1Char('"')},
                    {QLatin1String("&amp;"), QLatin1Char('&')}};
    QChar *text = out.data() + from;
    const int stripped = out.size() - from;
    int written = 0;
    for (int i = 0; i < stripped; ++i) {
        if (text[i] == QLatin1Char('&')) {
            bool decoded = false;
            for (const auto &e : entities) {
                if (QStringView(text + i, qMin(stripped - i, e.entity.size())) == e.entity) {
                    text[written++] = e.character;
                    i += e.entity.size() - 1;
                    decoded = true;
                    break;
                }
            }
            if (decoded)
                continue;
        }
        text[written++] = text[i];
    }
    out.truncate(from + written);
}

void CLIOutputHandler::write(const QString &text, bool logged)
{
    // Encoded once, for the console and the log alike.
    writeBytes(text.toUtf8(), logged);
}

void CLIOutputHandler::writeBytes(QByteArray bytes, bool logged)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
    if (!logged)
        return;
    // A block of a buffer's size goes to the file as it is, not copied
    // into the buffer first.
    if (mBuffer.isEmpty() && bytes.size() >= LogBufferBytes && !mSpoolFailed) {
        mBuffer = std::move(bytes);
        spool();
        return;
    }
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
    QString text;
    appendPlainText(text, line.toString());
    text += QLatin1Char('\n');
    write(text, true);
}

void CLIOutputHandler::printLines(const QStringList &lines)
{
    // The block is UTF-8 at once: a line of plain ASCII text (most
    // findings) goes in as its bytes, any other as its plain text encoded.
    int size = 0;
    for (const QString &line : lines)
        size += line.size() + 1;
    QByteArray block;
    block.reserve(size);
    QString plain;
    for (const QString &line : lines) {
        if (!appendAsciiLine(block, line)) {
            plain.clear();
            appendPlainText(plain, line);
            block += plain.toUtf8();
        }
        block += '\n';
    }
    writeBytes(std::move(block), true);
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
