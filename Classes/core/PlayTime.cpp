/*
 * Measures foreground seconds with a start mark in memory and a sum in the settings store. Adding
 * a period does not move the mark, so startPeriod() must come between two additions, or the same
 * seconds count twice.
 */
#include "core/PlayTime.h"

#include "core/GameServices.h"
#include "engine/runtime/Director.h"
#include "engine/services/UserDefault.h"

namespace {

constexpr const char* kTotalTimeKey = "total_time";

bool started = false;
double periodStart = 0;

double now() {
  return engine::Director::getInstance()->now();
}

double currentPeriod() {
  // Without a start there is no mark to measure from.
  return started ? now() - periodStart : 0;
}

}  // namespace

void PlayTime::startPeriod() {
  periodStart = now();
  started = true;
}

void PlayTime::addPeriodToTotal() {
  engine::UserDefault& store = GameServices::userDefault();
  store.setDoubleForKey(kTotalTimeKey, store.getDoubleForKey(kTotalTimeKey, 0) + currentPeriod());
  store.flush();
}

double PlayTime::total() {
  return GameServices::userDefault().getDoubleForKey(kTotalTimeKey, 0) + currentPeriod();
}

double PlayTime::launchTime() {
  return periodStart;
}

void PlayTime::reset() {
  started = false;
  periodStart = 0;
}
