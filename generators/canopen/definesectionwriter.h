#ifndef DEFINESECTIONWRITER_H
#define DEFINESECTIONWRITER_H

#include <QList>
#include <QPointer>
#include <QString>

#include "abstractgenerator.h"
#include "cantypes.h"

class OutputFile;

// The writer of gen_define.h, the compile-time configuration of the
// embedded stacks. CoDefineGenerator (classic stack) and GenDefineGenerator
// (version 4 stack) are this one implementation with different name tables:
// the stack versions differ only in a few define names and in small details
// of the job, all of which are listed in DefineNames.
//
// The job writes the file head, the sections in a fixed order, the
// application defines, the generation counter and the user section. The
// user section and the counter of the previous file are carried over. The
// new file is written to a temporary file beside the target and renamed
// over it only when complete, so a failed run leaves the old file as it was.
class DefineSectionWriter : public AbstractGenerator
{
    Q_OBJECT

public:
    // What differs between the classic and the version 4 header.
    struct DefineNames
    {
        const char *bannerSuffix;         // after the version in the banner
        const char *multiLine;            // CO_MULTI_LINE
        const char *multiLineCnt;         // CO_MULTI_LINE_CNT
        const char *recBufferCounts;      // CO_REC_BUFFER_COUNTS
        const char *trBufferCounts;       // CO_TR_BUFFER_COUNTS
        const char *cobCounts;            // CO_COB_COUNTS
        const char *inhibitSupported;     // CO_INHIBIT_SUPPORTED
        const char *cobCnt;               // CO_COB_CNT
        const char *eventDynamicCan;      // CO_EVENT_DYNAMIC_CAN
        const char *configRecBufferCnt;   // CO_CONFIG_REC_BUFFER_CNT
        const char *configTransBufferCnt; // CO_CONFIG_TRANS_BUFFER_CNT
        const char *timerInterval;        // CO_TIMER_INTERVAL
        const char *bigEndian;            // CO_BIG_ENDIAN
        const char *drvFilter;            // CO_DRV_FILTER
        const char *drvGroupFilter;       // CO_DRV_GROUP_FILTER
        bool j1939TimerLine;              // J1939_TIMER_INTERVAL after the application defines
        bool virtualObjectsLine0Only;     // virtual object counts cover line 0 only
    };

    ~DefineSectionWriter() override;

    // The largest previous file that is read for its user section and
    // counter: the section is the user's few lines, so a larger file is
    // none this program wrote; it is left as it is and the job fails.
    static constexpr qint64 kMaxPreviousFileSize = qint64(8) << 20;

    static const DefineNames ClassicNames;
    static const DefineNames V4Names;

    bool checkWritability() override;
    quint8 startGeneration() override;
    quint8 abortGeneration() override;

    // The user section kept from the previous file: the bytes of its lines
    // as they stand there, line ends included (a last line without one gets
    // "\n"). Filled by the job, read by the run after the job.
    QString getUserSection() const { return userSection; }

    // The previous file's user section and generation counter.
    QString extractUserSection() const;
    quint32 extractGenerationCounter() const;
    // The same, from the contents of a file.
    static QString userSectionOf(const QByteArray &content);
    static quint32 generationCounterOf(const QByteArray &content);

    // Counting operations shared by the sections.
    static QString combineCobBufferCounts(QString &counts);
    quint8 getSameStartSub(quint8 line, quint16 index) const;
    QString getNVSDefine() const;
    quint16 countVirtualIndices() const;
    quint16 countVirtualSubs(CAN::CANopenDataType type) const;
    QString getLineValue(const QString &key, quint8 line) const;
    quint16 getCobCount(quint8 line) const;
    int getJ1939Cobs(quint8 line) const;

public slots:
    void doJob() override;

protected:
    explicit DefineSectionWriter(const DefineNames &names);

    // Frame of the file.
    bool prepareOutputFile();
    bool writeApplicationDefines();
    bool writeUserSection(const QString &section);

    // Sections, in the order of the job.
    bool generateServiceDefines();
    bool generateEnergyBusDefines();
    bool generateEventDefines();
    bool generateBufferDefines();
    bool generateJ1939Defines();
    bool generateCANRAWDefines();
    bool generateISOTP_UDS_Defines();
    bool generateVODDefines();
    bool generateHardwareDefines();
    bool generateMultiCOBs();

