// Build-time helper: reads a PGN/SPN text documentation into line 0 of a new
// J1939 project and saves it as a project file, the form in which the PGN
// import dialog opens its reference sets (the project text form holds no
// parameter groups).
//   zvx_pgnreference <groups_doc.txt> <output file>

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include "doctxtimporter.h"
#include "objectdatabase.h"

namespace {

// The importer traces every line it reads; a build log wants warnings only.
void warningsOnly(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        QTextStream(stderr) << text << "\n";
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(warningsOnly);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral(ZVX_EDITION));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZVX_VERSION));
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "usage: zvx_pgnreference <groups_doc.txt> <output file>\n";
        return 2;
    }

    ObjectDataBase database;
    if (!database.createNewDataBase()
        || !database.setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("2"))) {
        err << "cannot create the project: " << database.getLastErrorString() << "\n";
        return 1;
    }

    DOCTXTImporter importer;
    QStringList errors;
    QObject::connect(&importer, QOverload<QString>::of(&BaseDataImporter::importError), &importer,
                     [&errors](const QString &text) { errors << text; }, Qt::DirectConnection);
    importer.setDatabase(&database);
    importer.setActiveLine(0);
    if (!importer.setImportFileName(args.at(1)) || !importer.startImport() || !importer.wait()) {
        err << "cannot read " << args.at(1) << "\n";
        return 1;
    }
    if (!errors.isEmpty()) {
        err << args.at(1) << ": " << errors.join(QLatin1String("; ")) << "\n";
        return 1;
    }
    // A file that yields no group is no reference set.
    if (database.getPGNs(0, 0, false).isEmpty()) {
        err << args.at(1) << ": no parameter group\n";
        return 1;
    }

    QFile::remove(args.at(2));
    if (!database.saveDataBase(args.at(2))) {
        err << "cannot write " << args.at(2) << ": " << database.getLastErrorString() << "\n";
        return 1;
    }
    // The file is written fresh; the save's backup of an older build
    // output is of no use.
    QFile::remove(args.at(2) + QStringLiteral(".bak"));
    return 0;
}
