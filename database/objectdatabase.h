#ifndef OBJECTDATABASE_H
#define OBJECTDATABASE_H

// The project model: one ObjectDataBase stands for one open project kept in
// a private SQLite working copy. Every other part of the system reads and
// writes the project only through the operations of this class.
//
// The class is implemented in several files, one per area:
//   objectdatabase.cpp           object, connection, working files
//   objectdatabase_gate.cpp      statement gate, block and write lock
//   objectdatabase_statements.cpp  statement cache, raw statements
//   objectdatabase_schema.cpp    tables of the project file
//   objectdatabase_settings.cpp  settings tables
//   objectdatabase_uds.cpp       UDS service settings
//   objectdatabase_pdo.cpp       PDO links and locks
//   objectdatabase_lines.cpp     project and line creation
//   objectdatabase_compare.cpp   table comparison of two copies of a project
//   objectdatabase_strings.cpp, _metadata.cpp, _objects.cpp, _cache.cpp,
//   _queries.cpp                 string pool, metadata, objects, caches, queries

#include <atomic>
#include <functional>
#include <memory>

#include <QHash>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QRecursiveMutex>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>
#include <QWaitCondition>

#include "cantypes.h"
#include "cohelper.h"
#include "pdomapping.h"
#include "projectfilestate.h"
#include "udssiddefinitions.h"

struct sqlite3;
struct sqlite3_stmt;

class QEventLoop;

class ObjectDataBase : public QObject
{
    Q_OBJECT

public:
    // ---------------------------------------------------------------------
    // Change notification
    // ---------------------------------------------------------------------

    // One change of the model, sent with updateNotify. Fields not named by
    // the kind are 0; receivers compare whole ChangeSets to fold repeats.
    struct ChangeSet
    {
        enum Kind : qint32 {
            IndexChanged = 1,            // line, index
            SubIndexChanged = 2,         // line, index, subIndex
            IndexDeleted = 3,            // line, index
            SubIndexDeleted = 4,         // line, index, subIndex
            AllSignalsDeleted = 5,       // line
            NodeChanged = 6,             // line
            NodeDeleted = 7,             // line
            GroupsChanged = 8,           // -
            GeneralSettingsChanged = 9,  // -
            DescriptionSettingsChanged = 10, // line: the description line
            EnergyBusSettingsChanged = 11, // -
            MiscSettingsChanged = 12,    // -
            J1939SettingsChanged = 13,   // -
            ProjectChanged = 14,         // -
            PGNChanged = 15,             // line, pgn, direction
            PGNDeleted = 16,             // line, pgn, direction
            CANIDChanged = 17,           // line, canId, direction
            CANIDDeleted = 18,           // line, canId, direction
            SPNChanged = 19,             // line, pgn, spn, direction
            SPNDeleted = 20,             // line, pgn, spn, direction
            DataElementDeleted = 20,     // line, canId, dataElement, direction
            DataElementChanged = 21,     // line, canId, dataElement, direction
            UDSSettingsChanged = 22      // line
        };

        ChangeSet() = default;
        explicit ChangeSet(qint32 k, quint8 l = 0, quint16 idx = 0, quint8 sub = 0)
            : kind(k), index(idx), subIndex(sub), line(l) {}

        qint32 kind = 0;
        quint16 index = 0;
        quint8 subIndex = 0;
        quint8 line = 0;
        quint32 pgn = 0;
        quint32 spn = 0;
        quint32 canId = 0;
        quint32 dataElement = 0;
        quint8 direction = 0;

        bool operator==(const ChangeSet &o) const
        {
            return kind == o.kind && index == o.index && subIndex == o.subIndex && line == o.line
                && pgn == o.pgn && spn == o.spn && canId == o.canId
                && dataElement == o.dataElement && direction == o.direction;
        }
        bool operator!=(const ChangeSet &o) const { return !(*this == o); }
    };

    // ---------------------------------------------------------------------
    // Row records. Plain values: default-constructed with the defaults of
    // their columns, copied member by member. Fields whose column holds a
    // string id carry the text itself.
    // ---------------------------------------------------------------------

    // One line of the project (a row of Nodes; the key nodeId is the line).
    struct NODE_DATA_T
    {
        QString name = QStringLiteral("");
        QString iconpath = QStringLiteral("");
        QString edspath = QStringLiteral("");
        QString dcfpath = QStringLiteral("");
        QString xddpath = QStringLiteral("");
        quint16 tpdocnt = 0;
        quint16 rpdocnt = 0;
        QString prefix = QStringLiteral("_");
        QString outputpath = QStringLiteral("C:/");
        bool ismaster = false;
        bool issyncproducer = false;
        bool issyncconsumer = false;
        bool ishbconsumer = false;
        bool isemergencyproducer = false;
        bool isemergencyconsumer = false;
        bool ismpdosupported = false;
        bool iscanopengateway = false;
        bool allpdosstatic = false;
        bool excludegeneration = false;
        bool generatedcf = true;
        bool isbootupmanager = false;
        bool isconfigmanager = false;
        bool excludepdolinking = false;
        quint32 multilinedata = 0;
        bool lssslave = false;
    };

    // One object of a line's object dictionary (a row of Objects<N>).
    struct INDEX_DATA_T
    {
        QString name = QStringLiteral("unnamed object");
        quint16 datatype = CAN::UNSIGNED8;
        qint32 objecttype = 7; // CANopen object code VAR
        QString description = QStringLiteral("");
        qint32 category = 1;
        QString device_class = QStringLiteral("");
        bool fwsupported = false;
        QMap<QString, QString> metadata;
    };

    // One sub-index (a row of SubObjects<N>).
    struct SUBINDEX_DATA_T
    {
        SUBINDEX_DATA_T() { pdomapping = PDOMapping(static_cast<PDOMapping::PDOMappingType>(0)); }

        QString name = QStringLiteral("unnamed subindex");
        quint16 datatype = CAN::UNSIGNED8;
        QString accesstype = QStringLiteral("ro");
        QString defaultvalue = QStringLiteral("");
        QString currentvalue = QStringLiteral("");
        PDOMapping pdomapping;
        QString lowlimit = QStringLiteral("0");
        QString uplimit = QStringLiteral("0");
        quint32 size = 0;
        bool defaultineds = true;
        bool limitineds = false;
        bool refuseread = false;
        bool refusewrite = false;
        bool dcfcomponent = false;
        bool cyclicread = false;
        QString allowedaccesstypes = QStringLiteral("const,ro,rw,wo,rww,rwr");
        quint8 implementation = 0;
        QString description = QStringLiteral("");
        QString varname = QStringLiteral("");
        qint32 category = 1;
        // 0, 1 or 2: whether and how the default value is written to the EDS.
        quint8 writedefaulttoeds = 1;
        bool changedbyuser = false;
        quint16 wizardsource = 0;
        bool sharedlines = false;
        QString denotation = QStringLiteral("");
        bool managedbyqzt = false;
        quint32 signalid = 0;
        quint8 nvstorage = 0;
        QMap<QString, QString> metadata;

        // Equal in every stored field except allowedaccesstypes, denotation,
        // managedbyqzt and signalid; varname compared after simplifying.
        bool operator==(const SUBINDEX_DATA_T &o) const;
        bool operator!=(const SUBINDEX_DATA_T &o) const { return !(*this == o); }
        // Equal in the fields that make up the content of an entry (name,
        // type, access, mapping, limits, size, EDS flags, implementation,
        // varname, nvstorage, default value, writedefaulttoeds).
        bool contentCompare(const SUBINDEX_DATA_T &o) const;
    };

    // One J1939 parameter group (a row of PGNs<N>).
    struct PGN
    {
        QString name = QStringLiteral("");
        QString desc = QStringLiteral("");
        quint32 number = 0;
        quint8 edp_dp_key = 0;
        quint8 priority = 0;
        quint16 cycletime_ms = 0;
        quint16 inhibittime_ms = 0;
        quint16 mappingcount = 0;
        quint8 direction = 0;
        quint16 srvt_ms = 0;
        bool issafe = false;
        quint8 FD_TrailerFormat = 0;
        quint8 FD_AssuranceType = 0;
        quint8 FD_AssuranceDataSize = 0;
    };

    // One signal of a parameter group (a row of SPNs<N>).
    struct SPN
    {
        quint8 pos = 0;
        QString name = QStringLiteral("");
        QString desc = QStringLiteral("");
        QString defaultvalue = QStringLiteral("0");
        quint16 datatype = 0;
        quint32 pgnnumber = 0;
        quint8 direction = 0;
        quint32 spnnumber = 0;
        quint8 implementation = 2;
        QString varname = QStringLiteral("");
        quint16 bitsize = 0;
        quint16 slot_df = 0;
    };

    // One raw CAN message (a row of CANIDs<N>).
    struct CANID
    {
        quint32 id = 0;
        QString name = QStringLiteral("");
        QString desc = QStringLiteral("");
        quint16 cycletime_ms = 0;
        quint16 inhibittime_ms = 0;
        quint16 mappingcount = 0;
        quint8 direction = 0;
    };

    // One signal of a raw CAN message (a row of DataElements<N>).
    struct DataElement
    {
        quint8 pos = 0;
        QString name = QStringLiteral("");
        QString desc = QStringLiteral("");
        QString defaultvalue = QStringLiteral("0");
        quint16 datatype = 0;
        quint32 canid = 0;
        quint8 direction = 0;
        quint32 number = 0;
        quint8 implementation = 2;
        QString varname = QStringLiteral("");
        quint16 bitsize = 0;
    };

    // One row of Signals (project-wide).
    struct SIGNAL_T
    {
        quint32 sigid = 0;
        quint8 nodeid = 0;
        QString name = QStringLiteral("");
        quint32 datatype = 0;
        QString accesstype = QStringLiteral("");
        QString defaultvalue = QStringLiteral("");
        quint32 signalgroup = 0;
        quint32 ref = 0;
        quint8 transmittype = 1;
        quint8 transmittrigger = 0;
        quint16 eventtimer = 0;
        quint16 syncvalue = 0;
        quint8 syncstartvalue = 0;
        quint8 routing = 0;
    };

