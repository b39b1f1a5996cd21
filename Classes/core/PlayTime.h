#pragma once

// Foreground play time: "total_time" in the settings store holds the finished foreground periods,
// the current period runs from the last start on the Director's wall clock.
class PlayTime {
 public:
  PlayTime() = delete;

  // The current foreground period begins now (start-up and every return to the foreground).
  static void startPeriod();
  // Adds the current period to "total_time" and flushes; the period keeps running until the next
  // start, as the application does not reset it when it goes to the background.
  static void addPeriodToTotal();
  // "total_time" plus the current period, in seconds.
  static double total();
  static double launchTime();
  // No period running: the state of a fresh process (tests).
  static void reset();
};
