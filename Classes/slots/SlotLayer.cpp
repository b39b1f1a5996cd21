/*
 * Runs a slot machine screen as a cycle. compose builds the reels, line frame and control bar and
 * joins their callbacks; spin takes the bet, spinStarted locks the controls, and stopped credits
 * the win and fills queue_ with timed commands. update works these off one at a time and starts
 * the next free or automatic spin once the queue is empty. The flags spinning_ and bonusOpen_ hold
 * the queue still, and refused_ holds back automatic spins after a failed bet.
 */
#include "slots/SlotLayer.h"

#include "core/GameServices.h"
#include "core/User.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/services/AudioEngine.h"
#include "lobby/MainMenuLayer.h"
#include "lobby/MenuLayerSide.h"
#include "slots/BagBonusLayer.h"
#include "slots/ScratchBonusLayer.h"
#include "slots/SlotLine.h"
#include "slots/SlotLines.h"
#include "slots/SlotsFrameLayer.h"
#include "slots/SlotsUILayer.h"
#include "slots/SpinBonusLayer.h"
#include "ui/PopupLayer.h"
#include "ui/QVEffects.h"

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

// Above the control bar, which is added at 10.
constexpr int kBonusZOrder = 100;

engine::AudioEngine* audio() {
  return GameServices::audio();
}

}  // namespace

SlotLayer* SlotLayer::create(const std::string& machineName, uint64_t minLineBet) {
  return engine::create<SlotLayer>(machineName, minLineBet);
}

bool SlotLayer::init(const std::string& machineName, uint64_t minLineBet) {
  if (!Layer::init()) return false;
  machineName_ = SlotMachine::playableName(machineName);
  spinSound_ = "slots/" + machineName_ + "/sound/spin.mp3";
  snackbarConfig_.setYPercent(70);
  // A seeded session (GameSettings::seed) replays alike: every machine starts its draws from the
  // seed, whatever ran before it.
  if (const std::optional<uint32_t>& seed = GameServices::settings().seed) engine::seedRandomEngine(*seed);
  compose(minLineBet);
  // compose reports failure by returning early, which leaves one of these null. Updates are
  // scheduled only after this check, because update uses the bar unguarded.
  if (!reels_ || !bar_ || !frame_) return false;
  scheduleUpdate();
  return true;
}

