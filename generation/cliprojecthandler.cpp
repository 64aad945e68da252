#include "cliprojecthandler.h"

#include "databasemodifier.h"
#include "generatormainhandler.h"
#include "objectdatabase.h"
#include "opennotes.h"
#include "projectconverter.h"
#include "regularfile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <limits>
#include <memory>

#include "csvimporter.h"
#include "edsimporter.h"
#include "freeheap.h"

CliProjectHandler::CliProjectHandler(ObjectDataBase *database, GeneratorMainHandler *handler,
                                     QObject *parent)
    : QObject(parent)
    , mDataBase(database)
    , mHandler(handler)
{
}

CliProjectHandler::~CliProjectHandler() = default;

bool CliProjectHandler::fail(const char *operation, const QString &error)
{
    mLastError = error;
    qDebug() << operation << error;
    return false;
}

bool CliProjectHandler::openProject(QString filePath)
{
    qDebug() << Q_FUNC_INFO << filePath;

    const QFileInfo given(filePath);
    if (filePath.isEmpty() || !given.exists())
        return fail(Q_FUNC_INFO, tr("The project file \"%1\" does not exist.").arg(filePath));
    if (!mDataBase)
        return fail(Q_FUNC_INFO, tr("No project database to open \"%1\" in.").arg(filePath));

    const QString path = QDir::cleanPath(given.absoluteFilePath());

    if (path.endsWith(QLatin1String("qvxt"))) {
        if (!openTextBasedProject(path)) {
            // The database's text names the file and the reason.
            const QString reason = mDataBase->getLastErrorString();
            return fail(Q_FUNC_INFO, reason.isEmpty()
                                         ? tr("The project text file \"%1\" could not be read.").arg(path)
                                         : reason);
        }
    } else if (!openSqlBasedProject(path)) {
        return fail(Q_FUNC_INFO, tr("The project file \"%1\" could not be opened: %2")
                                     .arg(path, mDataBase->getLastErrorString()));
    }

    ProjectConverter::correctOpenedProject(mDataBase.data(), QCoreApplication::applicationName());

    const QFileInfo opened(path);
    mOutputDirectory = opened.absolutePath();
    mProjectName = opened.completeBaseName();
    mProjectFilePath = path;
    if (mHandler)
        mHandler->openProject(mDataBase, mOutputDirectory, mProjectName);

    mDataBase->setGeneralSettingsValue(QStringLiteral("new_init_structure"), QStringLiteral("1"));
    mLastError.clear();
    return true;
}

bool CliProjectHandler::openTextBasedProject(QString path)
{
    return mDataBase && mDataBase->fromText(path);
}

bool CliProjectHandler::openSqlBasedProject(QString path)
{
    return mDataBase && mDataBase->openDataBase(path, true);
}

