#ifndef DBCREADER_H
#define DBCREADER_H

// The line grammar of DBC files (CAN databases), shared by the raw CAN and
// the J1939 DBC importers.
//
// A statement is one line, or, for a CM_ line whose quoted text does not
// close on it, that line and the following ones up to the line where the
// text closes (joined by line feeds). Such a text keeps every character of
// its lines, the white space at their ends and at the start of the
// continued lines included; only the indentation in front of CM_ goes.
// Tokens are the stretches of the trimmed statement split at runs of blanks
// and tabs outside double quotes; a quoted text (with \" inside) is one
// token, quotes included. A ";" that ends the statement is not part of its
// last token. Each kind is recognised by its first tokens, so indentation
// and the number of blanks do not matter. The colon of an SG_ line may also
// touch the signal's name, its multiplexer mark or its position token
// ("SG_ Name: 0|8@1+", "SG_ Name m0: 8|2@1+", "SG_ Name :0|8@1+"). Behind
// the colon, the scaling and the range of an SG_ line are taken by their
// brackets, so blanks inside them or none around them do not matter
// ("(0.1, 0)", "(1,0)[0|255]", "[ 0 | 255 ]\"V\"").
//
// Lines beginning with "#" are skipped. The header lines (VERSION, NS_ with
// its indented list, BS_, BU_), value tables, attribute definitions,
// value types and every other kind that no importer keeps are passed over
// silently. A statement of a kept kind that has fewer tokens than the kind
// uses, or whose position, scaling or range token lacks its separators, or
// whose identifier is no number, or whose start bit or length is no decimal
// number that fits (32 and 16 bits), or whose byte order is no 0 or 1 or
// sign no "+" or "-", is reported as Skipped and never read past its end. NS_ opens its symbol list with its colon apart or touching
// ("NS_ :", "NS_:").

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringRef>
#include <QVector>
#include <QtGlobal>

// One SG_ line.
struct DbcSignal
{
    quint32 dataType = 0;   // data-type code for the bit length and the sign
    double factor = 0;
    double offset = 0;
    double minimum = 0;
    double maximum = 0;
    quint32 startBit = 0;   // as written; the sort key of a message's signals
    quint16 bitLength = 0;
    QString unit;           // as written, with its double quotes
    QString name;           // with a multiplexer mark: name, one blank, mark
    bool isSigned = false;
    bool bigEndian = false; // byte-order digit 0
};

class DbcLineReader
{
public:
    enum Kind {
        Blank,              // a line whose trimmed form is empty
        Message,            // BO_ id name: dlc node
        Signal,             // SG_ name [mark] : pos (factor,offset) [min|max] unit receivers
        CycleTime,          // BA_ "GenMsgCycleTime" BO_ id value
        ImplementationType, // BA_ "tavrin_implementation_type" SG_ id signal value
        VariableName,       // BA_ "tavrin_variable_name" SG_ id signal "text"
        BitSize,            // BA_ "tavrin_bitsize" SG_ id signal value
        SpnNumber,          // BA_ "SPN" SG_ id signal value
        StartValue,         // BA_ "GenSigStartValue" SG_ id signal value
        SignalType,         // BA_ "SigType" SG_ id signal value
        SignalComment,      // CM_ SG_ id signal "text"
        MessageComment,     // CM_ BO_ id "text"
        Skipped             // a statement of one of the kinds above that cannot be read
    };

    struct Statement
    {
        Kind kind = Blank;
        Kind skippedKind = Blank; // for Skipped: the kind the statement began as
        int line = 0;             // number of its first line, from 1
        quint32 id = 0;           // message identifier as written
        QString name;             // message name, or the signal the line names
        QString value;            // attribute value token; unquoted text of a string value or comment
        DbcSignal signal;         // for Signal
    };

    explicit DbcLineReader(const QString &text);

    // The next statement; false at the end of the text.
    bool next(Statement &statement);

    // Splits a position token (start|length@order sign): false when it lacks
    // its "|" or its "@", when the start bit is no decimal number of 32 bits
    // or the length none of 16 bits, or when "@" is not followed by exactly
    // a byte-order digit 0 or 1 and a sign "+" or "-".
    static bool parsePosition(const QStringRef &token, DbcSignal &signal);
    // Start bit, bit length and the data type of the position token, as the
    // importers take it: the signed code when the token ends with "-"; all
    // three 0 for a token that parsePosition refuses.
    static quint32 dataTypeOfPosition(const QString &token, quint32 &startBit, quint16 &bitLength);

    // The text of a quoted token without its quotes, \" and \\ read as " and
    // \; a token without quotes as it stands.
    static QString unquote(const QStringRef &token);
    // An unsigned 32-bit number in C notation ("0x" hexadecimal, a leading 0
    // octal, else decimal); false when the text is no such number.
    static bool toCNumber(const QStringRef &text, quint32 &value);

    // Name of the pseudo-message that holds the signals of no message.
    static const QString IndependentSignalsMessage;

private:
    bool readPhysicalLine(QStringRef &line);
    void split(const QStringRef &text);
    // Whether a quoted text is open at the end of text, given whether one
    // was open at its start.
    static bool quoteOpen(const QStringRef &text, bool open);
    bool classify(Statement &statement);
    bool readSignal(Statement &statement);

    QString mText;
    int mPos = 0;
    int mLineNumber = 0;
    bool mInSymbolList = false; // inside the indented list of NS_
    QString mJoined;            // a CM_ statement of several lines
    QVector<QStringRef> mTokens;
};

// What a run could not take as written, told once at its end: lines that
// could not be read, signals outside a message block, messages without a
// valid CAN identifier, overlapping signals, groups cut at 256 entries,
// big-endian signals, parameter groups that several messages bring,
// signals whose width no J1939 data type takes, signals that start
// beyond the bits a stored element position holds, signal lines that
// repeat a name within their message and signed signals that no signed
// data type holds.
class DbcImportNotes
{
public:
    enum Kind {
        SkippedLines,
        SignalsOutside,
        InvalidIdentifiers,
        Overlaps,
        GroupsCut,
        BigEndian,
        SeveralMessages,
        UntypedSignals,
        PositionsCut,
        RepeatedSignals,
        UnsignedSignals,
        KindCount
    };

    // item: a line number, a message, signal or parameter group; each is
    // counted once.
    void add(Kind kind, const QString &item);
    bool isEmpty() const;
    // The notice for the file, naming at most ten lines or messages per kind.
    QString text(const QString &fileName) const;
    // Everything a run has to tell in one message: the failure, when there
    // is one, then the notice; empty when there is nothing to tell.
    QString report(const QString &fileName, const QString &failure) const;

private:
    struct Items
    {
        QStringList named; // the first ten
        QSet<QString> seen;
    };
    Items mItems[KindCount];
};

// The variable name of a signal: CNames::derive in the Letters style (every
// letter in lower case, "_", blanks and every other character that no C
// identifier holds removed, "v_" before a name that C would refuse).
QString dbcVariableName(const QString &name);

#endif // DBCREADER_H
