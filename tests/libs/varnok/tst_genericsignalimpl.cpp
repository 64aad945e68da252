/*
 * Checks how GenericSignalImpl scales raw values according to a data type code, keeps them in a
 * history and derives statistics from it. One probe value, whose result depends on integer width
 * and sign, reveals which number type each code selects, for both J1939Value and
 * CANopenObjectValue. The later tests follow the cached average and deviation: storing a value
 * marks them as outdated, rescaling alone does not, and each getter recomputes and clears its own
 * mark. Because of these marks, the order of getter, rescaling and storing calls inside a test
 * matters.
 */
#include "genericsignalimpl.h"

#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

// The number type a data type code selects for scaling or for statistics. None stands for codes
// without a number type.
enum Member { Int8, UInt8, Int16, UInt16, Int32, UInt32, Int64, UInt64, Real32, Real64, None };

// Copies the bits with memcpy, since reading a float through an integer pointer is undefined
// behaviour.
quint32 bitsOf(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

float floatOf(quint32 bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// 0x18080: the 8- and 16-bit members see different signs and values.
constexpr int probe = 0x18080;

// What each member makes of the probe with scaling 1 and offset 0.
QVariant probeResult(Member member)
{
    // 0x18080 is 98432. Its low byte 0x80 gives 128 or -128, and its low 16 bits 0x8080 give 32896
    // or 32896 - 65536 = -32640. The 8- and 16-bit results are still expected as int variants.
    switch (member) {
    case Int8: return QVariant(int(-128));
    case UInt8: return QVariant(int(128));
    case Int16: return QVariant(int(-32640));
    case UInt16: return QVariant(int(32896));
    case Int32: return QVariant(int(probe));
    case UInt32: return QVariant(uint(probe));
    case Int64: return QVariant(qlonglong(probe));
    case UInt64: return QVariant(qulonglong(probe));
    // The raw value is taken as the bit pattern of a float, not as a number; the 64-bit real below
    // uses it as a number.
    case Real32: return QVariant(floatOf(probe));
    case Real64: return QVariant(double(probe));
    // Without a number type the raw value passes through unscaled.
    case None: return QVariant(probe);
    }
    return {};
}

// Same type and same number (floats within their precision).
bool sameVariant(const QVariant &actual, const QVariant &expected)
{
    // Compared first because QVariant equality can convert between number types: an int 5 and a
    // uint 5 would count as equal.
    if (actual.userType() != expected.userType()) {
        qWarning() << "type" << actual << "expected" << expected;
        return false;
    }
    if (expected.userType() == QMetaType::Float) {
        const float a = actual.toFloat(), e = expected.toFloat();
        // The exact comparison covers equal infinities, whose difference is NaN and would fail the
        // fuzzy one.
        return a == e || qFuzzyCompare(a, e);
    }
    if (expected.userType() == QMetaType::Double)
        return qFuzzyCompare(actual.toDouble(), expected.toDouble());
    if (actual != expected)
        qWarning() << actual << "expected" << expected;
    return actual == expected;
}

// Fills in the raw value; the other fields keep their defaults.
template <typename V>
V valueOf(const QVariant &raw)
{
    V value;
    value.value = raw;
    return value;
}

// The data type is set before the values, because each value is scaled by the type in force when
// it is stored.
template <typename V>
GenericSignalImpl<V> historyOf(quint16 datatype, std::initializer_list<int> raws,
                               double scaling = 1.0, double offset = 0.0)
{
    GenericSignalImpl<V> history;
    history.setDatatype(CAN::CANopenDataType(datatype));
    for (int raw : raws)
        history.setNewValue(valueOf<V>(raw), scaling, offset, GenericSignal::NVHT_Append);
    return history;
}

// Checks one code in two steps: scaling a single value, then the statistics over a history holding
// just that value. A failed check returns from this helper but not from its caller.
template <typename V>
void checkDispatch(quint16 code, Member scaling, Member statistics)
{
    GenericSignalImpl<V> history;
    history.setDatatype(CAN::CANopenDataType(code));
    QCOMPARE(int(history.getDatatype()), int(code));

    V value = valueOf<V>(probe);
    history.scaleAndAppendValue(value, 1.0, 0.0);
    QVERIFY(sameVariant(value.scaledValue, probeResult(scaling)));

    QVERIFY(history.setNewValue(valueOf<V>(probe), 1.0, 0.0, GenericSignal::NVHT_Append));
    double mean = -1, median = -1, deviation = -1;
    // Start values that no result could equal, so that outputs left alone can be told from outputs
    // written.
    QVariant minimum(QStringLiteral("untouched")), maximum(QStringLiteral("untouched"));
    unsigned int count = 0;
    history.getValueStatistics(mean, minimum, maximum, median, deviation, count);
    // The count is reported even for types without statistics.
    QCOMPARE(count, 1u);
    if (statistics == None) {
        QCOMPARE(minimum, QVariant(QStringLiteral("untouched")));
        QCOMPARE(maximum, QVariant(QStringLiteral("untouched")));
        QCOMPARE(mean, -1.0);
        QCOMPARE(median, -1.0);
        QCOMPARE(deviation, -1.0);
        // 0 and not -1, as the getters return their cached start value when there is nothing to
        // compute with.
        QCOMPARE(history.getAverage(), 0.0);
        QCOMPARE(history.getDeviation(), 0.0);
        return;
    }
    // The scaled value counted in the statistics member's type.
    QVariant counted = probeResult(statistics);
    if (code == 0)
        counted = QVariant(uint(probe));
    QVERIFY(sameVariant(minimum, counted));
    QVERIFY(sameVariant(maximum, counted));
    // With one value, the mean and median are that value and nothing deviates from it.
    QCOMPARE(deviation, 0.0);
    QCOMPARE(mean, counted.toDouble());
    QCOMPARE(median, counted.toDouble());
    QCOMPARE(history.getAverage(), counted.toDouble());
    QCOMPARE(history.getDeviation(), 0.0);
}

} // namespace

class tst_GenericSignalImpl : public QObject
{
    Q_OBJECT

private slots:
    void dispatch_data();
    void dispatch();
    void scalingExamples_data();
    void scalingExamples();
    void newHistory();
    void replaceLastAndAppend();
    void unknownKindChangesNothing_data();
    void unknownKindChangesNothing();
    void cacheMarks();
    void appendValuesRescalesHistory();
    void deviators();
    void thresholds();
    void valueStatisticsOutputs();
    void datatypeWithoutRoutines();
    void canopenValuesKeepAttributes();

private:
    // The scaled values of the history, oldest first.
    template <typename V>
    static QList<QVariant> scaledValues(const GenericSignalImpl<V> &history)
    {
        // Copies the scaled values, so the result does not change with later rescaling.
        QList<QVariant> result;
        for (const V &value : history.values)
            result.append(value.scaledValue);
        return result;
    }
};

// Each row gives a code and the types expected for scaling and statistics. They differ for code 0,
// which scales as signed but counts as unsigned.
void tst_GenericSignalImpl::dispatch_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("scaling");
    QTest::addColumn<int>("statistics");

    struct Row { int code; Member scaling; Member statistics; };
    const Row rows[] = {
        {0, Int32, UInt32},     {1, None, None},        {2, Int8, Int8},
        {3, Int16, Int16},      {4, Int32, Int32},      {5, UInt8, UInt8},
        {6, UInt16, UInt16},    {7, UInt32, UInt32},    {8, Real32, Real32},
        {9, None, None},        {10, None, None},       {11, None, None},
        {12, None, None},       {13, None, None},       {14, None, None},
        {15, None, None},       {16, Int32, Int32},     {17, Real64, Real64},
        // The 40- to 56-bit integers are scaled and counted in 64 bits.
        {18, Int64, Int64},     {19, Int64, Int64},     {20, Int64, Int64},
        {21, Int64, Int64},     {22, UInt32, UInt32},   {23, None, None},
        {24, UInt64, UInt64},   {25, UInt64, UInt64},   {26, UInt64, UInt64},
        {27, UInt64, UInt64},   {28, None, None},       {99, None, None},
        {255, None, None},      {0xFFFF, None, None},
    };
    for (const Row &row : rows)
        QTest::addRow("code %d", row.code) << row.code << int(row.scaling) << int(row.statistics);
    // The system's own bit-field and text codes have no number type.
    for (int code : {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 117, 118,
                     119, 120, 121, 124, 129})
        QTest::addRow("code %d", code) << code << int(None) << int(None);
}