void SlotLayer::compose(uint64_t minLineBet) {
  const Size window = engine::Director::getInstance()->getWinSize();
  const float W = window.width, H = window.height;
  // The reels take the middle 84 percent of the width and leave 131 points below and 120 above:
  // with W = 1000 they run from x = 80 to 920.
  reelRect_ = Rect(0.08f * W, 131, 0.84f * W, H - 251);
  const float gap = 0.02f * W;

  if (engine::Sprite* background = engine::Sprite::create("slots/" + machineName_ + "/bg.jpg")) {
    const Size size = background->getContentSize();
    background->setAnchorPoint(Vec2(0, 0));
    background->setScale(W / size.width, H / size.height);
    addChild(background);
  }
  for (bool top : {false, true}) {
    engine::Sprite* strip = engine::Sprite::createWithSpriteFrameName("slot_bottombg.png");
    if (!strip) break;
    const float scale = W / strip->getContentSize().width;
    strip->setScale(scale);
    strip->setAnchorPoint(Vec2(0, top ? 1 : 0));
    // The top copy hangs from the top edge, raised so that only its lowest 95 points show.
    strip->setPosition(0, top ? H + strip->getContentSize().height * scale - 95 : 0);
    addChild(strip);
  }
  if (engine::Sprite* base = engine::Sprite::createWithSpriteFrameName("symbol_base.png")) {
    base->setAnchorPoint(Vec2(0, 0));
    base->setPosition(reelRect_.origin);
    base->setScale(reelRect_.size.width / base->getContentSize().width,
                   reelRect_.size.height / base->getContentSize().height);
    addChild(base);
  }
  reels_ = SlotLines::create(machineName_, reelRect_, gap, 20);
  // Returning here leaves bar_ and frame_ null, so init fails too.
  if (!reels_) return;
  addChild(reels_);

  const SlotMachine& machine = reels_->getMachine();
  // Five reels share what four gaps leave: a width of 840 with gaps of 20 gives 152 each.
  const float reelWidth = (reelRect_.size.width - 4 * gap) / 5;
  for (int k = 1; k <= 4; ++k) {
    // The middle of gap k. With those numbers the first divider stands at 80 + 152 + 10 = 242,
    // between reels ending at 232 and starting at 252.
    const float x = reelRect_.origin.x + k * reelWidth + (k - 1) * gap + gap / 2;
    const float y = machine.getSeparatorY();
    engine::Node* divider = nullptr;
    // A negative value stretches the whole picture to the reel height. Otherwise y points at the
    // top and bottom keep their shape and the part between stretches: a picture 300 high with y =
    // 40 stretches its middle 220.
    if (y < 0) {
      engine::Sprite* line = engine::Sprite::createWithSpriteFrameName("slot_line.png");
      if (line) {
        line->setAnchorPoint(Vec2(0.5f, 0));
        line->setScaleY(reelRect_.size.height / line->getContentSize().height);
      }
      divider = line;
    } else if (engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName("slot_line.png")) {
      const Size p = picture->getContentSize();
      engine::Scale9Sprite* line =
          engine::Scale9Sprite::createWithSpriteFrameName("slot_line.png", Rect(0, y, p.width, p.height - 2 * y));
      if (line) {
        line->setContentSize(Size(p.width, reelRect_.size.height));
        line->setAnchorPoint(Vec2(machine.getSeparatorCenter(), 0));
      }
      divider = line;
    }
    if (!divider) continue;
    divider->setPosition(x, reelRect_.origin.y);
    addChild(divider);
  }

  frame_ = SlotsFrameLayer::create(reelRect_, gap, 5);
  frame_->runAction(engine::RepeatForever::create(
      engine::Sequence::create(engine::FadeTo::create(0.5f, 150), engine::FadeTo::create(0.5f, 255))));
  addChild(frame_);

  const float fw = machine.getFrameWidth(), fh = machine.getFrameHeight();
  if (engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName("slot_frame.png")) {
    const Size p = picture->getContentSize();
    engine::Scale9Sprite* frame = engine::Scale9Sprite::createWithSpriteFrameName(
        "slot_frame.png", Rect(2 * fw, 2 * fh, p.width - 4 * fw, p.height - 4 * fh));
    if (frame) {
      // Larger than the reels by one frame width or height on each side, so the border surrounds
      // them.
      frame->setContentSize(Size(reelRect_.size.width + 2 * fw, reelRect_.size.height + 2 * fh));
      frame->setAnchorPoint(Vec2(0, 0));
      frame->setPosition(reelRect_.origin.x - fw, reelRect_.origin.y - fh);
      addChild(frame);
    }
  }

  bar_ = SlotsUILayer::create(machineName_, minLineBet);
  if (!bar_) return;
  addChild(bar_, 10);

  // The callbacks are joined last because they use the bar, the reels and the frame, which all
  // exist by now.
  bar_->spinCallback = [this](bool automatic) { spinRequested(automatic); };
  bar_->menuCallback = [this] { menuClicked(); };
  bar_->linesChangedCallback = [this](int n) {
    frame_->setAllLinesVisibleUpto(n);
    reels_->setLinesPlaying(n);
  };
  reels_->onSpinStartCallback = [this] { spinStarted(); };
  reels_->onStoppedCallback = [this] { stopped(); };
  // The bar was created before its callback was set, so the starting line count has to be handed
  // over here.
  reels_->setLinesPlaying(bar_->getNumLinesPlaying());
}

void SlotLayer::menuClicked() {
  MenuLayerSide* side = MenuLayerSide::create(true, 4);
  if (!side) return;
  side->addPopupItem("icon_back.png", "BACK TO LOBBY", [] { MainMenuLayer::launchLobby(); });
  side->addCustomItem("icon_help.png", "PAYTABLE", [this] { bar_->showPaytable(); });
  side->addItem(MENU_SIDE_VOLUME);
  side->addItem(MENU_SIDE_GET_CHIPS);
  addChild(side, kSideMenuZ);
}

void SlotLayer::onExit() {
  // The rotating track must not outlive the screen.
  if (engine::AudioEngine* a = audio()) a->stopBackgroundMusic();
  Layer::onExit();
}

void SlotLayer::spinRequested(bool automatic) {
  // A manual request turns auto-spin off even while the reels turn; spin then ignores the rest of
  // it. Both kinds clear refused_, so the bet is tried afresh.
  if (!automatic) {
    bar_->setAutoSpin(false);
    refused_ = false;
    spin();
  } else if (!spinning_) {
    refused_ = false;
    spin();
  }
}

