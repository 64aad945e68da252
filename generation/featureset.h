#ifndef FEATURESET_H
#define FEATURESET_H

#include <QtGlobal>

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
};

#endif // FEATURESET_H
