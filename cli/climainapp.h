#ifndef CLIMAINAPP_H
#define CLIMAINAPP_H

#include "exitstatus.h"
#include "generatormainhandler.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class CLIOutputHandler;

// The console program: opens one project, optionally imports a file and
// applies a modifier file, runs one checked generation, optionally saves,
// and turns the outcome into the exit status.
class CLIMainApp : public QObject
{
    Q_OBJECT

public:
    enum ReturnCode {
        NoError = ExitStatus::NoError,
        SaveFailed = ExitStatus::SaveFailed,
        NoProject = ExitStatus::NoProject,
        OpenFailed = ExitStatus::OpenFailed,
        ParameterError = ExitStatus::ParameterError,
        ImportFailed = ExitStatus::ImportFailed,
        ModifierFailed = ExitStatus::ModifierFailed,
        CheckFailed = ExitStatus::CheckFailed,
        FolderNotWritable = ExitStatus::FolderNotWritable,
        GenerationFailed = ExitStatus::GenerationFailed
    };
    Q_ENUM(ReturnCode)

    CLIMainApp(const QStringList &arguments, CLIOutputHandler *outputHandler,
               QObject *parent = nullptr);

    // The exit status; prints the error line when it is not 0.
    int getReturnCode();
    void printHelp();

    static bool checkProjectFile(const QStringList &arguments, QString &value);
    static bool checkImportFile(const QStringList &arguments, QString &value);
    static bool checkDbModifier(const QStringList &arguments, QString &value);

signals:
    void finished();

public slots:
    void start();
    void generatorFinished(GeneratorMainHandler::GeneratorResult result);

private:
    static bool optionValue(const QStringList &arguments, const QString &option, QString &value);
    void fillArgumentHelpMap();
    void fillErrorStringMap();
    void finish();
    // Why the last project operation failed, as a line of its own.
    void printReason();

    QStringList arguments;
    CLIOutputHandler *outputHandler;
    GeneratorMainHandler *mainHandler;
    QMap<QString, QString> argumentHelpMap;
    QMap<ReturnCode, QString> errorStringMap;
    ReturnCode returnCode = NoError;
    bool finishedEmitted = false;
};

#endif // CLIMAINAPP_H