    // The address of one sub-index.
    struct SubAddress
    {
        SubAddress() = default;
        SubAddress(quint16 idx, quint8 sub) : index(idx), subIndex(sub) {}
        quint16 index = 0;
        quint8 subIndex = 0;
        bool operator==(const SubAddress &o) const { return index == o.index && subIndex == o.subIndex; }
        bool operator!=(const SubAddress &o) const { return !(*this == o); }
    };

    // One PDO link: a producer sub-index on one line, a consumer on another.
    struct Connection
    {
        quint8 prodnode = 0;
        quint16 prodindex = 0;
        quint8 prodsub = 0;
        quint8 connode = 0;
        quint16 conindex = 0;
        quint8 consub = 0;
        quint8 priority = 0;
        bool operator==(const Connection &o) const
        {
            return prodnode == o.prodnode && prodindex == o.prodindex && prodsub == o.prodsub
                && connode == o.connode && conindex == o.conindex && consub == o.consub
                && priority == o.priority;
        }
    };

    // One element of the sub-index batch insert.
    struct SubEntry
    {
        quint8 line = 0;
        quint16 index = 0;
        quint8 subIndex = 0;
        SUBINDEX_DATA_T data;
    };

    // One element of the object batch insert.
    struct IndexEntry
    {
        quint8 line = 0;
        quint16 index = 0;
        INDEX_DATA_T data;
    };

    // One sub-index with its metadata map.
    struct INDEX_SUB_METADATA_T
    {
        quint16 objectindex = 0;
        quint8 subindex = 0;
        QMap<QString, QString> metadata;
    };

    // Key of the SPN record cache.
    struct SPN_Identifier
    {
        quint8 line = 0;
        quint32 pgn = 0;
        quint8 direction = 0;
        quint32 spn = 0;
        bool operator==(const SPN_Identifier &o) const
        {
            return line == o.line && pgn == o.pgn && direction == o.direction && spn == o.spn;
        }
        bool operator<(const SPN_Identifier &o) const
        {
            if (line != o.line) return line < o.line;
            if (pgn != o.pgn) return pgn < o.pgn;
            if (direction != o.direction) return direction < o.direction;
            return spn < o.spn;
        }
    };

    // ---------------------------------------------------------------------
    // Object, statement gate, block and write lock
    // ---------------------------------------------------------------------

    explicit ObjectDataBase(QObject *parent = nullptr);
    ~ObjectDataBase() override;

    // Runs a statement on a query made on this database's connection,
    // through the statement gate and under the statement lock.
    bool queryExec(QSqlQuery *query, const QString &statement) const;

    // Block: while set, statements of threads other than the ones that set
    // it wait in the gate until it is released.
    void setBlockUpdates(bool block);
    // Write lock plus block: generators hold it for the length of their job.
    void setLockWriteAccess(bool lock);
    bool blockUpdates() const;

    QString getLastErrorString() const;

    // Runs one statement (values bound in order) and keeps its result lines
    // (up to ten columns, each followed by "|") in mSqlResult. readOnly, when
    // given, tells whether SQLite judged the statement that ran read-only
    // (a query, also one with WITH, or an EXPLAIN of one); false when it
    // failed.
    bool executeSql(const QString &statement, const QVariantList &values = QVariantList(),
                    bool *readOnly = nullptr);

    // Creates a new, empty working file "vrndatatemp_<r1>_<r2>" in the
    // per-user application data folder and returns its path. The file is
    // created exclusively, so no other object, thread or process gets the
    // same one; it is listed in mTempFiles and removed when this object is
    // destroyed. Beside it, "<name>.lock" is locked by this program for as
    // long as the file lives, so other programs can tell it from a copy
    // that a killed program left. Callers overwrite it (they cannot copy
    // onto it).
    QString createTempFile();
    // Removes the working copies in the data folder that no running program
    // holds (left by programs that were killed). The first createTempFile
    // of every program runs it.
    static void removeStaleWorkingCopies();

    // ---------------------------------------------------------------------
    // Schema
    // ---------------------------------------------------------------------

    bool createSubObjectsTable(int line, QSqlQuery &query);
    bool createUDSSettingsTable(int line, QSqlQuery &query);
    // Rebuild the table with its uniqueness constraint, keeping every row.
    bool addUniqueColumnsToSubDatabase(int line, QSqlQuery &query);
    bool addUniqueColumnsToUDSSettings(int line, QSqlQuery &query);
    // Sets one column of a line from a text (an empty text, a column Nodes
    // does not have or a line that is no number is no write). False when
    // the database refused the value.
    bool setNodeSqlValue(const QString &nodeId, const QString &column, const QString &value);
    // SQLite's text of the last statement of this object that failed
    // (empty when none has); read by a caller right after a write it made
    // failed.
    QString lastStatementError() const;

    // ---------------------------------------------------------------------
    // Settings tables
    // ---------------------------------------------------------------------

    bool existGeneralSettingsValue(const QString &item) const;
    QString getGeneralSettingsValue(const QString &item) const;
    bool setGeneralSettingsValue(const QString &item, const QString &value);
    QStringList getGeneralSettingsKeys() const;

    bool existDescriptionSettingsValue(const QString &item) const;
    QString getDescriptionSettingsValue(const QString &item) const;
    bool setDescriptionSettingsValue(const QString &item, const QString &value);
    bool addDescriptionSettingsValue(const QString &item, const QString &value);
    QStringList getDescriptionSettingsKeys() const;
    void setDescriptionSettingsLine(quint8 line);

    bool existEnergyBusSettingsValue(const QString &item) const;
    QString getEnergyBusSettingsValue(const QString &item) const;
    bool setEnergyBusSettingsValue(const QString &item, const QString &value);
    bool removeEnergyBusSettingsValue(const QString &item);
    QStringList getEnergyBusKeys();

    bool existJ1939SettingsValue(const QString &item) const;
    QString getJ1939SettingsValue(const QString &item) const;
    bool setJ1939SettingsValue(const QString &item, const QString &value);
    QStringList getJ1939SettingsKeys() const;

    bool existMiscSettingsValue(const QString &item) const;
    QString getMiscSettingsValue(const QString &item) const;
    bool setMiscSettingsValue(const QString &item, const QString &value);

    // Per-line values: comma lists with element i for line i.
    QString getGeneralSettingsValueLine(const QString &item, quint8 line) const;
    bool setGeneralSettingsValueLine(const QString &item, const QString &value, quint8 line);
    void fixGeneralSettingsValueLine(const QString &item, quint8 line);
    QString getJ1939SettingsValueLine(const QString &item, quint8 line) const;
    bool setJ1939SettingsValueLine(const QString &item, const QString &value, quint8 line);
    static QStringList getGeneralLineDependentSettings();

    void addDefaultDescriptionSettings(quint8 line);
    void removeNodeInGeneralSettings(quint8 line);
    void removeNodeInDescriptionSettings(quint8 line);

    bool copyGeneralSettingsFromDatabase(ObjectDataBase *source);
    bool copyGeneralSettingsToNode(ObjectDataBase *source, quint8 line);
    bool copyGeneralSettingsFromNode(ObjectDataBase *source, quint8 line);
    // Makes the per-line copy of a settings table (base "GeneralSettings"
    // or "DescriptionSettings") of a line anew with these items, in order.
    // False for another base, while write access is locked, or when a
    // statement fails.
    bool setLineSettingsCopy(const QString &base, quint8 line, const QList<QPair<QString, QString>> &items);

    // ---------------------------------------------------------------------
    // UDS service settings. The setters report whether they wrote and
    // then announce the line's change.
    // ---------------------------------------------------------------------

    bool isUDSServiceActive(quint8 line, UDS::SID sid);
    quint8 getUDSServiceActiveCnt(quint8 line);
    bool setUDSServiceActive(quint8 line, UDS::SID sid, bool active);
    QString getUDSServiceSessions(quint8 line, UDS::SID sid);
    QString getUDSServiceUserLevels(quint8 line, UDS::SID sid);
    bool setUDSServiceSessions(quint8 line, UDS::SID sid, QString sessions);
    bool setUDSServiceUserLevels(quint8 line, UDS::SID sid, QString userlevels);
    // One row of a line's UDS table, as the text form carries it.
    struct UDSService
    {
        qint64 sid = 0;
        bool active = false;
        QString sessions;
        QString userlevels;
    };
    // Writes the rows into the line's table; with replaceAll the table then
    // holds these rows and no other. False while write access is locked or
    // when a statement fails; the line's change is announced once.
    bool setUDSServices(quint8 line, const QList<UDSService> &services, bool replaceAll);

    // ---------------------------------------------------------------------
    // PDO links and locks
    // ---------------------------------------------------------------------

    bool addConnection(quint8 prodnode, quint16 prodindex, quint8 prodsub,
                       quint8 connode, quint16 conindex, quint8 consub, quint8 priority);
    bool removeConnnection(quint8 prodnode, quint16 prodindex, quint8 prodsub,
                           quint8 connode, quint16 conindex, quint8 consub);
    bool removeConnnection(quint8 line);
    bool removeConnnection(quint8 line, quint16 index);
    bool removeConnnection(quint8 line, quint16 index, quint8 sub);
    bool removeProducerConnections(quint8 line, quint16 index, quint8 sub);
    bool removeConsumerConnection(quint8 line, quint16 index, quint8 sub);
    void clearConnections(quint8 prodLine, quint8 conLine);
    bool updateConnectionPriority(ObjectDataBase::Connection connection);
    void updateConnections(quint16 oldIndex, quint16 newIndex);
    bool moveConnections(quint8 fromLine, quint8 toLine);
    bool isConnected(quint8 prodnode, quint16 prodindex, quint8 prodsub,
                     quint8 connode, quint16 conindex, quint8 consub);
    bool isProducerConnected(quint8 line, quint16 index, quint8 sub);
    bool isConsumerConnected(quint8 line, quint16 index, quint8 sub);
    quint8 getProducerNode(quint8 conLine, quint16 conIndex, quint8 conSub);
    ObjectDataBase::SubAddress getProducer(quint8 conLine, quint16 conIndex, quint8 conSub);
    ObjectDataBase::SubAddress getConsumer(quint8 prodLine, quint16 prodIndex, quint8 prodSub);
    int getConnectionCount() const;
    void dumpConnections() const;

