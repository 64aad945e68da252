#ifndef EXTDECLGENERATOR_H
#define EXTDECLGENERATOR_H

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>

#include "abstractgenerator.h"
#include "objectdatabase.h"

class QFileDevice;
class OutputFile;

// Writes gen_extern_decl.h and gen_var_decl.c: one extern declaration and
// one definition of every application variable that an SPN or a raw CAN
// data element names (implementation kind other than 0), grouped by line,
// parameter group and CAN identifier. The definitions stand inside
// "#ifdef ZVX_USE_GENERATED_VARIABLES" for applications that do not define
// the variables themselves.
//
// Both files are replaced together or not at all. The writers are public:
// another generator can hand over its own open files with setOutputFiles.
class ExtDeclGenerator : public AbstractGenerator
{
    Q_OBJECT

public:
    ExtDeclGenerator();
    ~ExtDeclGenerator() override;

    // The stack generation the files are written for.
    enum class Dialect { Classic, V4 };
    Dialect dialect() const { return mDialect; }

    bool checkWritability() override;
    quint8 startGeneration() override;
    quint8 abortGeneration() override;

    // The writers append to the given open files from now on (either may be
    // null); they stay with their owner, who also closes them. Call
    // prepareDeclarations first.
    void setOutputFiles(QFileDevice *externDecl, QFileDevice *varDecl);

    // Empties the declared names and reads what the definitions need of the
    // project (array lengths, the variables gen_sdg.c defines).
    void prepareDeclarations();
    // Opens the generator's own two files and writes their opening texts;
    // false when either cannot be opened.
    bool prepareOutputFile();
    // The opening texts of both files.
    QString externDeclHead() const;
    QString varDeclHead() const;
    // The grouped declarations of every line and the end of the conditional
    // block of gen_var_decl.c; always true.
    bool declareExternVariables(bool multiLine);
    // At most one declaration line in each file for the variable the record
    // names.
    void declareVariable(ObjectDataBase::SPN spn);

public slots:
    void doJob() override;

protected:
    explicit ExtDeclGenerator(Dialect dialect);

private:
    QString outputPath(const char *fileName) const;
    QString banner(const char *text) const;
    QString dataTypeHeader() const;
    static void write(QFileDevice *file, const QString &text);
    // Both files' group comment, written before the group's members.
    void writeGroupComment(const QString &comment);
    void declarePgnGroup(quint8 line, quint32 pgn, quint8 direction);
    void declareCanIdGroup(quint8 line, quint32 canId, quint8 direction);

    const Dialect mDialect = Dialect::Classic;
    QPointer<QFileDevice> externDeclFile;
    QPointer<QFileDevice> varDeclFile;
    QPointer<OutputFile> mOwnExternDecl;
    QPointer<OutputFile> mOwnVarDecl;
    // Names declared in the current job (plain names and array base names).
    QSet<QString> declaredVariables;
    // Arrays' lengths from their constant element indexes.
    QHash<QString, quint32> mArrayLengths;
    // Variables that gen_sdg.c defines: gen_var_decl.c leaves them out.
    QSet<QString> mSafetyVariables;
};

#endif // EXTDECLGENERATOR_H
