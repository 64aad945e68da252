#include "typedstatistics_p.h"

#include "signalvalues.h"
#include "statisticcalculator.h"

#include "cantypes.h"

#include <QList>

#include <cmath>
#include <limits>

namespace TypedStatistics {

namespace {

// The ten number types in which values are scaled and counted.
enum NumberKind {
    Int8, UInt8, Int16, UInt16, Int32, UInt32, Int64, UInt64, Real32, Real64,
    KindCount,
    NoKind = KindCount
};

// Which number type computes the statistics of a data type code. The 40- to
// 56-bit integer types are counted in the 64-bit type of their signedness.
NumberKind statisticsKind(quint16 datatype)
{
    switch (datatype) {
    case CAN::NO_DATATYPE:
    case CAN::UNSIGNED32:
    case CAN::UNSIGNED24:
        return UInt32;
    case CAN::INTEGER8:
        return Int8;
    case CAN::INTEGER16:
        return Int16;
    case CAN::INTEGER24:
    case CAN::INTEGER32:
        return Int32;
    case CAN::UNSIGNED8:
        return UInt8;
    case CAN::UNSIGNED16:
        return UInt16;
    case CAN::REAL32:
        return Real32;
    case CAN::REAL64:
        return Real64;
    case CAN::INTEGER40:
    case CAN::INTEGER48:
    case CAN::INTEGER56:
    case CAN::INTEGER64:
        return Int64;
    case CAN::UNSIGNED40:
    case CAN::UNSIGNED48:
    case CAN::UNSIGNED56:
    case CAN::UNSIGNED64:
        return UInt64;
    default:
        return NoKind;
    }
}

// Which number type scales a value of a data type code: as for the
// statistics, except that a history without data type scales signed.
NumberKind scalingKind(quint16 datatype)
{
    return datatype == CAN::NO_DATATYPE ? Int32 : statisticsKind(datatype);
}

// The content of a variant as T: taken as it is when the variant holds a T,
// else converted by QVariant; 0 when the conversion fails.
template <typename T>
T toNumber(const QVariant &variant)
{
    const int typeId = qMetaTypeId<T>();
    if (variant.userType() == typeId)
        return variant.value<T>();
    QVariant converted = variant;
    if (!converted.convert(typeId))
        return T(0);
    return converted.value<T>();
}

// x truncated toward zero into T; values outside T's range saturate at its
// limits and NaN gives 0, so no conversion leaves the range of T.
template <typename T>
T truncateTo(double x)
{
    if (std::isnan(x))
        return T(0);
    if (x >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    if (x <= static_cast<double>(std::numeric_limits<T>::lowest()))
        return std::numeric_limits<T>::lowest();
    return static_cast<T>(std::trunc(x));
}

// Integer types: scaling and offset act in two steps, each truncated
// toward zero into T. R is the type of the stored variant.
template <typename V, typename T, typename R>
void scaleInteger(V &value, double scaling, double offset)
{
    const T raw = toNumber<T>(value.value);
    const T product = truncateTo<T>(static_cast<double>(raw) * scaling);
    const T sum = truncateTo<T>(static_cast<double>(product) + offset);
    value.scaledValue = QVariant::fromValue<R>(static_cast<R>(sum));
}

// REAL32 raw values are the bit pattern of the number held as an unsigned
// integer.
template <typename V>
void scaleReal32(V &value, double scaling, double offset)
{
    const float raw = value.valueToFloat(false);
    const float product = static_cast<float>(static_cast<double>(raw) * scaling);
    value.scaledValue = QVariant::fromValue<float>(static_cast<float>(static_cast<double>(product) + offset));
}

// REAL64 raw values are numbers (or texts that convert to one).
template <typename V>
void scaleReal64(V &value, double scaling, double offset)
{
    const double raw = toNumber<double>(value.value);
    value.scaledValue = QVariant::fromValue<double>(raw * scaling + offset);
}

template <typename V>
void copyRaw(V &value, double, double)
{
    value.scaledValue = value.value;
}

// The history's scaled values as T, oldest first.
template <typename V, typename T>
QList<T> scaledNumbers(const QVector<V> &history)
{
    QList<T> numbers;
    numbers.reserve(history.size());
    for (const V &value : history)
        numbers.append(toNumber<T>(value.scaledValue));
    return numbers;
}

template <typename V, typename T>
double average(const QVector<V> &history)
{
    return StatisticCalculator<T>::getAverage(scaledNumbers<V, T>(history));
}

template <typename V, typename T>
double deviation(const QVector<V> &history)
{
    return StatisticCalculator<T>::getDeviation(scaledNumbers<V, T>(history));
}

template <typename V, typename T, typename R>
void valueStatistics(const QVector<V> &history, double &first, QVariant &second,
                     QVariant &third, double &fourth, double &fifth)
{
    T minimum = T(0);
    T maximum = T(0);
    StatisticCalculator<T>::calcStatistics(scaledNumbers<V, T>(history), minimum, maximum,
                                           fourth, first, fifth);
    second = QVariant::fromValue<R>(static_cast<R>(minimum));
    third = QVariant::fromValue<R>(static_cast<R>(maximum));
}

template <typename V, typename T, typename R>
constexpr Routines<V> integerRoutines()
{
    return {&scaleInteger<V, T, R>, &average<V, T>, &deviation<V, T>, &valueStatistics<V, T, R>};
}

// One entry per NumberKind, in its order.
template <typename V>
const Routines<V> routineTable[KindCount] = {
    integerRoutines<V, signed char, int>(),
    integerRoutines<V, unsigned char, int>(),
    integerRoutines<V, short, int>(),
    integerRoutines<V, unsigned short, int>(),
    integerRoutines<V, int, int>(),
    integerRoutines<V, unsigned int, unsigned int>(),
    integerRoutines<V, qlonglong, qlonglong>(),
    integerRoutines<V, qulonglong, qulonglong>(),
    {&scaleReal32<V>, &average<V, float>, &deviation<V, float>, &valueStatistics<V, float, float>},
    {&scaleReal64<V>, &average<V, double>, &deviation<V, double>, &valueStatistics<V, double, double>},
};

} // namespace

template <typename V>
const Routines<V> *statisticsRoutines(quint16 datatype)
{
    const NumberKind kind = statisticsKind(datatype);
    return kind == NoKind ? nullptr : &routineTable<V>[kind];
}

template <typename V>
void scaleValue(quint16 datatype, V &value, double scaling, double offset)
{
    const NumberKind kind = scalingKind(datatype);
    if (kind == NoKind)
        copyRaw(value, scaling, offset);
    else
        routineTable<V>[kind].scale(value, scaling, offset);
}

template const Routines<J1939Value> *statisticsRoutines<J1939Value>(quint16);
template const Routines<CANopenObjectValue> *statisticsRoutines<CANopenObjectValue>(quint16);
template void scaleValue<J1939Value>(quint16, J1939Value &, double, double);
template void scaleValue<CANopenObjectValue>(quint16, CANopenObjectValue &, double, double);

} // namespace TypedStatistics
