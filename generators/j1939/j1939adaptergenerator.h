#ifndef J1939ADAPTERGENERATOR_H
#define J1939ADAPTERGENERATOR_H

#include <QPointer>
#include <QString>

#include "abstractgenerator.h"

class QFileDevice;
class OutputFile;

// Writes gen_j1939_adapter.c and gen_j1939_adapter.cs for .NET test
// programs: the C file defines the application variables of the SPNs of
// line 0 and gives each plain variable a getter getSPN_<n> and a setter
// setSPN_<n>; the C# file imports them from the native library "j1939"
// into the partial class J1939.
class J1939AdapterGenerator : public AbstractGenerator
{
    Q_OBJECT

public:
    J1939AdapterGenerator();
    ~J1939AdapterGenerator() override;

    bool checkWritability() override;
    quint8 startGeneration() override;
    quint8 abortGeneration() override;

    // The writers append to the given open files from now on.
    void setOutputFiles(QFileDevice *cFile, QFileDevice *csFile);

    // Opens both own files and writes their heads; false when either
    // cannot be opened.
    bool prepareOutputFile();
    // The bodies of both files.
    void generateOutput();
    // The C# type of a C type name.
    static QString datatype2cs(const QString &cType);

public slots:
    void doJob() override;

private:
    QPointer<QFileDevice> mCFile;
    QPointer<QFileDevice> mCsFile;
    QPointer<OutputFile> mOwnCFile;
    QPointer<OutputFile> mOwnCsFile;
};

#endif // J1939ADAPTERGENERATOR_H