void tst_GenericSignalImpl::dispatch()
{
    QFETCH(int, code);
    QFETCH(int, scaling);
    QFETCH(int, statistics);
    checkDispatch<J1939Value>(quint16(code), Member(scaling), Member(statistics));
    // The checks fail inside the helper, so the test has to stop here itself before trying the
    // second value type.
    if (QTest::currentTestFailed())
        return;
    checkDispatch<CANopenObjectValue>(quint16(code), Member(scaling), Member(statistics));
}

// The scaled column also fixes the variant type, since sameVariant() compares types before
// numbers.
void tst_GenericSignalImpl::scalingExamples_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QVariant>("raw");
    QTest::addColumn<double>("scaling");
    QTest::addColumn<double>("offset");
    QTest::addColumn<QVariant>("scaled");

    // The product and the sum are each cut to an integer: 7 * 0.5 = 3.5 becomes 3, and 3 + 10
    // gives 13.
    QTest::newRow("INTEGER8 truncates twice") << 2 << QVariant(7) << 0.5 << 10.0 << QVariant(13);
    // -3.5 becomes -3, then -3 + 0.4 = -2.6 becomes -2. Cutting just once would give -3.1 and so
    // -3.
    QTest::newRow("INTEGER8 toward zero") << 2 << QVariant(-7) << 0.5 << 0.4 << QVariant(-2);
    // The value is 2^40 - 1, which a 32-bit step anywhere in the scaling would cut.
    QTest::newRow("INTEGER40 keeps its width") << 18 << QVariant(qlonglong(1099511627775)) << 1.0
                                               << 0.0 << QVariant(qlonglong(1099511627775));
    QTest::newRow("INTEGER40 truncates twice") << 18 << QVariant(-7) << 0.5 << 0.4
                                               << QVariant(qlonglong(-2));
    QTest::newRow("UNSIGNED16 tenth") << 6 << QVariant(1000) << 0.1 << 0.0 << QVariant(100);
    QTest::newRow("no datatype signed") << 0 << QVariant(-5) << 1.0 << 0.0 << QVariant(-5);
    QTest::newRow("UNSIGNED32 above int") << 7 << QVariant(4000000000u) << 1.0 << 0.0
                                          << QVariant(4000000000u);
    // The value is 2^63 + 2048, which a double holds exactly, so no precision is lost on the way.
    QTest::newRow("UNSIGNED64 above 2^63") << 27 << QVariant(qulonglong(9223372036854777856ull))
                                           << 1.0 << 0.0
                                           << QVariant(qulonglong(9223372036854777856ull));
    // The raw integer is first turned back into 3.1415927, then scaled: times 2 plus 0.5 gives
    // about 6.7831855.
    QTest::newRow("REAL32 bit pattern") << 8 << QVariant(bitsOf(3.1415927f)) << 2.0 << 0.5
                                        << QVariant(6.7831855f);
    QTest::newRow("REAL64 from text") << 17 << QVariant(QStringLiteral("2.5")) << 2.0 << 1.0
                                      << QVariant(6.0);
    QTest::newRow("VISIBLE_STRING copied") << 9 << QVariant(QStringLiteral("abc")) << 2.0 << 1.0
                                           << QVariant(QStringLiteral("abc"));
    // A raw value that is no number counts as 0, so the offset alone remains: 0 * 2 + 3 = 3. The
    // text row below works the same way.
    QTest::newRow("invalid raw") << 4 << QVariant() << 2.0 << 3.0 << QVariant(3);
    QTest::newRow("text raw") << 3 << QVariant(QStringLiteral("abc")) << 2.0 << 3.0 << QVariant(3);
    // Results beyond the number type saturate at its limits.
    QTest::newRow("UNSIGNED8 saturates") << 5 << QVariant(200) << 2.0 << 0.0 << QVariant(255);
    // -30000 * 2 = -60000 lies below the 16-bit range and ends at -32768 instead of wrapping
    // around.
    QTest::newRow("INTEGER16 saturates low") << 3 << QVariant(-30000) << 2.0 << 0.0 << QVariant(-32768);
    // 2^63 * 4 is 2^65, beyond the 64-bit range, so the largest value results.
    QTest::newRow("UNSIGNED64 saturates") << 27 << QVariant(qulonglong(1) << 63) << 4.0 << 0.0
                                          << QVariant(std::numeric_limits<qulonglong>::max());
}

