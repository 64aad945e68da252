#ifndef CHECKERFIXTURE_H
#define CHECKERFIXTURE_H

// Small projects for the model check tests, built through ObjectDataBase
// from a few lines of text, and the golden finding lists they are held to.
//
// Fixture lines (blank lines and lines starting with # are skipped; values
// with blanks are written in double quotes, @DATA@ stands for the test data
// folder):
//   line N                          add line N
//   gen|j1939|misc key=value ...    project settings
//   desc N key=value ...            description settings of line N
//   obj L IDX VAR|ARRAY|RECORD [name=...]        object IDX (hex) on line L
//   sub L IDX SUB key=value ...     sub-object; keys name type access value
//                                   low up var impl wdte hasdef limit map
//   var L IDX key=value ...         a VAR object with its sub-index 0
//   del L IDX                       delete object IDX
//   pgn L NUM DIR [safe=1]          parameter group (NUM, DIR hex)
//   spn L PGN DIR SPN key=value ... SPN (PGN, DIR hex; SPN decimal); keys
//                                   type impl var bits
//   uds L SID key=value ...         UDS service (SID hex); keys active levels
//   user key=value                  user setting of this program
//   sibling VERSION key=value       user setting of the sibling network tool

#include "modelchecker.h"
#include "objectdatabase.h"

#include <QtTest>

#include <functional>

namespace checkerfixture {

inline QString dataDir()
{
    return QStringLiteral(ZVX_TEST_DATA_DIR "/checker");
}

inline QStringList splitQuoted(const QString &line)
{
    QStringList tokens;
    QString current;
    bool quoted = false;
    bool any = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
        } else if (c == QLatin1Char(' ') && !quoted) {
            if (any || !current.isEmpty())
                tokens << current;
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    if (any || !current.isEmpty())
        tokens << current;
    return tokens;
}

inline QMap<QString, QString> pairs(const QStringList &tokens, int from)
{
    QMap<QString, QString> map;
    for (int i = from; i < tokens.size(); ++i) {
        const int eq = tokens.at(i).indexOf(QLatin1Char('='));
        QString value = tokens.at(i).mid(eq + 1);
        value.replace(QLatin1String("@DATA@"), dataDir());
        map.insert(tokens.at(i).left(eq), value);
    }
    return map;
}

inline ObjectDataBase::SUBINDEX_DATA_T subRecord(const QMap<QString, QString> &f)
{
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = f.value("name", sub.name);
    sub.datatype = quint16(f.value("type", QString::number(sub.datatype)).toUInt(nullptr, 0));
    sub.accesstype = f.value("access", sub.accesstype);
    sub.defaultvalue = f.value("value", sub.defaultvalue);
    sub.lowlimit = f.value("low", sub.lowlimit);
    sub.uplimit = f.value("up", sub.uplimit);
    sub.varname = f.value("var", sub.varname);
    sub.implementation = quint8(f.value("impl", "0").toUInt());
    sub.writedefaulttoeds = quint8(f.value("wdte", "1").toUInt());
    sub.defaultineds = f.value("hasdef", "1") == "1";
    sub.limitineds = f.value("limit", "0") == "1";
    sub.pdomapping = PDOMapping(PDOMapping::PDOMappingType(f.value("map", "0").toUInt()));
    return sub;
}

inline quint32 hex(const QString &text)
{
    return text.toUInt(nullptr, 16);
}

// Builds the fixture lines into the database; fails the test on a line
// that is not understood or not stored.
inline void build(ObjectDataBase &db, const QStringList &fixture)
{
    for (const QString &raw : fixture) {
        const QString text = raw.trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        const QStringList t = splitQuoted(text);
        const QString &cmd = t.at(0);
        bool ok = true;
        if (cmd == "line") {
            ok = db.addNode(quint8(t.at(1).toUInt()), ObjectDataBase::NODE_DATA_T());
        } else if (cmd == "gen" || cmd == "j1939" || cmd == "misc") {
            const auto p = pairs(t, 1);
            for (auto it = p.begin(); it != p.end(); ++it) {
                if (cmd == "gen")
                    ok = ok && db.setGeneralSettingsValue(it.key(), it.value());
                else if (cmd == "j1939")
                    ok = ok && db.setJ1939SettingsValue(it.key(), it.value());
                else
                    ok = ok && db.setMiscSettingsValue(it.key(), it.value());
            }
        } else if (cmd == "desc") {
            db.setDescriptionSettingsLine(quint8(t.at(1).toUInt()));
            const auto p = pairs(t, 2);
            for (auto it = p.begin(); it != p.end(); ++it)
                ok = ok && db.setDescriptionSettingsValue(it.key(), it.value());
            db.setDescriptionSettingsLine(0);
        } else if (cmd == "obj" || cmd == "var") {
            ObjectDataBase::INDEX_DATA_T object;
            const int code = cmd == "var" ? 7 : t.at(3) == "VAR" ? 7 : t.at(3) == "ARRAY" ? 8 : 9;
            object.objecttype = code;
            const auto p = pairs(t, cmd == "var" ? 3 : 4);
            object.name = p.value("name", QStringLiteral("object"));
            ok = db.addIndex(quint8(t.at(1).toUInt()), quint16(hex(t.at(2))), object);
            if (cmd == "var")
                ok = ok && db.addSubIndex(quint8(t.at(1).toUInt()), quint16(hex(t.at(2))), 0, subRecord(p));
        } else if (cmd == "del") {
            ok = db.delIndex(quint8(t.at(1).toUInt()), quint16(hex(t.at(2))), false);
        } else if (cmd == "sub") {
            ok = db.addSubIndex(quint8(t.at(1).toUInt()), quint16(hex(t.at(2))), quint8(t.at(3).toUInt()),
                                subRecord(pairs(t, 4)));
        } else if (cmd == "pgn") {
            ObjectDataBase::PGN pgn;
            pgn.number = hex(t.at(2));
            pgn.direction = quint8(hex(t.at(3)));
            pgn.issafe = pairs(t, 4).value("safe") == "1";
            ok = db.addPGN(quint8(t.at(1).toUInt()), pgn.number, pgn);
        } else if (cmd == "spn") {
            const auto p = pairs(t, 5);
            ObjectDataBase::SPN spn;
            spn.pgnnumber = hex(t.at(2));
            spn.direction = quint8(hex(t.at(3)));
            spn.spnnumber = t.at(4).toUInt();
            spn.datatype = quint16(p.value("type", "5").toUInt(nullptr, 0));
            spn.implementation = quint8(p.value("impl", "2").toUInt());
            spn.varname = p.value("var", QStringLiteral("v%1").arg(spn.spnnumber));
            spn.bitsize = quint16(p.value("bits", "0").toUInt());
            spn.pos = quint8(p.value("pos", "0").toUInt());
            ok = db.addSPN(quint8(t.at(1).toUInt()), spn.pgnnumber, spn.direction, spn.spnnumber, spn);
        } else if (cmd == "uds") {
            const quint8 line = quint8(t.at(1).toUInt());
            const UDS::SID sid = UDS::SID(hex(t.at(2)));
            const auto p = pairs(t, 3);
            db.setUDSServiceActive(line, sid, p.value("active", "1") == "1");
            if (p.contains("levels"))
                db.setUDSServiceUserLevels(line, sid, p.value("levels"));
        } else if (cmd == "user") {
            const auto p = pairs(t, 1);
            QSettings settings;
            for (auto it = p.begin(); it != p.end(); ++it)
                settings.setValue(it.key(), it.value());
        } else if (cmd == "sibling") {
            const auto p = pairs(t, 2);
            QSettings settings(QStringLiteral("Tavrin"), QStringLiteral("CANopen Velmora ") + t.at(1));
            for (auto it = p.begin(); it != p.end(); ++it)
                settings.setValue(it.key(), it.value());
        } else {
            ok = false;
        }
        QVERIFY2(ok, qPrintable(QStringLiteral("fixture line not stored: ") + text));
    }
}

inline QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

// The findings of one check and the number it returned.
struct CheckRun
{
    QStringList findings;
    quint32 errors = 0;

