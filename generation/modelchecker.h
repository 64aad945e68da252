#ifndef MODELCHECKER_H
#define MODELCHECKER_H

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

#include <map>
#include <tuple>

#include "cantypes.h"
#include "cohelper.h"
#include "featureset.h"
#include "cnames.h"
#include "objectdatabase.h"

// Checks a project against the rules of the protocols and against the
// installed protocol stack before anything is generated. Each entry
// operation reports every finding as one line of HTML through newError and
// returns the number of errors it found. The checks of each area live in
// files of their own (modelchecker_*.cpp); this file holds the class, the
// reporting and the value helpers that the checks share.
class ModelChecker : public QObject
{
    Q_OBJECT

public:
    // The kinds of findings, told apart by how their text begins. Only
    // errors are counted, and the count is kept by the check that reports
    // them, never derived from the text.
    enum FindingKind { Error, Warning, Hint, Info, Corrected, Continuation };

    // Beginnings of the findings.
    static const QString ErrorPrefix;        // object, sub-object, J1939 and CANopen rules
    static const QString ProjectErrorPrefix; // project-wide and stack rules
    static const QString WarningPrefix;
    static const QString StrongWarningPrefix;
    static const QString HintPrefix;
    static const QString InfoPrefix;
    // "<i>Corrected: Object 0x%1</i>: ", to be filled with objectIndexText.
    static const QString CorrectedPrefix;

    explicit ModelChecker(QObject *parent = nullptr);
    ~ModelChecker() override;

    quint32 startGlobalCheck(ObjectDataBase *database);
    quint32 startCANopenCheck(quint8 line, ObjectDataBase *database, bool &corrected);
    quint32 startJ1939Check(quint8 lineCount, quint8 line, ObjectDataBase *database,
                            QList<unsigned int> stackPGNs);
    quint32 startCANopenFeatureCheck(quint8 line, ObjectDataBase *database);
    // The raw CAN rules of one line: signals kept in application variables
    // need a variable name, managed data elements need a data type the stack
    // keeps in its managed arrays.
    quint32 startRawCanCheck(quint8 line, ObjectDataBase *database);

    static FindingKind findingKind(const QString &finding);
    // An object index as four and a sub-index as two lower-case hexadecimal
    // digits, the form every finding uses.
    static QString objectIndexText(quint16 index);
    static QString subIndexText(quint8 subIndex);

    // The range of a bits-wide number: 0..2^bits-1 unsigned,
    // -2^(bits-1)..2^(bits-1)-1 signed. For 1 to 63 bits; always true.
    static bool getLimitsByBits(quint8 bits, bool isUnsigned, qint64 &minimum, qint64 &maximum);
    // Whether every value is a number of the data type: for the integer
    // types as COHelper::readInteger reads it, an empty text and the offset
    // of a node-id formula included.
    static bool checkValues(CAN::CANopenDataType type, const QList<QVariant> &values);
    // Whether one value is a number of the data type (as checkValues).
    static bool checkValue(CAN::CANopenDataType type, const QString &value);
    // A value text of an integer type as the generated files read it: an
    // empty text as 0 and, where formula is set, the offset of a node-id
    // formula; everything else through COHelper::readInteger. isFormula,
    // where given, tells whether the text was read as such a formula.
    static COHelper::IntegerValue readCheckedValue(quint16 type, const QString &text, bool formula,
                                                   bool *isFormula = nullptr);
    // The COB-ID text with the invalid bit (bit 31) set, keeping a node-ID
    // formula before the number.
    static QString disableCob(QString cobId);
    // The node-IDs the device of the checked line may hold: the one the
    // project gives the line (co_node_id, as the generated CO_NODE_IDS
    // takes it), or every node-ID 1 to 127 where the project gives none
    // that the device keeps: no number of 1 to 127 (LSS, 255), or a node-ID
    // function of the line that gives it when the device starts.
    QList<quint8> deviceNodeIds() const;
    // The node-IDs for which a default written as offset + node-ID is no
    // number of its type, and those for which it lies outside the limits
    // (when limits are given and both are numbers). offset is read as
    // readCheckedValue reads a formula's offset and must be Ok.
    struct NodeIdDefaults
    {
        QList<quint8> outOfType;
        QList<quint8> outOfLimits;
    };
    static NodeIdDefaults nodeIdDefaults(quint16 type, const COHelper::IntegerValue &offset,
                                         const QList<quint8> &nodeIds, const COHelper::IntegerValue *low,
                                         const COHelper::IntegerValue *up);
    // Node-IDs as the findings name them: runs as "1 to 4", others alone,
    // in ascending order ("1 to 4, 9, 120 to 127").
    static QString nodeIdsText(const QList<quint8> &nodeIds);
    // A PDO mapping object whose sub-index 0 is writable ("rw").
    bool isDynamicMapping(quint8 line, quint16 index);
    // Whether sub-index 0 of the array or record must hold its highest
    // sub-index.
    bool checkSub0Required(quint8 line, quint16 index);

