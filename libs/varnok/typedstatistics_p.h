#ifndef TYPEDSTATISTICS_P_H
#define TYPEDSTATISTICS_P_H

// Internal to libVarnok: scaling and statistics of a value history in the
// number type that the history's data type code selects.

#include <QVariant>
#include <QVector>

namespace TypedStatistics {

// The routines of one number type for histories of value type V.
template <typename V>
struct Routines
{
    // Sets one value's scaledValue from its value, a scaling and an offset.
    void (*scale)(V &value, double scaling, double offset);
    // Average and deviation of the history's scaled values.
    double (*average)(const QVector<V> &history);
    double (*deviation)(const QVector<V> &history);
    // Minimum (second), maximum (third), median (fourth), mean (first) and
    // standard deviation (fifth) of the history's scaled values.
    void (*valueStatistics)(const QVector<V> &history, double &first, QVariant &second,
                            QVariant &third, double &fourth, double &fifth);
};

// The routines that compute statistics for a data type code, or null when
// the code has none.
template <typename V>
Q_DECL_HIDDEN const Routines<V> *statisticsRoutines(quint16 datatype);

// The routines whose scale member scales a value of a data type code. Codes
// without a number type yield a routine that copies the raw value.
template <typename V>
Q_DECL_HIDDEN void scaleValue(quint16 datatype, V &value, double scaling, double offset);

} // namespace TypedStatistics

#endif // TYPEDSTATISTICS_P_H