void tst_GenericSignalImpl::scalingExamples()
{
    QFETCH(int, code);
    QFETCH(QVariant, raw);
    QFETCH(double, scaling);
    QFETCH(double, offset);
    QFETCH(QVariant, scaled);

    GenericSignalImpl<J1939Value> history;
    history.setDatatype(CAN::CANopenDataType(code));
    J1939Value value = valueOf<J1939Value>(raw);
    // Writes the scaled value into the value passed in. Despite its name it adds nothing to the
    // history, as the size check below shows.
    history.scaleAndAppendValue(value, scaling, offset);
    QVERIFY(sameVariant(value.scaledValue, scaled));
    QCOMPARE(value.value, raw);

    QCOMPARE(scaledValues(history).size(), 0);

    // Storing the value scales its copy the same way.
    QVERIFY(history.setNewValue(valueOf<J1939Value>(raw), scaling, offset, GenericSignal::NVHT_Append));
    QCOMPARE(scaledValues(history).size(), 1);
    QVERIFY(sameVariant(scaledValues(history).first(), scaled));
}

// An empty history gives zeros throughout, with no division by the count showing up as NaN.
void tst_GenericSignalImpl::newHistory()
{
    GenericSignalImpl<J1939Value> history;
    QCOMPARE(int(history.getDatatype()), 0);
    QCOMPARE(history.getAverage(), 0.0);
    QCOMPARE(history.getDeviation(), 0.0);
    double upper = -1, lower = -1;
    history.getTresholds(upper, lower, 3.0);
    QCOMPARE(upper, 0.0);
    QCOMPARE(lower, 0.0);
    QVERIFY(history.getDeviators(3.0).isEmpty());

    // Code 0 has statistics: over an empty history every result is 0.
    double mean = -1, median = -1, deviation = -1;
    QVariant minimum, maximum;
    // Starts at a value other than 0 to show that the count is written.
    unsigned int count = 7;
    history.getValueStatistics(mean, minimum, maximum, median, deviation, count);
    QCOMPARE(count, 0u);
    QCOMPARE(mean, 0.0);
    QCOMPARE(median, 0.0);
    QCOMPARE(deviation, 0.0);
    // The zeros are unsigned because code 0 counts in an unsigned type.
    QVERIFY(sameVariant(minimum, QVariant(0u)));
    QVERIFY(sameVariant(maximum, QVariant(0u)));
}