void SlotLayer::spin() {
  if (spinning_ || reels_->isSpinning()) return;
  // Drops what is left of the last result's presentation, including the line display that would
  // otherwise repeat without end.
  queue_.clear();
  const uint64_t totalBet = bar_->getCurrentBet();
  // Free spins skip the payment; they are counted down in stopped, not here.
  if (freeSpinsLeft_ <= 0) {
    User* user = User::getInstance();
    const uint64_t taken = user->withdrawCoins(totalBet);
    if (taken < totalBet) {
      // A partial withdrawal is put back: for a bet of 500 with 300 taken, the 300 are returned
      // and no spin starts.
      if (taken > 0) user->addCoins(static_cast<int64_t>(taken));
      // Auto-spin stops on a refusal, so that the popup shows once.
      bar_->setAutoSpin(false);
      refused_ = true;
      PopupLayer* popup = PopupLayer::create(kNoChipsText, "Buy Chips", "Reduce Bet");
      if (popup) {
        popup->okCallback = [this] { getEventDispatcher()->dispatchCustomEvent("qv_buy_chips"); };
        popup->cancelCallback = [this] { bar_->adjustBetToUserCoins(); };
        popup->show();
      }
      return;
    }
  }
  if (engine::AudioEngine* a = audio()) a->playEffect(spinSound_);
  bar_->setWin(0);
  reels_->spin();
  // Counted on free spins as well, and capped so that the cast to a signed number cannot overflow.
  User::getInstance()->xp(static_cast<int64_t>(std::min<uint64_t>(totalBet, uint64_t{1} << 53)));
}

void SlotLayer::spinStarted() {
  if (engine::AudioEngine* a = audio()) a->stopAllEffects();
  frame_->clear();
  bar_->disableActions();
  spinning_ = true;
}

void SlotLayer::stopped() {
  SlotResults* result = reels_->computeResults();
  spinning_ = false;
  // The finished spin is counted off before a new award is added by its command: with 1 left and
  // 10 won, the count goes to 0 and later to 10.
  if (freeSpinsLeft_ > 0) {
    --freeSpinsLeft_;
    if (freeSpinsLeft_ > 0) {
      showFreeSpins();
    } else if (QVEffects* effects = QVEffects::getInstance()) {
      effects->hideSnackbar();
    }
  }
  const uint64_t win = result->win(bar_->getLineBet());
  lastWin_ = win;
  // Credited before anything is presented, so clearing the queue with an early spin costs the
  // player nothing.
  User::getInstance()->addCoins(static_cast<int64_t>(std::min<uint64_t>(win, INT64_MAX)));
  bar_->setWin(win);
  const uint64_t totalBet = bar_->getCurrentBet();
  // The time a big win needs, added to the first command queued below and then reset. Delays run
  // only at the head of the queue, so each counts from the command before: after a big win the
  // bonus symbols are framed at 4 s and the round opens 0.5 s later.
  float d = 0;
  if (isBigWin(win, totalBet)) {
    if (QVEffects* effects = QVEffects::getInstance()) effects->bigwin(win);
    d = 3.0f;
  }
  if (result->getBonus()) {
    queue(SlotCommand::create(kSlotFrameBonus, d + 1.0f));
    queue(SlotCommand::create(kSlotOpenBonus, 0.5f));
    d = 0;
  }
  if (result->getFreeSpins() > 0) {
    SlotCommand* award = SlotCommand::create(kSlotFreeSpins, d);
    award->enableSound();
    award->setFreeSpins(result->getFreeSpins());
    queue(award);
    d = 0;
  }
  // Queued ahead of the lines, so the player can spin again while they are being shown.
  queue(SlotCommand::create(kSlotEnableControls, d + 0.5f));
  if (result->numLines() > 0) {
    // After an award of free spins the lines wait 2 s, which gives the framed scatter symbols time
    // on screen.
    SlotCommand* all = SlotCommand::create(kSlotShowAllLines, result->getFreeSpins() > 0 ? 2.0f : 0.0f);
    all->enableSound();
    all->setFullResult(result);
    queue(all);
  }
}

bool SlotLayer::isBigWin(uint64_t win, uint64_t totalBet) {
  // Tests win > 5 x totalBet without a product that could overflow. For a bet of 100, a win of 500
  // is not big and 501 is.
  return win / 5 > totalBet || (win / 5 == totalBet && win % 5 != 0);
}