    bool isConnectionPossible(quint8 prodLine, quint16 prodIndex, quint8 prodSub,
                              quint8 conLine, quint16 conIndex, quint8 conSub);
    void initPossibleConnectionQuery(quint8 prodLine, quint8 conLine);
    bool isConnectionPossible(quint8 prodLine, quint16 prodIndex, quint8 prodSub,
                              quint8 conLine, quint16 conIndex, quint8 conSub,
                              quint16 &dataType);

    bool clearLockedPDOs();
    bool clearLockedPDOs(quint8 line);
    bool isPdoLocked(quint8 line, quint16 index) const;
    void setLockedPdo(quint8 line, quint16 index, bool locked);
    QList<unsigned short> getLockedPDOs(quint8 line) const;
    bool clearLockedMappings();
    bool clearLockedMappings(quint8 line);
    bool isMappingLocked(quint8 line, quint16 index) const;
    void setLockedMapping(quint8 line, quint16 index, bool locked);
    QList<unsigned short> getLockedMappings(quint8 line) const;

    // ---------------------------------------------------------------------
    // Project and line creation
    // ---------------------------------------------------------------------

    // A new project in a fresh working file: global tables, line 0 and the
    // creation items of MiscSettings. True when the working file opened.
    bool createNewDataBase();
    // Adds a line (or rewrites its Nodes row) with its per-line tables.
    bool addNode(quint8 line, ObjectDataBase::NODE_DATA_T node);
    bool existNode(quint8 line) const;
    // Every line of the project in ascending order (scratch lines included).
    QList<quint8> getNodes() const;
    bool getNodeData(quint8 line, ObjectDataBase::NODE_DATA_T &data) const;
    bool delNode(quint8 line);

    // ==== BEGIN objects block (string pool, metadata, objects, sub-index caches, queries) ====
    // ---------------------------------------------------------------------
    // String pool: the texts of name, description and denotation columns
    // are stored once in Strings and referenced by their id.
    // ---------------------------------------------------------------------

    // Text of a string id; an empty text for an id that is not in the pool.
    QString getString(int id) const;
    // Id of a text, added to the pool when it is not known; -1 on failure.
    int getStringId(QString text);
    // Loads the whole pool into memory.
    void cacheStrings();
    // Deletes every text that no string-id column of any line refers to.
    void cleanUpStrings();
    // Runs statement (columns of string ids) on the connection's own SQLite
    // handle and gives each id of each row to take; false with the SQLite
    // error text in error when it cannot run.
    bool readIdColumn(const QString &statement, const std::function<void(quint32)> &take, QString &error) const;
    bool createTableStrings(QSqlQuery &query);

    // ---------------------------------------------------------------------
    // Object metadata: the key/value map of an object or sub-index, stored
    // as one blob. Stored also while the write lock is set.
    // ---------------------------------------------------------------------

    bool saveIndexMetaData(quint8 line, quint16 index, QMap<QString, QString> metadata);
    bool saveSubIndexMetaData(quint8 line, quint16 index, quint8 sub,
                              QMap<QString, QString> metadata);

    // ---------------------------------------------------------------------
    // Objects and sub-indices of a line's object dictionary
    // ---------------------------------------------------------------------

    bool existIndex(quint8 line, quint16 index) const;
    bool existSubIndex(quint8 line, quint16 index, quint8 sub) const;
    bool addIndex(quint8 line, quint16 index, ObjectDataBase::INDEX_DATA_T data);
    bool getIndexData(quint8 line, quint16 index, ObjectDataBase::INDEX_DATA_T &data) const;
    // Every object of a line by index, and every sub-index of a line (or
    // of one object when index is not 0) by (index << 8) | sub, each read
    // in one statement, for readers that walk a whole dictionary. False
    // when the statement failed.
    bool getLineIndexData(quint8 line, QMap<quint16, ObjectDataBase::INDEX_DATA_T> &objects) const;
    bool getLineSubIndexData(quint8 line, quint16 index, QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> &subs) const;
    // The sub-indices of the objects firstIndex to lastIndex of a line, in
    // one statement.
    bool getSubIndexDataRange(quint8 line, quint16 firstIndex, quint16 lastIndex,
                              QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> &subs) const;
    // The display names (the denotation where there is one, else the name)
    // of the sub-indices of a line, or of one object when index is not 0,
    // by (index << 8) | sub, in one statement: what getSubIndexName gives
    // with its denotation preferred.
    bool getLineSubIndexNames(quint8 line, quint16 index, QMap<quint32, QString> &names) const;
    // How many sub-indices a line holds; -1 when the statement failed.
    int getLineSubIndexCount(quint8 line) const;
    // How each sub-index of a line is implemented, by (index << 8) | sub,
    // in one statement of two columns: for counts over a whole line.
    struct SubImplementation
    {
        quint8 implementation = 0;
        bool sharedlines = false;
    };
    bool getLineSubImplementations(quint8 line, QMap<quint32, SubImplementation> &subs) const;
    // The sub-indices of a line from firstIndex on that are kept in a
    // variable of the application (implementation 2) and whose object
    // exists, in key order, each with its variable name, data type and
    // size: from the line's records where the run holds them all, else in
    // one statement.
    struct VariableSub
    {
        quint16 index = 0;
        quint8 subIndex = 0;
        QString varname;
        quint16 datatype = 0;
        quint32 size = 0;
    };
    QList<VariableSub> getLineVariableSubs(quint8 line, quint16 firstIndex) const;
    // The object on the clipboard (line 254, index 0xF000).
    bool getSavedIndex(ObjectDataBase::INDEX_DATA_T &data) const;
    bool addSubIndex(quint8 line, quint16 index, quint8 sub, ObjectDataBase::SUBINDEX_DATA_T data);
    // Batch insert in one transaction, without notifications; false when
    // any entry failed (the others are still stored).
    bool addSubIndices(QList<ObjectDataBase::SubEntry> entries);
    // Objects, then sub-indices, in one transaction, with each statement
    // prepared once and the new texts of the batch pooled before the rows:
    // the cost grows with the number of rows only. Objects are written as
    // addIndex writes them (an existing object keeps its metadata unless
    // the record brings some), sub-indices as addSubIndices does; one
    // change notice per object. False when any row failed (the others are
    // still stored).
    bool addIndicesAndSubIndices(const QList<ObjectDataBase::IndexEntry> &objects,
                                 const QList<ObjectDataBase::SubEntry> &subs);
    bool getSubIndexData(quint8 line, quint16 index, quint8 sub,
                         ObjectDataBase::SUBINDEX_DATA_T &data) const;
    bool setSubIndexValue(quint8 line, quint16 index, quint8 sub, const QString &value);
    bool setSubIndexCurrentValue(quint8 line, quint16 index, quint8 sub, const QString &value);
    QString getSubIndexValue(quint8 line, quint16 index, quint8 sub) const;
    QString getSubIndexCurrentValue(quint8 line, quint16 index, quint8 sub) const;
    quint32 getSubIndexPdoMapping(quint8 line, quint16 index, quint8 sub) const;
    quint16 getSubIndexDatatype(quint8 line, quint16 index, quint8 sub) const;
    quint32 getSubIndexBitSize(quint8 line, quint16 index, quint8 sub) const;
    QString getIndexName(quint8 line, quint16 index) const;
    QString getSubIndexName(quint8 line, quint16 index, quint8 sub, bool preferDenotation) const;
    // The object's name, then the sub-index's denotation or name.
    QStringList getIndexSubIndexName(quint8 line, quint16 index, quint8 sub) const;
    void setIndexName(quint8 line, quint16 index, const QString &name);
    // Sets the sub-index's name.
    void setSubIndexParameterName(quint8 line, quint16 index, quint8 sub, QString name);
    // Sets the sub-index's denotation.
    void setSubIndexName(quint8 line, quint16 index, quint8 sub, QString name);
    bool delIndex(quint8 line, quint16 index, bool keepLinks);
    bool delSubIndex(quint8 line, quint16 index, quint8 sub, bool keepLinks);
    void resetChangedByUserFlag(quint8 line);

    // ---------------------------------------------------------------------
    // Sub-index caches: filled for a line or one object (index 0: all
    // objects) so that getSubIndexData and getSubIndexName answer without
    // statements. The setters of this class keep cached entries current.
    // ---------------------------------------------------------------------

    void cacheAllSubs(quint8 line, quint16 index);
    // The records of the objects firstIndex to lastIndex of a line, in place
    // of what the line's cache held: a pass over a long line reads its
    // records a range at a time and holds one range, not the whole line.
    void cacheSubRange(quint8 line, quint16 firstIndex, quint16 lastIndex);
    // The records the cache holds for a line (key (index << 8) | sub), an
    // implicitly shared copy; empty for a line that is not cached.
    QMap<quint32, SUBINDEX_DATA_T> cachedSubs(quint8 line) const;
    // Whether the cache holds every sub-index of the line: filled by
    // cacheAllSubs(line, 0) and since then written only through this
    // class's sub-index writers, which add new sub-indices to it.
    bool hasCompleteSubCache(quint8 line) const;
    void cacheAllSubNames(quint8 line, quint16 index);
    void clearCachedSubs(quint8 line);
    void clearAllCachedSubs();
    // For a program that ends right after: the caches of records, names and
    // strings are emptied without freeing them record by record (the
    // process gives their memory back whole). Reads go to the file from
    // then on, as after clearing them.
    void leaveCachesToProcessEnd();
    void clearCachedSubNames();

    // Object record cache of a generation run: filled for a whole line in
    // one statement, it answers getIndexData, getIndexName and getIndices
    // of that line without statements (and getSubIndices, where the line's
    // sub-index cache is complete). Every write of an object of the line
    // drops the line's cached records, so a reader never sees an older
    // record; the run clears the cache when it ends.
    void cacheAllIndices(quint8 line);
    bool hasIndexCache(quint8 line) const;
    // The cached records of a line by index (implicitly shared); empty for
    // a line that is not cached.
    QMap<quint16, INDEX_DATA_T> cachedIndices(quint8 line) const;
    void clearAllCachedIndices();

    // ---------------------------------------------------------------------
    // Object dictionary queries (read only)
    // ---------------------------------------------------------------------

