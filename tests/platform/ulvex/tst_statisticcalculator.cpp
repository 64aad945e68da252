/*
 * Checks averages, deviations, medians and extremes against values worked out by hand. One
 * function template runs the same short lists through ten numeric element types; the other two
 * tests add values at the limits of integer types and a list out of order. calcStatistics() hands
 * back its five results through its arguments, so they are loaded beforehand with values that a
 * call writing nothing would leave behind.
 */
#include "statisticcalculator.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// The same checks for every numeric type: small lists whose results are
// exact in every type, an even-length median, and an empty list.
template <typename T>
void checkType()
{
    const QList<T> odd{T(3), T(1), T(2)};
    QCOMPARE(StatisticCalculator<T>::getAverage(odd), 2.0);
    // The squared distances from the mean 2 are 1, 1 and 0, and their sum is divided by the count
    // 3, not by 3 - 1.
    QVERIFY(qFuzzyCompare(StatisticCalculator<T>::getDeviation(odd), std::sqrt(2.0 / 3.0)));

    // Start values that no result equals; 99 still fits into signed char, the narrowest type.
    T minimum = T(99);
    T maximum = T(0);
    double median = -1, mean = -1, deviation = -1;
    StatisticCalculator<T>::calcStatistics(odd, minimum, maximum, median, mean, deviation);
    QCOMPARE(minimum, T(1));
    QCOMPARE(maximum, T(3));
    QCOMPARE(median, 2.0);
    QCOMPARE(mean, 2.0);
    QVERIFY(qFuzzyCompare(deviation, std::sqrt(2.0 / 3.0)));

    const QList<T> even{T(4), T(1), T(3), T(2)};
    // Sorted, the list is 1, 2, 3, 4, and the median is the mean of the middle pair, (2 + 3) / 2.
    StatisticCalculator<T>::calcStatistics(even, minimum, maximum, median, mean, deviation);
    QCOMPARE(median, 2.5);
    QCOMPARE(mean, 2.5);
    QCOMPARE(minimum, T(1));
    QCOMPARE(maximum, T(4));

    const QList<T> single{T(7)};
    // A division by the count less one would be 0 / 0 here.
    QCOMPARE(StatisticCalculator<T>::getDeviation(single), 0.0);
    QCOMPARE(StatisticCalculator<T>::getAverage(single), 7.0);

    // An empty list gives 0 everywhere, the minimum and maximum included.
    QCOMPARE(StatisticCalculator<T>::getAverage({}), 0.0);
    QCOMPARE(StatisticCalculator<T>::getDeviation({}), 0.0);
    // Nonzero again, so that the zeros below must come from the call.
    minimum = T(5);
    maximum = T(6);
    median = mean = deviation = 9.0;
    StatisticCalculator<T>::calcStatistics({}, minimum, maximum, median, mean, deviation);
    QCOMPARE(minimum, T(0));
    QCOMPARE(maximum, T(0));
    QCOMPARE(median, 0.0);
    QCOMPARE(mean, 0.0);
    QCOMPARE(deviation, 0.0);
}

} // namespace

class tst_StatisticCalculator : public QObject
{
    Q_OBJECT

private slots:
    void everyNumericType();
    void extremeValues();
    void unsortedList();
};

void tst_StatisticCalculator::everyNumericType()
{
    checkType<signed char>();
    checkType<unsigned char>();
    checkType<short>();
    checkType<unsigned short>();
    checkType<int>();
    checkType<unsigned int>();
    checkType<long long>();
    checkType<unsigned long long>();
    checkType<float>();
    checkType<double>();
}

void tst_StatisticCalculator::extremeValues()
{
    // Sums that overflow the element type stay exact enough.
    const QList<signed char> bytes{-128, 127, -128, 127};
    // The sum is -2 over four values, and each value lies 127.5 from the mean.
    QCOMPARE(StatisticCalculator<signed char>::getAverage(bytes), -0.5);
    QCOMPARE(StatisticCalculator<signed char>::getDeviation(bytes), 127.5);

    const quint64 big = std::numeric_limits<quint64>::max();
    const QList<unsigned long long> wide{big, big, big};
    // Three times the largest value would wrap in 64 bits.
    QCOMPARE(StatisticCalculator<unsigned long long>::getAverage(wide), double(big));
    QCOMPARE(StatisticCalculator<unsigned long long>::getDeviation(wide), 0.0);
    unsigned long long minimum = 0, maximum = 0;
    double median = 0, mean = 0, deviation = 0;
    StatisticCalculator<unsigned long long>::calcStatistics(QList<unsigned long long>{big, 1, big - 1},
                                                            minimum, maximum, median, mean, deviation);
    QCOMPARE(minimum, 1ull);
    QCOMPARE(maximum, big);
    // As a double, big - 1 rounds to 2^64, so that is the value compared.
    QCOMPARE(median, double(big - 1));

    const QList<int> ints{std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
    QCOMPARE(StatisticCalculator<int>::getAverage(ints), double(std::numeric_limits<int>::max()));
}

void tst_StatisticCalculator::unsortedList()
{
    // The median of an unsorted list; the caller's list keeps its order.
    const QList<double> values{3.0, -1.0, 2.0};
    double minimum = 0, maximum = 0, median = 0, mean = 0, deviation = 0;
    StatisticCalculator<double>::calcStatistics(values, minimum, maximum, median, mean, deviation);
    // Sorting for the median must work on a copy.
    QCOMPARE(values, (QList<double>{3.0, -1.0, 2.0}));
    QCOMPARE(minimum, -1.0);
    QCOMPARE(maximum, 3.0);
    QCOMPARE(median, 2.0);
    QVERIFY(qFuzzyCompare(mean, 4.0 / 3.0));
}

QTEST_APPLESS_MAIN(tst_StatisticCalculator)
#include "tst_statisticcalculator.moc"
