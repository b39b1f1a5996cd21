#pragma once

#include <deque>
#include <vector>

#include "engine/base/MainThreadQueue.h"
#include "engine/services/Dialogs.h"

namespace engine {

// The desktop's dialogs, as the game calls them. Each one is logged and recorded. With a presenter
// each is handed to it to be drawn over the running scene, except a prompt that finds a scripted
// choice queued: that one is answered with it on the next loop turn and never drawn. Without a
// presenter (headless runs with nobody to tap, tests) every prompt is answered on the next loop
// turn with the next scripted choice, or the default one (the first button) once the script is
// used up, and message boxes are only logged.
class DesktopDialogs : public Dialogs {
 public:
  // Shows a dialog and, for a prompt, reports the chosen button through onChoice on the main thread
  // (a message box comes with an empty onChoice).
  class Presenter {
   public:
    virtual ~Presenter() = default;
    virtual void present(const DialogRecord& dialog, ChoiceCallback onChoice) = 0;
  };

  explicit DesktopDialogs(MainThreadQueue& queue, Presenter* presenter = nullptr)
      : queue_(queue), presenter_(presenter) {}

  void showMessageBox(const std::string& text, const std::string& title) override;
  void showPrompt(const std::string& message, const std::string& title, const std::string& firstButton,
                  const std::string& secondButton, ChoiceCallback onChoice) override;

  // Not owned; it must outlive the dialogs handed to it. Null: scripted answers only.
  void setPresenter(Presenter* presenter) { presenter_ = presenter; }
  void scriptChoice(int choice) { script_.push_back(choice); }
  void setDefaultChoice(int choice) { defaultChoice_ = choice; }
  const std::vector<DialogRecord>& shown() const { return shown_; }

 private:
  void answerLater(const DialogRecord& prompt, int choice, ChoiceCallback onChoice);

  MainThreadQueue& queue_;
  Presenter* presenter_;
  std::deque<int> script_;
  int defaultChoice_ = 0;
  std::vector<DialogRecord> shown_;
};

}  // namespace engine
