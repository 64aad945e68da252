// Build-time helper: turns the text form of a template project into the
// SQLite project file that the desktop program opens for New Project.
//   zvx_projecttemplate <template.qvxt> <output file>

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include "objectdatabase.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral(ZVX_EDITION));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZVX_VERSION));
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "usage: zvx_projecttemplate <template.qvxt> <output file>\n";
        return 2;
    }
    ObjectDataBase database;
    if (!database.fromText(args.at(1))) {
        err << "cannot read " << args.at(1) << ": " << database.getLastErrorString() << "\n";
        return 1;
    }
    QFile::remove(args.at(2));
    if (!database.saveDataBase(args.at(2))) {
        err << "cannot write " << args.at(2) << ": " << database.getLastErrorString() << "\n";
        return 1;
    }
    // The template is written fresh; the save's backup of an older build
    // output is of no use.
    QFile::remove(args.at(2) + QStringLiteral(".bak"));
    return 0;
}
