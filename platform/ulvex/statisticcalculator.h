#ifndef STATISTICCALCULATOR_H
#define STATISTICCALCULATOR_H

// Averages and deviations over lists of numbers of one numeric C type.
//
// All operations are static and take the list by value, so a caller may hand
// in a temporary list that it no longer needs. Sums are formed in long double
// so that lists of 64-bit integers neither overflow nor lose more precision
// than the double result itself holds.
//
// Definitions used throughout:
// - average: the arithmetic mean of the list;
// - deviation: the population standard deviation (the square root of the
//   mean squared distance from the average, divided by the count, not by
//   count - 1);
// - median: the middle value of the sorted list, or the mean of the two
//   middle values for a list of even length.
// An empty list yields 0 for every result, the minimum and maximum included.

#include <QList>

#include <algorithm>
#include <cmath>

template <typename T>
class StatisticCalculator
{
public:
    // Arithmetic mean; 0 for an empty list.
    static double getAverage(QList<T> values)
    {
        if (values.isEmpty())
            return 0.0;
        return static_cast<double>(mean(values));
    }

    // Population standard deviation; 0 for an empty list.
    static double getDeviation(QList<T> values)
    {
        if (values.isEmpty())
            return 0.0;
        return static_cast<double>(deviation(values, mean(values)));
    }

    // Minimum, maximum, median, mean and standard deviation of the list in
    // one call. Every output is written, with 0 for an empty list.
    static void calcStatistics(QList<T> values, T &minimum, T &maximum,
                               double &median, double &average,
                               double &standardDeviation)
    {
        if (values.isEmpty()) {
            minimum = T(0);
            maximum = T(0);
            median = 0.0;
            average = 0.0;
            standardDeviation = 0.0;
            return;
        }
        std::sort(values.begin(), values.end());
        minimum = values.first();
        maximum = values.last();
        const int n = values.size();
        if (n % 2 == 1) {
            median = static_cast<double>(values.at(n / 2));
        } else {
            const long double lower = values.at(n / 2 - 1);
            const long double upper = values.at(n / 2);
            median = static_cast<double>((lower + upper) / 2.0L);
        }
        const long double m = mean(values);
        average = static_cast<double>(m);
        standardDeviation = static_cast<double>(deviation(values, m));
    }

private:
    static long double mean(const QList<T> &values)
    {
        long double sum = 0.0L;
        for (const T &v : values)
            sum += static_cast<long double>(v);
        return sum / values.size();
    }

    static long double deviation(const QList<T> &values, long double m)
    {
        long double squares = 0.0L;
        for (const T &v : values) {
            const long double d = static_cast<long double>(v) - m;
            squares += d * d;
        }
        return std::sqrt(squares / values.size());
    }
};

// The ten numeric types are instantiated once, in statisticcalculator.cpp.
extern template class StatisticCalculator<signed char>;
extern template class StatisticCalculator<unsigned char>;
extern template class StatisticCalculator<short>;
extern template class StatisticCalculator<unsigned short>;
extern template class StatisticCalculator<int>;
extern template class StatisticCalculator<unsigned int>;
extern template class StatisticCalculator<long long>;
extern template class StatisticCalculator<unsigned long long>;
extern template class StatisticCalculator<float>;
extern template class StatisticCalculator<double>;

#endif // STATISTICCALCULATOR_H
