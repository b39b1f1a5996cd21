#include "platform/desktop/DialogPresenter.h"

#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

namespace {

const char* kindName(const engine::DialogRecord& dialog) {
  return dialog.kind == engine::DialogRecord::Kind::Prompt ? "prompt" : "message box";
}

}  // namespace

DialogPresenter::DialogPresenter() {
  watchFrames();
}

DialogPresenter::~DialogPresenter() {
  engine::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
  if (panel_) {
    panel_->buttonCallback = nullptr;
    panel_->removeFromParent();
  }
}

void DialogPresenter::present(const engine::DialogRecord& dialog, engine::Dialogs::ChoiceCallback onChoice) {
  open_.push_back({dialog, std::move(onChoice)});
  watchFrames();  // again, should a Director reset have dropped it
  if (!panel_) showFirst();
}

// Makes the panel of the first open dialog. A dialog whose panel cannot be made (the package lacks
// its pictures) is answered with the first button on the next loop turn, so that no caller waits
// for ever.
void DialogPresenter::showFirst() {
  while (!open_.empty() && !panel_) {
    panel_ = DialogPanel::create(open_.front().dialog);
    if (panel_) break;
    Request failed = std::move(open_.front());
    open_.pop_front();
    engine::log(engine::LogLevel::Error, "DialogPresenter: %s \"%s\" cannot be drawn; answered 0",
                kindName(failed.dialog), failed.dialog.title.c_str());
    if (failed.onChoice) {
      engine::Director::getInstance()->getMainThreadQueue().post(
          [onChoice = std::move(failed.onChoice)] { onChoice(0); });
    }
  }
  if (!panel_) return;
  panel_->buttonCallback = [this](int index) { chosen(index); };
  putOnRunningScene();
}

void DialogPresenter::putOnRunningScene() {
  engine::Director* director = engine::Director::getInstance();
  engine::Scene* scene = director->getRunningScene();
  if (!panel_ || !scene) return;
  if (panel_->getParent() != scene) {
    // The old scene has already run its exit and cleanup on the panel; it enters the new one fresh.
    panel_->removeFromParentAndCleanup(false);
    scene->addChild(panel_.get(), kZOrder);
  }
  const engine::Size visible = director->getVisibleSize();
  if (panel_->getContentSize() != visible) panel_->fitTo(visible);
}

void DialogPresenter::chosen(int index) {
  if (open_.empty()) return;
  engine::RefPtr<DialogPanel> closing = std::move(panel_);
  closing->buttonCallback = nullptr;
  closing->removeFromParent();
  Request done = std::move(open_.front());
  open_.pop_front();
  engine::log(engine::LogLevel::Info, "%s \"%s\" closed with button %d", kindName(done.dialog),
              done.dialog.title.c_str(), index);
  showFirst();
  if (done.onChoice) done.onChoice(index);
}

void DialogPresenter::watchFrames() {
  engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
  if (scheduler->isUpdateScheduled(this)) return;
  // Before every other update of the frame, which comes after the scene change of that frame. It
  // stays scheduled while no dialog is open: one scheduled during a frame would first run on the
  // next, and a dialog asked for by a scene as it is replaced must be on the new one when the
  // frame of the change is drawn.
  scheduler->scheduleUpdate([this](float) { putOnRunningScene(); }, this, engine::Scheduler::kPrioritySystem, false);
}
