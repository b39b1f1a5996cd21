/*
 * Records and logs the game's dialogs and sees that prompts get their answer. A prompt takes the
 * next scripted choice, else goes to the presenter, else gets the default choice; scripted and
 * default answers go through the main-thread queue.
 */
#include "engine/services/DesktopDialogs.h"

#include "engine/base/Log.h"

namespace engine {

void DesktopDialogs::showMessageBox(const std::string& text, const std::string& title) {
  log(LogLevel::Info, "message box \"%s\": %s", title.c_str(), text.c_str());
  const DialogRecord box{DialogRecord::Kind::MessageBox, text, title, {}, {}};
  shown_.push_back(box);
  if (presenter_) presenter_->present(box, nullptr);
}

void DesktopDialogs::showPrompt(const std::string& message, const std::string& title, const std::string& firstButton,
                                const std::string& secondButton, ChoiceCallback onChoice) {
  // A copy: a presenter may show another dialog, which grows shown_, before it is done with this one.
  const DialogRecord prompt{DialogRecord::Kind::Prompt, message, title, firstButton, secondButton};
  shown_.push_back(prompt);
  // The script comes before the presenter. With only 1 scripted, no presenter and the default 0,
  // the first prompt is answered 1 and the second 0.
  if (!script_.empty()) {
    const int choice = script_.front();
    script_.pop_front();
    answerLater(prompt, choice, std::move(onChoice));
  } else if (presenter_) {
    log(LogLevel::Info, "prompt \"%s\": %s [%s | %s] shown", title.c_str(), message.c_str(), firstButton.c_str(),
        secondButton.c_str());
    presenter_->present(prompt, std::move(onChoice));
  } else {
    answerLater(prompt, defaultChoice_, std::move(onChoice));
  }
}

void DesktopDialogs::answerLater(const DialogRecord& prompt, int choice, ChoiceCallback onChoice) {
  log(LogLevel::Info, "prompt \"%s\": %s [%s | %s] answered %d", prompt.title.c_str(), prompt.text.c_str(),
      prompt.firstButton.c_str(), prompt.secondButton.c_str(), choice);
  // Posted rather than called here, so onChoice doesn't run inside showPrompt(), before its caller
  // has finished. The callback may be empty.
  queue_.post([onChoice = std::move(onChoice), choice] {
    if (onChoice) onChoice(choice);
  });
}

}  // namespace engine