    QList<quint16> getIndices(quint8 line, quint16 first, quint16 last) const;
    QList<quint16> getIndicesByProperty(quint8 line, QString column, QString value) const;
    QList<quint8> getSubIndices(quint8 line, quint16 index, quint8 first) const;
    QList<quint8> getSubIndicesMappable(quint8 line, quint16 index, quint8 first) const;
    QList<ObjectDataBase::SubAddress> getMappableSubs(quint8 line, quint16 first) const;
    QList<ObjectDataBase::SubAddress> getMappableSubs(quint8 line, quint16 datatype,
                                                      bool variant) const;
    QList<ObjectDataBase::SubAddress> getSubsByProperty(quint8 line, QString column,
                                                        QString value) const;
    // 0 when no index at or above first is free.
    quint16 getNextFreeIndex(quint8 line, quint16 first) const;
    // 0xFF when no free sub-index follows first.
    quint8 getNextFreeSubIndex(quint8 line, quint16 index, quint8 first) const;
    bool existSubIndexName(quint8 line, QString name) const;

    // Number of statements run by the string pool, metadata, object, cache
    // and query operations and the bulk writers since construction (for
    // measurements).
    quint64 objectStatementCount() const;
    // ==== END objects block ====

    // ==== BEGIN J1939 block (parameter groups, SPNs, J1939 copy and repairs, raw CAN, signals) ====
    // ---------------------------------------------------------------------
    // J1939 parameter groups (PGNs<N>) and their SPNs (SPNs<N>). A PGN is
    // keyed by (number, direction), an SPN by (PGN number, SPN number,
    // direction); direction 0x55 transmit, 0x77 receive. Writers refuse
    // while the write lock is set.
    // ---------------------------------------------------------------------

    bool addPGN(quint8 line, quint32 number, ObjectDataBase::PGN data);
    bool addSPN(quint8 line, quint32 pgn, quint8 direction, quint32 spn, ObjectDataBase::SPN data);
    // Batch form of addSPN for importers: each record is written under its
    // own pgnnumber, direction and spnnumber (update or insert), in one
    // transaction with each statement prepared once; drops the line's
    // cached SPNs; no change notification. False when a record could not be
    // written (the others are still stored); refused while write-locked.
    bool addSPNs(quint8 line, const QList<ObjectDataBase::SPN> &spns);
    // Deletes the PGN with its SPNs of the same direction.
    bool delPGN(quint8 line, quint32 number, quint8 direction);
    bool delSPN(quint8 line, quint32 pgn, quint8 direction, quint32 spn);
    bool existsPGN(quint8 line, quint32 number, quint8 direction) const;
    bool existsSPN(quint8 line, quint32 pgn, quint32 spn, quint8 direction) const;
    quint8 getPGNMappingCount(quint8 line, quint32 number, quint8 direction) const;
    quint16 getSPNDataType(quint8 line, quint32 pgn, quint32 spn, quint8 direction) const;
    // "-" when there is no such PGN, "--" when the statement fails.
    QString getPGNName(quint8 line, quint32 number, quint8 direction) const;
    bool getSPNName(quint8 line, quint32 pgn, quint8 direction, quint32 spn, QString &name);
    bool getPGNData(quint8 line, quint32 number, quint8 direction, ObjectDataBase::PGN &data) const;
    bool getSPNData(quint8 line, quint32 pgn, quint8 direction, quint32 spn,
                    ObjectDataBase::SPN &data) const;
    // PGN numbers ascending; direction 0: every direction (a number present
    // in both is listed twice); withoutSafe leaves out PGNs marked safe.
    QList<quint32> getPGNs(quint8 line, quint8 direction, bool withoutSafe) const;
    // SPN numbers of a PGN in position order; SPNs of equal position in the
    // order they were added.
    QList<quint32> getSPNs(quint8 line, quint32 pgn, quint8 direction) const;

    // SPN caches for bulk readers: load one line, read, then clear. The
    // writers addSPN, delSPN and delPGN drop the cached entries of their
    // line, so the readers then answer from the tables.
    bool cacheAllSpnDataForLine(quint8 line);
    bool cacheAllSpnDataTypes(quint8 line);
    bool getSPNDataFromCache(quint8 line, quint32 pgn, quint8 direction, quint32 spn,
                             ObjectDataBase::SPN &data) const;
    bool getSPNsFromCache(quint8 line, quint32 pgn, quint8 direction, QList<quint32> &spns) const;
    // Appends the cached type of each SPN of spns (0 for one not cached).
    bool getSPNDataTypesFromCache(quint8 line, quint32 pgn, QList<quint32> spns,
                                  QList<CAN::CANopenDataType> &types) const;
    // Appends the types of the SPNs of spns in table order, both directions.
    bool getSPNDataTypes(quint8 line, quint32 pgn, QList<quint32> spns,
                         QList<CAN::CANopenDataType> &types) const;
    // Empties the SPN record and list caches (the type cache stays).
    void clearAllCachedSpnData();

    // ---------------------------------------------------------------------
    // J1939 copy between databases, comparison and repairs
    // ---------------------------------------------------------------------

    // Copies the source's PGNs of one direction with first <= number <= last.
    bool copyPGNsFromDatabase(ObjectDataBase *source, quint8 sourceLine, quint8 targetLine,
                              quint32 first, quint32 last, quint8 direction);
    // implementation 0 or 2 sets every copied SPN's implementation, any
    // other value keeps the source's.
    bool copyPGNFromDatabase(ObjectDataBase *source, quint8 sourceLine, quint8 targetLine,
                             quint32 pgn, quint8 sourceDirection, quint8 targetDirection,
                             quint8 implementation);
    bool pgnEqual(ObjectDataBase *other, quint8 line, quint8 otherLine, quint32 pgn,
                  quint32 otherPgn, quint8 direction);
    // Sets every PGN's mappingcount to its number of SPNs.
    void fixFaultyPGNSPNCount();
    // Moves PGNs whose edp_dp_key is set to the number that carries the bits.
    void fixEDP_DP_PGNs();
    // Gives the SPN rows of a PGN the PGN's direction.
    bool updatePGNdirectionAttributes(quint8 line);

    // ---------------------------------------------------------------------
    // Raw CAN messages (CANIDs<N>) and their data elements (DataElements<N>).
    // A message is keyed by (identifier, direction), an element by
    // (identifier, number, direction). Writers refuse while write-locked.
    // ---------------------------------------------------------------------

    bool addCANID(quint8 line, quint32 id, ObjectDataBase::CANID data);
    bool addDataElement(quint8 line, quint32 id, quint8 direction, quint32 number,
                        ObjectDataBase::DataElement data);
    // Deletes the message with its elements of the same direction.
    bool delCANID(quint8 line, quint32 id, quint8 direction);
    bool delDataElement(quint8 line, quint32 id, quint8 direction, quint32 number);
    bool existsCANID(quint8 line, quint32 id, quint8 direction) const;
    // "-" when there is no such message, "--" when the statement fails.
    QString getCANIDName(quint8 line, quint32 id, quint8 direction) const;
    bool getCANIDData(quint8 line, quint32 id, quint8 direction, ObjectDataBase::CANID &data) const;
    bool getDataElementName(quint8 line, quint32 id, quint8 direction, quint32 number,
                            QString &name);
    bool getDataElementData(quint8 line, quint32 id, quint8 direction, quint32 number,
                            ObjectDataBase::DataElement &data) const;
    // Identifiers ascending; direction 0: every direction.
    QList<quint32> getCANIDs(quint8 line, quint8 direction) const;
    // Element numbers ascending; the direction always takes part.
    QList<quint32> getDataElements(quint8 line, quint32 id, quint8 direction) const;
    // Replaces the destination message by the source's; implementation 0 or
    // 2 sets every element's implementation, any other value keeps it.
    bool copyCANIDFromDatabase(ObjectDataBase *source, quint8 sourceLine, quint8 destLine,
                               quint32 id, quint8 sourceDirection, quint8 destDirection,
                               quint8 implementation);
    bool CANIDEqual(ObjectDataBase *other, quint8 line, quint8 otherLine, quint32 id,
                    quint32 otherId, quint8 direction);

    // ---------------------------------------------------------------------
    // Bulk writers of the importers: every row in one transaction through
    // prepared statements, the keys the line already has read once, no
    // change notification. Refused while write-locked; false when a row
    // failed (the others are still stored).
    // ---------------------------------------------------------------------

    // One parameter group with its SPNs, each stored under its own
    // spnnumber with the group's number and direction.
    struct PGNWithSPNs
    {
        quint32 number = 0;
        PGN data;
        QList<SPN> spns;
    };
    // A group that the line has in the record's direction is updated as by
    // addPGN, any other inserted; each SPN updates the row of its key as by
    // addSPN or is inserted.
    bool addPGNsWithSPNs(quint8 line, const QList<ObjectDataBase::PGNWithSPNs> &groups);
    // The SPN numbers of every parameter group of the line in one direction.
    QHash<quint32, QSet<quint32>> getSPNNumbersByPGN(quint8 line, quint8 direction) const;

    // One raw CAN message with its data elements, each stored under its own
    // number with the message's identifier and direction.
    struct CANIDWithElements
    {
        quint32 id = 0;
        CANID data;
        QList<DataElement> elements;
    };
    // A message that the line has in the record's direction is updated as by
    // addCANID, any other inserted; its data elements of that direction are
    // replaced by the given ones as a whole.
    bool replaceCANIDsWithElements(quint8 line, const QList<ObjectDataBase::CANIDWithElements> &messages);

    // Bulk readers of the project imports: every message of a line in one
    // direction with its data elements (by identifier, the elements by
    // number), and every parameter group of a line in one direction whose
    // number lies in first ... last with its SPNs (by number, the SPNs in
    // the order of getSPNs). Each reads its two tables once, so its cost
    // grows with the rows, not with their square.
    QList<ObjectDataBase::CANIDWithElements> getCANIDsWithElements(quint8 line, quint8 direction) const;
    QList<ObjectDataBase::PGNWithSPNs> getPGNsWithSPNs(quint8 line, quint8 direction, quint32 first,
                                                       quint32 last) const;

    // ---------------------------------------------------------------------
    // Signals (Signals) and signal groups (SignalGroups), project-wide
    // tables; no notifications except delAllSignals.
    // ---------------------------------------------------------------------

    struct SignalGroupData
    {
        quint32 sigid = 0;
        QString name;
    };

