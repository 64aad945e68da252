#ifndef DBCGENERATOR_H
#define DBCGENERATOR_H

#include "descriptionwriter.h"
#include "kvadblib.h"
#include "outputfile.h"

#include <QMap>
#include <QSet>

#include <memory>

// Writes the parameter groups of one J1939 line as a DBC database: one
// message per PGN (receive groups first) and one signal per SPN, with the
// J1939 attributes (cycle time, send type, frame format, SPN number, signal
// type) and, when the user asks for the implementation details, the kind
// and variable name of each SPN. The fill entries that the J1939 imports
// put into gaps are gaps again, not signals, and a hint names them; every
// other SPN is a signal, whatever its name. The database is built through
// the CAN database library, which writes it into a scratch file that the
// writer made in the output folder and holds open and locked; the text is
// read back through the same descriptor and replaces the target only when
// it is complete and the scratch file's name still stood for that file.
// Nothing in the model is changed.
class DBCGenerator : public DescriptionWriter
{
    Q_OBJECT

public:
    DBCGenerator();
    ~DBCGenerator() override;

    quint8 startGeneration() override;

    // The 29-bit identifier of a group: priority, PGN and source address in
    // their bit fields. A received group is addressed from 0xFE: a PDU1 group
    // (PDU format below 0xF0) to the own address in place of its PDU
    // specific byte, a PDU2 group as it stands.
    static quint32 messageId(quint32 pgn, quint8 priority, quint8 direction, quint8 ownAddress);
    // A name as DBC takes it: every character but A-Z, a-z, 0-9 and "_"
    // becomes "_", and one that begins with a digit gets a leading "_";
    // empty when the name is.
    static QString dbcName(const QString &name);

    // The line's own source address: its element of the J1939 setting
    // "startaddress" in C notation; 0xFE (no address) when the line has none.
    quint8 ownAddress() const;

    bool prepareOutputFile(QString &target, QString &temporary);

    // Called with the scratch file's path after the empty database has been
    // written into it and before the messages are built; lets a test change
    // what stands at that name while the job works.
    using BuildHook = void (*)(const QString &scratch);
    static void setBuildHook(BuildHook hook);
    bool createAttributes();

public slots:
    void doJob() override;

private:
    bool check(KvaDbResult status, const char *call) const;
    // Adds a definition with its name, owner and type; null when a call
    // failed.
    KvaDbDefHandle defineAttribute(const char *name, int owner, int type);
    bool defineEnum(KvaDbDefHandle definition, const QStringList &texts, int defaultValue);
    bool createDbAttributes();
    bool createAttributeCycleTime();
    bool createAttributeSendType();
    bool createAttributeSigType();
    bool createAttributeVFrameFormat();
    bool createSignalAtrributeSpn();
    bool createTavrinAttributes();
    bool createTavrinBitsizeAttribute();

    void addMessages(quint8 direction, quint8 address, QSet<QString> &messageNames);
    // The bits an SPN takes in the message: the stored bit size for texts
    // without a length, octet strings, widths that no fixed-width type
    // holds and signed SPNs narrower than their type, else its data type's
    // width; 0 when neither is known.
    static int spnLength(const ObjectDataBase::SPN &record);
    // The signals of one message; returns the bits they cover.
    int addSignals(KvaDbMsgHandle message, quint32 pgn, quint8 direction);
    void setAttribute(KvaDbMsgHandle message, KvaDbDefHandle definition, int value);
    void setAttribute(KvaDbSigHandle signal, KvaDbDefHandle definition, int value, bool asEnum);
    void closeDatabase();

    // The file the library writes through its descriptor, while there is
    // one.
    std::unique_ptr<ScratchFile> mScratch;
    KvaDbHandle mDb = nullptr;
    KvaDbDefHandle mAdhCycleTime = nullptr;
    KvaDbDefHandle mAdhSendType = nullptr;
    KvaDbDefHandle mAdhSigType = nullptr;
    KvaDbDefHandle mAdhVFrameFormat = nullptr;
    KvaDbDefHandle mAdhSpn = nullptr;
    KvaDbDefHandle mAdhImplementationType = nullptr;
    KvaDbDefHandle mAdhVariableName = nullptr;
    KvaDbDefHandle mAdhBitsize = nullptr;
    QMap<int, QString> mSigTypes;
    bool mImplementationInfo = false;
};

#endif // DBCGENERATOR_H