    // The object of that index on the checked line as a whole, then each of
    // its sub-objects; sets corrected when it changed the project.
    void checkIndex(quint16 index, bool &corrected);
    // One sub-object of the checked line; objectCode is its object's.
    // cached is its record as the line's cache holds it, looked at in
    // place; null where the cache does not hold it, which reads it.
    void checkSub(quint16 index, quint8 subIndex, CANopen::ObjectCode objectCode,
                  const ObjectDataBase::SUBINDEX_DATA_T *cached);
    // The rule for every variable name the generators write as C, on every
    // line kind: an addressable C expression whose names are no keyword,
    // reserved identifier or name of the generated files and the stacks
    // (CNames::checkAddressable), else an error that begins with where (the
    // object, SPN or signal, ending in ": "). writtenBy names the generated
    // functions that write the holder's variable (GeneratedNames::Writer
    // flags): their parameters and locals are refused as well, those of
    // other functions hide nothing there.
    void checkVariableName(QStringView where, const QString &name, unsigned writtenBy);
    // Whether a generation run writes the J1939 adapter sources: a project
    // with J1939 lines and no CANopen or raw CAN line, and j1939adapter 1.
    static bool generatesJ1939Adapter(ObjectDataBase *database);
    // The sub-objects of the checked line that the SRDO mapping objects map
    // (index << 8 | sub-index), whose variables gen_srdo.c writes.
    QSet<quint32> srdoMappedSubs() const;
    // The default value of an SPN or raw CAN signal, where names it: a
    // value of an integer type must be a number of its type, as the
    // generated tables and the DBC file write it; that of a signed signal
    // narrower than its type (bitSize) must fit its own bits as well.
    void checkSignalValue(const QString &where, quint16 type, const QString &value, quint16 bitSize);
    // A default of an integer type written relative to the node-ID, whose
    // offset reads Ok: the number the device holds, the offset plus each
    // node-ID it may hold, must be a number of the type and, where low and
    // up are given, lie within them; an error, which begins with where (the
    // sub-object), names the node-IDs for which it does not.
    void checkNodeIdDefault(QStringView where, const ObjectDataBase::SUBINDEX_DATA_T &sub,
                            const COHelper::IntegerValue &offset, const COHelper::IntegerValue *low,
                            const COHelper::IntegerValue *up);
    // The data type of an SPN or raw CAN signal of the implementation kind:
    // one the signal stacks have, with a length (a text's bit size), and for
    // a managed signal (kind 0) one they keep in a typed array; else an
    // error that begins with where.
    void checkSignalType(const QString &where, quint16 type, quint8 implementation, quint16 bitSize);
    // What an SPN and a raw CAN signal are checked for alike: the default
    // value, the variable name where it is kept in an application variable
    // (written by the generated functions writtenBy), the data type.
    // missingName is the error for a signal without a variable name, empty
    // where it needs none.
    template <typename Signal>
    void checkSignal(const QString &where, const Signal &signal, const QString &missingName, unsigned writtenBy);
    // Why a name cannot be written as C, as a phrase for the findings.
    static QString cNameReason(const CNames::Finding &finding);
    // Variables that signals, SPNs and objects of the project's lines
    // share: while their C types differ an error for each after the first
    // (added to count), else a warning that lists every holder of the
    // variable (one plain name, or one whole expression).
    void checkSharedVariables(const QList<quint8> &lines, quint32 &count);
    // Whether the SPN sequence of a safety parameter group has a layout that
    // the stack's safety code supports.
    bool checkSafePGNStructure(quint8 line, quint32 pgn, quint8 direction);

