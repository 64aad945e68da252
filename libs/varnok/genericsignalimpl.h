#ifndef GENERICSIGNALIMPL_H
#define GENERICSIGNALIMPL_H

#include "libvarnok_global.h"
#include "signalvalues.h"

#include "genericsignal.h"

#include "cantypes.h"

#include <QVariant>
#include <QVector>

// The value history of one signal, oldest value first, with each value's
// scaled value and cached statistics over the scaled values.
//
// The data type code selects the number type in which values are scaled and
// counted: the signed and unsigned 8-, 16-, 32- and 64-bit integers, REAL32
// (raw values are the bit pattern of the number) and REAL64. Codes without a
// number type (BOOLEAN, texts, times, DOMAIN, the bit-field codes from 100
// up) store the raw value as scaled value and compute no statistics.
//
// Statistics: average and deviation are cached and recomputed only after a
// value was stored (setNewValue, appendValues). The deviation is the
// population standard deviation. For an empty history the average, the
// deviation and every result of getValueStatistics are 0.
//
// Instantiated and exported for J1939Value and CANopenObjectValue.
template <typename T>
class LIBVARNOK_EXPORT GenericSignalImpl
{
public:
    GenericSignalImpl();

    // Any code is accepted. Stored values keep their scaled values and the
    // caches keep their values until the next value is stored.
    void setDatatype(CAN::CANopenDataType newDatatype);
    CAN::CANopenDataType getDatatype() const;

    // NVHT_ReplaceLast replaces the last value (or stores the first one),
    // NVHT_Append appends. Only the stored copy is scaled. Returns false and
    // changes nothing for any other kind.
    bool setNewValue(T value, double scaling, double offset,
                     GenericSignal::NewValueHandlingType kind);
    // Appends copies of the values and rescales the whole history, also for
    // an empty list.
    void appendValues(const QVector<T> &newValues, double scaling, double offset);
    // Rescales every stored value; the caches are not touched.
    void updateScaledValues(double scaling, double offset);
    // Sets the scaled value of the given value; the history is not touched.
    void scaleAndAppendValue(T &value, double scaling, double offset);

    double getAverage();
    double getDeviation();
    // Copies of the values whose scaled number lies above average + factor *
    // deviation or below average - factor * deviation, in history order.
    QVector<T> getDeviators(double factor);
    // upper = average + factor * deviation, lower = average - factor * deviation.
    void getTresholds(double &upper, double &lower, double factor);
    // count = number of values; for a data type with a number type also
    // mean, minimum, maximum, median and standard deviation of the scaled
    // values, the minimum and maximum as variants of the number type (int
    // for the 8- to 32-bit signed types and the 8- and 16-bit unsigned ones).
    // The other outputs are left untouched for a data type without one.
    void getValueStatistics(double &mean, QVariant &minimum, QVariant &maximum,
                            double &median, double &standardDeviation,
                            unsigned int &count) const;

private:
    friend class tst_GenericSignalImpl;

    QVector<T> values;
    CAN::CANopenDataType datatype = CAN::NO_DATATYPE;
    bool averageDirty = false;
    bool deviationDirty = false;
    double average = 0.0;
    double deviation = 0.0;
};

extern template class GenericSignalImpl<J1939Value>;
extern template class GenericSignalImpl<CANopenObjectValue>;

#endif // GENERICSIGNALIMPL_H
