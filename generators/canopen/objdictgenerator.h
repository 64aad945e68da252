#ifndef OBJDICTGENERATOR_H
#define OBJDICTGENERATOR_H

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVector>

#include "abstractgenerator.h"
#include "objectdatabase.h"
#include "outputbuffer.h"
#include "pdomappingdesc.h"

class QFileDevice;
class QTextStream;

// Writes gen_objdict.c, the object dictionary source of the classic CANopen
// stack, for every CANopen line of a project (lines 0 to 31), and gen_user.h
// when the project asks for the user functions. In CAM mode it writes the
// object dictionary of a J1939 device with a CiA 510 SDO server instead.
//
// The section writers share the position maps and array flags below; they
// are virtual so that a derived generator (another stack generation, the
// multi-protocol source) can reuse them or replace single sections.
class ObjDictGenerator : public AbstractGenerator
{
    Q_OBJECT

public:
    using PDO_MappingDesc_T = PdoMappingDesc;

    explicit ObjDictGenerator(bool compactArrayDescription);
    ~ObjDictGenerator() override;

    // The stack generation the file is written for. Both share every
    // section writer; where their texts differ, the writers choose by it.
    enum class Dialect { Classic, V4 };
    Dialect dialect() const { return mDialect; }

    bool checkWritability() override;
    quint8 startGeneration() override;
    quint8 abortGeneration() override;

    // CAM11/CAM21 SDO server variant; set before the start.
    bool camMode = false;

    // Highest line number that a table name suffix ('a' + line) can carry.
    static constexpr quint8 MaxSuffixLine = 25;

public slots:
    void doJob() override;

protected:
    ObjDictGenerator(bool compactArrayDescription, Dialect dialect);
    bool isV4() const { return mDialect == Dialect::V4; }
    // The names in which the texts of the two stack generations differ:
    // the macros of constant data, storage classes and the watchdog call,
    // the common start-up function and the tool named in a comment.
    enum class StackName { Const, StorageClass, ConstStorageClass, HandleWatchdog, CommonStackInit, ToolName };
    QLatin1String stackName(StackName which) const;
    // "<const macro> <type> <const storage class macro>": a declaration of
    // constant data.
    QString constDeclaration(const char *type) const;
    // The return-value check after a stack call, with its watchdog line.
    void addRetValHandling(QString &out, quint8 indent) const;

    // Section writers, called by doJob in this order.
    virtual bool prepareOutputFile();
    virtual bool defineManagedVariables();
    virtual void defineAllConsts();
    virtual bool generateStringDefaultValues();
    virtual bool defineApplicationVariables();
    virtual bool describeObjects();
    virtual bool assignObjects();
    virtual void createMappingTables();
    virtual bool initDataTypeStructure();
    virtual void initObjectDictionary();
    virtual bool initObjectDictionary_ml();
    virtual void initCAMOD();
    virtual void overwrite301();
    virtual bool generateStringDefaultValueFunction();

    // PDO start-up calls of one PDO (comment and call, no result check).
    void initTpdo(QString &out, quint8 line, quint16 index);
    void initRpdo(QString &out, quint8 line, quint16 index);

