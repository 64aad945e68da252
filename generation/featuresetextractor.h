#ifndef FEATURESETEXTRACTOR_H
#define FEATURESETEXTRACTOR_H

#include <QDomDocument>
#include <QObject>
#include <QString>

#include "featureset.h"

// Reads the feature limits of the installed protocol stack from one of its
// feature description files.
class FeatureSetExtractor : public QObject
{
    Q_OBJECT

public:
    explicit FeatureSetExtractor(QObject *parent = nullptr);

    // Parses the file at filePath; the empty feature set when it cannot be
    // opened or parsed.
    FeatureSet getFeatures();
    // The value of the first element of that tag name in the document that
    // the last getFeatures parsed; a null string when there is none.
    QString getValue(QString tag);

    QDomDocument document;
    // Assigned by the owner before getFeatures.
    QString filePath;
};

#endif // FEATURESETEXTRACTOR_H
