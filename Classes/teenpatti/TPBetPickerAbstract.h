#pragma once

#include <functional>

#include "engine/scene/Node.h"

// The bet picker of the Teen Patti action bar: it offers amounts between a lowest and a highest
// chaal and reports the one the player picks.
class TPBetPickerAbstract : public engine::Node {
 public:
  // The range on offer; allIn says the highest is the whole wallet (the pickers do not use it).
  virtual void setOptions(unsigned long long lowest, unsigned long long highest, bool allIn);

  std::function<void(unsigned long long amount)> resultCallback;

 protected:
  void report(unsigned long long amount);
};