bool CliProjectHandler::setImportFile(QString path, bool acceptIcsv)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists())
        return fail(Q_FUNC_INFO, tr("The import file \"%1\" does not exist.").arg(path));

    QString suffix = file.suffix().toLower();
    if (acceptIcsv && suffix == QLatin1String("icsv"))
        suffix = QStringLiteral("csv");
    if (suffix != QLatin1String("csv") && suffix != QLatin1String("eds") && suffix != QLatin1String("dcf"))
        return fail(Q_FUNC_INFO, acceptIcsv
                        ? tr("\"%1\" cannot be imported: only csv, icsv, eds and dcf files are.").arg(path)
                        : tr("\"%1\" cannot be imported: only csv, eds and dcf files are.").arg(path));
    if (!mDataBase)
        return fail(Q_FUNC_INFO, tr("No project database to import \"%1\" into.").arg(path));

    std::unique_ptr<BaseDataImporter> importer;
    if (suffix == QLatin1String("csv"))
        importer = std::make_unique<CsvImporter>();
    else
        importer = std::make_unique<EDSImporter>();

    importer->setActiveLine(0);
    importer->setDatabase(mDataBase.data());
    importer->setIndexRange(0x1000, 0xBFFF);
    // Only tested here as the reading layer finds it, nothing behind the
    // name opened, and refused with that layer's reason: the import opens
    // it once and reads it only as a regular file, so a FIFO put at the
    // name meanwhile is refused there.
    QString refusal;
    if (!RegularFile::check(path, std::numeric_limits<qint64>::max(), refusal))
        return fail(Q_FUNC_INFO, tr("The import file \"%1\" cannot be read: %2").arg(path, refusal));
    if (!importer->setImportFileName(path))
        return fail(Q_FUNC_INFO, tr("The import file \"%1\" cannot be read.").arg(path));

    // The error comes from the import thread while this thread waits.
    QString importError;
    connect(importer.get(), qOverload<QString>(&BaseDataImporter::importError), importer.get(),
            [&importError](const QString &error) { importError = error; }, Qt::DirectConnection);

    mImportNotes.clear();
    if (!importer->startImport())
        return fail(Q_FUNC_INFO, tr("The import of \"%1\" could not be started.").arg(path));
    importer->wait();

    // What the import could not take or filled in, for the user to see
    // beside a successful import.
    if (auto *csv = qobject_cast<CsvImporter *>(importer.get()))
        mImportNotes = csv->getWarnings();
    else if (auto *eds = qobject_cast<EDSImporter *>(importer.get()))
        mImportNotes = eds->getWarnings();
    importer.reset();
    // The import thread parsed the whole file in a heap of its own, which
    // the C library keeps for that thread after it has ended: given back
    // now, the check and the save that follow in this thread do not add
    // their memory to it.
    zvxos::releaseFreeHeap();

    if (!importError.isEmpty())
        return fail(Q_FUNC_INFO, importError);
    mLastError.clear();
    return true;
}

bool CliProjectHandler::applyDbModifier(QString path)
{
    DatabaseModifier modifier(mDataBase.data());
    if (modifier.setModifierFile(path) && modifier.applyModifierFile()) {
        mLastError.clear();
        return true;
    }
    const QString lineError = modifier.getLastError();
    const QString fileError = modifier.fileError();
    if (!fileError.isEmpty())
        return fail(Q_FUNC_INFO, tr("The modifier file \"%1\" was not applied: %2").arg(path, fileError));
    return fail(Q_FUNC_INFO, lineError.isEmpty()
                                 ? tr("The modifier file \"%1\" was not applied.").arg(path)
                                 : tr("The modifier file \"%1\" was not applied at the line \"%2\".")
                                       .arg(path, lineError));
}

bool CliProjectHandler::saveProject()
{
    if (!mDataBase)
        return fail(Q_FUNC_INFO, tr("No project to save."));
    if (!mDataBase->saveDataBase(QString())) {
        QString reason = tr("The project could not be saved: %1").arg(mDataBase->getLastErrorString());
        // The way on, as the desktop program names its own: a new run
        // opens the file as the other program left it.
        if (mDataBase->projectFileChangedByOther())
            reason += QLatin1Char(' ')
                + tr("Run the command again to make its changes to the file as it is now.");
        return fail(Q_FUNC_INFO, reason);
    }
    mLastError.clear();
    return true;
}

QStringList CliProjectHandler::importNotes() const
{
    return mImportNotes;
}

QStringList CliProjectHandler::openNotes() const
{
    return OpenNotes::of(mDataBase.data());
}

QString CliProjectHandler::textFormLossNotice() const
{
    return mDataBase ? mDataBase->textFormLossNotice() : QString();
}

QString CliProjectHandler::outputDirectory() const
{
    return mOutputDirectory;
}

QString CliProjectHandler::projectName() const
{
    return mProjectName;
}

QString CliProjectHandler::projectFilePath() const
{
    return mProjectFilePath;
}

QString CliProjectHandler::lastError() const
{
    return mLastError;
}
