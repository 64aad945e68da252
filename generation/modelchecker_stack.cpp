/*
 * Locates the installed protocol stack and compares the tool version and the features used by a
 * line with what the stack's feature files state. There are two ways in: checkStackVersion
 * compares versions only and treats a missing folder or file as information, while
 * startCANopenFeatureCheck treats both as errors and goes on to the feature limits. Both take the
 * file names from featureFiles and hand them to checkFeatureFileVersions. The limits are gathered
 * in featureLimits, and errorCount decides whether the detailed comparison takes place.
 */
#include "modelchecker.h"
#include "modelchecker_numbers.h"

#include "featuresetextractor.h"
#include "makerdata.h"
#include "objectdatabase.h"
#include "versionreader.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

// The installed protocol stack: finding its folder and feature files, the
// tool version that it requires, and the check of a line against the
// feature limits of the stack.

QString ModelChecker::readStackSettings(const QStringList &siblingVersions)
{
    // Without arguments QSettings uses the organization and application name of the running
    // application, so these must be set beforehand.
    QSettings settings;
    settings.beginGroup(QStringLiteral("General"));
    QString folder = settings.value(QStringLiteral("costackpath"), QString()).toString();
    noAutoCorrection = settings.value(QStringLiteral("disableautocorrection"), false).toBool();
    settings.endGroup();
    // The sibling network tool's settings are read, never written.
    for (const QString &version : siblingVersions) {
        // The tool's own setting comes first, then the versions in the order given. The first
        // folder found ends the search.
        if (!folder.isEmpty())
            break;
        const QSettings sibling(QStringLiteral("Tavrin"), QStringLiteral("CANopen Velmora ") + version);
        folder = sibling.value(QStringLiteral("General/costackpath"), QString()).toString();
    }
    return folder;
}

// Returns bare file names, so the callers put the folder in front. An empty folder name would make
// QDir search the current directory, which is why both callers deal with that case before calling.
QStringList ModelChecker::featureFiles(const QString &stackFolder)
{
    // The default filter and order of QDir: all entries, by name ignoring case.
    return QDir(stackFolder).entryList(QStringList{QStringLiteral("*_featureinfo_*.xml")});
}

// Shortens the application version to the form in which the feature files state the required one:
// "3.1.4" has two dots and becomes "3.1". A version with fewer than two or more than three dots
// stays as it is.
QString ModelChecker::cutToolVersion(const QString &version)
{
    const int dots = version.count(QLatin1Char('.'));
    const int last = version.lastIndexOf(QLatin1Char('.'));
    if (dots == 2)
        return version.left(last);
    if (dots == 3)
        return version.left(qMax(0, last - 2));
    return version;
}

// Stops at the first file that does not fit, so one call gives at most one message. An empty list
// counts as fitting; both callers report that case themselves.
bool ModelChecker::checkFeatureFileVersions(const QString &stackFolder, const QStringList &files)
{
    const QString toolVersion = cutToolVersion(QCoreApplication::applicationVersion());
    for (const QString &file : files) {
        VersionReader reader;
        reader.setFeatureFile(stackFolder + QLatin1Char('/') + file);
        const QString required = reader.getReqiuredToolVersion().trimmed();
        // The comparison is for equal text, not for a minimum: a tool newer than the required
        // version is refused as well.
        if (required == toolVersion)
            continue;
        // "0.0" stands for a file without a readable required version.
        if (required == QLatin1String("0.0"))
            reportError(ProjectErrorPrefix
                        + tr("Version of installed stack does not fit. It requires an older version of "
                             "the tool. Cannot generate files."));
        else
            reportError(ProjectErrorPrefix
                        + tr("Version of installed stack does not fit. It requires tool version %1. "
                             "Cannot generate files.")
                              .arg(required.toHtmlEscaped()));
        return false;
    }
    return true;
}