    QPointer<OutputFile> outputFile;
    QString userSection;
    quint32 generationCounter = 0;
    // File-wide markers: a define that several sections can write is
    // written by the first of them only.
    bool multiLineDefined = false;
    bool bufferCountsDefined = false;
    bool inhibitDefined = false;
    bool sdoServerCountDefined = false;
    bool sdoClientCountDefined = false;
    bool dynamicCanEventDefined = false;
    bool canFdSupported = false;

private:
    QString targetPath() const;
    void write(const QString &text);
    void writeLineSettings(const QList<quint8> &lines);
    void writeServiceCounts(const QList<quint8> &lines);
    // The writers of the service counts, in the order of the section; the
    // two that set file-wide markers are not const.
    QString profileDefines() const;
    QString nmtAndLssDefines(const QList<quint8> &lines) const;
    QString settingSwitchDefines(const QList<quint8> &lines) const;
    QString routingDefines(const QList<quint8> &lines) const;
    QString sdoCountDefines(const QList<quint8> &lines);
    QString usdoDefines() const;
    QString pdoCountDefines(const QList<quint8> &lines) const;
    QString srdoDefines(const QList<quint8> &lines) const;
    QString mpdoDefines(const QList<quint8> &lines) const;
    QString mappingDefines(const QList<quint8> &lines) const;
    QString bootupManagerDefines(const QList<quint8> &lines) const;
    QString managerAndStoreDefines(const QList<quint8> &lines) const;
    QString emcyAndTimeDefines(const QList<quint8> &lines) const;
    QString sdoTransferDefines() const;
    QString configSwitchDefines(const QList<quint8> &lines) const;
    QString dataTypeSwitches() const;
    QString inhibitDefine(const QList<quint8> &lines);
    // The entries of a list object (sub-index 0 excluded) over the lines.
    quint64 listEntries(const QList<quint8> &lines, quint16 index) const;

    QString setting(const QString &key) const;
    int settingDecimal(const QString &key) const;
    qint64 settingC(const QString &key) const;
    quint64 settingUnsigned(const QString &key) const;
    int lineType(quint8 line) const;
    // A buffer size setting; the default when the project holds no size.
    // A buffer-size setting as it stands, or the fallback when it holds no
    // number.
    QString bufferSetting(const QString &key, const QString &fallback) const;
    // The same as one element per line of the list (the real lines when it
    // is empty).
    QString bufferSize(const QString &key, const QString &fallback, const QList<quint8> &lines = {}) const;
    // Lines 0 to 239 of the project, ascending (never the scratch lines).
    QList<quint8> realLines() const;
    // The lines 0 to 31: the lines of the CANopen per-line lists.
    QList<quint8> canopenLines() const;
    bool anyLineHas(const QList<quint8> &lines, quint16 index) const;
    int objectCount(quint8 line, quint16 first, quint16 last) const;
    // The objects of a line that get a row in od_assign.
    int assignedObjectCount(quint8 line) const;
    // A per-line setting as a list of one element per given line.
    static QString perLineElements(const QString &value, const QList<quint8> &lines, const QString &fallback);
    int subCount(quint8 line, quint16 index) const;
    // The parts of the J1939 section, in its order, and what they share.
    QString j1939Setting(const QString &key) const;
    bool j1939Positive(const QString &key) const;
    quint16 j1939ReceiveCount(quint8 line, bool safety) const;
    quint16 j1939TransmitCount(quint8 line, bool safety) const;
    quint16 j1939SafeCount(quint8 line, quint8 direction) const;
    QString j1939HeadDefines(const QList<quint8> &lines, bool cia510);
    QString j1939PgnCountsSingle(quint64 sdoServer, quint64 sdoClient) const;
    QString j1939PgnCountsPerLine(const QList<quint8> &lines, quint64 sdoServer, quint64 sdoClient) const;
    QString j1939FdDefines(bool multi) const;
    QString j1939InhibitDefine(const QList<quint8> &lines) const;
    QString j1939IndicationDefines();
    QString j1939FeatureDefines(quint64 sdoServer, quint64 sdoClient);
    // The define names and setting keys of one diagnostics block (device
    // or tool).
    struct J1939Diagnostics
    {
        const char *supported;
        const char *receiveName;
        const char *receiveKey;
        const char *transmitName;
        const char *transmitKey;
        const char *dmKey;
        const char *dmName;
    };
    QString j1939DiagnosticDefines(const J1939Diagnostics &row) const;
    QString j1939SizeDefine(const char *name, const char *key) const;
    QString j1939CobDefines(const QList<quint8> &lines) const;
    QString j1939BufferDefines();
    // The ISO-TP and UDS section is written (it then holds the dynamic
    // ISO-TP event counts).
    bool isotpSectionWritten() const;

    const DefineNames &mNames;
};

#endif // DEFINESECTIONWRITER_H