    // The tool version cut to major.minor, as the stack's feature files
    // state the version they require (3.11.1 and 3.11.1.0 give 3.11).
    static QString cutToolVersion(const QString &version);

signals:
    void newError(const QString &finding);

protected:
    // Limits of the generated object dictionary tables: an object's
    // description rows are counted in 8 bits, and the per-line table names
    // are built from one letter per line.
    void checkObjectDescriptionSize(quint16 index, bool compactRuns, bool v4Stack);
    // The rows one line adds to the description and assignment tables.
    struct TableRows
    {
        quint64 description = 0;
        quint64 assignment = 0;
    };
    // The first-row numbers of those tables are 16 bits wide: the rows up
    // to the end of the checked line must fit. lineRows: the checked line's
    // rows where its check counted them, else they are counted from records
    // (its cached records) or read.
    void checkTableRows(bool compactRuns, bool v4Stack,
                        const QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> *records = nullptr,
                        const TableRows *lineRows = nullptr);
    // Adds the rows of the objects indices (ascending) of tableLine to rows,
    // from records that hold every sub-index of them.
    static void addTableRows(quint8 tableLine, const QList<quint16> &indices,
                             const QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> &records, bool compactRuns,
                             bool v4Stack, TableRows &rows);
    // records: the checked line's cached records, or null to read them.
    TableRows lineTableRows(quint8 tableLine, bool compactRuns, bool v4Stack,
                            const QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> *records = nullptr);
    // The sub-indices of an object of the checked line, from the line's
    // records while its check holds them, else from the database.
    QList<quint8> objectSubs(quint16 index) const;
    // The object record of the checked line, likewise; false without one.
    bool objectData(quint16 index, ObjectDataBase::INDEX_DATA_T &object) const;
    void checkLineTableNames(const QList<quint8> &lines, quint32 &count);

    // A correction of sub-index 0 of an object that the object pass found:
    // its highest sub-index as the default value (value not null) and the
    // implementation type Managed Const. While the pass runs they are
    // queued and stored together when it ends, in one transaction on one
    // prepared statement per kind; outside the pass each is stored at once.
    struct Sub0Correction
    {
        quint16 index = 0;
        QString value;
        bool managedConst = false;
        // Sub-index 0 as the check read it, and the project's write count
        // then: while nothing has been written since, the record is what a
        // read would give, and storing the correction does not read it again.
        ObjectDataBase::SUBINDEX_DATA_T record;
        quint64 recordWrites = 0;
        bool hasRecord = false;
    };
    // The queued correction of the object, added when it has none yet.
    Sub0Correction &sub0Correction(quint16 index);
    // The queued correction of the object applied to its sub-index 0 record.
    void applyQueuedCorrection(quint16 index, ObjectDataBase::SUBINDEX_DATA_T &sub0) const;
    void storeSub0Corrections();

    // Values one CANopen line check reads at its start or collects over the
    // PDO mapping objects of the line.
    struct CANopenLineState
    {
        quint16 pdoLengthLimit = 64; // bits
        bool bitwiseEnabled = false;
        QString stackFolder;
        QString referenceAccess;
        bool dynamicInUse = false;
        bool bitwiseInUse = false;
    };

