#ifndef GENERICSIGNAL_H
#define GENERICSIGNAL_H

#include "dravik_global.h"

#include <QtGlobal>

// Abstract base of a signal: the settings that govern its value history
// (relevance, scaling, offset, deviation factor, how a new value enters the
// history) and outlier thresholds derived from the average and the standard
// deviation that a derived class computes.
class DRAVIK_EXPORT GenericSignal
{
public:
    // How a new value enters a value history.
    enum NewValueHandlingType : quint8 {
        NVHT_ReplaceLast = 1, // replaces the last value of the history
        NVHT_Append = 2       // is appended to the history
    };

    GenericSignal() = default;
    virtual ~GenericSignal();

    // Number of values that the signal holds.
    virtual quint32 getValueCount() const = 0;
    // Standard deviation of the signal's values.
    virtual double getDeviation() = 0;
    // Average of the signal's values.
    virtual double getAverage() = 0;

    bool getIsRelevant() const { return relevant; }
    void setIsRelevant(bool isRelevant) { relevant = isRelevant; }
    double getScaling() const { return scaling; }
    void setScaling(double newScaling) { scaling = newScaling; }
    double getOffset() const { return offset; }
    void setOffset(double newOffset) { offset = newOffset; }
    double getDeviationFactor() const { return deviationFactor; }
    void setDeviationFactor(double factor) { deviationFactor = factor; }
    NewValueHandlingType getValueHandling() const { return valueHandling; }
    void setValueHandling(NewValueHandlingType handling) { valueHandling = handling; }

    // upper = average + factor * deviation, lower = average - factor *
    // deviation. The factor is the argument; pass getDeviationFactor() for
    // the signal's own factor.
    void getTresholds(double &upper, double &lower, double factor);

protected:
    bool relevant = true;
    double scaling = 1.0;
    double offset = 0.0;
    double deviationFactor = 3.0;

private:
    // Held for derived classes of other programs; no operation uses them.
    double reservedReal1 = 0.0;
    double reservedReal2 = 0.0;
    double reservedReal3 = 0.0;
    double reservedReal4 = 0.0;
    quint8 reservedByte = 100;

protected:
    NewValueHandlingType valueHandling = NVHT_Append;
};

#endif // GENERICSIGNAL_H
