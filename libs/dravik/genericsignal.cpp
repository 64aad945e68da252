/*
 * Spreads two limits evenly around the average: average 10, deviation 2, factor 3 give 16 and 4.
 */
#include "genericsignal.h"

GenericSignal::~GenericSignal() = default;

void GenericSignal::getTresholds(double &upper, double &lower, double factor)
{
    const double d = getDeviation();
    const double a = getAverage();
    upper = a + factor * d;
    lower = a - factor * d;
}
