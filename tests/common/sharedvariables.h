#ifndef SHAREDVARIABLES_H
#define SHAREDVARIABLES_H

// Variables that two or more holders of a saved project share, read from
// the file with SQLite itself, and the variables the model check names in
// its warnings about shared variables: a test that saves a project after
// an import compares the two, so no road leaves a shared variable that the
// check does not name.

#include "modelchecker.h"
#include "objectdatabase.h"

#include <QHash>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>

namespace SharedVariables {

// The application variables of sub-indices (implementation 2) and the
// variables of SPNs and raw CAN signals of every line (not managed), by
// name without blanks: those of two or more holders, sorted.
inline QStringList inFile(const QString &path)
{
    QHash<QString, int> holders;
    const QString connection = QUuid::createUuid().toString();
    {
        QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        file.setDatabaseName(path);
        file.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (file.open()) {
            QList<int> lines;
            QSqlQuery nodes(QStringLiteral("SELECT nodeId FROM Nodes"), file);
            while (nodes.next()) {
                if (nodes.value(0).toInt() < 254)
                    lines << nodes.value(0).toInt();
            }
            static const QRegularExpression space(QStringLiteral("\\s"));
            for (const int line : lines) {
                for (const QString &statement :
                     {QStringLiteral("SELECT varname FROM SubObjects%1 WHERE implementation = 2"),
                      QStringLiteral("SELECT varname FROM SPNs%1 WHERE implementation <> 0"),
                      QStringLiteral("SELECT varname FROM DataElements%1 WHERE implementation <> 0")}) {
                    QSqlQuery query(statement.arg(line), file);
                    while (query.next()) {
                        const QString name = query.value(0).toString().remove(space);
                        if (!name.isEmpty())
                            ++holders[name];
                    }
                }
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    QStringList shared;
    for (auto it = holders.constBegin(); it != holders.constEnd(); ++it) {
        if (it.value() > 1)
            shared << it.key();
    }
    shared.sort();
    return shared;
}

// The model check of the project in the file: the variables its warnings
// name as shared, sorted.
inline QStringList warned(const QString &path)
{
    ObjectDataBase db;
    if (!db.openDataBase(path, true))
        return {QStringLiteral("(not opened)")};
    ModelChecker checker;
    QSignalSpy spy(&checker, &ModelChecker::newError);
    checker.startGlobalCheck(&db);
    static const QRegularExpression warning(QStringLiteral("^Warning: The variable '(.*)' is held by \\d+ holders: "));
    QStringList shared;
    for (const QList<QVariant> &finding : spy) {
        const QRegularExpressionMatch match = warning.match(finding.at(0).toString());
        if (match.hasMatch())
            shared << match.captured(1);
    }
    shared.sort();
    return shared;
}

} // namespace SharedVariables

#endif // SHAREDVARIABLES_H
