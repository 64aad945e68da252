#include "modelchecker.h"
#include "modelchecker_numbers.h"

#include "cnames.h"
#include "helper.h"
#include "objectdatabase.h"
#include "wordset.h"

#include <QCoreApplication>
#include <algorithm>
#include <unordered_map>
#include <vector>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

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
    checkSharedVariables(lines, count);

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

void ModelChecker::checkSharedVariables(const QList<quint8> &lines, quint32 &count)
{
    // The generated files of one device share one C name space: each
    // variable of a plain name or of an array element that an SPN or raw
    // CAN signal names is declared once in gen_extern_decl.h, with the C
    // type of the first signal that names it, and the object dictionary
    // takes the address of an application variable as of its object's
    // type. A signal of another C type than another signal or object of
    // that name cannot share the variable. Expressions (&, ., ->) are the
    // application's and not declared.
    // Where a variable is named: an object's sub-index, an SPN or a raw CAN
    // signal of a line. Its text is made only for a message that names it.
    struct Place
    {
        enum Kind { Object, Spn, Signal } kind;
        quint8 line;
        quint32 first;  // index, PGN or CAN-ID
        quint32 second; // sub-index or SPN
        QString signal; // the signal's name as the message gives it
        QString text() const
        {
            QString where;
            switch (kind) {
            case Object:
                where = tr("Line %1, object 0x%2-0x%3: ")
                            .arg(line)
                            .arg(objectIndexText(quint16(first)), subIndexText(quint8(second)));
                break;
            case Spn:
                where = tr("Line %1, PGN %2, SPN %3: ").arg(line).arg(first).arg(second);
                break;
            case Signal:
                where = tr("Line %1, CAN-ID 0x%2, signal %3: ").arg(line).arg(QString::number(first, 16), signal);
                break;
            }
            where.chop(2); // ": "
            return where;
        }
    };
    // The first holder of a variable by the variable's base name; its C
    // type is made only where another holder's is compared with it.
    struct First
    {
        Place where;
        quint16 datatype;
        quint16 bitSize;
        bool signal;
        QString type() const
        {
            // A signal's variable is of the type its stack writes into it,
            // an object's of the type its dictionary holds.
            QString array;
            const QString name = signal ? CNames::signalType(datatype, bitSize, &array)
                                        : CNames::declaredType(datatype, bitSize, &array);
            return name + array;
        }
    };
    using Firsts = std::unordered_map<QStringView, First, WordLookup::ViewHash>;
    // The base names the two maps' keys are views of.
    std::vector<QString> baseNames;
    Firsts declared; // by an SPN or signal
    Firsts objects;  // by a CANopen object
    // Every holder of one variable (a plain name, or one whole expression:
    // "block[0].state" and "block[1].state" are two variables of one
    // structure), in the order the variables are first met, each with its
    // holders in the order they are met; a variable of two holders is
    // named in a warning unless its types were refused.
    struct Holders
    {
        QString variable;
        Place first;
        std::vector<Place> more;
    };
    std::vector<Holders> holders;
    // By variable, a view of Holders::variable (whose text stays where it
    // is when the vector moves its elements).
    std::unordered_map<QStringView, size_t, WordLookup::ViewHash> holderAt;
    QSet<QString> refused;
    const auto use = [&](const Place &where, const QString &varname, quint16 datatype, quint32 bits, bool signal) {
        // White space (as \s matches it) is no part of the variable.
        static const QRegularExpression space(QStringLiteral("\\s"));
        const bool spaced = std::any_of(varname.cbegin(), varname.cend(), [](QChar c) {
            return c == QLatin1Char(' ') || (c.unicode() >= 0x09 && c.unicode() <= 0x0D);
        });
        const QString variable = spaced ? QString(varname).remove(space) : varname;
        if (variable.isEmpty())
            return;
        const auto held = holderAt.find(QStringView(variable));
        if (held == holderAt.end()) {
            holders.push_back({variable, where, {}});
            holderAt.emplace(QStringView(holders.back().variable), holders.size() - 1);
        } else {
            holders[held->second].more.push_back(where);
        }

        const QStringView name = QStringView(varname).trimmed();
        int open = -1;
        for (int i = 0; i < name.size(); ++i) {
            const QChar c = name.at(i);
            if (c == QLatin1Char('&') || c == QLatin1Char('.') || c == QLatin1Char('*'))
                return;
            if (c == QLatin1Char('[') && open < 0)
                open = i;
        }
        const QStringView base = open < 0 ? name : name.left(open);
        const quint16 bitSize = quint16(qMin<quint32>(bits, 0xFFFF));
        const First *others[2];
        int otherCount = 0;
        const auto declaredIt = declared.find(base);
        if (declaredIt != declared.end())
            others[otherCount++] = &declaredIt->second;
        if (signal) {
            const auto objectIt = objects.find(base);
            if (objectIt != objects.end())
                others[otherCount++] = &objectIt->second;
        }
        if (otherCount > 0) {
            const QString type = First{where, datatype, bitSize, signal}.type();
            for (int i = 0; i < otherCount; ++i) {
                const First &other = *others[i];
                const QString otherType = other.type();
                if (otherType == type)
                    continue;
                reportError(ErrorPrefix + where.text() + QStringLiteral(": ")
                                + tr("The variable '%1' is also the variable of %2, which is of the type %3, not %4: "
                                     "one variable has one type.")
                                      .arg(base.toString().toHtmlEscaped(), other.where.text(),
                                           otherType.toHtmlEscaped(), type.toHtmlEscaped()),
                            count);
                refused.insert(variable);
                return;
            }
        }
        Firsts &firsts = signal ? declared : objects;
        if (firsts.find(base) == firsts.end()) {
            baseNames.push_back(base.toString());
            firsts.emplace(QStringView(baseNames.back()), First{where, datatype, bitSize, signal});
        }
    };
    const quint8 receive = 0x77, transmit = 0x55;
    for (quint8 l : lines) {
        const int type = int(checknumbers::decimal(db->getGeneralSettingsValue(QStringLiteral("line%1type").arg(l))));
        if (type == 1 || type == 5) {
            const QList<ObjectDataBase::VariableSub> subs = db->getLineVariableSubs(l, 0x1000);
            holders.reserve(holders.size() + size_t(subs.size()));
            holderAt.reserve(holderAt.size() + size_t(subs.size()));
            for (const ObjectDataBase::VariableSub &sub : subs)
                use({Place::Object, l, sub.index, sub.subIndex, QString()},
                    Helper::substituteVariables(sub.varname, sub.index, sub.subIndex), sub.datatype,
                    quint32(sub.size) * 8, false);
        }
        for (quint8 direction : {receive, transmit}) {
            if (type == 2 || type == 5) {
                for (const ObjectDataBase::PGNWithSPNs &group : db->getPGNsWithSPNs(l, direction, 0, 0xFFFFFFFFu)) {
                    for (const ObjectDataBase::SPN &spn : group.spns) {
                        if (spn.implementation != 0)
                            use({Place::Spn, l, group.number, spn.spnnumber, QString()}, spn.varname, spn.datatype,
                                spn.bitsize, true);
                    }
                }
            }
            if (type == 4) {
                for (const ObjectDataBase::CANIDWithElements &message : db->getCANIDsWithElements(l, direction)) {
                    for (const ObjectDataBase::DataElement &element : message.elements) {
                        if (element.implementation == 0)
                            continue;
                        const QString signal =
                            element.name.trimmed().isEmpty()
                                ? QString::number(element.number)
                                : (QLatin1Char('"') + element.name + QLatin1Char('"')).toHtmlEscaped();
                        use({Place::Signal, l, message.id, 0, signal}, element.varname, element.datatype,
                            element.bitsize, true);
                    }
                }
            }
        }
    }
    for (const Holders &variableHolders : holders) {
        const QString &variable = variableHolders.variable;
        if (variableHolders.more.empty() || refused.contains(variable))
            continue;
        QStringList held;
        held << variableHolders.first.text();
        for (const Place &place : variableHolders.more)
            held << place.text();
        report(WarningPrefix
               + tr("The variable '%1' is held by %2 holders: %3. They read and write one variable; give each its "
                    "own name unless they share it on purpose.")
                     .arg(variable.toHtmlEscaped())
                     .arg(held.size())
                     .arg(held.join(QLatin1String("; "))));
    }
}
