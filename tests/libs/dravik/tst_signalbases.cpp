/*
 * Checks GenericValue and GenericSignal, two small base classes, without any application object.
 * The value tests build a GenericValue by hand and look at how valueToFloat turns an integer into
 * a float with the same bits. The signal tests go through FixedSignal, which supplies the average
 * and deviation that getTresholds asks for and logs each request in a string. Table-driven tests
 * take their rows from the function of the same name ending in _data, so a column name there must
 * match the name used by QFETCH or QTEST.
 */
#include "genericsignal.h"
#include "genericvalue.h"

#include <QtTest>

#include <cstring>

namespace {

// A signal whose average and deviation are set by the test; it records the
// order in which the base class asks for them.
class FixedSignal : public GenericSignal
{
public:
    // No test in this class reads the count, so a constant 0 will do.
    quint32 getValueCount() const override { return 0; }
    double getDeviation() override
    {
        calls += QLatin1Char('d');
        return deviationValue;
    }
    double getAverage() override
    {
        calls += QLatin1Char('a');
        return averageValue;
    }

    double averageValue = 0.0;
    double deviationValue = 0.0;
    QString calls;
};

// Copies the four bytes with memcpy, because reading a float through an integer pointer is
// undefined behaviour. For example, 1.0f gives 0x3F800000, which is 1065353216.
quint32 bitsOf(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

} // namespace

class tst_SignalBases : public QObject
{
    Q_OBJECT

private slots:
    void valueDefaults();
    void valueToFloat_data();
    void valueToFloat();
    void signalDefaultsAndSetters();
    void thresholds_data();
    void thresholds();
};

void tst_SignalBases::valueDefaults()
{
    const GenericValue value;
    QVERIFY(!value.value.isValid());
    QCOMPARE(value.scaledValue.userType(), int(QMetaType::Int));
    QCOMPARE(value.scaledValue.toInt(), 0);
    QCOMPARE(value.auxValue, 0);
    // An invalid variant yields no number, so the raw path ends at 0.0f just like the scaled path,
    // which starts from the integer 0.
    QCOMPARE(value.valueToFloat(false), 0.0f);
    QCOMPARE(value.valueToFloat(true), 0.0f);
}

void tst_SignalBases::valueToFloat_data()
{
    QTest::addColumn<QVariant>("raw");
    QTest::addColumn<QVariant>("scaled");
    QTest::addColumn<bool>("useScaled");
    QTest::addColumn<quint32>("bits");

    // 1065353216 is the bit pattern of 1.0f. The scaled 12345 is there to show up as a wrong
    // result if the flag were ignored.
    QTest::newRow("raw one") << QVariant(1065353216u) << QVariant(12345) << false << 1065353216u;
    QTest::newRow("scaled pi") << QVariant(7) << QVariant(bitsOf(3.1415927f)) << true
                               << bitsOf(3.1415927f);
    // The bits are reinterpreted, not converted: the integer 2 is a tiny number.
    QTest::newRow("bits not number") << QVariant(2) << QVariant() << false << 2u;
    // The text first becomes the integer 1065353216, and only then are its bits taken as a float,
    // giving 1.0f.
    QTest::newRow("text that converts") << QVariant(QStringLiteral("1065353216")) << QVariant()
                                        << false << 1065353216u;
    // Text that is no integer falls back to 0, whose bits are 0.0f; there is no error to check.
    QTest::newRow("text that does not") << QVariant(QStringLiteral("one")) << QVariant()
                                        << false << 0u;
}

void tst_SignalBases::valueToFloat()
{
    QFETCH(QVariant, raw);
    QFETCH(QVariant, scaled);
    QFETCH(bool, useScaled);
    QFETCH(quint32, bits);
    GenericValue value;
    value.value = raw;
    value.scaledValue = scaled;
    // Bits are compared as integers because QCOMPARE on floats is approximate, while this test
    // needs an exact match even for the tiny value with bits 2.
    QCOMPARE(bitsOf(value.valueToFloat(useScaled)), bits);
}

void tst_SignalBases::signalDefaultsAndSetters()
{
    FixedSignal signal;
    QVERIFY(signal.getIsRelevant());
    QCOMPARE(signal.getScaling(), 1.0);
    QCOMPARE(signal.getOffset(), 0.0);
    QCOMPARE(signal.getDeviationFactor(), 3.0);
    QCOMPARE(signal.getValueHandling(), GenericSignal::NVHT_Append);
    // The enumeration must stay one byte wide, and the two checks below pin its numbers, so
    // reordering or inserting enumerators fails here.
    QCOMPARE(sizeof(GenericSignal::NewValueHandlingType), sizeof(quint8));
    QCOMPARE(int(GenericSignal::NVHT_ReplaceLast), 1);
    QCOMPARE(int(GenericSignal::NVHT_Append), 2);

    // Setters store without any test.
    signal.setIsRelevant(false);
    signal.setScaling(-0.25);
    signal.setOffset(1e9);
    signal.setDeviationFactor(0.0);
    signal.setValueHandling(GenericSignal::NVHT_ReplaceLast);
    QVERIFY(!signal.getIsRelevant());
    QCOMPARE(signal.getScaling(), -0.25);
    QCOMPARE(signal.getOffset(), 1e9);
    QCOMPARE(signal.getDeviationFactor(), 0.0);
    QCOMPARE(signal.getValueHandling(), GenericSignal::NVHT_ReplaceLast);
}

void tst_SignalBases::thresholds_data()
{
    QTest::addColumn<double>("average");
    QTest::addColumn<double>("deviation");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("lower");

    // Upper is average plus factor times deviation and lower is average minus it: 10 + 3 * 2 = 16
    // and 10 - 3 * 2 = 4.
    QTest::newRow("factor 3") << 10.0 << 2.0 << 3.0 << 16.0 << 4.0;
    QTest::newRow("factor 0") << 10.0 << 2.0 << 0.0 << 10.0 << 10.0;
    // The sign is kept and the limits are not swapped: 10 + (-1) * 2 = 8 is the upper one and 12
    // the lower one.
    QTest::newRow("negative factor") << 10.0 << 2.0 << -1.0 << 8.0 << 12.0;
}

void tst_SignalBases::thresholds()
{
    FixedSignal signal;
    QFETCH(double, average);
    QFETCH(double, deviation);
    QFETCH(double, factor);
    signal.averageValue = average;
    signal.deviationValue = deviation;
    signal.setDeviationFactor(100.0); // the argument decides, not the setting
    // No row expects -1, so an output that getTresholds leaves untouched makes the test fail.
    double upper = -1;
    double lower = -1;
    signal.getTresholds(upper, lower, factor);
    QTEST(upper, "upper");
    QTEST(lower, "lower");
    // Deviation is asked for once and before the average, once as well. An extra call or another
    // order changes the string.
    QCOMPARE(signal.calls, QStringLiteral("da"));
}

// No application object is created, since neither class under test needs one here. The moc file
// below is included because the Q_OBJECT class is declared in this source file.
QTEST_APPLESS_MAIN(tst_SignalBases)
#include "tst_signalbases.moc"
