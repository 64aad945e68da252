#ifndef DBCTESTHELPER_H
#define DBCTESTHELPER_H

// Helpers of the DBC import tests: a DBC text in a file, a project with the
// staging line 255, and readable dumps of what an import stored.

#include "objectdatabase.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <memory>

inline QString dbcData(const char *name)
{
    return QStringLiteral(ZVX_TEST_DATA_DIR "/") + QLatin1String(name);
}

// Writes the text to a new file of the folder, in the named encoding.
inline QString writeDbc(const QTemporaryDir &dir, const QString &text, const char *codec = "UTF-8",
                        const QByteArray &bom = QByteArray())
{
    static int count = 0;
    const QString path = dir.filePath(QStringLiteral("file%1.dbc").arg(++count));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bom + QTextCodec::codecForName(codec)->fromUnicode(text));
    return path;
}

// A new project with line 0 and the staging line 255.
inline std::unique_ptr<ObjectDataBase> newProject()
{
    std::unique_ptr<ObjectDataBase> db(new ObjectDataBase);
    if (!db->createNewDataBase() || !db->addNode(255, ObjectDataBase::NODE_DATA_T()))
        qFatal("cannot create the project");
    return db;
}

// Every CAN identifier of a line with its data elements, one per line:
// "id name cycle direction count | number:name:pos:bits:type:impl:varname ...".
inline QStringList dumpCANIDs(ObjectDataBase &db, quint8 line)
{
    QStringList out;
    for (quint32 id : db.getCANIDs(line, 0)) {
        for (quint8 direction : {quint8(0x55), quint8(0x77)}) {
            ObjectDataBase::CANID c;
            if (!db.getCANIDData(line, id, direction, c))
                continue;
            QString text = QStringLiteral("%1 %2 %3 %4 %5 |")
                               .arg(id, 0, 16)
                               .arg(c.name)
                               .arg(c.cycletime_ms)
                               .arg(direction, 0, 16)
                               .arg(c.mappingcount);
            for (quint32 number : db.getDataElements(line, id, direction)) {
                ObjectDataBase::DataElement e;
                db.getDataElementData(line, id, direction, number, e);
                text += QStringLiteral(" %1:%2:%3:%4:%5:%6:%7")
                            .arg(number)
                            .arg(e.name)
                            .arg(e.pos)
                            .arg(e.bitsize)
                            .arg(e.datatype)
                            .arg(e.implementation)
                            .arg(e.varname);
            }
            out << text;
        }
    }
    return out;
}

// Every transmit parameter group of a line with its SPNs in position order:
// "pgn name prio cycle count desc | spn:pos:name:type:impl:varname:bits:default:desc ...".
inline QStringList dumpPGNs(ObjectDataBase &db, quint8 line)
{
    QStringList out;
    for (quint32 number : db.getPGNs(line, 0x55, false)) {
        ObjectDataBase::PGN p;
        db.getPGNData(line, number, 0x55, p);
        QString text = QStringLiteral("%1 %2 %3 %4 %5 %6 |")
                           .arg(number, 0, 16)
                           .arg(p.name)
                           .arg(p.priority)
                           .arg(p.cycletime_ms)
                           .arg(p.mappingcount)
                           .arg(p.desc);
        for (quint32 spn : db.getSPNs(line, number, 0x55)) {
            ObjectDataBase::SPN s;
            db.getSPNData(line, number, 0x55, spn, s);
            text += QStringLiteral(" %1:%2:%3:%4:%5:%6:%7:%8:%9")
                        .arg(spn)
                        .arg(s.pos)
                        .arg(s.name)
                        .arg(s.datatype)
                        .arg(s.implementation)
                        .arg(s.varname)
                        .arg(s.bitsize)
                        .arg(s.defaultvalue)
                        .arg(s.desc);
        }
        out << text;
    }
    return out;
}

#endif // DBCTESTHELPER_H
