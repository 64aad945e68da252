#ifndef COMMONGENERATORHELPERBASE_H
#define COMMONGENERATORHELPERBASE_H

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

#include "udssiddefinitions.h"

class ObjectDataBase;

// The C text that several stack source generators share: the common
// initialisation structure, the layout versions of the stacks'
// initialisation structures, the UDS initialisation calls and structures,
// and the UDS session and security-level tables.
//
// CommonGeneratorHelper (classic stacks) and CommonGeneratorHelperV4 (V4
// stacks) both carry this one implementation. The only difference between
// them is the set of stack names used by the common initialisation
// structure, given to the constructor as a StackNames table.
//
// Every operation reads the project afresh; nothing is kept between calls.
// A helper is used by one thread at a time (the generator's worker thread).
class CommonGeneratorHelperBase
{
public:
    // Initialisation structures whose layout version getInitStructVersion
    // reports.
    enum InitStructTypes : quint8 {
        InitStructCommon = 0,
        InitStructRawCan = 1,
        InitStructCANopen = 2,
        InitStructJ1939 = 3,
        InitStructUDS = 5
    };

    // Stack type and macro names of the common initialisation structure.
    struct StackNames
    {
        const char *commonInitType;
        const char *recBufferCounts;
        const char *trBufferCounts;
        const char *cobCounts;
        const char *protCanopen;
        const char *protJ1939;
        const char *protRawCan;
        const char *protUnknown;
        const char *protUds;
    };

    // Layout version of one initialisation structure; the UDS version is
    // the project's udsserver_version (low 8 bits, 0 when unset).
    quint8 getInitStructVersion(InitStructTypes type) const;
    // C definition of commonInitVars.
    QString getCommonInitVars() const;

    // UDS initialisation: empty unless the UDS server or client is supported.
    QString getUDSInit_common() const;
    QString getUDSInit_lines(quint8 line, bool multiLine = false) const;
    QString getUDSInitStructures() const;

    // UDS session and security-level tables of one line.
    QString convertSessionToStackDefine(unsigned char session) const;
    QString getUDSSessionTableName(unsigned char line) const;
    QString getUDSSessionTableSize(unsigned char line) const;
    QString getUDSSessionTable(unsigned char line) const;
    QString getUDSSecurityTableSize(unsigned char line) const;
    QString getUDSSecurityTableName(unsigned char line) const;
    QString getUDSSecurityTable(unsigned char line) const;

protected:
    CommonGeneratorHelperBase(ObjectDataBase *database, const StackNames &names);
    ~CommonGeneratorHelperBase();

    QPointer<ObjectDataBase> mDataBase;
    QMap<UDS::SID, QString> mSIDNames;

    // A number in C notation ("0x" hexadecimal, a leading 0 octal, else
    // decimal; blanks around it ignored); 0 when empty or no number.
    static quint64 cNumber(const QString &text);

private:
    // A general setting read as a decimal integer (0 when unset or no number).
    int decimalSetting(const char *item) const;
    bool udsUsed() const;
    // Node numbers of the project that are not above `highest`, ascending.
    QList<unsigned char> linesUpTo(unsigned char highest) const;
    QString protocolName(int lineType) const;
    // The rows of one service in a table: comment line, row heads and list
    // lines, each row ending with ",\n".
    QString serviceRows(int sid, const QString &listLine) const;
    QString serviceName(int sid) const;

    const StackNames &mNames;
};

#endif // COMMONGENERATORHELPERBASE_H
