#ifndef EDSGENERATOR_H
#define EDSGENERATOR_H

#include "descriptionwriter.h"
#include "objectdatabase.h"

#include <QList>
#include <QPair>
#include <QVector>
#include <QTextStream>

// Writes the electronic data sheet (CiA 306, EDS 4.0) of one CANopen line
// for one EDS define: file, device and dummy information, the object
// lists, one section per object and sub-object and the user's additional
// sections. A CAN FD capable device gets a CAN FD file and a classical
// variant beside it.
class EDSGenerator : public DescriptionWriter
{
    Q_OBJECT

public:
    EDSGenerator(const QString &define, bool canFd, bool classical);

    QString outputFileName() const;

    QList<quint16> reduceObjectList(quint8 line, QList<quint16> &indices, const QString &define);
    QList<QString> getSubIndicesEDSDefines(quint8 line, quint16 index);

    bool prepareOutputFile();
    bool writeFileInfo();
    bool writeDeviceInfo();
    bool writeDummyUsage();
    bool generateObjectLists();
    bool writeAdditionalSections();
    bool generateIndexSection(quint16 index);
    bool generateSubInfo(QTextStream &stream, const ObjectDataBase::SUBINDEX_DATA_T &sub);
    void describeClassical1000();

    // The description of an object or sub-object as ";;" lines of at most
    // 250 characters, one piece for each line of it (CR LF, CR and LF all
    // end a line).
    static QString descriptionLines(const QString &description);

public slots:
    void doJob() override;

private:
    QString desc(const char *key) const;
    // A description setting written as a key's value: on one line.
    QString descLine(const QString &key);
    // The value of a key that readers take as a number: an empty value is
    // written as 0, as an empty key is no number to any reader.
    static QString numberOrZero(const QString &value);
    QString numberLine(const QString &key);
    // A yes/no key (bit rates, LSS, dummy usage): 0 or 1 as readers take it
    // both as a number and as a yes/no value, also where the setting holds
    // a word ("true", "no") or a number in another notation ("0x1").
    QString flagLine(const QString &key);
    // A default or limit of a number type as the EDS reader takes it: a
    // number longer than the reader takes for fileType (leading zeros) is
    // written as the same number, read through the one reading of values,
    // in the base it was given, without them; of a node-ID formula the
    // offset so, the marker as written. Every other text as it stands.
    static QString numberText(quint16 fileType, quint16 projectType, const QString &text);
    // The line's objects of a range that belong to this file.
    QList<quint16> selectedObjects(quint16 first, quint16 last);

    QString mDefine;
    bool mCanFd;
    bool mClassical;
    // The sub-object's entries from DataType on, appended to text;
    // defaultValue and description, where given, stand for the record's.
    void appendSubInfo(OutputBuffer &out, const ObjectDataBase::SUBINDEX_DATA_T &sub,
                       const QString *defaultValue = nullptr, const QString *description = nullptr);
    // numberText of a default or limit of the item being written, appended
    // on one line.
    void appendNumberText(OutputBuffer &out, quint16 fileType, quint16 projectType, const QString &text);
    // The longest number text that numberText keeps as it stands.
    static constexpr int NumberTextKept = 21;
    // The sub-indices of the object being written that belong to the file.
    QVector<QPair<quint8, const ObjectDataBase::SUBINDEX_DATA_T *>> mSubs;

    // The object or sub-object being written (sub -1: the object), as
    // hints name it.
    quint16 mItemIndex = 0;
    int mItemSub = -1;
};

#endif // EDSGENERATOR_H
