#ifndef INDICESGENERATOR_H
#define INDICESGENERATOR_H

#include <QSet>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringView>

#include <vector>

#include "abstractgenerator.h"
#include "objectdatabase.h"
#include "outputbuffer.h"

class LineSubRecords;
class OutputFile;

// Writes gen_indices.h: symbolic names for the objects, sub-objects, raw CAN
// messages with their data elements and the J1939 parameter groups with
// their signals of every line, one file for the whole project.
class IndicesGenerator : public AbstractGenerator
{
    Q_OBJECT

public:
    IndicesGenerator();

    void setLines(const QList<quint8> &lines);

    bool checkWritability() override;
    quint8 startGeneration() override;
    quint8 abortGeneration() override;

    // The name cleaning of the define names: the replacement table, then
    // every character outside [A-Za-z0-9_] becomes an underscore.
    static QString replaceInvalidCharacters(QString name);
    // Pads a name with spaces to 25 characters.
    static QString fillString(const QString &name);

public slots:
    void doJob() override;

private:
    enum class Kind { Object, Sub, CanMessage, DataElement, Pgn, Spn };

    QString outputPath() const;
    bool prepareOutputFile();
    // The defines of the line's objects and their sub-objects.
    void generateIndexDefines(quint8 line, bool &aborted);
    // Those of one object.
    void generateIndexDefine(quint8 line, quint16 index, const ObjectDataBase::INDEX_DATA_T &object,
                             LineSubRecords &records);
    void genCANIDDefine(quint8 line, quint32 canId, quint8 direction, quint32 position);
    void generateDataElementDefine(quint8 line, quint32 canId, quint8 direction, quint32 number);
    void genPGNDefine(quint8 line, quint32 pgn, quint8 direction);
    void generateSpnDefine(quint8 line, quint32 pgn, quint8 direction, quint32 spn);

    // The name to write after the line's register was asked; empty (and
    // nothing registered) when no line is to be written.
    bool resolveName(Kind kind, QString &name, quint16 index, quint32 id, quint32 spn);
    void writeDefine(quint8 line, bool subObject, const QString &name, const QString &value);
    // The same with the value "\t0x<hex>u".
    void writeHexDefine(quint8 line, bool subObject, const QString &name, quint32 value);
    // "#define " (two blanks for a sub-object), the line prefix and the name
    // padded to 25 characters.
    void writeDefineName(quint8 line, bool subObject, const QString &name);
    QString linePrefix(quint8 line) const;

    QPointer<OutputFile> mOutputFile;
    // The text of the file, handed to it in large blocks.
    OutputBuffer mText;
    QList<quint8> mLines;
    // The names defined so far for a line, with the count of suffixed
    // names formed from each: their characters in one array and an
    // open-addressed table over them, so that a name costs no allocation.
    class NameRegister
    {
    public:
        void clear();
        // The count of the name; a name not yet registered is added with
        // count 0 and `added` set. The reference holds until the next add.
        uint &take(QStringView name, bool &added);
        bool contains(QStringView name) const;

    private:
        struct Slot
        {
            int size = -1; // -1: empty
            uint offset = 0;
            uint hash = 0;
            uint count = 0;
        };
        static uint hashOf(QStringView name);
        uint slotOf(uint hash) const { return (hash * 0x9E3779B1u) >> mShift; }
        bool holds(const Slot &slot, QStringView name, uint hash) const;
        void grow();
        std::vector<ushort> mChars;
        std::vector<Slot> mSlots;
        int mCount = 0;
        uint mMask = 0;
        int mShift = 32;
    };
    NameRegister mDefineNames;
    // Where a define name is formed and suffixed: the strings keep their
    // room from name to name.
    QString mNameText;
    QString mCandidateText;
    // The by-number CAN message names of the line already written (a
    // number present in both directions is written once).
    QSet<QString> mWrittenByNumber;
};

#endif // INDICESGENERATOR_H
