#pragma once

#include <functional>
#include <string>

namespace engine {

// The platform's dialogs. Neither blocks: the message box is shown and forgotten, the prompt
// reports the chosen button later on the main thread (0 = the first button, 1 = the second).
class Dialogs {
 public:
  using ChoiceCallback = std::function<void(int choice)>;

  virtual ~Dialogs() = default;
  virtual void showMessageBox(const std::string& text, const std::string& title) = 0;
  virtual void showPrompt(const std::string& message, const std::string& title, const std::string& firstButton,
                          const std::string& secondButton, ChoiceCallback onChoice) = 0;
};

struct DialogRecord {
  enum class Kind { MessageBox, Prompt };
  Kind kind = Kind::MessageBox;
  std::string text;
  std::string title;
  std::string firstButton;
  std::string secondButton;

  bool operator==(const DialogRecord&) const = default;
};

}  // namespace engine
