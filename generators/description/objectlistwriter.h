#ifndef OBJECTLISTWRITER_H
#define OBJECTLISTWRITER_H

#include "descriptionwriter.h"
#include "objectdatabase.h"
#include "plaintext.h"

// The job shared by the two comma-separated object lists (ICSV and the
// older CSV form): header, one block per object from 0x1000 to 0xFFFF with
// a line holding one blank before the first object at 0x2000 and at 0x6000,
// and the value rendering by data type. The objects and sub-indices of the
// line are read once, in bulk, and walked in memory.
// A text that holds a comma, a quote or a line break is written quoted, so
// the lists read back field by field as written.
class ObjectListWriter : public DescriptionWriter
{
    Q_OBJECT

public:
    // The default value as the lists write it: integers in decimal, REAL32
    // and REAL64 in the shortest form that reads back to the same value;
    // a text that does not parse as its type is written as stored.
    static QString renderValue(quint16 dataType, const QString &value);
    // "ManagedVariable", "ManagedConst", "Variable", "VirtualObject".
    static QString implementationName(quint8 implementation);
    static QString indexText(quint16 index);
    static QString subText(quint8 sub);

public slots:
    void doJob() override;

protected:
    ObjectListWriter(const QString &label, const QString &suffix, bool blankAfterObject);

    // The file's lines before the first object, each ending in "\n".
    virtual QString headerText() const = 0;
    // The object's own row; sub0 is its sub-index 0 (null when it has
    // none). False when none was written.
    virtual bool documentIndex(quint16 index, const ObjectDataBase::INDEX_DATA_T &object,
                               const ObjectDataBase::SUBINDEX_DATA_T *sub0) = 0;
    // One sub-index row; false when none was written.
    virtual bool documentSubIndex(quint16 index, quint8 subIndex, const ObjectDataBase::INDEX_DATA_T &object,
                                  const ObjectDataBase::SUBINDEX_DATA_T &sub) = 0;

    // One row built straight into the file's buffer, its fields joined by
    // ",". A text of the project that holds a comma, a double quote or a
    // line break is written quoted as RFC 4180 has it (in double quotes,
    // each quote inside doubled), so that the object list importer reads
    // it back as it stands; every other field is written as it stands.
    // Words and numbers the writer forms itself need no quotes.
    class Row
    {
    public:
        explicit Row(ObjectListWriter &writer);
        // A text of the project.
        Row &text(const QString &field);
        // A name of the project, its variables expanded as
        // Helper::substituteVariables does for the sub-index of the object.
        Row &name(const QString &field, quint16 index, quint8 sub);
        // The object's name (expanded for sub-index 0), a blank and the
        // sub-index's name (expanded for sub) as one field.
        Row &joinedNames(const QString &object, const QString &field, quint16 index, quint8 sub);
        // A word of the program's own, given as a literal.
        template <int N>
        Row &word(const char (&field)[N])
        {
            separate();
            PlainText::literal(mOut, field);
            return *this;
        }
        // "yes" or "no".
        Row &yesNo(bool yes) { return yes ? word("yes") : word("no"); }
        // "1" or "0".
        Row &bit(bool one)
        {
            separate();
            mOut << (one ? '1' : '0');
            return *this;
        }
        Row &hex0x(quint32 value, int width);
        Row &number(quint64 value);
        Row &empty(int count = 1);
        // The default value as renderValue gives it.
        Row &value(quint16 dataType, const QString &value);
        // Ends the line.
        void end();

        // Whether a text must be quoted to be read back as one field.
        static bool needsQuotes(const QString &field);

    private:
        void separate()
        {
            if (mFields++ > 0)
                mOut << ',';
        }
        // A text of the project as it stands, or quoted where it must be.
        void put(const QString &field);
        void putJoined(const QString &first, const QString &second);
        void quoted(const QString &field);

        OutputBuffer &mOut;
        int mFields = 0;
    };

    void writeBlankLine();

private:
    QString mSuffix;
    bool mBlankAfterObject;
};

#endif // OBJECTLISTWRITER_H
