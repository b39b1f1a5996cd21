/*
 * Ignores the range by default and passes a picked amount to the callback, if one is set.
 */
#include "teenpatti/TPBetPickerAbstract.h"

void TPBetPickerAbstract::setOptions(unsigned long long, unsigned long long, bool) {}

void TPBetPickerAbstract::report(unsigned long long amount) {
  if (resultCallback) resultCallback(amount);
}