    // Helpers of the sections.
    // Appends the comment naming the sub-object of a key to an array element.
    void appendKeyComment(QString &text, uint key) const;
    static bool isWriteable(const QString &accessType);
    QString toByteValues(const QString &text) const;
    QString getObjectAddress(quint8 line, quint16 index, quint8 sub);
    // The address of an application variable in a static initialiser.
    static QString variableAddress(const QString &name);
    // The same appended to out.
    static void appendVariableAddress(QString &out, const QString &name);
    bool updatePdoVarName(quint8 line, quint16 index, QString &name);
    quint16 getTPDO(quint8 line, quint32 mappingValue);
    bool isStaticMapping(quint8 line, quint16 index);
    struct ObjectPlan;
    // The description row of the sub-object at position `at` of the
    // object's plan.
    bool describeSubObject(OutputBuffer &out, quint8 line, const ObjectPlan &object, int at, quint8 &lastSub);
    void appendODAttributes(OutputBuffer &out, quint16 dataType, const QString &accessType, PDOMapping mapping,
                            bool defaultInEds, bool limitInEds, bool nvStorage, bool compactStart) const;
    // The description's data type macro, padded to 18 characters; TIME_OF_DAY
    // and TIME_DIFFERENCE are described as UNSIGNED48.
    void appendImplementationDataType(OutputBuffer &out, quint16 dataType, quint8 implementation, quint16 index,
                                      quint8 sub) const;
    // The reference column of a description row; `shared` is the
    // sub-object's sharedlines flag.
    quint16 getReferencePosition(quint8 line, quint16 index, quint8 sub, bool shared) const;
    bool assignIndex(OutputBuffer &out, quint8 line, quint16 index, bool compact);

    // Appends text to the open output file (UTF-8). The job's own file is
    // gathered in mText and handed over in large blocks; a file shared with
    // other writers (the multi-protocol source) gets each text at once.
    void write(const QString &text);
    // The buffer of the output file, started on first use.
    OutputBuffer &text();
    // Ends a section written into text(): a shared file gets it now.
    void endSection();
    // Writes gen_user.h with the prototypes of the user functions; an error
    // when it cannot be written.
    void writeUserHeader();
    bool isMultiLine() const { return multiLine || forcedMultiLine; }
    // Table name suffix of a line: empty for a single-line dictionary.
    QString lineSuffix(quint8 line) const;

    // One object of a line as the tables see it, computed once per job.
    struct ObjectPlan
    {
        quint16 index = 0;
        QVector<quint8> subs;     // all sub-indices, ascending
        // The record of each of subs, read in place from the line's records.
        QVector<const ObjectDataBase::SUBINDEX_DATA_T *> records;
        quint8 sameStart = 255;   // start of the compact run, 255 without
        int described = 0;        // sub-indices that get a description row
        bool hasSub0 = false;
        bool assignRow = false;   // gets a row in od_assign
    };
    struct LinePlan
    {
        quint8 line = 0;
        QVector<ObjectPlan> objects; // objects 0x1000..0xFFFF, ascending
        // The records of the line the plan was made from (key (index << 8)
        // | sub), held while the plan is: the objects' records point into it.
        QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> records;
        int assignRows = 0;
        int descRows = 0;
    };
    // Lines 0..31 with at least one object from 0x1000 upward, ascending.
    const QVector<LinePlan> &linePlans();
    // The lines of the plan that hold at least `minimum` objects.
    QList<quint8> linesWithObjects(int minimum);
    const ObjectDataBase::SUBINDEX_DATA_T &subData(quint8 line, quint16 index, quint8 sub, bool *exists = nullptr);
    static uint key(quint8 line, quint16 index, quint8 sub)
    {
        return (uint(line) << 24) | (uint(index) << 8) | sub;
    }

    QPointer<QFileDevice> outputFile;
    QPointer<QFileDevice> userHeaderFile;
    OutputBuffer mText;
    // Set by this class's own prepareOutputFile: no other writer shares the
    // file, so the text goes to it in blocks.
    bool mWholeFileBuffered = false;
    // Upper-case short names of the data types, per type code.
    mutable QHash<quint16, QString> mDataTypeBases;
    // A position in a table per sub-object key (see key()), for a whole
    // dictionary: one open-addressed array, no allocation per entry.
    class PositionMap
    {
    public:
        // Room for count entries without growing.
        void reserve(int count);
        void insert(uint key, quint16 position);
        quint16 value(uint key, quint16 missing) const
        {
            if (mSlots.isEmpty())
                return missing;
            for (uint at = slotOf(key);; at = (at + 1) & mMask) {
                const quint64 slot = mSlots.at(int(at));
                if (slot == Empty)
                    return missing;
                if (uint(slot >> 32) == key)
                    return quint16(slot);
            }
        }