void tst_GenericSignalImpl::replaceLastAndAppend()
{
    GenericSignalImpl<J1939Value> history;
    history.setDatatype(CAN::INTEGER32);
    // With nothing to replace, the value is appended.
    QVERIFY(history.setNewValue(valueOf<J1939Value>(5), 1, 0, GenericSignal::NVHT_ReplaceLast));
    QCOMPARE(scaledValues(history), (QList<QVariant>{5}));

    QVERIFY(history.setNewValue(valueOf<J1939Value>(6), 1, 0, GenericSignal::NVHT_Append));
    QVERIFY(history.setNewValue(valueOf<J1939Value>(7), 1, 0, GenericSignal::NVHT_Append));
    // Takes the place of the 7 and leaves the values before it alone.
    QVERIFY(history.setNewValue(valueOf<J1939Value>(9), 1, 0, GenericSignal::NVHT_ReplaceLast));
    QCOMPARE(scaledValues(history), (QList<QVariant>{5, 6, 9}));
}

void tst_GenericSignalImpl::unknownKindChangesNothing_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("0") << 0;
    QTest::newRow("3") << 3;
}

// A refused value must leave the history and the marks as they were. The average is read first to
// fill the cache, then rescaling makes the stored values disagree with it: a recomputation would
// no longer give 2.
void tst_GenericSignalImpl::unknownKindChangesNothing()
{
    QFETCH(int, kind);
    auto history = historyOf<J1939Value>(CAN::INTEGER32, {1, 2, 3});
    QCOMPARE(history.getAverage(), 2.0);
    // Rescaling sets no mark; a mark set by the refused value would show
    // as a recomputed average.
    history.updateScaledValues(10.0, 0.0);
    QVERIFY(!history.setNewValue(valueOf<J1939Value>(100), 1, 0,
                                 GenericSignal::NewValueHandlingType(kind)));
    QCOMPARE(history.getAverage(), 2.0);
    QCOMPARE(scaledValues(history), (QList<QVariant>{10, 20, 30}));
}

