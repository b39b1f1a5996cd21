/*
 * Builds the screen that shows the desktop dialogs: a status label, two buttons, and an action
 * that asks for both dialogs. Buttons and action go through the same two helpers, and a prompt's
 * answer comes back later through a callback that writes it to the status label.
 */
#include "platform/desktop/DialogGallery.h"

#include <algorithm>
#include <string>

#include "engine/actions/CallFunc.h"
#include "engine/base/RefPtr.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/services/Dialogs.h"

using namespace engine;

namespace {

constexpr const char* kFont = "fonts/din_32.fnt";

MenuItemSprite* button(const std::string& text, const std::string& name, MenuItem::Callback callback) {
  // Called twice, because the normal and the pressed picture are separate nodes and need a label
  // of their own.
  const auto box = [&](uint8_t shade) {
    LayerColor* layer = LayerColor::create(Color4B(40, shade, 150, 255), 300, 56);
    if (Label* label = Label::createWithBMFont(kFont, text)) {
      // Shrinks long text but never enlarges: a label 560 wide gets 0.5, one 100 wide stays at 1.
      // The inner max keeps an empty label from dividing by zero.
      label->setScale(std::min(1.0f, 280 / std::max(label->getContentSize().width, 1.0f)));
      label->setPosition(150, 28);
      layer->addChild(label);
    }
    return layer;
  };
  MenuItemSprite* item = MenuItemSprite::create(box(90), box(130), std::move(callback));
  item->setName(name);
  return item;
}

void askPrompt(Dialogs* dialogs, RefPtr<Label> status) {
  dialogs->showPrompt(DialogGallery::kPromptMessage, "Rate Us", "Later", "Rate Us", [status](int choice) {
    status->setString("the prompt closed with button " + std::to_string(choice) +
                      (choice == 1 ? " (Rate Us)" : " (Later)"));
  });
}

void askMessageBox(Dialogs* dialogs) {
  dialogs->showMessageBox(DialogGallery::kMessageBoxText, "Transaction Failed");
}

}  // namespace

void DialogGallery::populate(Scene* screen, Dialogs* dialogs) {
  const Size size = Director::getInstance()->getVisibleSize();
  Label* status = Label::createWithBMFont(kFont, dialogs ? "tap a button" : "no dialogs on this run");
  if (status) {
    status->setName("status");
    status->setPosition(size.width / 2, 50);
    screen->addChild(status);
  }
  // No label means no buttons either, since the prompt's callback writes to it without a check.
  if (!dialogs || !status) return;
  // The status line outlives the screen while a prompt that followed to another scene is open.
  const RefPtr<Label> line(status);
  MenuItemSprite* prompt = button("PROMPT", "ask_prompt", [dialogs, line](Ref*) { askPrompt(dialogs, line); });
  MenuItemSprite* box = button("MESSAGE BOX", "ask_message_box", [dialogs](Ref*) { askMessageBox(dialogs); });
  prompt->setPosition(size.width / 2 - 170, 120);
  box->setPosition(size.width / 2 + 170, 120);
  screen->addChild(Menu::create({prompt, box}));
  // Left to an action so that nothing is asked while the screen is still being built; the prompt
  // goes first, which puts the message box behind it.
  screen->runAction(CallFunc::create([dialogs, line] {
    askPrompt(dialogs, line);
    askMessageBox(dialogs);
  }));
}
