#ifndef MODELCHECKER_H
#define MODELCHECKER_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "cantypes.h"
#include "featureset.h"

class ObjectDataBase;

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

    static FindingKind findingKind(const QString &finding);
    // An object index as four and a sub-index as two lower-case hexadecimal
    // digits, the form every finding uses.
    static QString objectIndexText(quint16 index);
    static QString subIndexText(quint8 subIndex);

    // The range of a bits-wide number: 0..2^bits-1 unsigned,
    // -2^(bits-1)..2^(bits-1)-1 signed. For 1 to 63 bits; always true.
    static bool getLimitsByBits(quint8 bits, bool isUnsigned, qint64 &minimum, qint64 &maximum);
    // Whether every value fits the data type's range.
    static bool checkValues(CAN::CANopenDataType type, const QList<QVariant> &values);
    // The COB-ID text with the invalid bit (bit 31) set, keeping a node-ID
    // formula before the number.
    static QString disableCob(QString cobId);
    // A PDO mapping object whose sub-index 0 is writable ("rw").
    bool isDynamicMapping(quint8 line, quint16 index);
    // Whether sub-index 0 of the array or record must hold its highest
    // sub-index.
    bool checkSub0Required(quint8 line, quint16 index);

signals:
    void newError(const QString &finding);

protected:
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
    bool noAutoCorrection = false;
    quint8 granularity = 0;
    FeatureSet featureLimits;
};

#endif // MODELCHECKER_H