    private:
        static constexpr quint64 Empty = ~quint64(0);
        void rehash(int size);
        // The sub-objects of one object get neighbouring slots from a
        // place spread by the object: the sections ask for them in key
        // order, so one object's entries share a cache line.
        uint slotOf(uint key) const { return ((((key >> 8) * 0x9E3779B1u) >> mShift) + (key & 0xFF)) & mMask; }
        QVector<quint64> mSlots;
        uint mMask = 0;
        int mShift = 32;
        int mCount = 0;
    };
    PositionMap variablePositions;
    PositionMap constPositions;
    PositionMap lowLimitPositions;
    PositionMap highLimitPositions;
    PositionMap descriptionStartRows;
    QMap<uint, uint> stringDefaultOffsets;
    QMap<uint, uint> stringDefaultLengths;

    bool hasConstU8 = false, hasConstU16 = false, hasConstU24 = false, hasConstU32 = false;
    bool hasConstU40 = false, hasConstU48 = false, hasConstU64 = false, hasConstR32 = false;
    bool hasConstI8 = false, hasConstI16 = false, hasConstI24 = false, hasConstI32 = false;
    bool hasManagedU8 = false, hasManagedU16 = false, hasManagedU24 = false, hasManagedU32 = false;
    bool hasManagedU40 = false, hasManagedU48 = false, hasManagedU64 = false, hasManagedI8 = false;
    bool hasManagedI16 = false, hasManagedI24 = false, hasManagedI32 = false, hasManagedR32 = false;
    bool hasPtrU8 = false, hasPtrU16 = false, hasPtrU24 = false, hasPtrU32 = false;
    bool hasPtrU40 = false, hasPtrU48 = false, hasPtrU64 = false, hasPtrI8 = false;
    bool hasPtrI16 = false, hasPtrI24 = false, hasPtrI32 = false, hasPtrR32 = false;
    bool hasConstVisString = false;
    bool hasVisString = false, hasOctetString = false, hasDomain = false;
    bool hasConstUtf8String = false;
    bool hasUtf8String = false;

    QList<PDO_MappingDesc_T> rpdoMappingTables[32];
    QList<quint8> initLines;
    bool compactArrayDescription = false;
    bool canFd = false;

private:
    const Dialect mDialect = Dialect::Classic;

    QString outputPath() const;
    QString settingText(const char *key) const;
    int settingDecimal(const char *key) const;
    PDO_MappingDesc_T rpdoDescription(quint8 line, quint16 commIndex);
    // The implementation types of the sub-objects of that data type that a
    // static PDO mapping table names by address.
    QSet<quint8> mappedImplementations(quint16 dataType);
    void writeServiceCounts(QString &out, bool serviceFdMember, bool multi);
    void writeLoadParameterHook(QString &out);
    void writeServiceStarts(QString &out, quint8 line, bool perLine);
    void writeNmtStart(QString &out, int nmtMaster, bool lss) const;
    void writeLineInitFunction(QString &out, quint8 line, bool dynamic, const QVector<LinePlan> &plans);

    const ObjectPlan *objectPlan(quint8 line, quint16 index);
    // Calls visit(index, sub, record) for every sub-index of the plan's
    // line whose object exists (of one kind of implementation only where
    // implementation is not negative), in ascending order.
    template <typename Visit>
    void forEachLineSub(const LinePlan &plan, int implementation, Visit visit);
    bool limitCheck();

    bool mPlanReady = false;
    int mLimitCheck = -1;
    QHash<uint, QPair<int, int>> mObjectSlots;
    QVector<LinePlan> mPlans;
    QHash<uint, ObjectDataBase::SUBINDEX_DATA_T> mSubCache;
    QHash<uint, bool> mSubExists;
    // Every record of the planned lines (objects from 0x1000 on), read once
    // per job; the database is write-locked while the job runs.
    QHash<quint8, QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T>> mLineRecords;
    ObjectDataBase::SUBINDEX_DATA_T mMissingSub;
};

#endif // OBJDICTGENERATOR_H
