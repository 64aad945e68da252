#include "statisticcalculator.h"

// One instantiation per numeric C type, shared by every user of the layer.
template class StatisticCalculator<signed char>;
template class StatisticCalculator<unsigned char>;
template class StatisticCalculator<short>;
template class StatisticCalculator<unsigned short>;
template class StatisticCalculator<int>;
template class StatisticCalculator<unsigned int>;
template class StatisticCalculator<long long>;
template class StatisticCalculator<unsigned long long>;
template class StatisticCalculator<float>;
template class StatisticCalculator<double>;
