/*
 * Reads three object lists of an INI file into one vector, sorts it and logs under which section
 * name each object is looked up. Both methods share one QSettings object, which collectObjects()
 * creates afresh and readObjectList() creates on demand when called on its own. An index that
 * stands in several lists is kept and logged several times.
 */
#include "concisedcfcreator.h"

#include <QDebug>
#include <QSettings>

#include <algorithm>
#include <cstdio>

ConciseDcfCreator::ConciseDcfCreator(const QString& path)
    : mPath(path)
{
}

ConciseDcfCreator::~ConciseDcfCreator() = default;

bool ConciseDcfCreator::readObjectList(QVector<quint16>& indices, const QString& section)
{
    if (!mSettings) {
        mSettings = std::make_unique<QSettings>(mPath, QSettings::IniFormat);
        mSettings->setIniCodec("UTF-8");
    }
    mSettings->beginGroup(section);
    // The count may be written in decimal, octal (leading 0) or hexadecimal (0x).
    bool ok = false;
    // A missing count reads as 0 and so does text that is no number; "0x10" gives 16 entries,
    // "010" gives 8.
    int count = mSettings->value(QStringLiteral("SupportedObjects"), 0).toString().toInt(&ok, 0);
    if (!ok)
        count = 0;
    for (int i = 1; i <= count; ++i) {
        const QByteArray entry =
            mSettings->value(QString::number(i)).toString().toLatin1();
        unsigned int index = 0;
        // Entries without the 0x prefix are skipped: "0x1000" appends 4096, "1000" appends
        // nothing.
        if (std::sscanf(entry.constData(), "0x%x", &index) == 1)
            indices.append(quint16(index));
    }
    mSettings->endGroup();
    return true;
}

bool ConciseDcfCreator::collectObjects()
{
    mSettings = std::make_unique<QSettings>(mPath, QSettings::IniFormat);
    mSettings->setIniCodec("UTF-8");

    QVector<quint16> indices;
    readObjectList(indices, QStringLiteral("MandatoryObjects"));
    readObjectList(indices, QStringLiteral("OptionalObjects"));
    readObjectList(indices, QStringLiteral("ManufacturerObjects"));
    std::sort(indices.begin(), indices.end());

    for (quint16 index : qAsConst(indices)) {
        QString section = QString::number(index, 16);
        mSettings->beginGroup(section);
        const bool named = mSettings->contains(QStringLiteral("ParameterName"));
        mSettings->endGroup();
        // The lowercase name, such as "1a00", is tried first; without a ParameterName there,
        // "1A00" is taken without a further check.
        if (!named)
            section = section.toUpper();
        qDebug().noquote() << QStringLiteral("Concise DCF: object 0x%1 in section %2")
                                  .arg(index, 4, 16, QLatin1Char('0'))
                                  .arg(section);
    }
    return false;
}