// Reads the caches after each kind of change to see which of them counts as outdated.
void tst_GenericSignalImpl::cacheMarks()
{
    auto history = historyOf<J1939Value>(CAN::INTEGER8, {1, 2, 3});
    QCOMPARE(history.getAverage(), 2.0);
    // The squared differences 1, 0 and 1 are divided by the full count of 3, not by 2.
    QVERIFY(qFuzzyCompare(history.getDeviation(), std::sqrt(2.0 / 3.0)));

    // A new data type, scaling or offset leaves caches and stored values
    // until a value is stored.
    history.setDatatype(CAN::UNSIGNED16);
    QCOMPARE(history.getAverage(), 2.0);
    QCOMPARE(scaledValues(history), (QList<QVariant>{1, 2, 3}));
    history.updateScaledValues(1.0, 100.0);
    QCOMPARE(history.getAverage(), 2.0);
    QVERIFY(qFuzzyCompare(history.getDeviation(), std::sqrt(2.0 / 3.0)));

    // Storing a value marks both; each getter clears its own mark.
    QVERIFY(history.setNewValue(valueOf<J1939Value>(4), 1.0, 100.0, GenericSignal::NVHT_Append));
    // The rescaled 101, 102 and 103 together with the new 104 average 102.5.
    QCOMPARE(history.getAverage(), 102.5);
    history.updateScaledValues(1.0, 0.0);
    QCOMPARE(history.getAverage(), 102.5);
    // Recomputed only now, as the average's getter left this mark set. The values are 1 to 4
    // again, with squared differences 2.25, 0.25, 0.25 and 2.25, so the variance is 5 / 4.
    QVERIFY(qFuzzyCompare(history.getDeviation(), std::sqrt(1.25)));
}

void tst_GenericSignalImpl::appendValuesRescalesHistory()
{
    auto history = historyOf<J1939Value>(CAN::INTEGER16, {1, 2});
    QCOMPARE(history.getAverage(), 1.5);
    // The new scaling applies to the stored values as well, so 1 and 2 become 2 and 4 beside the
    // new 6.
    history.appendValues({valueOf<J1939Value>(3)}, 2.0, 0.0);
    QCOMPARE(scaledValues(history), (QList<QVariant>{2, 4, 6}));
    QCOMPARE(history.getAverage(), 4.0);

    // An empty list still rescales and marks.
    history.appendValues({}, 1.0, 1.0);
    QCOMPARE(scaledValues(history), (QList<QVariant>{2, 3, 4}));
    QCOMPARE(history.getAverage(), 3.0);
}

void tst_GenericSignalImpl::deviators()
{
    auto history = historyOf<J1939Value>(CAN::INTEGER32, {0, 0, 0, 10});
    QCOMPARE(history.getDeviators(0.0).size(), 4); // every value differs from 2.5
    const QVector<J1939Value> outliers = history.getDeviators(1.0);
    QCOMPARE(outliers.size(), 1);
    QCOMPARE(outliers.first().value, QVariant(10));

    // Values exactly at average +- factor * deviation are no deviators.
    auto bounds = historyOf<J1939Value>(CAN::INTEGER32, {1, 3});
    QVERIFY(bounds.getDeviators(1.0).isEmpty());
    // The average is 2 and the deviation 1: factor 0.5 narrows the bounds to 1.5 and 2.5, with
    // both values outside.
    QCOMPARE(bounds.getDeviators(0.5).size(), 2);

    // A NaN in the history makes the average NaN: no value lies outside
    // NaN bounds.
    auto real = historyOf<J1939Value>(CAN::REAL64, {});
    // Added one by one, since historyOf() takes integers and could not carry a NaN.
    for (double raw : {1.0, std::nan(""), 3.0})
        real.setNewValue(valueOf<J1939Value>(raw), 1, 0, GenericSignal::NVHT_Append);
    QVERIFY(std::isnan(real.getAverage()));
    QVERIFY(real.getDeviators(0.0).isEmpty());
}

// The bounds are average plus and minus factor times deviation: 2 + 3 * 1 = 5 and 2 - 3 * 1 = -1.
void tst_GenericSignalImpl::thresholds()
{
    auto history = historyOf<J1939Value>(CAN::INTEGER32, {1, 3});
    double upper = 0, lower = 0;
    history.getTresholds(upper, lower, 3.0);
    QCOMPARE(upper, 5.0);
    QCOMPARE(lower, -1.0);
    // A negative factor puts upper below lower.
    history.getTresholds(upper, lower, -1.0);
    QCOMPARE(upper, 1.0);
    QCOMPARE(lower, 3.0);
}