void SlotLayer::showFreeSpins() {
  QVEffects* effects = QVEffects::getInstance();
  if (!effects) return;
  // Changes a copy, so the shared style keeps its own duration; stopped hides this message when
  // the last free spin is over.
  QVSnackbarConfig config = snackbarConfig_;
  config.setDuration(-1);
  effects->snackbar(config, std::to_string(freeSpinsLeft_) + " FREE SPINS");
}

void SlotLayer::frameSymbols(bool scatters) {
  // Old frames go first, so just the scatter or the bonus symbols, as chosen by the flag, are
  // marked.
  frame_->clear();
  for (int reel = 0; reel < SlotPaylines::kReels; ++reel) {
    for (int row = 0; row < SlotPaylines::kRows; ++row) {
      const Symbol* symbol = reels_->getLine(reel)->symbolAt(row);
      if (!symbol) continue;
      const SymbolMeta* meta = symbol->getMeta();
      if (scatters ? meta->isScatter() : meta->isBonus()) frame_->setFrame(reel, row, 0);
    }
  }
}

void SlotLayer::openBonus() {
  const std::string name = reels_->bonusSymbolName();
  const uint64_t bet = bar_->getCurrentBet();
  const std::string& settings = reels_->getBonusSettings();
  SlotBonusLayer* round = nullptr;
  if (name == "bonus_bag.png") {
    round = BagBonusLayer::create(bet, settings);
  } else if (name == "bonus_ticket.png") {
    round = ScratchBonusLayer::create(bet, settings);
  } else if (name == "bonus_wheel.png") {
    round = SpinBonusLayer::create(bet, settings);
  }
  // With an unknown symbol or a failed creation bonusOpen_ stays false, so the queue carries on
  // instead of waiting for a round that is not there.
  if (!round) return;
  round->setName("slots_bonus");
  // Lets update resume. Until the round calls this, neither the queue nor the next spin moves.
  round->closeCallback = [this] { bonusOpen_ = false; };
  addChild(round, kBonusZOrder);
  bonusOpen_ = true;
}

void SlotLayer::processCommand(SlotCommand* command) {
  switch (command->getType()) {
    case kSlotShowLine:
      frame_->showResult(command->getLineResult());
      break;
    case kSlotFreeSpins:
      if (command->hasSound()) {
        if (engine::AudioEngine* a = audio()) a->playEffect("sound/free_spin.mp3");
      }
      // Added to the count, so an award won during free spins extends them.
      freeSpinsLeft_ += command->getFreeSpins();
      showFreeSpins();
      frameSymbols(true);
      break;
    case kSlotFrameBonus:
      frameSymbols(false);
      break;
    case kSlotOpenBonus:
      openBonus();
      break;
    case kSlotEnableControls:
      bar_->enableActions();
      break;
    case kSlotShowAllLines: {
      if (command->hasSound()) {
        if (engine::AudioEngine* a = audio()) a->playEffect("sound/lines_win.mp3");
      }
      SlotResults* result = command->getFullResult();
      frame_->showLinesForResult(result);
      // If another spin follows by itself, a 2 s pause is enough. Otherwise the lines are shown
      // singly and this command is queued again, a loop that lasts until spin clears the queue:
      // three lines take about 8 s a round. The repeat has no sound flag, so the win sound plays
      // once.
      if (freeSpinsLeft_ != 0 || bar_->isAutoSpinOn()) {
        queue(SlotCommand::create(kSlotWait, 2.0f));
      } else if (result) {
        for (size_t i = 0; i < result->numLines(); ++i) {
          SlotCommand* one = SlotCommand::create(kSlotShowLine, 2.0f);
          one->setLineResult(result->getResult(i));
          queue(one);
        }
        SlotCommand* again = SlotCommand::create(kSlotShowAllLines, 2.0f);
        again->setFullResult(result);
        queue(again);
      }
      break;
    }
    case kSlotWait:
      break;
  }
}

void SlotLayer::update(float dt) {
  if (spinning_ || bonusOpen_) return;
  if (!queue_.empty()) {
    // Keeps the command alive after erase drops the queue's reference. It is erased before it is
    // processed, so that commands queued meanwhile line up behind the right ones.
    engine::RefPtr<SlotCommand> front = queue_.front();
    front->delta(dt);
    if (front->isReady()) {
      queue_.erase(0);
      processCommand(front.get());
    }
    // At most one command is carried out per frame, and no spin starts in the frame that empties
    // the queue.
    return;
  }
  // Free spins start without auto-spin, and refused_ does not hold them back because they cost
  // nothing.
  if (freeSpinsLeft_ > 0 || (bar_->isAutoSpinOn() && !refused_)) spin();
}
