#include "stagingimport.h"

#include "basedataimporter.h"
#include "objectdatabase.h"

#include <QDebug>
#include <QDialog>
#include <QFileInfo>
#include <QProgressBar>
#include <QProgressDialog>

StagingImport::StagingImport(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("stagingImport"));
}

StagingImport::~StagingImport()
{
    release();
}

ObjectDataBase *StagingImport::resetStagingLine()
{
    if (!mDatabase) {
        auto *db = new ObjectDataBase;
        if (!db->createNewDataBase()) {
            qWarning() << "staging database:" << db->getLastErrorString();
            delete db;
            return nullptr;
        }
        mDatabase = db;
    }
    mDatabase->delNode(StagingLine);
    mDatabase->addNode(StagingLine, ObjectDataBase::NODE_DATA_T());
    return mDatabase;
}

void StagingImport::keep(BaseDataImporter *importer)
{
    releaseImporter();
    mImporter = importer;
}

void StagingImport::releaseImporter()
{
    if (!mImporter)
        return;
    // The importer runs on a thread of its own and writes into the staging
    // database; it is released only after its run has ended.
    BaseDataImporter *importer = mImporter.data();
    mImporter = nullptr;
    importer->disconnect();
    importer->wait();
    delete importer;
}

void StagingImport::release()
{
    releaseImporter();
    delete mDatabase;
    mDatabase = nullptr;
}

bool StagingImport::isProjectFile(const QString &path)
{
    const QString name = QFileInfo(path).fileName().toLower();
    return name.endsWith(QLatin1String(".qvxp")) || name.endsWith(QLatin1String(".qvxp.bak"));
}

bool StagingImport::isDocumentationFile(const QString &path)
{
    const QFileInfo file(path);
    return lastSuffix(path) == QLatin1String("txt") && file.baseName().contains(QLatin1String("doc"));
}

QString StagingImport::lastSuffix(const QString &path)
{
    return QFileInfo(path).suffix().toLower();
}

quint32 StagingImport::cNumber(const QString &text)
{
    return text.trimmed().toUInt(nullptr, 0);
}

QProgressDialog *StagingImport::createProgressWindow(QDialog *dialog, const QString &text)
{
    auto *window = new QProgressDialog(dialog);
    // The text is the bar's own, centred on the busy indicator.
    auto *bar = new QProgressBar(window);
    bar->setFormat(text);
    bar->setTextVisible(true);
    bar->setAlignment(Qt::AlignCenter);
    window->setBar(bar);
    window->setRange(0, 0);
    window->setValue(0);
    window->setCancelButton(nullptr);
    window->setWindowFlags(window->windowFlags() | Qt::FramelessWindowHint);
    window->setWindowModality(Qt::WindowModal);
    window->setAttribute(Qt::WA_NoSystemBackground);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = window->font();
    font.setBold(true);
    window->setFont(font);
    // A progress dialog shows itself some time after it is made unless it
    // is reset; this one is shown only by a workbook Read.
    window->reset();
    window->close();
    return window;
}