    // The golden form: one finding a line (a line feed inside a finding is
    // written \n), then the error count.
    QString text() const
    {
        QString out;
        for (QString finding : findings)
            out += finding.replace(QLatin1Char('\n'), QLatin1String("\\n")) + QLatin1Char('\n');
        return out + QStringLiteral("errors: %1\n").arg(errors);
    }
};

inline CheckRun run(ModelChecker &checker, const std::function<quint32(ModelChecker &)> &entry)
{
    CheckRun result;
    const auto connection = QObject::connect(&checker, &ModelChecker::newError,
                                             [&result](const QString &finding) { result.findings << finding; });
    result.errors = entry(checker);
    QObject::disconnect(connection);
    return result;
}

// Compares with data/checker/<name>.golden; with ZVX_UPDATE_GOLDEN set the
// file is written instead, for review.
inline void compareGolden(const CheckRun &result, const QString &name)
{
    const QString path = dataDir() + QLatin1Char('/') + name + QStringLiteral(".golden");
    if (qEnvironmentVariableIsSet("ZVX_UPDATE_GOLDEN")) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(result.text().toUtf8());
        return;
    }
    QFile golden(path);
    QVERIFY2(golden.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(path));
    QCOMPARE(result.text(), QString::fromUtf8(golden.readAll()));
}

// A fresh project (line 0) with its user settings cleared.
inline void resetSettings(const QStringList &siblingVersions = {"2.2", "2.3", "2.4"})
{
    QSettings().clear();
    for (const QString &version : siblingVersions)
        QSettings(QStringLiteral("Tavrin"), QStringLiteral("CANopen Velmora ") + version).clear();
}

} // namespace checkerfixture

#endif // CHECKERFIXTURE_H
