#pragma once

#include <deque>
#include <vector>

#include "engine/base/MainThreadQueue.h"
#include "engine/services/Dialogs.h"

namespace engine {

// The desktop's dialogs until they are drawn over the scene: each is logged and recorded, and a
// prompt is answered on the next loop turn with the next scripted choice, or the default one
// (the first button) when the script is used up.
class DesktopDialogs : public Dialogs {
 public:
  explicit DesktopDialogs(MainThreadQueue& queue) : queue_(queue) {}

  void showMessageBox(const std::string& text, const std::string& title) override;
  void showPrompt(const std::string& message, const std::string& title, const std::string& firstButton,
                  const std::string& secondButton, ChoiceCallback onChoice) override;

  void scriptChoice(int choice) { script_.push_back(choice); }
  void setDefaultChoice(int choice) { defaultChoice_ = choice; }
  const std::vector<DialogRecord>& shown() const { return shown_; }

 private:
  MainThreadQueue& queue_;
  std::deque<int> script_;
  int defaultChoice_ = 0;
  std::vector<DialogRecord> shown_;
};

}  // namespace engine
