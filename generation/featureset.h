#ifndef FEATURESET_H
#define FEATURESET_H

#include <QtGlobal>

// The largest feature description file that is read; a larger one, like a
// FIFO or device at its name, reads as a file that could not be read.
constexpr qint64 kMaxFeatureFileSize = qint64(16) << 20;

// Feature limits of the installed protocol stack, as its feature
// description files state them. The empty set (every count 0, every flag
// false) stands for a file that could not be read.
struct FeatureSet
{
    quint8 sdoServer = 0;
    quint8 sdoClient = 0;
    quint16 pdoProducer = 0;
    quint16 pdoConsumer = 0;
    quint8 emcyConsumer = 0;
    quint8 heartbeatConsumer = 0;
    bool srdoSupported = false;
    bool mpdoSupported = false;
    bool dynamicMapping = false;
    bool syncProducer = false;
    bool syncConsumer = false;
    bool nmtMaster = false;
    bool nmtSlave = false;
    bool bootupManager = false;
    bool configManager = false;
    bool led = false;
    bool lssSlave = false;
    bool lssMaster = false;

    // Takes the larger count and any true flag of another file's set, so
    // the limits are the largest over all feature files read.
    void merge(const FeatureSet &other)
    {
        sdoServer = qMax(sdoServer, other.sdoServer);
        sdoClient = qMax(sdoClient, other.sdoClient);
        pdoProducer = qMax(pdoProducer, other.pdoProducer);
        pdoConsumer = qMax(pdoConsumer, other.pdoConsumer);
        emcyConsumer = qMax(emcyConsumer, other.emcyConsumer);
        heartbeatConsumer = qMax(heartbeatConsumer, other.heartbeatConsumer);
        srdoSupported = srdoSupported || other.srdoSupported;
        mpdoSupported = mpdoSupported || other.mpdoSupported;
        dynamicMapping = dynamicMapping || other.dynamicMapping;
        syncProducer = syncProducer || other.syncProducer;
        syncConsumer = syncConsumer || other.syncConsumer;
        nmtMaster = nmtMaster || other.nmtMaster;
        nmtSlave = nmtSlave || other.nmtSlave;
        bootupManager = bootupManager || other.bootupManager;
        configManager = configManager || other.configManager;
        led = led || other.led;
        lssSlave = lssSlave || other.lssSlave;
        lssMaster = lssMaster || other.lssMaster;
    }
};

#endif // FEATURESET_H
