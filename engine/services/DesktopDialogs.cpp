#include "engine/services/DesktopDialogs.h"

#include "engine/base/Log.h"

namespace engine {

void DesktopDialogs::showMessageBox(const std::string& text, const std::string& title) {
  log(LogLevel::Info, "message box \"%s\": %s", title.c_str(), text.c_str());
  shown_.push_back({DialogRecord::Kind::MessageBox, text, title, {}, {}});
}

void DesktopDialogs::showPrompt(const std::string& message, const std::string& title, const std::string& firstButton,
                                const std::string& secondButton, ChoiceCallback onChoice) {
  int choice = defaultChoice_;
  if (!script_.empty()) {
    choice = script_.front();
    script_.pop_front();
  }
  log(LogLevel::Info, "prompt \"%s\": %s [%s | %s] answered %d", title.c_str(), message.c_str(), firstButton.c_str(),
      secondButton.c_str(), choice);
  shown_.push_back({DialogRecord::Kind::Prompt, message, title, firstButton, secondButton});
  queue_.post([onChoice = std::move(onChoice), choice] {
    if (onChoice) onChoice(choice);
  });
}

}  // namespace engine