    // Stores the signal (replacing the one with the record's sigid) and
    // returns its sigid; 0 when refused or not found.
    quint32 addSignal(quint8 line, ObjectDataBase::SIGNAL_T &data);
    // True when the statement ran; the record is untouched without a row.
    bool getSignalData(quint8 line, quint32 sigid, ObjectDataBase::SIGNAL_T &data) const;
    bool getSignalSortDataByIndex(quint8 line, quint16 index, quint8 sub,
                                  ObjectDataBase::SIGNAL_T &data) const;
    QList<quint32> getSignals(quint8 line) const;
    bool delSignal(quint8 line, quint32 sigid);
    bool delAllSignals(quint8 line);
    void updateSignalRef(quint8 line, quint32 sigid, quint32 ref);
    // Finds or creates the group of that name; 0 when refused or failed.
    quint32 addSignalGroup(QString name);
    bool delSignalGroup(quint32 sigid);
    QList<ObjectDataBase::SignalGroupData> getSignalGroups() const;
    // Keeps the listed groups of known sigid (renamed), drops the others and
    // creates the rest by name.
    bool updateSignalGroups(QList<ObjectDataBase::SignalGroupData> groups);
    // ==== END J1939 block ====

    // ==== BEGIN setters block (generic column setters) ====
    // ---------------------------------------------------------------------
    // Single columns of objects and sub-indices set from texts (used by the
    // text form reader). The table (Objects<N> / SubObjects<N>) and column
    // are checked against the schema; index texts are hexadecimal with
    // "0x", else decimal. A missing row is created first. Refused while
    // write-locked; no notifications.
    // ---------------------------------------------------------------------

    void setObjectIndexSqlValue(QString table, QString index, QString column, QVariant value);
    void setSubindexSqlValue(QString table, QString index, QString sub, QString column, QVariant value);
    // Several columns of one row at once, as the single setters would set
    // them one after the other in the order given, in one statement.
    using ColumnValues = QList<QPair<QString, QVariant>>;
    void setObjectIndexSqlValues(QString table, QString index, const ColumnValues &values);
    void setSubindexSqlValues(QString table, QString index, QString sub, const ColumnValues &values);
    // The same with the columns given by their place in genericColumns():
    // the value either as plain bytes (ASCII text that QString::simplified()
    // leaves as it is, none for the null text; they must stay valid during
    // the call) or as a value.
    struct GenericCell
    {
        int column = -1;
        const char *plain = nullptr;
        int size = 0;
        QVariant value;
    };
    using GenericCells = QVarLengthArray<GenericCell, 32>;
    // False when the database refused the row (a value too long for it,
    // a text the string pool could not take) or write access is locked;
    // a table, index or sub-index text that names no entry is no write.
    bool setObjectIndexSqlCells(QString table, QString index, const GenericCells &cells);
    bool setSubindexSqlCells(QString table, QString index, QString sub, const GenericCells &cells);
    // The columns of Objects<N> (false) or SubObjects<N> (true) in table
    // order: the key columns (objectindex, subindex) first.
    static const QStringList &genericColumns(bool isSubIndex);
    // Runs work as one transaction under the statement lock (other threads'
    // statements wait until it ends). False when it could not be committed.
    bool runInTransaction(const std::function<void()> &work);
    // ==== END setters block ====

    // ==== BEGIN edit block (read-modify-write of one row for the editors) ====
    // ---------------------------------------------------------------------
    // An editor writes only the fields the user changed, each over the row
    // as the project holds it at that moment. A modify call does that in one
    // step under the statement lock, so that no other writer (another
    // window, a worker thread) lands between the read and the write:
    //
    //   1. the row is read as the project holds it (RowGone when the project
    //      no longer holds it: nothing is written, change is not called, so
    //      an editor never brings back a row removed elsewhere);
    //   2. change edits that record (the editor puts its changed fields in);
    //   3. when the record now differs from the row, it is written through
    //      the row's ordinary writer, so the caches are updated and the same
    //      notice is emitted as for that writer; otherwise Unchanged.
    //
    // The key fields of the record (numbers, direction) are the arguments';
    // change cannot move a row. Failed: write access is locked or a
    // statement failed.
    //
    // Another row kind gets its call the same way, in
    // objectdatabase_modify.cpp where modifyRow is defined: the row's
    // reader, an equality of its stored fields and its ordinary writer,
    // handed to modifyRow (modifyPGN is the pattern).
    // ---------------------------------------------------------------------
    enum class RowWrite { Written, Unchanged, RowGone, Failed };

    RowWrite modifyPGN(quint8 line, quint32 pgn, quint8 direction,
                       const std::function<void(ObjectDataBase::PGN &)> &change);
    RowWrite modifySPN(quint8 line, quint32 pgn, quint8 direction, quint32 spn,
                       const std::function<void(ObjectDataBase::SPN &)> &change);
    RowWrite modifyCANID(quint8 line, quint32 id, quint8 direction,
                         const std::function<void(ObjectDataBase::CANID &)> &change);
    RowWrite modifyDataElement(quint8 line, quint32 id, quint8 direction, quint32 number,
                               const std::function<void(ObjectDataBase::DataElement &)> &change);
    // An object or sub-index of the object dictionary: every stored field
    // counts, metadata and the network tool's flag included.
    RowWrite modifyIndex(quint8 line, quint16 index, const std::function<void(ObjectDataBase::INDEX_DATA_T &)> &change);
    RowWrite modifySubIndex(quint8 line, quint16 index, quint8 sub,
                            const std::function<void(ObjectDataBase::SUBINDEX_DATA_T &)> &change);
    // ==== END edit block ====

    // ---------------------------------------------------------------------
    // Variable names shown in open editors and not stored yet. An editor
    // whose variable-name field shows another text than the project holds
    // tells it here under the name's holder (the holder keys of
    // ImportedObject::VariableNames), and withdraws it once the field is
    // stored, reverted or shows another item; the register of the device's
    // names then counts it in place of the stored name, so that an import
    // beside the editor takes no name the editor is about to store. Memory
    // only: nothing is written, the project does not count as changed.
    // ---------------------------------------------------------------------
    void setShownVariableName(const QString &holder, const QString &name);
    void withdrawShownVariableName(const QString &holder);
    QHash<QString, QString> shownVariableNames() const;

    // ==== BEGIN copy block (PDO link lists, object copy and comparison, clipboard, lines and groups, network variables) ====
    // ---------------------------------------------------------------------
    // PDO link lists and mapping objects (CiA 301 layout: communication
    // objects 0x1400/0x1800, mapping objects 0x200 above them)
    // ---------------------------------------------------------------------

    // Links ordered by producer line; without all, links whose producer
    // belongs to a signal of access type "txmpdo" are left out.
    QList<ObjectDataBase::Connection> getPDOConnections(bool all) const;
    QList<ObjectDataBase::Connection> getPDOConnections(quint8 prodLine, quint8 conLine, bool all) const;
    // Dynamic only when sub-indices 0 and 1 of the mapping object are "rw".
    bool isMappingStatic(quint8 line, quint16 pdoIndex) const;
    // Whether a mapping entry of the line maps (index, sub); false below 0x2000.
    bool isObjectMapped(quint8 line, quint16 index, quint8 sub) const;
    // Every mapping entry (mapping object, entry sub-index) that maps (index, sub).
    QList<ObjectDataBase::SubAddress> getMappingObjectsForObject(quint8 line, quint16 index, quint8 sub) const;
    // Deletes the PDOs without entries or with an unused COB-ID and makes the
    // mapping of the others static; false when a write was refused or failed.
    bool removeUnusedPDOsAndMakeOtherPDOsstatic(quint8 line);

    // ---------------------------------------------------------------------
    // Object copy, comparison, clipboard and metadata lists
    // ---------------------------------------------------------------------

    bool copySubIndex(quint8 line, quint16 index, quint8 fromSub, quint8 toSub);
    bool copySubIndexFromDatabase(ObjectDataBase *source, quint8 srcLine, quint16 srcIndex, quint8 srcSub,
                                  quint8 dstLine, quint16 dstIndex, quint8 dstSub);
    // Replaces the destination object by a copy of the source object; false
    // for an object without sub-indices (the object itself is copied).
    bool copyIndex(quint8 srcLine, quint16 srcIndex, quint8 dstLine, quint16 dstIndex);
    // The object clipboard: one object on line 254 at index 0xF000.
    bool saveIndex(quint8 line, quint16 index);
    bool pasteSavedIndex(quint8 line, quint16 index);
    bool copyIndexFromDatabase(ObjectDataBase *source, quint8 srcLine, quint16 srcIndex, quint8 dstLine,
                               quint16 dstIndex, bool withSubIndices);
    // Takes the source object but keeps the destination's object description
    // and, on sub-indices changed by the user, their default value and description.
    bool copyIndexFromDatabaseWithoutDefaultandDescription(ObjectDataBase *source, quint8 srcLine,
                                                           quint16 srcIndex, quint8 dstLine, quint16 dstIndex);
    // Comparisons with an object of another project (other must not be null).
    bool objectEqual(ObjectDataBase *other, quint8 thisLine, quint8 otherLine, quint16 thisIndex,
                     quint16 otherIndex) const;
    bool objectEqualIgnoreDescription(ObjectDataBase *other, quint8 thisLine, quint8 otherLine,
                                      quint16 thisIndex, quint16 otherIndex) const;
    bool objectEqualIgnoreDefaultDescription(ObjectDataBase *other, quint8 thisLine, quint8 otherLine,
                                             quint16 thisIndex, quint16 otherIndex) const;
    bool copyDefaultToCurrentValues(quint8 line, quint16 index, bool onlyEmpty);
    // Appends the distinct non-empty metadata maps of the objects 0x1000 and up.
    bool getAllIndexMetaData(quint8 line, QList<QMap<QString, QString>> &list) const;
    // Appends every sub-index whose metadata is not NULL.
    bool getAllSubIndicesWithMetaData(quint8 line, QList<ObjectDataBase::INDEX_SUB_METADATA_T> &list) const;
    // One metadata pair held in memory for copy and paste between editors.
    void saveTempMetadata(QString key, QString value);
    QPair<QString, QString> getTempMetadata() const;

