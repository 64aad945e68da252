/*
 * Turns one XML feature description file into a FeatureSet. getFeatures opens the file under a
 * size limit, parses it into the document member and looks up one tag per field through getValue.
 * The owner must set filePath first. The parsed document stays in the member, so getValue can
 * still be asked for further tags afterwards.
 */
#include "featuresetextractor.h"

#include "regularfile.h"

#include <QFile>

namespace {

// Counts and flags are unsigned decimal numbers; anything else reads as 0.
uint count(const QString &value)
{
    bool ok = false;
    const uint number = value.toUInt(&ok, 10);
    return ok ? number : 0;
}

bool flag(const QString &value)
{
    // A number other than 0 is true, so "2" is true, but the word "true" is no number and gives
    // false.
    return count(value) != 0;
}

} // namespace

FeatureSetExtractor::FeatureSetExtractor(QObject *parent)
    : QObject(parent)
{
}

FeatureSet FeatureSetExtractor::getFeatures()
{
    FeatureSet features;
    // Only a regular file is read, never a FIFO waited on.
    QFile file;
    QString reason;
    if (!RegularFile::open(filePath, kMaxFeatureFileSize, file, reason))
        return features;
    // Drops the tree of an earlier call before the new parse.
    document = QDomDocument();
    const bool parsed = document.setContent(&file);
    file.close();
    if (!parsed)
        return features;

    features.sdoServer = quint8(count(getValue(QStringLiteral("sdo_server"))));
    features.sdoClient = quint8(count(getValue(QStringLiteral("sdo_client"))));
    features.pdoProducer = quint16(count(getValue(QStringLiteral("pdo_producer"))));
    features.pdoConsumer = quint16(count(getValue(QStringLiteral("pdo_consumer"))));
    features.emcyConsumer = quint8(count(getValue(QStringLiteral("emcy_consumer"))));
    features.heartbeatConsumer = quint8(count(getValue(QStringLiteral("heartbeat_consumer"))));
    features.mpdoSupported = flag(getValue(QStringLiteral("mpdo_supported")));
    features.srdoSupported = flag(getValue(QStringLiteral("srdo_supported")));
    // This tag holds a word, not a number; the comparison is exact, so "Dynamic" gives false.
    features.dynamicMapping = getValue(QStringLiteral("pdo_mapping")) == QLatin1String("dynamic");
    features.syncProducer = flag(getValue(QStringLiteral("sync_producer")));
    features.syncConsumer = flag(getValue(QStringLiteral("sync_consumer")));
    features.nmtMaster = flag(getValue(QStringLiteral("nmt_master")));
    features.nmtSlave = flag(getValue(QStringLiteral("nmt_slave")));
    features.bootupManager = flag(getValue(QStringLiteral("bootup_manager")));
    features.configManager = flag(getValue(QStringLiteral("config_manager")));
    features.led = flag(getValue(QStringLiteral("led")));
    features.lssSlave = flag(getValue(QStringLiteral("lss_slave")));
    features.lssMaster = flag(getValue(QStringLiteral("lss_master")));
    return features;
}

QString FeatureSetExtractor::getValue(QString tag)
{
    const QDomNodeList elements = document.elementsByTagName(tag);
    if (elements.isEmpty())
        return QString();
    const QDomNode first = elements.at(0).firstChild();
    // An element without leading text gives an empty string that is not null, which keeps it apart
    // from a missing element.
    return first.isText() ? first.toText().data() : QString(QLatin1String(""));
}
