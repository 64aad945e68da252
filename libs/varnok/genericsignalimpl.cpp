/*
 * Keeps a signal's value history and derives scaled values, average, deviation, outliers and
 * thresholds from it. Storing a value scales it through TypedStatistics with the current data type
 * code and marks both cached statistics as stale; the getters recompute a stale one on demand with
 * the routines for that code. Set the data type before storing values, because stored scaled
 * values and caches do not follow a later change.
 */
#include "genericsignalimpl.h"

#include "typedstatistics_p.h"

template <typename T>
GenericSignalImpl<T>::GenericSignalImpl() = default;

template <typename T>
void GenericSignalImpl<T>::setDatatype(CAN::CANopenDataType newDatatype)
{
    datatype = newDatatype;
}

template <typename T>
CAN::CANopenDataType GenericSignalImpl<T>::getDatatype() const
{
    return datatype;
}

template <typename T>
bool GenericSignalImpl<T>::setNewValue(T value, double scaling, double offset,
                                       GenericSignal::NewValueHandlingType kind)
{
    switch (kind) {
    case GenericSignal::NVHT_ReplaceLast:
        if (!values.isEmpty())
            values.removeLast();
        break;
    case GenericSignal::NVHT_Append:
        break;
    default:
        return false;
    }
    values.append(value);
    scaleAndAppendValue(values.last(), scaling, offset);
    averageDirty = true;
    deviationDirty = true;
    return true;
}

template <typename T>
void GenericSignalImpl<T>::appendValues(const QVector<T> &newValues, double scaling, double offset)
{
    values.append(newValues);
    updateScaledValues(scaling, offset);
    averageDirty = true;
    deviationDirty = true;
}

template <typename T>
void GenericSignalImpl<T>::updateScaledValues(double scaling, double offset)
{
    // Scaling starts from the raw value again, so repeated calls do not add up: an INTEGER16 raw
    // value of 10 with scaling 2 and offset 1 gives 21 each time.
    for (T &value : values)
        scaleAndAppendValue(value, scaling, offset);
}

template <typename T>
void GenericSignalImpl<T>::scaleAndAppendValue(T &value, double scaling, double offset)
{
    TypedStatistics::scaleValue(static_cast<quint16>(datatype), value, scaling, offset);
}

template <typename T>
double GenericSignalImpl<T>::getAverage()
{
    if (!averageDirty)
        return average;
    // A code without number type gives null; the average then keeps its former value, 0.0 if none
    // was computed.
    if (const auto *routines = TypedStatistics::statisticsRoutines<T>(static_cast<quint16>(datatype)))
        average = routines->average(values);
    averageDirty = false;
    return average;
}

template <typename T>
double GenericSignalImpl<T>::getDeviation()
{
    if (!deviationDirty)
        return deviation;
    if (const auto *routines = TypedStatistics::statisticsRoutines<T>(static_cast<quint16>(datatype)))
        deviation = routines->deviation(values);
    deviationDirty = false;
    return deviation;
}

template <typename T>
QVector<T> GenericSignalImpl<T>::getDeviators(double factor)
{
    const double a = getAverage();
    const double d = getDeviation();
    const double t = d * factor;
    QVector<T> deviators;
    // The comparisons are strict. With average 10, deviation 2 and factor 1.5 the limits are 7 and
    // 13, and a value of exactly 13 is no deviator.
    for (const T &value : qAsConst(values)) {
        const double number = value.scaledValue.toDouble();
        if (number > a + t || number < a - t)
            deviators.append(value);
    }
    return deviators;
}

template <typename T>
void GenericSignalImpl<T>::getTresholds(double &upper, double &lower, double factor)
{
    const double d = getDeviation();
    const double a = getAverage();
    upper = a + factor * d;
    lower = a - factor * d;
}

template <typename T>
void GenericSignalImpl<T>::getValueStatistics(double &mean, QVariant &minimum, QVariant &maximum,
                                              double &median, double &standardDeviation,
                                              unsigned int &count) const
{
    count = static_cast<unsigned int>(values.size());
    // The caches are bypassed here; the results are computed from the whole history at each call.
    if (const auto *routines = TypedStatistics::statisticsRoutines<T>(static_cast<quint16>(datatype)))
        routines->valueStatistics(values, mean, minimum, maximum, median, standardDeviation);
}

// The template bodies are in this source file, so the types used elsewhere must be instantiated
// here.
template class GenericSignalImpl<J1939Value>;
template class GenericSignalImpl<CANopenObjectValue>;
