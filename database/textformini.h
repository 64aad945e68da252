#ifndef TEXTFORMINI_H
#define TEXTFORMINI_H

// The INI notation of the text form, read and written without holding the
// file as a settings map: the same groups, keys and values that QSettings'
// INI format reads and writes (escaped keys with "\" for "/", quoted and
// escaped values, comma lists, "@ByteArray(...)" byte arrays, "@@" for a
// leading "@", [General] for the root section).

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>
#include <QVector>

#include <functional>

class QTextCodec;

namespace TextFormIni {

// A key as it stands in the file ("/" written as "\", other characters
// outside [A-Za-z0-9_.-] as %XX or %UXXXX).
QByteArray escapedKey(const QString &key);
// A value as it stands after "=": a string (a leading "@" doubled, one with
// a NUL as "@String(...)"), or a byte array as "@ByteArray(...)".
void appendEscapedValue(const QVariant &value, QTextCodec *codec, QByteArray &out);
// The same for a text of size bytes written in UTF-8, when it is ASCII
// without NUL and does not start with "@" (what a UTF-8 codec writes then
// are the same bytes); false, with nothing appended, otherwise.
bool appendEscapedAsciiValue(const char *text, int size, QByteArray &out);
// How such a text stands after "=" when it needs no escape: its bytes as
// they are (Plain) or between double quotes (Quoted); Escaped when it needs
// more (an escape, a doubled "@", another encoding).
enum class ValueForm { Plain, Quoted, Escaped };
ValueForm asciiValueForm(const char *text, int size);

// The key as it is read from the file: "\" becomes "/", %XX and %UXXXX
// their characters.
QString unescapedKey(const QByteArray &bytes, int from, int to);
// The value as it is read: a QString, a QStringList for an unquoted comma
// list, a QByteArray for "@ByteArray(...)".
QVariant unescapedValue(const QByteArray &bytes, int from, int to, QTextCodec *codec);
// Whether the value bytes [from, to) read as exactly these bytes, which
// QString::simplified() also leaves as they are: printable ASCII without
// backslash, double quote and comma, not starting with "@", no blank at
// either end and no two blanks in a row. The empty value is plain (it
// reads as the null text).
bool isPlainValue(const char *bytes, int from, int to);
// Whether the value bytes [from, to) are a text in double quotes that reads
// as the bytes between them, which are as a plain value's but may hold
// commas and are not empty; from and to then bound those bytes.
bool isQuotedPlainValue(const char *bytes, int &from, int &to);

// Writes sections one after the other; the caller gives each section's
// keys in the order of the file (QSettings sorts them by their text).
class Writer
{
public:
    // sink takes the bytes in order and tells whether they were written.
    using Sink = std::function<bool(const QByteArray &)>;
    Writer(Sink sink, QTextCodec *codec);
    ~Writer();

    // Starts a section; an empty name is the root section ("[General]").
    void beginSection(const QString &name);
    // One key of the current section, "/" separating its levels.
    void add(const QString &key, const QVariant &value);
    // The same with the key already escaped.
    void addEscaped(const QByteArray &key, const QVariant &value);
    // Hands what is buffered to the sink; false when a write failed.
    bool flush();
    bool failed() const { return mFailed; }
    // Key lines already in the file's notation, after what is buffered; a
    // large block goes to the sink as it is, without a copy.
    void addRaw(const char *data, int size);

private:
    Sink mSink;
    QTextCodec *mCodec;
    QByteArray mBuffer;
    bool mFirstSection = true;
    bool mFailed = false;
};

// Reads the file's sections lazily: the whole text stays one byte array and
// each section is parsed when it is read.
class Reader
{
public:
    struct Section
    {
        // Unescaped name followed by "/", empty for the root section.
        QString prefix;
        int begin = 0;
        int end = 0;
        bool hasKeys = false;
        // Its key lines in the reader's list of them, [firstKey, endKey).
        int firstKey = 0;
        int endKey = 0;
    };

    // codec decodes the values (the keys are Latin-1 with escapes).
    void setData(const QByteArray &data, QTextCodec *codec);
    // A section header without its "]".
    bool formatError() const { return mFormatError; }
    const QVector<Section> &sections() const { return mSections; }
    // Top-level groups that hold at least one key, sorted. Built once with
    // the data, like the look-ups below, so that reading the whole file
    // costs time in proportion to its size, whatever number of groups and
    // sections it holds.
    const QStringList &groups() const { return mGroups; }
    // The sections with keys of a top-level group, as indices into
    // sections() in file order: its own sections, its sub-group sections
    // and the root sections that hold keys of it.
    struct SectionRange
    {
        const int *from = nullptr;
        const int *to = nullptr;
        const int *begin() const { return from; }
        const int *end() const { return to; }
    };
    SectionRange sectionsOf(const QString &group) const;
    // A key of a root section with its value: the key names its groups
    // itself ("Objects0/0x1000/name").
    using RootKey = QPair<QString, QVariant>;
    // The keys of group in the root section at index section, in file
    // order.
    const QVector<RootKey> &rootKeysOf(int section, const QString &group) const;
    // Top-level group of a named section; empty for the root section.
    static QString groupOf(const QString &prefix);

    // Calls visit(key, value) for each key line of the section in file
    // order; key is the section's prefix followed by the unescaped key.
    template <typename Visit>
    void readSection(const Section &section, Visit visit) const
    {
        readRawSection(section, [&](int keyFrom, int keyTo, int valueFrom, int valueTo) {
            visit(section.prefix + unescapedKey(mData, keyFrom, keyTo),
                  unescapedValue(mData, valueFrom, valueTo, mCodec));
        });
    }
    // The same with the byte ranges in data() of each line's key as it
    // stands (blanks around it left out) and of its value as it stands.
    template <typename Visit>
    void readRawSection(const Section &section, Visit visit) const
    {
        // The lines were found once when the data was split into sections.
        const char *d = mData.constData();
        for (int i = section.firstKey; i < section.endKey; ++i) {
            const KeyLine &line = mKeyLines[size_t(i)];
            int keyEnd = line.equals;
            while (keyEnd > line.start && (d[keyEnd - 1] == ' ' || d[keyEnd - 1] == '\t'))
                --keyEnd;
            visit(line.start, keyEnd, line.equals + 1, line.end);
        }
    }
    const QByteArray &data() const { return mData; }
    QTextCodec *codec() const { return mCodec; }

private:
    bool readLine(int &pos, int end, int &lineStart, int &lineLength, int &equals) const;

    void buildIndex();

    // A line that holds a key: where it starts, its "=" and its end.
    struct KeyLine
    {
        int start;
        int equals;
        int end;
    };

    QByteArray mData;
    QTextCodec *mCodec = nullptr;
    QVector<Section> mSections;
    std::vector<KeyLine> mKeyLines;
    bool mFormatError = false;
    QStringList mGroups;
    // The sections of the group mGroups[g] at mGroupSections[mGroupStart[g]]
    // up to mGroupStart[g + 1]: one block for all groups, not one list per
    // group.
    QVector<int> mGroupStart;
    QVector<int> mGroupSections;
    // Per root section with keys: its keys by group.
    QHash<int, QHash<QString, QVector<RootKey>>> mRootKeys;
};


} // namespace TextFormIni

#endif // TEXTFORMINI_H
