#pragma once

#include <deque>
#include <limits>

#include "engine/base/RefPtr.h"
#include "engine/services/DesktopDialogs.h"
#include "platform/desktop/DialogPanel.h"

// Draws the desktop's dialogs over the running scene, one at a time in the order they were asked
// for, each as a DialogPanel in front of every other node. A tapped button closes the panel, opens
// the next dialog waiting, and then reports a prompt's choice (0 = the first button, 1 = the
// second) through its callback, on the main thread. Each frame, before the game's updates, the
// panel of the open dialog is put on the running scene: a dialog asked for while no scene runs
// shows with the first one, a panel whose scene was replaced (or that the game removed) moves to
// the running scene before the next picture is drawn, and it keeps covering a resized window.
// Prompts still open when the presenter goes are never answered.
class DialogPresenter : public engine::DesktopDialogs::Presenter {
 public:
  static constexpr int kZOrder = std::numeric_limits<int>::max();

  // Make it once the Director is set up: its per-frame update goes on the Director's scheduler.
  DialogPresenter();
  ~DialogPresenter() override;
  DialogPresenter(const DialogPresenter&) = delete;
  DialogPresenter& operator=(const DialogPresenter&) = delete;

  void present(const engine::DialogRecord& dialog, engine::Dialogs::ChoiceCallback onChoice) override;

  // The panel of the dialog shown (or waiting for a scene); null when none is open.
  DialogPanel* panel() const { return panel_.get(); }
  // Dialogs asked for and not yet closed, the one shown included.
  size_t openDialogs() const { return open_.size(); }

 private:
  struct Request {
    engine::DialogRecord dialog;
    engine::Dialogs::ChoiceCallback onChoice;
  };

  void showFirst();
  void putOnRunningScene();
  void chosen(int index);
  void watchFrames();

  std::deque<Request> open_;
  engine::RefPtr<DialogPanel> panel_;
};