    // ---------------------------------------------------------------------
    // Lines and groups
    // ---------------------------------------------------------------------

    bool getNodeName(quint8 line, QString &name) const;
    // The first line whose object 0x1F80 sub-index 0 has bit 0 set; 0 when none.
    quint8 getNetworkMaster() const;
    // Copies the objects first..last and all parameter groups of a source line.
    bool copyLineFromDatabase(ObjectDataBase *source, quint8 sourceLine, quint8 line, quint16 first,
                              quint16 last);
    bool moveNode(quint8 from, quint8 to);
    // Brings a line in step with the same line of the source (EnergyBus assistant).
    bool specialEBCopy(ObjectDataBase *source, quint8 line);
    // The objects of the line that specialEBCopy deletes before it copies
    // the source's: the assistant's PDOs, and the standard and generated
    // objects the source no longer has.
    QList<quint16> specialEBObsolete(const ObjectDataBase *source, quint8 line) const;
    QStringList getGroups() const;
    bool addGroup(QString name);
    bool delGroup(QString name);
    bool renameGroup(QString oldName, QString newName);
    bool addNodeToGroup(QString name, quint8 line);
    // An empty name stands for the first group that holds the line.
    bool delNodeFromGroup(QString name, quint8 line);
    QList<quint8> getNodesInGroup(QString name) const;
    QString findGroup(quint8 line) const;

    // ---------------------------------------------------------------------
    // Network variables (objects 0xA000-0xAFFF) and the process image
    // ---------------------------------------------------------------------

    // Byte position of a network variable sub-index in the process image.
    static int startPosInProcessImage(quint16 index, quint8 sub);
    // Where a new variable of the type can go; (0xFFFF, 0xFF) when nowhere.
    ObjectDataBase::SubAddress findFreeNVVariable(quint8 line, quint16 dataType, bool flag) const;
    // Creates the variable at the place findFreeNVVariable gives; (0xFFFF,
    // 0xFF) when there is none or the variable could not be written.
    ObjectDataBase::SubAddress addNVObj(quint8 line, quint16 dataType, bool flag, QString name);
    // One text line per occupied position, overlaps marked " ERROR".
    QString getProcessImage(quint8 line) const;
    // Deletes the network variables of every line that no PDO link uses.
    bool removeUnusedNV();
    // Deletes all network variables of a line; line 0 stands for lines 1 to 127.
    bool deleteAllNV(quint8 line, bool ignored);
    // ==== END copy block ====

    // ==== BEGIN open block (open, upgrade, save, export) ====
    // ---------------------------------------------------------------------
    // Open, upgrade and save of project files. A path ending in "qvxt" is
    // the text form; any other path is an SQLite project file, opened
    // through a private working copy and brought up to schema 104.
    // ---------------------------------------------------------------------

    // The bool argument is not read. False (with getLastErrorString) when
    // the file cannot be copied or opened, is no project, or belongs to
    // another edition (wrongTool is emitted then). A refused file leaves
    // the open project as it was (working copy, project file, write count
    // and clean state): the file is checked on a connection of its own
    // first, and a later refusal returns to the open project. The working
    // copy of the project a successful open replaces is removed.
    bool openDataBase(QString path, bool);
    // Whether an open takes a hash of the project file's bytes for the check
    // of a later save over that file (on by default). A program that will
    // not save the project switches it off and spares the hashing; a save
    // over a file opened that way compares the file's size and modification
    // time only.
    void setHashesOpenedFile(bool on) { mHashesOpenedFile = on; }
    // How many opens of this object ran SQLite's full integrity check on
    // their working copy (a copy of bytes checked before skips it).
    int fullIntegrityChecks() const { return mFullIntegrityChecks; }
    // How long a save waits at most for another program's save of the same
    // file (its lock) before it is refused; by default that of
    // ProjectFileWriter. A program whose thread must answer meanwhile sets
    // 0 (one try) and waits in its own way.
    void setSaveLockWait(int milliseconds) { mSaveLockWaitMs = milliseconds; }
    // An empty path saves to the project file that was opened or saved last.
    // A save over that file is refused when another program changed it
    // since this object opened or saved it, or is saving it
    // (projectFileChangedByOther).
    bool saveDataBase(QString path);
    // Writes the working copy beside the target and then replaces the
    // target; the previous target becomes "<path>.bak". A failed write
    // leaves the previous file and reports false with the last-error text.
    bool saveDatabaseAsSql(QString path);
    bool saveDatabaseAsText(QString path);
    // Whether the last save was refused because of another program: it
    // changed the project file since this object opened or saved it, or
    // its save held the file longer than a save waits.
    bool projectFileChangedByOther() const;
    // The kinds of data of this project that a save in the text form would
    // lose (J1939, raw CAN, PDO connections, signals, UDS settings and the
    // like beyond what project creation puts there); empty when none.
    QStringList textFormLosses() const;
    // What a save under path (empty: the project's own file) would leave
    // out, as the sentence that names it for the user; empty when path is
    // no text-form name or the text form keeps the whole project.
    QString textFormLossNotice(const QString &path = QString()) const;
    // Whether a path names the text form for a save.
    static bool isTextFormPath(const QString &path);
    // A copy with EDS paths relative to its folder; the project file of
    // this object stays the one opened or saved before.
    bool exportDatabase(QString path);
    // Whether the working copy differs from the project file.
    bool isDifferent() const;
    // Write count: every row of the project's tables that a statement of
    // this object inserted, updated or deleted since the object was made
    // (SQLite's own count of changed rows on the working copy's connection,
    // summed over the connections this object has had). A statement that
    // matches no row adds nothing; the setters write nothing when the value
    // is already stored.
    quint64 writeCount() const;
    // Takes the present write count as the project's clean state: open, New
    // and Save do so, and the program when it has finished its own writes
    // of an open.
    void takeCleanState();
    // Whether a row was written since the clean state was taken.
    // Also true after a save in the text form that left data of the
    // project out, until the next clean state: the file does not hold the
    // project.
    bool changedSinceCleanState() const;
    // Counts one change that SQLite's row count does not see (a statement
    // typed by hand that changes the schema: DROP TABLE, ALTER, CREATE ...
    // AS SELECT) and announces the project as changed.
    void noteUncountedChange();
    bool fromText(QString path);
    bool toText(QString path);
    void morphRelativeEdsToAbsolute();
    void fixGeneralsettingsLineCount();
    // ==== END open block ====

    // Result lines of the last executeSql, read by the debug console.
    QStringList mSqlResult;

signals:
    void updateNotify(ObjectDataBase::ChangeSet change);
    void wrongTool();
    void blockStateChanged(bool blocked);

private:
    // ---------------------------------------------------------------------
    // Statement helpers, for every .cpp file of this class.
    //
    // Every statement runs through the statement gate and under mMutex, on
    // a QSqlQuery built from mDatabase. The normal way is a Query object:
    //
    //     Query q(this);
    //     if (!q.run(QStringLiteral("SELECT value FROM %1 WHERE item = ?").arg(table),
    //                {item}, Q_FUNC_INFO))
    //         return false;
    //     while (q->next()) ...
    //
    // A Query passes the gate when it is made (waiting while another thread
    // holds the block) and holds the statement lock until it is destroyed,
    // so its preparation, binding, execution, result reading and clean-up
    // are all guarded. The lock is recursive: an operation may make further
    // Query objects (or call other operations) while one is alive, and a
    // thread that already holds the lock never waits at the gate again, so
    // it cannot deadlock against the thread that holds the block.
    // To guard in-memory state together with statements, hold a
    // StatementLock for the length of the work.
    // ---------------------------------------------------------------------

    class StatementLock
    {
    public:
        explicit StatementLock(const ObjectDataBase *db);
        ~StatementLock();
        StatementLock(const StatementLock &) = delete;
        StatementLock &operator=(const StatementLock &) = delete;

    private:
        const ObjectDataBase *mDb;
    };

    // A prepared statement kept by the connection for its text, so that
    // a statement run again is only rebound and run.
    struct CachedStatement
    {
        explicit CachedStatement(const QSqlDatabase &database)
            : query(database)
        {
        }
        QSqlQuery query;
        bool busy = false;
    };

    class Query
    {
    public:
        explicit Query(const ObjectDataBase *db);
        ~Query();
        Query(const Query &) = delete;
        Query &operator=(const Query &) = delete;

        QSqlQuery &query() { return mQuery; }
        QSqlQuery *operator->() { return &mQuery; }
        QSqlQuery &operator*() { return mQuery; }

        // Prepares the statement, binds the values in order and runs it.
        // On failure writes the debug line: signature, statement, error.
        bool run(const QString &statement, const QVariantList &values, const char *signature);
        // Runs a statement without values.
        bool run(const QString &statement, const char *signature);
        // Runs the statement already prepared and bound on query().
        bool exec(const char *signature);
        // Runs the statement and returns column 0 of its first row; an
        // invalid QVariant when it fails or gives no row.
        QVariant value(const QString &statement, const QVariantList &values, const char *signature);

    private:
        // Puts the kept statement in use back (reset, ready for the next run).
        void release();
        // Writes the debug line of the failed statement and keeps its
        // error for lastStatementError.
        void fail(const char *signature);

        StatementLock mLock; // first: taken before the query exists, released after it is gone
        const ObjectDataBase *mDb;
        // This query's own statement; mQuery is it or a kept one.
        QSqlQuery mOwn;
        QSqlQuery mQuery;
        // The kept statement that mQuery shares while this query uses it.
        std::shared_ptr<CachedStatement> mCached;
        QString mCachedText;
    };

    // Drops every kept statement (before the connection closes or opens
    // another file, and when the schema changes). Statements in use are
    // dropped when their query ends.
    void clearStatementCache() const;

    // Name of a per-line table: base name followed by the line number.
    static QString lineTable(const char *base, int line);
    // Debug line for a failed statement.
    static void logFailure(const char *signature, const QSqlQuery &query);
    // Waits while another thread holds the block (QEventLoop where the
    // thread can run one, else a wait condition; never a busy spin).
    void passGate() const;
    static quint64 currentThreadKey();

