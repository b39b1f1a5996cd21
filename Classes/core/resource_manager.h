#pragma once

#include <string>

// Which sprite sheets each part of the game loads, and the design resolution. Loading a sheet
// that is already loaded does nothing.
class resource_manager {
 public:
  resource_manager() = delete;

  static void setupInitial();
  static void setupTable();
  static void setupTeenpatti();
  static void setupRummy();
  static void setupRoulette();
  static void setupVideopoker();
  static void setupSlots(const std::string& machine);
};