    // The steps of the CANopen line check, in the order it runs them.
    void checkStackVersion(const QString &stackFolder);
    void checkStackSettings();
    void checkCommunicationObjects();
    void checkPdoMappings(CANopenLineState &state, bool &corrected);
    void checkPdoCommunication();
    void checkSrdos();
    void checkMappingVerdicts(const CANopenLineState &state);

    // The protocol stack folder: the user's "costackpath", else the same key
    // of the sibling network tool's settings of each version in the order
    // given, while it is still empty. Also refreshes noAutoCorrection.
    QString readStackSettings(const QStringList &siblingVersions);
    // The feature files of the folder, by name without regard to case.
    static QStringList featureFiles(const QString &stackFolder);
    // Compares the required tool version of each file with this tool's;
    // reports and counts one error for the first file that does not fit.
    // True when every file fits.
    bool checkFeatureFileVersions(const QString &stackFolder, const QStringList &files);

    // Reports a finding that is not counted.
    void report(const QString &finding);
    // Reports an error of the current line check and counts it.
    void reportError(const QString &finding);
    // Reports an error counted in a count of the caller's own (the
    // project-wide check keeps one).
    void reportError(const QString &finding, quint32 &count);

    quint8 line = 0;
    QPointer<ObjectDataBase> db;
    quint32 errorCount = 0;
    bool limitCheck = false;
    // The warning that limits are checked per sub-object but not globally,
    // translated once per check.
    QString limitCheckOffText;
    bool noAutoCorrection = false;
    quint8 granularity = 0;
    FeatureSet featureLimits;

    // The table rows of the lines a run of line checks has counted. The line
    // checks of one run go in ascending line order after the project check
    // and correct only their own line, so an earlier line's rows stay as
    // they were counted; a check of a line at or below the last one counted,
    // the project check, another database or other description settings
    // start the count afresh.
    QMap<quint8, TableRows> countedTableRows;
    // The sub-indices of each object of the line being checked, or of the
    // range of its objects that the check holds (its corrections change
    // values, never which sub-indices exist).
    QHash<quint16, QList<quint8>> checkedLineSubs;
    bool checkedLineSubsRead = false;
    // The objects of the line being checked, read in one statement.
    QMap<quint16, ObjectDataBase::INDEX_DATA_T> checkedLineObjects;
    bool checkedLineObjectsRead = false;
    // The sub-objects of the line being checked that SRDOs map.
    QSet<quint32> checkedLineSrdoSubs;
    // The node-IDs the device of the line being checked may hold
    // (deviceNodeIds), read once for every default written relative to it.
    QList<quint8> checkedLineNodeIds;
    // What nodeIdDefaults gave over checkedLineNodeIds, by data type, offset
    // and limits: the defaults of a line repeat, and the answer depends on
    // nothing else.
    using NodeIdFitKey = std::tuple<quint16, quint64, bool, int, quint64, bool, int, quint64, bool>;
    std::map<NodeIdFitKey, NodeIdDefaults> checkedLineNodeIdFits;
    // The limit texts the sub-object check read last and what they read as:
    // the limits of a line's sub-objects repeat, and a text of one type
    // always reads as the same number.
    struct ReadLimit
    {
        bool read = false;
        quint16 type = 0;
        QString text;
        COHelper::IntegerValue value;
    };
    const COHelper::IntegerValue &readLimit(ReadLimit &last, quint16 type, const QString &text);
    ReadLimit lastLowLimit;
    ReadLimit lastUpLimit;
    ObjectDataBase *countedTableRowsDb = nullptr;
    QList<Sub0Correction> queuedSub0Corrections;
    bool queueCorrections = false;
    int countedTableRowsSettings = -1;
};

#endif // MODELCHECKER_H
