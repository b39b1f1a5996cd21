#pragma once

#include <deque>
#include <vector>

#include "engine/services/Dialogs.h"

namespace engine {

// Test double of the dialogs: records each one shown; prompts wait until the test chooses.
class RecordingDialogs : public Dialogs {
 public:
  void showMessageBox(const std::string& text, const std::string& title) override;
  void showPrompt(const std::string& message, const std::string& title, const std::string& firstButton,
                  const std::string& secondButton, ChoiceCallback onChoice) override;

  // Answers the oldest open prompt; false when none is open.
  bool choose(int choice);
  size_t openPrompts() const { return pending_.size(); }

  std::vector<DialogRecord> shown;

 private:
  std::deque<ChoiceCallback> pending_;
};

}  // namespace engine