    // Settings tables share one implementation; table is a fixed name.
    bool existSetting(const char *table, const QString &item) const;
    QString getSetting(const char *table, const QString &item) const;
    bool setSetting(const char *table, const QString &item, const QString &value,
                    const ChangeSet &change, const char *signature);
    QStringList settingKeys(const char *table) const;
    // Stored description item name of the description line.
    QString descriptionItemName(const QString &item) const;
    static bool isPerLineGeneralItem(const QString &item);
    static QStringList splitLineList(const QString &value);
    static QString setLineElement(const QString &stored, const QString &value, quint8 line);
    bool copySettingsTable(ObjectDataBase *source, const char *sourceTable,
                           const QString &targetTable, bool &ok);

    // UDS: reads one column set of a service row in one statement.
    bool readUDSRow(quint8 line, UDS::SID sid, bool &active, QString &sessions,
                    QString &userlevels);
    bool writeUDSRow(quint8 line, UDS::SID sid, bool active, const QString &sessions,
                     const QString &userlevels, const char *signature);

    // PDO helpers.
    bool runConnectionStatement(const QString &statement, const QVariantList &values,
                                const char *signature, bool refuseWhileLocked);
    bool existRow(const QString &statement, const QVariantList &values, const char *signature) const;
    bool clearLocked(const char *table, int line);
    bool isLocked(const char *table, quint8 line, quint16 index) const;
    void setLocked(const char *table, quint8 line, quint16 index, bool locked);
    QList<unsigned short> getLocked(const char *table, quint8 line) const;
    quint16 subIndexDataType(quint8 line, quint16 index, quint8 sub) const;
    void readDataTypes(quint8 line, QMap<unsigned int, unsigned short> &map);

    // Schema.
    bool createGlobalTables();
    // CREATE TABLE IF NOT EXISTS statement of a per-line table by base name.
    static QString createLineTableStatement(const char *base, int line);
    // CREATE INDEX IF NOT EXISTS statement of the look-up index of a
    // per-line table without a key (PGNs, SPNs, CANIDs, DataElements);
    // empty for the other tables.
    static QString createLineIndexStatement(const char *base, int line);
    static QStringList nodeColumns();
    // Copies rows between tables, column by column of the same name.
    bool copyTableByColumns(const QString &from, const QString &to, const QStringList &columns,
                            QSqlQuery &query);

    // Lines.
    static QVariantList nodeValues(const NODE_DATA_T &node);

    // Whether a column of a table (a global table, or a per-line table by
    // its full name) holds ids of the string pool.
    static bool isStringIdColumn(const QString &table, const QString &column);
    // Whether the other copy of the project holds the same data in every
    // table, leaving out what a save writes itself (isDifferent).
    bool sameProjectTables(const ObjectDataBase &other) const;

    // Also written by a refused statement (refuseUnkeptText).
    mutable QString mLastError;
    QList<quint64> mAllowedThreadIds;
    QSqlDatabase mDatabase;
    std::atomic<bool> mWriteLocked{false};
    std::atomic<bool> mBlocked{false};
    QString mProjectPath;
    // The project file as it was opened or last saved by this object.
    ProjectFileState mProjectFileState;
    bool mProjectFileChanged = false;
    bool mHashesOpenedFile = true;
    int mFullIntegrityChecks = 0;
    // -1: the wait of ProjectFileWriter.
    int mSaveLockWaitMs = -1;
    quint8 mDescriptionLine = 0;
    // Rows written on the connections closed before the present one (and
    // the changes noted by noteUncountedChange), and the write count of the
    // clean state.
    std::atomic<quint64> mClosedConnectionWrites{0};
    std::atomic<quint64> mCleanWriteCount{0};
    // Set by a text-form save that left data out; the next clean state
    // clears it.
    std::atomic<bool> mSavedWithoutAll{false};
    // Closes the working copy's connection, keeping its rows in the count.
    void closeWorkingConnection();
    QStringList mTempFiles;
    // Descriptors holding the lock file of each working copy, in the order
    // of mTempFiles.
    QList<int> mTempFileLocks;
    QMap<unsigned int, unsigned short> connectionProducerTypes;
    QMap<unsigned int, unsigned short> connectionConsumerTypes;

    // Statement lock: recursive, with the owning thread tracked so that a
    // thread inside a statement does not wait at the gate again.
    mutable QRecursiveMutex mMutex;
    mutable QAtomicPointer<void> mLockOwner;
    mutable int mLockDepth = 0;
    // Gate state: guards mBlocked and mAllowedThreadIds and wakes waiters.
    mutable QMutex mGateMutex;
    mutable QWaitCondition mGateCondition;
    mutable QList<QEventLoop *> mGateLoops;
    // Kept prepared statements by text; guarded by the statement lock.
    mutable QHash<QString, std::shared_ptr<CachedStatement>> mStatements;
    // SQLite's text of the last failed statement; guarded by the statement
    // lock.
    mutable QString mLastStatementError;

    static quint16 msDatabaseCounter;

    // ==== BEGIN objects block (string pool, metadata, objects, sub-index caches, queries) ====
    // The two name setters of a sub-index: writes its name or its
    // denotation and keeps the cached record and name in step.
    void setSubIndexNameColumn(quint8 line, quint16 index, quint8 sub, const QString &name,
                               bool denotation, const char *signature);
    // Sub-index record cache: per line, key (index << 8) | sub.
    QMap<quint8, QMap<quint32, SUBINDEX_DATA_T>> mSubCache;
    // Lines whose cached records are complete (see hasCompleteSubCache).
    QSet<quint8> mCompleteSubCache;
    // The sub-indices of each object of a complete line, in ascending
    // order, gathered from its records when getSubIndices first asks; a
    // change of the line's set of cached sub-indices drops them.
    mutable QHash<quint8, QHash<quint16, QList<quint8>>> mSubListCache;
    // Object record cache: per line, by index (see cacheAllIndices).
    QMap<quint8, QMap<quint16, INDEX_DATA_T>> mIndexCache;
    // Drops the cached object records of a line after a write.
    void forgetCachedIndices(quint8 line);
    // Sub-index display names, key (index << 16) | (line << 8) | sub.
    QMap<quint32, QString> mSubNameCache;
    // String pool caches: text to id and id to text.
    mutable QHash<QString, quint32> mStringIds;
    mutable QHash<quint32, QString> mStrings;
    // Whether the two hashes hold every row of the table, so that a text
    // missing there is missing in the file.
    mutable bool mStringPoolComplete = false;
    // Guards the five caches above. Held only around map accesses, never
    // across a statement, so a cache read never waits at the gate.
    mutable QMutex mCacheMutex;
    mutable std::atomic<quint64> mObjectStatements{0};

    static quint32 subCacheKey(quint16 index, quint8 sub) { return (quint32(index) << 8) | sub; }
    static quint32 subNameCacheKey(quint8 line, quint16 index, quint8 sub)
    {
        return (quint32(index) << 16) | (quint32(line) << 8) | sub;
    }
    // Counted statement runs of the objects block.
    bool runCounted(Query &q, const QString &statement, const QVariantList &values,
                    const char *signature) const;
    // Whether one of the values is a text that the project cannot keep as
    // it is (unkeptCharacter); then the last error and the statement error
    // say which, and the caller runs nothing with them.
    bool refuseUnkeptText(const QVariantList &values) const;
    bool execCounted(Query &q, const char *signature) const;

    static QByteArray encodeMetaData(const QMap<QString, QString> &map);
    // Leaves the map as it is for an empty or NULL blob; a blob that does
    // not decode gives an empty map.
    static void decodeMetaData(const QVariant &blob, QMap<QString, QString> &map);
    bool saveMetaData(const QString &statement, QVariantList values,
                      const QMap<QString, QString> &metadata, const char *signature);

    // Statement text of the 29 data columns of SubObjects<N>, and the record
    // built from them starting at column 0 of the query's current row.
    static QString subIndexDataColumns();
    void readSubIndexRecord(const QSqlQuery &query, SUBINDEX_DATA_T &data) const;
    // The sub-index records of a line, of the objects firstIndex to
    // lastIndex where range is true.
    bool readSubIndexRows(quint8 line, bool range, quint16 firstIndex, quint16 lastIndex,
                          QMap<quint32, SUBINDEX_DATA_T> &subs) const;
    // Statement text of the data columns of Objects<N> and the record built
    // from them starting at column 0.
    static QString indexDataColumns();
    void readIndexRecord(const QSqlQuery &query, INDEX_DATA_T &data) const;
    // The record as it reads back after it was stored (stored widths).
    static SUBINDEX_DATA_T storedForm(const SUBINDEX_DATA_T &data);
    // Gives every text of the batch not yet in the pool its row through
    // getStringId; the caller holds the statement lock.
    bool poolBatchTexts(const QList<IndexEntry> &objects, const QList<SubEntry> &subs);
    // The two halves of a batch, inside its transaction: the object rows,
    // then the sub-index rows. False when a row was not stored.
    bool writeBatchObjects(const QList<IndexEntry> &objects);
    bool writeBatchSubIndices(const QList<SubEntry> &subs);
    // Binds the values of a batch sub-index row that differ from those of
    // previous (all of them without one) on the prepared insert, as the
    // parameters after the first offset ones; short ASCII texts from copies
    // in textSpace, which the row's place of the statement keeps for them.
    // The SQLite result code of the first bind that failed, SQLITE_OK when
    // none did.
    int bindBatchSubRow(sqlite3_stmt *row, int offset, const SubEntry &e, const SubEntry *previous,
                        char *textSpace);
    bool insertSubIndexRow(Query &q, quint8 line, quint16 index, quint8 sub,
                           const SUBINDEX_DATA_T &data, const char *signature);
    // Keeps the caches current after a write of a sub-index.
    void refreshCachedSub(quint8 line, quint16 index, quint8 sub, const SUBINDEX_DATA_T &data);
    void refreshCachedSubName(quint8 line, quint16 index, quint8 sub);
    void forgetCachedSubs(quint8 line, quint16 index, int sub);
    // Drops every cached record and name of a line (for a deleted line).
    void forgetCachedLine(quint8 line);
    // Empties both string pool caches (a new project starts with none).
    void clearStringCaches();
    QList<ObjectDataBase::SubAddress> subAddresses(const QString &statement,
                                                   const QVariantList &values,
                                                   const char *signature) const;
    static bool isObjectsColumn(const QString &column);
    static bool isSubObjectsColumn(const QString &column);
    // ==== END objects block ====

