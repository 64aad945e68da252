#include "pdomapping.h"

#include <QtTest>

class tst_PDOMapping : public QObject
{
    Q_OBJECT

private slots:
    void defaultIsNotMappable();
    void everyStoredCodeRoundTrips();
    void setValueAndBoolConstruction();
    void csvFormRoundTrips();
    void fromCSVString_data();
    void fromCSVString();
    void xddForm_data();
    void xddForm();
};

static PDOMapping kind(quint32 code)
{
    return PDOMapping(static_cast<PDOMapping::PDOMappingType>(code));
}

void tst_PDOMapping::defaultIsNotMappable()
{
    const PDOMapping value;
    QVERIFY(value.isEqualToType(PDOMapping::NOT_MAPPABLE));
    QCOMPARE(value.toUInt(), 0u);
    QCOMPARE(value.toBinary(), 0u);
    QVERIFY(value == kind(0));
}

// The project stores the code in one byte and builds the value back from it.
void tst_PDOMapping::everyStoredCodeRoundTrips()
{
    for (quint32 code = 0; code < 256; ++code) {
        const PDOMapping value = kind(code);
        QCOMPARE(value.toUInt(), code);
        QCOMPARE(kind(value.toUInt()), value);
        QVERIFY(value.isEqualToType(static_cast<PDOMapping::PDOMappingType>(code)));
        QVERIFY(value != kind((code + 1) % 256));
        QVERIFY(!(value == kind((code + 1) % 256)));
        QCOMPARE(value.toBinary(), code == 0 ? 0u : 1u);
        QCOMPARE(value.isEqualToType(PDOMapping::NOT_MAPPABLE), code == 0);
    }
}

void tst_PDOMapping::setValueAndBoolConstruction()
{
    PDOMapping value(true);
    QVERIFY(value.isEqualToType(PDOMapping::MAPPABLE));
    QVERIFY(PDOMapping(false) == PDOMapping());

    value.setValue(PDOMapping::RPDO_ONLY);
    QCOMPARE(value.toUInt(), 3u);
    QVERIFY(value != PDOMapping(PDOMapping::TPDO_ONLY));
}

// The object-list writers write getCSVStringValue, the importer lower-cases
// the field and reads it back with fromCSVString.
void tst_PDOMapping::csvFormRoundTrips()
{
    for (quint32 code = 0; code < 256; ++code) {
        const PDOMapping value = kind(code);
        const QString text = value.getCSVStringValue();
        QVERIFY2(!text.contains(QLatin1Char(',')), qPrintable(text));
        QCOMPARE(PDOMapping::fromCSVString(text.toLower()), value);
        QCOMPARE(PDOMapping::fromCSVString(text.toUpper()), value);
    }
}

void tst_PDOMapping::fromCSVString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("code");

    QTest::newRow("no") << "no" << 0u;
    QTest::newRow("yes") << "yes" << 1u;
    QTest::newRow("default") << "default" << 2u;
    QTest::newRow("rpdo") << "rpdo" << 3u;
    QTest::newRow("tpdo") << "tpdo" << 4u;
    QTest::newRow("blanks") << " Yes " << 1u;
    QTest::newRow("number") << "7" << 7u;
    QTest::newRow("hex is no kind") << "0x3" << 0u;
    QTest::newRow("negative is no kind") << "-1" << 0u;
    QTest::newRow("empty") << "" << 0u;
    QTest::newRow("unknown") << "maybe" << 0u;
}

void tst_PDOMapping::fromCSVString()
{
    QFETCH(QString, text);
    QFETCH(quint32, code);
    QCOMPARE(PDOMapping::fromCSVString(text).toUInt(), code);
}

// The XDD writer's accessPDO text and what the XDD reading gives back.
void tst_PDOMapping::xddForm_data()
{
    QTest::addColumn<quint32>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("readBack");

    QTest::newRow("not mappable") << 0u << "no" << 0u;
    QTest::newRow("mappable") << 1u << "tr" << 1u;
    QTest::newRow("default mapped") << 2u << "tr" << 1u;
    QTest::newRow("rpdo only") << 3u << "r" << 3u;
    QTest::newRow("tpdo only") << 4u << "t" << 4u;
    QTest::newRow("other kind") << 9u << "tr" << 1u;
}

void tst_PDOMapping::xddForm()
{
    QFETCH(quint32, code);
    QFETCH(QString, text);
    QFETCH(quint32, readBack);

    QCOMPARE(kind(code).getXDDStringValue(), text);
    QCOMPARE(PDOMapping::fromXDDString(text).toUInt(), readBack);
    // The texts are read with their letter case as written.
    QCOMPARE(PDOMapping::fromXDDString(text.toUpper()).toUInt(), 0u);
}

QTEST_APPLESS_MAIN(tst_PDOMapping)
#include "tst_pdomapping.moc"
