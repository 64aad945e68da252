// Settings modifier files: each "table:item:value" line sets one general or
// J1939 setting of the project through the settings setters.

#include "databasemodifier.h"

#include "edsparser.h"
#include "objectdatabase.h"
#include "regularfile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
// A file of this size or less holds no setting worth applying.
constexpr qint64 kMaximumRefusedSize = 10;
} // namespace

DatabaseModifier::DatabaseModifier(ObjectDataBase *database)
    : QObject(nullptr)
    , mObjectDataBase(database)
{
}

DatabaseModifier::~DatabaseModifier() = default;

bool DatabaseModifier::setModifierFile(QString path)
{
    // The file is tested without opening it: it is opened once, by the
    // run, which reads it only as a regular file and never waits on it.
    const QFileInfo info(path);
    if (!info.exists()) {
        mFileError = tr("%1 does not exist.").arg(path);
        return false;
    }
    if (!RegularFile::isRegular(path)) {
        mFileError = tr("%1 is no regular file.").arg(path);
        return false;
    }
    if (!info.isReadable()) {
        mFileError = tr("%1 cannot be read.").arg(path);
        return false;
    }
    if (info.size() <= kMaximumRefusedSize) {
        mFileError = tr("%1 holds %2 bytes, too few for a setting.").arg(path).arg(info.size());
        return false;
    }
    mModifierFile = path;
    mFileError.clear();
    return true;
}

bool DatabaseModifier::applyModifierFile()
{
    if (!mObjectDataBase)
        return false;
    // The modifier writes from the caller's thread: a lock or block left by
    // a generator or importer must not stop it.
    mObjectDataBase->setLockWriteAccess(false);
    qDebug().noquote() << "bool DatabaseModifier::applyModifierFile()" << "Applying " << mModifierFile;

    // Decoded as the importers decode their files (UTF-8, else
    // Windows-1252), never through the locale's codec: that one keeps a
    // byte that is not UTF-8 as a stand-in character, which no setting may
    // hold.
    QString text;
    QString error;
    if (!mObjectDataBase)
        return false;
    if (!EdsParser::readTextFile(mModifierFile, text, error)) {
        qDebug().noquote() << error;
        mFileError = error;
        return false;
    }

    static const QRegularExpression lineEnd(QStringLiteral("\\r\\n|\\r|\\n"));
    QStringList lines = text.split(lineEnd);
    // A last line end closes the last line; it starts none.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    bool written = false;
    for (const QString &line : qAsConst(lines)) {
        qDebug().noquote() << line;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char(':'), Qt::KeepEmptyParts);
        if (parts.size() != 3)
            continue;
        const QString &table = parts.at(0);
        bool ok;
        if (table == QLatin1String("GeneralSettings"))
            ok = mObjectDataBase->setGeneralSettingsValue(parts.at(1), parts.at(2));
        else if (table == QLatin1String("J1939Settings"))
            ok = mObjectDataBase->setJ1939SettingsValue(parts.at(1), parts.at(2));
        else
            continue;
        if (!mObjectDataBase)
            return false;
        if (!ok) {
            mLastError = line;
            return false;
        }
        written = true;
    }
    return written;
}

QString DatabaseModifier::getLastError() const
{
    return mLastError;
}

QString DatabaseModifier::fileError() const
{
    return mFileError;
}