// A missing folder or feature file does not count as an error here, because the stack is only
// needed for the comparison. An error arises just from a file that requires another tool version.
void ModelChecker::checkStackVersion(const QString &stackFolder)
{
    if (stackFolder.isEmpty()) {
        report(QStringLiteral("Info: Path to protocol stack not specified. Cannot check if generated code "
                              "fits to installed stack/framework."));
        report(QStringLiteral("Specify path to protocol stack at Options -> Settings."));
        return;
    }
    const QStringList files = featureFiles(stackFolder);
    if (files.isEmpty()) {
        report(InfoPrefix
               + tr("No *_featureinfo_*.xml file found in protocol stack folder %1. Cannot check if "
                    "generated code fits to installed stack/framework.")
                     .arg(stackFolder.toHtmlEscaped()));
        return;
    }
    checkFeatureFileVersions(stackFolder, files);
}

// Checks one line on its own and returns the number of errors. It therefore sets line, db and the
// counter itself, and the database must stay valid during the call, as the helpers reach it
// through db.
quint32 ModelChecker::startCANopenFeatureCheck(quint8 checkedLine, ObjectDataBase *database)
{
    line = checkedLine;
    db = database;
    errorCount = 0;

    // The order is the priority: the newest sibling version is asked first.
    const QString folder = readStackSettings(
        {QStringLiteral("2.4"), QStringLiteral("2.3"), QStringLiteral("2.2")});
    if (folder.isEmpty()) {
        reportError(QStringLiteral("\n<strong><font color='red'>Error: Path to protocol stack not specified. "
                                   "</font></strong>Cannot check if generated code fits to installed "
                                   "stack/framework."));
        report(QStringLiteral("Info: Specify path to protocol stack at Options -> Settings."));
        return errorCount;
    }

    const QStringList files = featureFiles(folder);
    if (files.isEmpty())
        reportError(tr("<strong><font color='red'>Error: No *_featureinfo_*.xml file found in protocol "
                       "stack folder %1.</font></strong> Cannot check if generated code fits to installed "
                       "stack/framework.")
                        .arg(folder.toHtmlEscaped()));
    else
        checkFeatureFileVersions(folder, files);

    // The value 0 is treated as slave and 1 as master. With another value the role checks for NMT
    // and LSS below are passed over.
    const qint64 nmtMaster = checknumbers::cSigned(db->getGeneralSettingsValue(QStringLiteral("nmtmaster")));
    const auto decimalSetting = [this](const char *item) {
        return checknumbers::decimal(db->getGeneralSettingsValue(QLatin1String(item)));
    };

    // Limits from files of a stack that does not fit would say nothing about this project, so they
    // are read and compared only if no error has occurred so far.
    if (errorCount == 0) {
        for (const QString &file : files) {
            FeatureSetExtractor extractor;
            extractor.filePath = folder + QLatin1Char('/') + file;
            // A stack folder may hold several feature files; their contents are combined before
            // the first comparison.
            featureLimits.merge(extractor.getFeatures());
        }
        const FeatureSet &limits = featureLimits;
        // The limit itself is still allowed: with a limit of 4, four objects pass and the fifth
        // leads to the message. The limit also replaces %1 in the text.
        const auto limitCheck = [this](int count, int limit, const QString &text) {
            if (count > limit)
                reportError(ProjectErrorPrefix + text.arg(limit));
        };
        limitCheck(db->getIndices(line, 0x1200, 0x127F).size(), limits.sdoServer,
                   tr("Number of SDO servers in project exceed limit (%1) of stack version."));
        limitCheck(db->getIndices(line, 0x1280, 0x12FF).size(), limits.sdoClient,
                   tr("Number of SDO clients in project exceed limit (%1) of stack version."));
        limitCheck(db->getIndices(line, 0x1800, 0x19FF).size(), limits.pdoProducer,
                   tr("Number of Transmit-PDOs in project exceed limit (%1) of stack version."));
        limitCheck(db->getIndices(line, 0x1400, 0x15FF).size(), limits.pdoConsumer,
                   tr("Number of Recieve-PDOs in project exceed limit (%1) of stack version."));
        // Emergency and heartbeat consumers are entries of a single object, so sub-indices are
        // counted here instead of objects. Counting starts at 1 because sub-index 0 holds the
        // number of entries.
        limitCheck(db->getSubIndices(line, 0x1028, 1).size(), limits.emcyConsumer,
                   tr("Number of Emergency consumers in project exceed limit (%1) of stack version."));
        limitCheck(db->getSubIndices(line, 0x1016, 1).size(), limits.heartbeatConsumer,
                   tr("Number of Heartbeat consumers in project exceed limit (%1) of stack version."));

        if (nmtMaster == 0 && !limits.nmtSlave)
            reportError(ProjectErrorPrefix + tr("NMT slave functionality is not supported by stack version."));
        if (nmtMaster == 1 && !limits.nmtMaster)
            reportError(ProjectErrorPrefix + tr("NMT master functionality is not supported by stack version."));
        const bool lss = decimalSetting("lss_supported") > 0;
        if (lss && nmtMaster == 0 && !limits.lssSlave)
            reportError(ProjectErrorPrefix + tr("LSS slave functionality is not supported by stack version."));
        if (lss && nmtMaster == 1 && !limits.lssMaster)
            reportError(ProjectErrorPrefix + tr("LSS master functionality is not supported by stack version."));

        if (db->existIndex(line, 0x1005)) {
            // Bit 30 of the SYNC COB-ID tells whether the device generates SYNC: 0x40000080 is a
            // producer, 0x80 a consumer. So an existing object 0x1005 needs exactly one of the two
            // features.
            const bool producer = checknumbers::cUnsigned(db->getSubIndexValue(line, 0x1005, 0)) & 0x40000000u;
            if (producer && !limits.syncProducer)
                reportError(ProjectErrorPrefix
                            + tr("SYNC producer functionality is not supported by stack version."));
            if (!producer && !limits.syncConsumer)
                reportError(ProjectErrorPrefix
                            + tr("SYNC consumer functionality is not supported by stack version."));
        }
        if (!limits.srdoSupported && !db->getIndices(line, 0x1300, 0x13FF).isEmpty())
            reportError(ProjectErrorPrefix + tr("SRDO functionality is not supported by stack version."));

        const QList<quint16> mappings =
            db->getIndices(line, 0x1600, 0x17FF) + db->getIndices(line, 0x1A00, 0x1BFF);
        // Both flags start as true if the stack has the feature, which silences the check.
        // Otherwise they become true with the first message, so that many mapping objects do not
        // repeat it.
        bool dynamicReported = limits.dynamicMapping;
        bool mpdoReported = limits.mpdoSupported;
        for (quint16 mapping : mappings) {
            ObjectDataBase::SUBINDEX_DATA_T sub0;
            if (!db->getSubIndexData(line, mapping, 0, sub0))
                continue;
            if (!dynamicReported && sub0.accesstype == QLatin1String("rw")) {
                reportError(ProjectErrorPrefix + tr("Dynamic PDO mapping is not supported by stack version."));
                dynamicReported = true;
            }
            // In CiA 301 the values 254 and 255 in sub-index 0 mark an MPDO instead of giving a
            // number of mapped objects.
            const quint8 entries = quint8(checknumbers::cUnsigned(sub0.defaultvalue));
            if (!mpdoReported && entries >= 254) {
                reportError(ProjectErrorPrefix + tr("MPDOs are not supported by stack version."));
                mpdoReported = true;
            }
        }
    }

    // Even without fitting feature files: against the limits read so far.
    if (decimalSetting("bootup_manager") > 0 && !featureLimits.bootupManager)
        reportError(ProjectErrorPrefix
                    + tr("CANopen Bootup Manager functionality is not supported by stack version."));
    if (decimalSetting("config_manager") > 0 && !featureLimits.configManager)
        reportError(ProjectErrorPrefix
                    + tr("CANopen Configuration Manager functionality is not supported by stack version."));

    // The general advice is added once at the end and only if something was reported as an error.
    // It does not change the count that is returned.
    if (errorCount != 0) {
        report(tr("The features of the stack are either limited by the stack version (Slave basic, "
                  "Master/Slave, Manager) and licensed extension modules"));
        report(tr("or in case of a pre-compiled binary package by the library itself. Please contact %1 for "
                  "any questions.\n")
                   .arg(MakerData::stackSupportEmail));
    }
    return errorCount;
}
