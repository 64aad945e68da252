#include "modelchecker.h"
#include "modelchecker_numbers.h"

#include "cnames.h"
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QRegularExpression>

// The check of the settings that concern the project as a whole.

namespace {

// The lines of the project for this check: node numbers 0 to 31.
QList<quint8> projectLines(ObjectDataBase *db)
{
    QList<quint8> lines;
    for (quint8 node : db->getNodes()) {
        if (node <= 31)
            lines << node;
    }
    return lines;
}

// A security level goes into the generated C table as it is written, so
// it must be an integer literal or an identifier (blanks around it allowed).
bool isCLevel(const QString &item)
{
    static const QRegularExpression level(QStringLiteral(
        "^\\s*(0[xX][0-9A-Fa-f]+[uUlL]*|[0-9]+[uUlL]*|[A-Za-z_][A-Za-z0-9_]*)\\s*$"));
    return level.match(item).hasMatch();
}

} // namespace

quint32 ModelChecker::startGlobalCheck(ObjectDataBase *database)
{
    db = database;
    countedTableRows.clear();
    quint32 count = 0;
    const QList<quint8> lines = projectLines(db);

    // UDS server and client on one line.
    const bool server =
        quint8(checknumbers::decimal(db->getGeneralSettingsValue(QStringLiteral("udsserver_supported")))) != 0;
    const bool client =
        quint8(checknumbers::decimal(db->getGeneralSettingsValue(QStringLiteral("udsclient_supported")))) != 0;
    const QString udsError =
        ProjectErrorPrefix + tr("UDS server and UDS client together on one line is not possible.");
    if (server && client) {
        if (lines.size() == 1) {
            reportError(udsError, count);
        } else {
            for (quint8 l : lines) {
                const auto lineValue = [this, l](const char *item) {
                    return quint8(checknumbers::cSigned(db->getGeneralSettingsValueLine(QLatin1String(item), l)));
                };
                if (lineValue("uds_server_active") != 0 && lineValue("uds_client_cnt") != 0) {
                    reportError(udsError, count);
                    break;
                }
            }
        }
    }

    // Settings the generators write as C: the indication function names
    // (fct_... and usdo_..._function) and the application's header names.
    for (const QString &key : db->getGeneralSettingsKeys()) {
        const QString value = db->getGeneralSettingsValue(key);
        const bool function = key.startsWith(QLatin1String("fct_"))
            || (key.startsWith(QLatin1String("usdo_")) && key.endsWith(QLatin1String("_function")));
        if (function && !CNames::isFunctionSetting(value))
            reportError(ProjectErrorPrefix
                            + tr("The setting %1 holds '%2', which is no C function name (an identifier that is "
                                 "no keyword).")
                                  .arg(key, value.toHtmlEscaped()),
                        count);
        else if (key == QLatin1String("applicationheader") && !CNames::isHeaderSetting(value.trimmed()))
            reportError(ProjectErrorPrefix
                            + tr("The setting %1 holds '%2', which cannot be written as a header name (a line "
                                 "break, a quote, an angle bracket or a comment mark).")
                                  .arg(key, value.toHtmlEscaped()),
                        count);
    }

    // Stack sources that projects of older tool versions must add to their build.
    const QString previous = db->getMiscSettingsValue(QStringLiteral("PreviousToolVersion"));
    if (!previous.isEmpty()) {
        const QStringList parts = previous.split(QLatin1Char('.'));
        const quint8 major = quint8(checknumbers::decimal(parts.value(0)));
        const quint8 minor = quint8(checknumbers::decimal(parts.value(1))); // no minor part reads as 0
        const bool canopenEdition = QCoreApplication::applicationName() == QLatin1String("CANopen Corvane");
        if (major == 3 && minor <= 6) {
            report(HintPrefix
                   + (canopenEdition ? tr("Add <font color='red'>co_common.c and co_memcpy.c</font> to your "
                                          "project or Makefile.")
                                     : tr("Add <font color='red'>co_common.c, co_memcpy.c and co_mapping.c</font> "
                                          "to your project or Makefile.")));
            db->setMiscSettingsValue(QStringLiteral("PreviousToolVersion"), QString());
        } else if (major == 3 && minor <= 8) {
            report(HintPrefix
                   + (canopenEdition
                          ? tr("Add <font color='red'>co_memcpy.c</font> to your project or Makefile.")
                          : tr("Add <font color='red'>co_memcpy.c and co_mapping.c</font> to your project or "
                               "Makefile.")));
            if (server || client)
                report(HintPrefix + tr("Add <font color='red'>uds_init.c</font> to your project or Makefile."));
            db->setMiscSettingsValue(QStringLiteral("PreviousToolVersion"), QString());
        }
    }

    if (checknumbers::cUnsigned32(db->getGeneralSettingsValue(QStringLiteral("sdo_blocktransfer_block_size"))) > 127)
        reportError(ProjectErrorPrefix + tr("CANopen SDO block size may not exceed 127."), count);

    if (db->getGeneralSettingsValue(QStringLiteral("co_timer_interval")).isEmpty())
        reportError(ProjectErrorPrefix + tr("Timer interval not set in Common Settings -> Hardware/Target."), count);

    checkLineTableNames(lines, count);

    // Security levels that would not compile in the generated tables; the
    // text is kept as the user entered it.
    for (quint8 l : lines) {
        for (int sid = 0x10; sid <= 0xFE; ++sid) {
            if (!db->isUDSServiceActive(l, UDS::SID(sid)))
                continue;
            const QString levels = db->getUDSServiceUserLevels(l, UDS::SID(sid));
            if (levels.isEmpty())
                continue;
            const QStringList items = levels.split(QLatin1Char(','));
            if (std::all_of(items.begin(), items.end(), isCLevel))
                continue;
            report(StrongWarningPrefix
                   + tr("Line %1, UDS service 0x%2: the security levels '%3' are not C integer literals or "
                        "identifiers.")
                         .arg(QString::number(l), QStringLiteral("%1").arg(sid, 2, 16, QLatin1Char('0')),
                              levels.toHtmlEscaped()));
        }
    }
    return count;
}
