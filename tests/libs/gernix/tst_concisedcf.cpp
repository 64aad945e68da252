// Object lists of an EDS read for a concise DCF: counts in any C notation,
// entries that do not scan, and where each listed object is located.

#include "concisedcfcreator.h"

#include <QtTest>

namespace {
// Global because a Qt message handler is a plain function and cannot carry an object with it.
QStringList gDebugLines;
void collectDebug(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Keeps debug messages with this prefix and drops all others while the handler is installed.
    if (type == QtDebugMsg && message.startsWith("Concise DCF:"))
        gDebugLines << message;
}
} // namespace

class TestConciseDcf : public QObject
{
    Q_OBJECT

private slots:
    void readObjectList_data();
    void readObjectList();
    void collectLocatesSortedObjects();
};

void TestConciseDcf::readObjectList_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QVector<quint16>>("expected");
    QTest::newRow("decimal count, upper-case X skipped")
        << "MandatoryObjects" << QVector<quint16>{0x1000, 0x1018};
    // Entries come back in the order of the list, not sorted: 0x1a00 stands before 0x1000.
    QTest::newRow("hexadecimal count") << "OptionalObjects" << QVector<quint16>{0x1a00, 0x1000};
    QTest::newRow("octal count, decimal entry skipped") << "ManufacturerObjects" << QVector<quint16>{0x2000};
    // A count that cannot be read gives an empty list, yet the call still reports success, as it
    // does for a missing section.
    QTest::newRow("unreadable count") << "OctalEight" << QVector<quint16>{};
    // A missing entry does not end the reading: 0x3003 is still found after the gap.
    QTest::newRow("missing entry skipped") << "Gap" << QVector<quint16>{0x3001, 0x3003};
    QTest::newRow("missing section") << "NoSuchSection" << QVector<quint16>{};
}

void TestConciseDcf::readObjectList()
{
    QFETCH(QString, section);
    ConciseDcfCreator creator(ZVX_TEST_DATA_DIR "/concisedcf.eds");
    // Starts with one index in the list to show that reading adds to it and does not clear it.
    QVector<quint16> indices{0x0001};
    QVERIFY(creator.readObjectList(indices, section));
    QFETCH(QVector<quint16>, expected);
    expected.prepend(0x0001); // entries are appended
    QCOMPARE(indices, expected);
}

void TestConciseDcf::collectLocatesSortedObjects()
{
    gDebugLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectDebug);
    ConciseDcfCreator creator(ZVX_TEST_DATA_DIR "/concisedcf.eds");
    const bool result = creator.collectObjects();
    // Put back before the checks, because a failing check returns from the function at once.
    qInstallMessageHandler(previous);

    QVERIFY(!result);
    // The entries of the lists are merged in ascending order and duplicates stay, so 0x1000
    // appears twice. The index is printed in lower case, while the section keeps the spelling of
    // the file, as in 0x1a00 and 1A00.
    QCOMPARE(gDebugLines, (QStringList{
                              "Concise DCF: object 0x1000 in section 1000",
                              "Concise DCF: object 0x1000 in section 1000", // listed twice
                              "Concise DCF: object 0x1018 in section 1018",
                              "Concise DCF: object 0x1a00 in section 1A00",
                              "Concise DCF: object 0x2000 in section 2000",
                          }));

    gDebugLines.clear();
    qInstallMessageHandler(collectDebug);
    ConciseDcfCreator missing(ZVX_TEST_DATA_DIR "/no-such-file.eds");
    QVERIFY(!missing.collectObjects());
    qInstallMessageHandler(previous);
    // Without a readable file no object is located, so nothing is logged.
    QVERIFY(gDebugLines.isEmpty());
}

QTEST_MAIN(TestConciseDcf)
#include "tst_concisedcf.moc"