void tst_GenericSignalImpl::valueStatisticsOutputs()
{
    // Stored out of order, so the median of 2.5, between 2 and 3, requires sorting.
    auto history = historyOf<J1939Value>(CAN::INTEGER32, {10, 1, 3, 2});
    const double cachedBefore = history.getAverage();
    double mean = 0, median = 0, deviation = 0;
    QVariant minimum, maximum;
    unsigned int count = 0;
    history.getValueStatistics(mean, minimum, maximum, median, deviation, count);
    QCOMPARE(count, 4u);
    QCOMPARE(mean, 4.0);
    QVERIFY(sameVariant(minimum, QVariant(1)));
    QVERIFY(sameVariant(maximum, QVariant(10)));
    QCOMPARE(median, 2.5);
    // The squared differences from 4 are 36, 9, 1 and 4, and 50 / 4 is 12.5.
    QVERIFY(qFuzzyCompare(deviation, std::sqrt(12.5)));
    QCOMPARE(history.getAverage(), cachedBefore);

    // Code 0 counts the signed scaled value as unsigned.
    auto unsignedCount = historyOf<J1939Value>(0, {-5});
    unsignedCount.getValueStatistics(mean, minimum, maximum, median, deviation, count);
    // -5 wraps around to 2^32 - 5 = 4294967291.
    QVERIFY(sameVariant(minimum, QVariant(4294967291u)));
    QCOMPARE(unsignedCount.getAverage(), 4294967291.0);
}

// Numbers are stored first and their results cached; then the type changes to text, for which
// nothing can be computed.
void tst_GenericSignalImpl::datatypeWithoutRoutines()
{
    auto history = historyOf<J1939Value>(CAN::INTEGER32, {2, 4});
    QCOMPARE(history.getAverage(), 3.0);
    QCOMPARE(history.getDeviation(), 1.0);

    history.setDatatype(CAN::VISIBLE_STRING);
    QVERIFY(history.setNewValue(valueOf<J1939Value>(QStringLiteral("text")), 2.0, 1.0,
                                GenericSignal::NVHT_Append));
    QCOMPARE(scaledValues(history).last(), QVariant(QStringLiteral("text")));
    // Storing the text marked the cached results as outdated, yet they stay, since this type has
    // no routine to replace them.
    QCOMPARE(history.getAverage(), 3.0);
    QCOMPARE(history.getDeviation(), 1.0);

    double mean = -1, median = -1, deviation = -1;
    QVariant minimum, maximum;
    unsigned int count = 0;
    history.getValueStatistics(mean, minimum, maximum, median, deviation, count);
    // The count covers all three values, while the other outputs keep what the caller put in.
    QCOMPARE(count, 3u);
    QCOMPARE(mean, -1.0);
    QVERIFY(!minimum.isValid());
    QVERIFY(!maximum.isValid());
}

// Stores two values and reads them back to see that the additional fields travel with the scaled
// value.
void tst_GenericSignalImpl::canopenValuesKeepAttributes()
{
    GenericSignalImpl<CANopenObjectValue> history;
    history.setDatatype(CAN::UNSIGNED8);
    CANopenObjectValue value;
    value.value = 20;
    value.attributeByte1 = 4;
    value.attributeReal2 = 0.5;
    value.auxValue = 77;
    QVERIFY(history.setNewValue(value, 0.5, 1.0, GenericSignal::NVHT_Append));
    QCOMPARE(value.scaledValue, QVariant(0)); // the caller's value is not changed
    // Reusing the same object shows that the history holds its own copy: the first entry still
    // reads 11 below.
    value.value = 2;
    QVERIFY(history.setNewValue(value, 0.5, 1.0, GenericSignal::NVHT_Append));

    // Factor 0 returns each value that differs from the average. The scaled values 20 * 0.5 + 1 =
    // 11 and 2 * 0.5 + 1 = 2 average 6.5, so both come back.
    const QVector<CANopenObjectValue> stored = history.getDeviators(0.0);
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.at(0).scaledValue, QVariant(11));
    QCOMPARE(stored.at(0).attributeByte1, qint8(4));
    QCOMPARE(stored.at(0).attributeReal2, 0.5);
    QCOMPARE(stored.at(0).auxValue, 77);
    QCOMPARE(stored.at(1).scaledValue, QVariant(2));
}

QTEST_APPLESS_MAIN(tst_GenericSignalImpl)
#include "tst_genericsignalimpl.moc"
