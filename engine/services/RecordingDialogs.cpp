/*
 * Each dialog goes into the public record, while only prompts leave a callback waiting, which
 * choose() runs oldest first.
 */
#include "engine/services/RecordingDialogs.h"

namespace engine {

void RecordingDialogs::showMessageBox(const std::string& text, const std::string& title) {
  shown.push_back({DialogRecord::Kind::MessageBox, text, title, {}, {}});
}

void RecordingDialogs::showPrompt(const std::string& message, const std::string& title, const std::string& firstButton,
                                  const std::string& secondButton, ChoiceCallback onChoice) {
  shown.push_back({DialogRecord::Kind::Prompt, message, title, firstButton, secondButton});
  pending_.push_back(std::move(onChoice));
}

bool RecordingDialogs::choose(int choice) {
  if (pending_.empty()) return false;
  // Taken off the queue before it runs, so a callback that opens another prompt or calls choose()
  // again finds its own entry gone.
  ChoiceCallback callback = std::move(pending_.front());
  pending_.pop_front();
  if (callback) callback(choice);
  return true;
}

}  // namespace engine
