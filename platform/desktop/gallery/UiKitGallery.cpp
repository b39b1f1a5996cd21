/*
 * Fills gallery screens with pieces of the UI kit: snackbars, effects, a popup, a list and a tab
 * panel. The table in fillers pairs each screen name with the function that builds it, and both
 * names and populate read that table, so a new screen needs a function and one row. Fillers that
 * show effects share one overlay per screen through effectsOf, and the repeating ones hand their
 * step to every. The callbacks hold bare node pointers, so those nodes must live as long as the
 * callbacks can run.
 */
#include "platform/desktop/gallery/UiKitGallery.h"

#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "core/Utils.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "ui/PopupLayer.h"
#include "ui/QVEffects.h"
#include "ui/QVListLayer.h"
#include "ui/QVSnackbarConfig.h"
#include "ui/QVTabPanel.h"

using engine::Vec2;

namespace {

constexpr const char* kStatusFont = "fonts/din_32.fnt";

engine::Size visible() {
  return engine::Director::getInstance()->getVisibleSize();
}

// The screen's effects overlay, made before the screen runs (getInstance answers only for the
// running scene; it finds this one afterwards by its tag).
QVEffects* effectsOf(engine::Scene* screen) {
  // An overlay already on the screen is used again, so a second call does not stack another. The
  // result is null when create fails, and the callers test for that.
  if (auto* existing = screen->getChildByTag<QVEffects*>(QVEffects::kTag)) return existing;
  QVEffects* effects = QVEffects::create();
  if (effects) effects->addToScene(screen);
  return effects;
}

// Runs `step` on the next frame and then every `period` seconds while the screen shows.
void every(engine::Scene* screen, float period, std::function<void()> step) {
  // The call stands before the delay; the other way round the screen would sit idle for a whole
  // period first. With the period of 6 that bigWin passes, the steps come at about 0, 6 and 12
  // seconds.
  screen->runAction(engine::RepeatForever::create(
      engine::Sequence::create(engine::CallFunc::create(std::move(step)), engine::DelayTime::create(period))));
}

engine::Label* statusLabel(engine::Scene* screen, const std::string& text, float y) {
  engine::Label* label = engine::Label::createWithBMFont(kStatusFont, text, engine::TextHAlignment::Center);
  // Callers get null when the label cannot be made, so their callbacks test the pointer before
  // setting text.
  if (!label) return nullptr;
  label->setPosition(visible().width / 2, y);
  label->setName("status");
  screen->addChild(label, 5);
  return label;
}

// Playing cards behind the overlays, so that the dimming and the lit spot can be seen.
void cardsBackdrop(engine::Scene* screen) {
  const engine::Size size = visible();
  for (int i = 0; i < 5; ++i) {
    engine::Sprite* card = engine::Sprite::createWithSpriteFrameName("tablecard_" + std::to_string(i) + ".png");
    // A card without a frame is skipped and leaves a gap, since x depends on i alone: 140, 320,
    // 500, 680 and 860.
    if (!card) continue;
    card->setPosition(140 + i * 180.0f, size.height / 2);
    screen->addChild(card);
  }
}

void fixedSnackbar(engine::Scene* screen) {
  QVSnackbarConfig config;
  config.setDuration(0);
  if (QVEffects* effects = effectsOf(screen)) effects->snackbar(config, "Not enough coins for this table");
}

void liveSnackbar(engine::Scene* screen) {
  QVSnackbarConfig config;
  config.setLeft(true);
  config.setSmall(false);
  config.setYPercent(60);
  config.setBgColor(engine::Color3B(40, 160, 80));
  config.setTextColor(engine::Color3B::WHITE);
  config.setDuration(3600);
  if (QVEffects* effects = effectsOf(screen)) {
    // The text is made from the elapsed time by a callback instead of being fixed: 12.34 gives
    // \"Waiting 12.3 s\". snprintf cuts the text off at the buffer's size rather than writing past
    // it.
    effects->snackbar(config, [](float elapsed) {
      char text[64];
      std::snprintf(text, sizeof text, "Waiting %.1f s", elapsed);
      return std::string(text);
    });
  }
}

void countdownSnackbar(engine::Scene* screen) {
  QVSnackbarConfig config;
  config.setBgColor(engine::Color3B(230, 60, 50));
  config.setTextColor(engine::Color3B::WHITE);
  config.setYPercent(40);
  config.setDuration(30);
  // The text is a format with one integer placeholder, so another wording must keep a single %d.
  if (QVEffects* effects = effectsOf(screen)) effects->snackbarCountdown(config, "Next round in %d s");
}

void bigWin(engine::Scene* screen) {
  cardsBackdrop(screen);
  QVEffects* effects = effectsOf(screen);
  // Tested before the step is scheduled, because the step uses the pointer without a test.
  if (!effects) return;
  every(screen, 6, [effects] { effects->bigwin(1234567); });
}

void coinShower(engine::Scene* screen) {
  QVEffects* effects = effectsOf(screen);
  if (!effects) return;
  every(screen, 5, [effects] { effects->coins(4, 500, 100); });
}

void glidingSpotlight(engine::Scene* screen) {
  cardsBackdrop(screen);
  QVEffects* effects = effectsOf(screen);
  if (!effects) return;
  const engine::Size size = visible();
  // Starts on the first card of the backdrop, whose x is also 140. This is also the last of the
  // stops below, so the round closes where it began.
  effects->spotlight(Vec2(140, size.height / 2), 120, -1);
  const Vec2 stops[] = {
      {size.width - 140, size.height / 2}, {size.width / 2, size.height / 2 + 150}, {140, size.height / 2}};
  // The counter is shared because std::function may copy the closure; each copy then advances the
  // same count. It also lets the closure change the count without being mutable.
  auto next = std::make_shared<size_t>(0);
  every(screen, 2.5f, [effects, stops, next] {
    // The count is read before it is raised, so the stops go 0, 1, 2 and then 0 again. Stop 1, the
    // raised one in the middle, gets the wider radius of 220.
    const size_t stop = (*next)++ % 3;
    effects->spotlight(stops[stop], stop == 1 ? 220 : 120, 1.5f);
  });
}

void longPopup(engine::Scene* screen) {
  // Starts empty and gets its text once the popup is answered. It may be null, and the popup still
  // works then.
  engine::Label* status = statusLabel(screen, "", 60);
  const std::string message =
      "You do not have enough coins to play at this table. Visit the cashier to buy a chip pack, collect "
      "your timed bonus, or pick a table with a smaller boot amount. Do you want to open the cashier now?";
  PopupLayer* popup = PopupLayer::create(message, "CASHIER", "LATER");
  if (!popup) return;
  popup->setName("popup");
  popup->okCallback = [status] {
    if (status) status->setString("confirmed");
  };
  popup->cancelCallback = [status] {
    if (status) status->setString("declined");
  };
  screen->addChild(popup, PopupLayer::kZOrder);
}

// A leaderboard row: rank, name and amount across the list's width.
engine::Node* leaderboardRow(int rank, const std::string& name, double coins, float width) {
  engine::Node* row = engine::Node::create();
  row->setContentSize(engine::Size(width, 56));
  // For the list's width of 600 the three cells stand at x 40, 240 and 490. Their y of 28 is half
  // the row's height of 56.
  const std::pair<std::string, float> cells[] = {
      {std::to_string(rank), 40}, {name, width * 0.4f}, {Utils::fullCurrency(coins), width - 110}};
  for (const auto& [text, x] : cells) {
    if (engine::Label* label = engine::Label::createWithBMFont(kStatusFont, text)) {
      label->setPosition(x, 28);
      row->addChild(label);
    }
  }
  return row;
}

void selectionList(engine::Scene* screen) {
  const char* const players[] = {"Aarav",  "Diya",   "Kabir", "Meera", "Rohan",   "Saanvi",  "Vihaan",
                                 "Anaya",  "Arjun",  "Isha",  "Kiaan", "Myra",    "Reyansh", "Sara",
                                 "Vivaan", "Aadhya", "Ayaan", "Kavya", "Shaurya", "Tara"};
  const engine::Size view(600, 520);
  QVListLayer* list = QVListLayer::create(view);
  if (!list) return;
  list->setName("list");
  list->setPosition((visible().width - view.width) / 2, 90);
  screen->addChild(list);
  const int rows = static_cast<int>(std::size(players));
  list->reset(rows, 64);
  for (int i = 0; i < rows; ++i) {
    // Amounts fall with the rank: 25,000,000 for the first row, 12,500,000 for the second and
    // 1,250,000 for the twentieth.
    list->addItem(leaderboardRow(i + 1, players[i], 25000000.0 / (i + 1), view.width));
  }
  // Indexes count from 0, so 2 is the third player, Kabir. The status label below starts with that
  // name, so change both together.
  list->selectItem(2);
  engine::Label* status = statusLabel(screen, "selected: Kabir", 50);
  // The array of name pointers is copied into the callback, which therefore does not depend on
  // this function's locals; the names themselves are string literals. The index is used unchecked
  // and must lie between 0 and 19.
  list->itemClickedCallback = [status, players](int index, engine::Node*, const Vec2&) {
    if (status) status->setString(std::string("selected: ") + players[index]);
    return true;
  };
}

void tabs(engine::Scene* screen) {
  QVTabPanel* panel = QVTabPanel::create(engine::Size(760, 560), 200, 70);
  if (!panel) return;
  panel->setName("tabs");
  panel->setPosition((visible().width - 760) / 2, 60);
  screen->addChild(panel);
  const char* const titles[] = {"TODAY", "THIS WEEK", "ALL TIME"};
  for (const char* title : titles) panel->addTab(title);
  engine::Label* body = engine::Label::createWithBMFont(kStatusFont, "Top players of today");
  // Without this label the panel stays on the screen with its tabs, but no callback is set and no
  // tab is selected here.
  if (!body) return;
  body->setPosition(380, 245);
  panel->addChild(body, 3);
  // The titles are copied into the callback as the player names are above, and the index must be
  // 0, 1 or 2.
  panel->tabSelectedCallback = [body, titles](int index) {
    body->setString(std::string("Top players of ") + titles[index]);
  };
  // Comes last, when the tabs exist and the callback is in place.
  panel->selectTab(1);
}

using Filler = void (*)(engine::Scene*);
// The order of the rows is the order in which names returns the screens. Names must be unique,
// because populate stops at the first match.
const std::vector<std::pair<std::string, Filler>>& fillers() {
  static const std::vector<std::pair<std::string, Filler>> list = {
      {"snackbar_fixed", fixedSnackbar},
      {"snackbar_live", liveSnackbar},
      {"snackbar_countdown", countdownSnackbar},
      {"bigwin", bigWin},
      {"coins", coinShower},
      {"spotlight_glide", glidingSpotlight},
      {"popup", longPopup},
      {"list", selectionList},
      {"tabs", tabs},
  };
  return list;
}

}  // namespace

const std::vector<std::string>& UiKitGallery::names() {
  // Built once from the fillers on the first call, so the two lists cannot drift apart.
  static const std::vector<std::string> list = [] {
    std::vector<std::string> out;
    for (const auto& [name, fill] : fillers()) out.push_back(name);
    return out;
  }();
  return list;
}

// True means that the name was known and its filler ran. The fillers return nothing, so a widget
// that could not be created does not turn the result into false.
bool UiKitGallery::populate(const std::string& name, engine::Scene* screen) {
  if (!screen) return false;
  for (const auto& [screenName, fill] : fillers()) {
    if (screenName != name) continue;
    fill(screen);
    return true;
  }
  return false;
}
