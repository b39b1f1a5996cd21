/*
 * Supplies the steps that the bonus rounds have in common. A round calls initBonus first, because
 * prize multiplies by the bet stored there and slideAway moves by the stored window height. It
 * then draws its order with shuffleSeed and shuffle, pays through pay and ends with slideAway. The
 * touch barrier lives from onEnter to onExit.
 */
#include "slots/SlotBonusLayer.h"

#include <chrono>
#include <limits>
#include <random>

#include "core/GameServices.h"
#include "core/User.h"
#include "core/Utils.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Random.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Event.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/services/AudioEngine.h"
#include "slots/SymbolMeta.h"
#include "ui/QVEffects.h"

bool SlotBonusLayer::initBonus(uint64_t bet) {
  if (!Layer::init()) return false;
  bet_ = bet == 0 ? 1 : bet;
  window_ = engine::Director::getInstance()->getWinSize();
  setContentSize(window_);
  snackbarConfig_.setLeft(false);
  snackbarConfig_.setSmall(false);
  snackbarConfig_.setDuration(4);
  snackbarConfig_.setYPercent(20);
  return true;
}

uint64_t SlotBonusLayer::prize(int64_t multiplier) const {
  // Negative values must go before the cast, which would turn them into huge unsigned ones.
  if (multiplier <= 0) return 0;
  const uint64_t m = static_cast<uint64_t>(multiplier);
  // Dividing tests for overflow without causing it: with m = 10, a bet above 1844674407370955161
  // returns the maximum.
  if (bet_ > std::numeric_limits<uint64_t>::max() / m) return std::numeric_limits<uint64_t>::max();
  return m * bet_;
}

uint32_t SlotBonusLayer::clockSeed() {
  const auto ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  const uint32_t seed = static_cast<uint32_t>(static_cast<uint64_t>(ns) & 0xffffffffu) % 2147483647u;
  // The generator itself treats a seed of 0 as 1, so this replacement does not alter the sequence.
  return seed == 0 ? 1 : seed;
}

uint32_t SlotBonusLayer::shuffleSeed() {
  if (!GameServices::settings().seed) return clockSeed();
  // Takes one draw from the shared engine, so an added or dropped call shifts the later draws of a
  // seeded session.
  const uint32_t seed = static_cast<uint32_t>(engine::randomEngine()() % 2147483647u);
  return seed == 0 ? 1 : seed;
}

void SlotBonusLayer::shuffle(std::vector<int>& values, uint32_t seed) {
  std::minstd_rand0 generator(seed);
  // Starts at 1, so an empty or single-element list comes back unchanged. The range includes i
  // itself, which lets an element stay in place.
  for (size_t i = 1; i < values.size(); ++i) {
    std::uniform_int_distribution<size_t> pick(0, i);
    std::swap(values[i], values[pick(generator)]);
  }
}

std::vector<int> SlotBonusLayer::parseSettings(const std::string& settings) {
  std::vector<int> values;
  for (const std::string& piece : Utils::splitString(settings, ",", true))
    values.push_back(SymbolMeta::parseInteger(piece));
  return values;
}

void SlotBonusLayer::onEnter() {
  Layer::onEnter();
  // Behind this layer's own buttons, in front of the slot screen: no touch reaches the reels.
  barrier_ = engine::EventListenerTouchOneByOne::create();
  barrier_->setSwallowTouches(true);
  barrier_->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(barrier_, this);
}

void SlotBonusLayer::onExit() {
  if (barrier_) {
    getEventDispatcher()->removeEventListener(barrier_);
    barrier_ = nullptr;
  }
  Layer::onExit();
}

void SlotBonusLayer::pay(uint64_t amount) {
  // addCoins takes a signed amount; a saturated prize would turn negative in the cast without this
  // cap.
  const uint64_t capped = std::min<uint64_t>(amount, static_cast<uint64_t>(std::numeric_limits<int64_t>::max()));
  User::getInstance()->addCoins(static_cast<int64_t>(capped));
}

void SlotBonusLayer::snackbar(const std::string& text) {
  if (QVEffects* effects = QVEffects::getInstance()) effects->snackbar(snackbarConfig_, text);
}

void SlotBonusLayer::playEffect(const std::string& file) {
  if (engine::AudioEngine* audio = GameServices::audio()) audio->playEffect(file);
}

void SlotBonusLayer::slideAway(float delay, bool closeFirst) {
  auto close = engine::CallFunc::create([this] {
    // Runs a copy, so the callback may replace or clear closeCallback while it is running.
    const std::function<void()> callback = closeCallback;
    if (callback) callback();
  });
  auto slide = engine::EaseExponentialOut::create(engine::MoveBy::create(0.5f, engine::Vec2(0, -window_.height)));
  // With a delay of 2 the callback runs at 2 s if closeFirst, else at 2.5 s. Removal comes last in
  // both, since the earlier steps still need the layer.
  if (closeFirst) {
    runAction(engine::Sequence::create(engine::DelayTime::create(delay), close, slide, engine::RemoveSelf::create()));
  } else {
    runAction(engine::Sequence::create(engine::DelayTime::create(delay), slide, close, engine::RemoveSelf::create()));
  }
}