    // ==== BEGIN J1939 block (parameter groups, SPNs, J1939 copy and repairs, raw CAN, signals) ====
    // SPN caches (see cacheAllSpnDataForLine); they hold one line at a time.
    QMap<SPN_Identifier, SPN> mSpnCache;
    QMap<quint8, QMap<QPair<quint32, quint8>, QList<quint32>>> mSpnListCache;
    QMap<QPair<quint32, quint32>, CAN::CANopenDataType> mSpnDataTypeCache;
    // Line whose types mSpnDataTypeCache holds; -1 for none.
    int mSpnDataTypeCacheLine = -1;
    // Guards the three SPN caches; held only around map accesses.
    mutable QMutex mSpnCacheMutex;

    // Drops the cached SPN records and lists of a line after a write.
    void forgetCachedSpns(quint8 line);
    void readSPNRecord(const QSqlQuery &query, ObjectDataBase::SPN &data) const;
    void readDataElementRecord(const QSqlQuery &query, ObjectDataBase::DataElement &data) const;
    // ==== END J1939 block ====

    // ==== BEGIN setters block (generic column setters) ====
    // The cells of columns given by name (a column the table lacks is
    // left out).
    static GenericCells genericCells(const ColumnValues &values, bool isSubIndex);
    // Shared path of the generic setters: one insert of a missing row with
    // the columns, or their update where the row exists. keyValues are the
    // row's key.
    bool setGenericCells(const QString &table, quint8 line, const QVariantList &keyValues,
                         const GenericCells &cells, bool isSubIndex);
    // The insert-or-update statement of a row with these columns.
    static QString genericUpsert(const QString &table, const QStringList &keys, const QStringList &columns,
                                 bool isSubIndex);
    // Statements of setGenericCells by their key: the table and the set of
    // its columns (a bit per place in genericColumns()); guarded by the
    // statement lock.
    using GenericShape = QPair<QString, quint64>;
    QHash<GenericShape, QString> mGenericStatements;
    // While runInTransaction runs, the statements of setGenericCells are
    // kept prepared on the connection's own SQLite handle (by the same key
    // as mGenericStatements): a file read row by row spends no time in the
    // Qt driver. They are finalised when the outermost transaction work
    // ends and whenever the statement cache is cleared (so before any
    // close). Guarded by the statement lock.
    mutable QHash<GenericShape, sqlite3_stmt *> mRawGenericStatements;
    // Meanwhile, the columns of integer affinity of each table written (a
    // bit per place in genericColumns()); cleared with the statements.
    mutable QHash<QString, quint64> mRawIntegerColumns;
    int mRawStatementDepth = 0;
    void finalizeRawStatements() const;
    // The sub-index inserts of writeBatchSubIndices by line and row count,
    // kept prepared on the connection's SQLite handle from one batch to the
    // next (an import writes many, and a statement of many rows takes long
    // to prepare); finalised whenever the statement cache is cleared (so
    // before any close). Guarded by the statement lock.
    mutable QHash<QPair<quint8, int>, sqlite3_stmt *> mBatchSubStatements;
    // While writeBatchSubIndices steps its inserts, a clear of the cache by
    // a query of its own (a metadata save that finds the cache full) only
    // marks them stale; they are finalised when the batch ends.
    mutable bool mBatchStatementsInUse = false;
    mutable bool mBatchStatementsStale = false;
    void finalizeBatchStatements() const;
    // The insert of rowCount sub-index rows into the line's table, kept in
    // mBatchSubStatements under (line, use); null when it does not prepare,
    // statement then holding its text. Use 0 is writeSubIndexRow's own.
    sqlite3_stmt *subInsertStatement(sqlite3 *handle, quint8 line, int rowCount, int use, QString &statement) const;
    // Writes one sub-index row (its texts pooled and checked by the caller);
    // false with the debug line of the failure.
    bool writeSubIndexRow(const SubEntry &e, const char *signature);
    // Runs statement (kept under shape) with the values bound as the Qt
    // driver binds them; false with the debug line of a failure when the
    // raw path is not available (rawAvailable false) or the statement fails.
    // Each value is bound by bind(statement, parameter, value index).
    bool runRaw(const GenericShape &shape, const QString &statement, int valueCount,
                const std::function<int(sqlite3_stmt *, int, int)> &bind, const char *signature,
                bool &rawAvailable);
    // ==== END setters block ====

    // The names of setShownVariableName by holder, and their guard (the GUI
    // thread tells them, importers may read them from worker threads).
    QHash<QString, QString> mShownVariableNames;
    mutable QMutex mShownVariableNamesMutex;

    // Steps 1 to 3 of the modify calls under one statement lock: read fills
    // the record (false: the row is gone), same tells whether change altered
    // the stored fields, write stores the record.
    template <class Record>
    RowWrite modifyRow(const std::function<bool(Record &)> &read,
                       const std::function<bool(const Record &, const Record &)> &same,
                       const std::function<bool(const Record &)> &write,
                       const std::function<void(Record &)> &change);

    // ==== BEGIN copy block (PDO link lists, object copy and comparison, clipboard, lines and groups, network variables) ====
    // The pending metadata pair of saveTempMetadata (memory only).
    QString mTempMetadataKey;
    QString mTempMetadataValue;

    // Records a failed or refused write of a copy or clean-up in the
    // last-error text; returns false for use as a result.
    bool noteWriteFailure(const char *operation);
    // Default value of a sub-index as an unsigned number in C notation; 0
    // for an absent sub-index or a text that is no number.
    quint32 subIndexNumber(quint8 line, quint16 index, quint8 sub) const;
    QList<ObjectDataBase::Connection> readConnections(const QString &statement, const QVariantList &values,
                                                      bool all, const char *signature) const;
    // Visits the mapping entries of a line that map (index, sub); stops at
    // the first one when firstOnly is set.
    QList<ObjectDataBase::SubAddress> mappingEntriesFor(quint8 line, quint16 index, quint8 sub,
                                                        bool firstOnly) const;
    // How much of two objects a comparison looks at.
    enum class ObjectCompare { Full, IgnoreDescription, IgnoreDefaultDescription };
    bool compareObjects(ObjectDataBase *other, quint8 thisLine, quint8 otherLine, quint16 thisIndex,
                        quint16 otherIndex, ObjectCompare mode) const;
    // copyIndex without its own refusal; reports whether every write was
    // done and how many sub-indices the source had.
    bool copyIndexWrites(quint8 srcLine, quint16 srcIndex, quint8 dstLine, quint16 dstIndex, int &subCount);
    // Member list of a group split at blanks, empty parts kept; false when
    // the group's row cannot be read.
    bool groupMembers(const QString &name, QStringList &members) const;
    bool storeGroupMembers(const QString &name, const QStringList &members);
    // One occupied position of a line's process image.
    struct NVEntry
    {
        SubAddress address;
        quint8 size = 0; // bytes
    };
    // Occupied positions of the line's process image; of two variables at
    // one position the one visited last holds it.
    QMap<quint16, ObjectDataBase::NVEntry> processImageMap(quint8 line) const;
    // ==== END copy block ====

    // ==== BEGIN open block (open, upgrade, save, export) ====
    // CREATE TABLE IF NOT EXISTS statement of a global table of a new project.
    static QString globalTableStatement(const char *name);
    // DatabaseVersion of the open file; 0 when absent or not a number.
    int storedDatabaseVersion() const;
    bool existTable(const QString &name) const;
    // Tables and columns that older files lack; rebuilds of the tables
    // that gained a key constraint.
    void upgradeTables(const QList<quint8> &lines);
    // Runs a table rebuild as one transaction: on failure the old table
    // stays as it was.
    bool rebuildInTransaction(bool (ObjectDataBase::*rebuild)(int, QSqlQuery &), int line,
                              QSqlQuery &query);
    // Whether the running edition opens this project.
    bool projectFitsEdition();
    // Line type of a line that has none.
    QString guessLineType(quint8 line);
    // The default UDS services of an upgraded line with their sessions.
    void addUpgradeDefaultUDSServices(quint8 line);
    // Empties every cache that holds rows of the previous project.
    void clearProjectCaches();
    // Writes the project's bytes to path without touching the previous file
    // until the new one is complete; written gets the file put in place.
    bool writeProjectImage(const QByteArray &content, const QString &path, ProjectFileState &written);
    // The saving program's rows of MiscSettings.
    void writeSaveRows();
    class SaveTransaction;
    friend class SaveTransaction;
    // Writes the text form to path; written gets the file put in place.
    bool writeText(const QString &path, ProjectFileState &written);
    // Whether the copy of the project file at path, made at workingPath,
    // may be opened: it holds tables only, passes SQLite's integrity check
    // (after its indexes were built again when they alone were damaged),
    // has at least one line below the scratch lines and its schema is no
    // newer than this program's. mLastError says why not.
    // copiedBytes and copiedHash describe the bytes copied (-1: not
    // known); bytes that passed the full check before skip it.
    bool acceptWorkingCopy(const QString &workingPath, const QString &path, qint64 copiedBytes,
                           const QByteArray &copiedHash);
    // Runs SQLite's integrity check (quick: without comparing the indexes
    // with their tables) on the database of query. False with the first
    // finding, or the statement's error, in finding.
    static bool checkIntegrity(QSqlQuery &query, bool quick, QString &finding);
    // Removes a working copy of this object and its lock; a path that is
    // none of them is left alone.
    void releaseWorkingCopy(const QString &path);
    // The open project while another file is being opened: a refused open
    // returns to it as it was.
    struct OpenProject
    {
        QString copy;
        QString path;
        ProjectFileState fileState;
        quint64 closedWrites = 0;
        quint64 cleanWrites = 0;
        bool wasOpen = false;
    };
    // Closes the open project's connection for the open of another file.
    OpenProject leaveWorkingCopy();
    // Puts the project left by leaveWorkingCopy back: its working copy,
    // file, write count and clean state; the refused file's copy is removed.
    // announce tells the pages to show it again.
    void returnToWorkingCopy(const OpenProject &project, const QString &refusedCopy, bool announce);
    // ==== END open block ====
};

Q_DECLARE_METATYPE(ObjectDataBase::ChangeSet)

#endif // OBJECTDATABASE_H
