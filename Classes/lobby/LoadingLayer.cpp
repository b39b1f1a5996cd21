/*
 * Takes a lobby card's action and carries it through to a running game. onEnter makes sure the
 * asset pack is there, loadAssets loads the sheets and the rules panel, and serverReturned
 * receives the table address, from the card, from findTable or as a mere placeholder for games
 * without a table. From there launchGame replaces the scene, at once or after a tap. Failures of
 * the pack, the table or the game screen end in launchLobby. Answers can come after the player has
 * left, so the callbacks are cleared in onExit or test isRunning.
 */
#include "lobby/LoadingLayer.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "core/GameServices.h"
#include "core/Position.h"
#include "core/User.h"
#include "core/Utils.h"
#include "core/resource_manager.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/View.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/services/Dialogs.h"
#include "engine/services/HttpClient.h"
#include "engine/services/HttpRequest.h"
#include "engine/services/HttpResponse.h"
#include "lobby/MainMenuLayer.h"
#include "lobby/OBCardNode.h"
#include "roulette/RouletteLayer.h"
#include "rummy/RummyLayer.h"
#include "rummy/RummyTutorialLayer.h"
#include "slots/SlotLayer.h"
#include "teenpatti/TeenpattiLayer.h"
#include "teenpatti/TeenpattiTutorial.h"
#include "ui/QVEffects.h"
#include "videopoker/VideoPokerLayer.h"
#include "videopoker/VideoPokerTutorial.h"

using com::quorvinlabs::LobbyPacket2;

namespace {

constexpr const char* kFindingSeat = "FINDING YOU A SEAT ...";
constexpr const char* kContinue = "CLICK ANYWHERE TO CONTINUE";
constexpr const char* kContinueKey = "continue-bar";
constexpr const char* kLaunchKey = "launch-game";

engine::Director* director() {
  return engine::Director::getInstance();
}

// Extracts the table address from an answer such as {"url":"a:1"}, which gives "a:1". Malformed
// JSON, an answer that is not an object, and a url that is absent or not a string give an empty
// string, which serverReturned treats as no table.
std::string tableAddressFrom(const std::string& body) {
  rapidjson::Document answer;
  answer.Parse(body.data(), body.size());
  if (answer.HasParseError() || !answer.IsObject()) return "";
  const rapidjson::Value& root = answer;  // const: one iterator type on both sides of the test
  const auto url = root.FindMember("url");
  if (url == root.MemberEnd() || !url->value.IsString()) return "";
  // The explicit length keeps the whole value even if it contains a zero byte.
  return std::string(url->value.GetString(), url->value.GetStringLength());
}

}  // namespace

LoadingLayer* LoadingLayer::create(const CardAction& action) {
  return engine::create<LoadingLayer>(action);
}

LoadingLayer::~LoadingLayer() = default;

bool LoadingLayer::init(const CardAction& action) {
  if (!Layer::init()) return false;
  if (action.type() != LobbyPacket2::GAME || !action.has_game()) {
    engine::log(engine::LogLevel::Error, "LoadingLayer: the action is not a GAME with a game");
  }
  action_ = action;
  setName("loading");
  // Appending the game's own name guarantees that assets(0) exists in onEnter. It goes to the end,
  // so a pack the card names itself comes first and is the one installed.
  action_.add_assets(OBCardNode::gameTypeInString(action_.game()));
  if (engine::View* view = director()->getView()) {
    view->setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::FixedHeight);
  }
  assets_ = std::make_unique<QuorvinAssets>();
  assets_->init();
  assets_->progressCallback = [](double) {};
  // The callback holds a bare pointer to the layer, which is why onExit has to clear it.
  assets_->completionCallback = [this](int code) { packFinished(code); };
  snackbarStyle_.setDuration(-1);

  if (engine::Sprite* background = engine::Sprite::create("onboarding/cards_texture.jpg")) {
    const engine::Size window = director()->getWinSize();
    const engine::Size picture = background->getContentSize();
    // The larger of the two ratios makes the picture cover the window without distortion. A 512 by
    // 512 picture in a 1024 by 768 window has ratios 2 and 1.5, so it is drawn at 2 and its height
    // overflows.
    background->setScale(std::max(window.width / picture.width, window.height / picture.height));
    addChild(background);
    Position::window(background, 50, 50, 0.5f, 0.5f);
  }
  return true;
}

// An installed pack goes straight to loadAssets. Otherwise the download reports to packFinished,
// which continues there on success, so packReady_ is set only when no download was needed.
void LoadingLayer::onEnter() {
  Layer::onEnter();
  showSnackbar(kFindingSeat);
  if (action_.assets_size() != 1) {
    engine::log(engine::LogLevel::Warning, "LoadingLayer: the card names %d asset packs", action_.assets_size());
  }
  const std::string& pack = action_.assets(0);
  if (assets_->isDownloaded(pack)) {
    packReady_ = true;
    loadAssets();
  } else {
    assets_->download(pack);
  }
}

void LoadingLayer::onExit() {
  if (continueListener_) {
    getEventDispatcher()->removeEventListener(continueListener_);
    continueListener_ = nullptr;
  }
  // The callback is cleared before the download is cancelled, so that cancelling cannot call back
  // into a layer that is leaving.
  assets_->completionCallback = nullptr;
  assets_->cancelDownload();
  Layer::onExit();
}

void LoadingLayer::showSnackbar(const std::string& text) {
  if (QVEffects* effects = QVEffects::getInstance()) effects->snackbar(snackbarStyle_, text);
}

// Any code other than 200 counts as a failed installation: the player gets a message and returns
// to the lobby.
void LoadingLayer::packFinished(int code) {
  if (code == 200) {
    showSnackbar(kFindingSeat);
    loadAssets();
    return;
  }
  GameServices::dialogs().showMessageBox("There is some problem with our servers. Please try again later.",
                                         "Server Error");
  launchLobby();
}

std::string LoadingLayer::machine() const {
  std::string machine = "classic";
  for (const auto& argument : action_.arg()) {
    if (argument.key() == "type") machine = argument.value();
  }
  return machine;
}

// Joins the card's arguments into a query string. Values are encoded so that an '&' inside one
// does not split it into two arguments. Without arguments the result is empty, which findTable
// allows for.
std::string LoadingLayer::encodedArgs() const {
  std::string args;
  for (const auto& argument : action_.arg()) {
    if (!args.empty()) args += "&";
    args += argument.key() + "=" + Utils::UriEncode(argument.value());
  }
  return args;
}

// Must run only after the pack is installed, since the sheets are loaded from it. The panel goes
// in before the address is settled, so it is on screen while the table search runs.
void LoadingLayer::loadAssets() {
  if (QVEffects* effects = QVEffects::getInstance()) effects->hideSnackbar();
  const LobbyPacket2::GameType game = action_.game();
  switch (game) {
    case LobbyPacket2::TEENPATTI: resource_manager::setupTeenpatti(); break;
    case LobbyPacket2::RUMMY: resource_manager::setupRummy(); break;
    case LobbyPacket2::VIDEOPOKER:
      resource_manager::setupTable();
      engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("videopoker/items.plist");
      break;
    case LobbyPacket2::ROULETTE: resource_manager::setupRoulette(); break;
    case LobbyPacket2::SLOTS: resource_manager::setupSlots(machine()); break;
    default: break;
  }
  if (engine::Node* panel = makeRulesPanel()) {
    rulesPanel_ = panel;
    addChild(panel);
  }

  // An address on the card skips the search; an empty one ends in the busy message, like a search
  // without result.
  if (action_.has_url()) {
    serverReturned(action_.url());
  } else if (game == LobbyPacket2::VIDEOPOKER || game == LobbyPacket2::SLOTS) {
    // Any text that is not empty will do: makeGameScreen does not hand the address to these two
    // games.
    serverReturned("ok");
  } else if (game == LobbyPacket2::TEENPATTI || game == LobbyPacket2::RUMMY || game == LobbyPacket2::ROULETTE) {
    findTable();
  }
}

engine::Node* LoadingLayer::makeRulesPanel() const {
  // Created without a close button, not modal, at opacity 100.
  switch (action_.game()) {
    case LobbyPacket2::RUMMY:
      return RummyTutorialLayer::create(action_.rummy_variant(), false, false, 100);
    case LobbyPacket2::TEENPATTI: return TeenpattiTutorial::create(action_.teenpatti_variant(), false, false, 100);
    case LobbyPacket2::VIDEOPOKER: return VideoPokerTutorial::create(action_.video_poker_variant(), false, false, 100);
    default: return nullptr;
  }
}

void LoadingLayer::findTable() {
  const std::string address = GameServices::settings().apiUrl("/master/findtable?game=") +
                              OBCardNode::gameTypeInString(action_.game()) +
                              "&version=" + std::to_string(kClientVersion) +
                              "&uid=" + std::to_string(User::getInstance()->getUserId()) + "&" + encodedArgs();
  engine::log(engine::LogLevel::Info, "FIND_TABLE %s", address.c_str());
  // The table server seats only the account the request proves; the secret is never logged.
  const std::string proven = address + (address.back() == '&' ? "" : "&") + "secret=" +
                             Utils::UriEncode(User::getInstance()->getSecret());
  engine::RefPtr<engine::HttpRequest> request(new engine::HttpRequest());
  request->release();
  request->setRequestType(engine::HttpRequest::Type::Get);
  request->setUrl(proven);
  request->setTag("findtable");
  request->setMaxResponseBytes(kMaxTableAnswerBytes);
  engine::RefPtr<LoadingLayer> self(this);  // kept alive until the answer
  request->setResponseCallback([self](engine::HttpClient*, engine::HttpResponse* response) {
    if (!self->isRunning()) return;
    // An HTTP failure and an unusable answer are both turned into the empty address, so
    // serverReturned has one failure path.
    self->serverReturned(response->getResponseCode() == 200 ? tableAddressFrom(response->getResponseData()) : "");
  });
  GameServices::http().sendImmediate(request);
}

// Roulette and slots open immediately. The other games leave the rules panel up until the player
// taps.
void LoadingLayer::serverReturned(const std::string& address) {
  if (address.empty()) {
    GameServices::dialogs().showMessageBox("All tables are busy. Please try again later.", "No Table Found");
    launchLobby();
    return;
  }
  tableAddress_ = address;
  const LobbyPacket2::GameType game = action_.game();
  if (game == LobbyPacket2::ROULETTE || game == LobbyPacket2::SLOTS) {
    launchGame();
    return;
  }
  // The touch listener does not exist until kContinueDelay has passed, so a tap before then opens
  // nothing.
  scheduleOnce(
      [this](float) {
        showSnackbar(kContinue);
        setName("loading_continue");  // for scripts: a tap now opens the game
        continueListener_ = engine::EventListenerTouchOneByOne::create();
        continueListener_->onTouchBegan = [this](engine::Touch*, engine::Event*) {
          launchGame();
          return true;
        };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(continueListener_, this);
      },
      kContinueDelay, kContinueKey);
}

// Slots and video poker are made from the card alone, while the table games connect to
// tableAddress_, so serverReturned must have stored it first. A slots card without min_coins plays
// with 1.
engine::Node* LoadingLayer::makeGameScreen() const {
  // Each game's screen joins here as it is built.
  switch (action_.game()) {
    case LobbyPacket2::SLOTS: return SlotLayer::create(machine(), action_.has_min_coins() ? action_.min_coins() : 1);
    case LobbyPacket2::VIDEOPOKER: return VideoPokerLayer::create(action_.video_poker_variant());
    case LobbyPacket2::TEENPATTI: return TeenpattiLayer::create(tableAddress_);
    case LobbyPacket2::ROULETTE: return RouletteLayer::create(tableAddress_);
    case LobbyPacket2::RUMMY: return RummyLayer::create(tableAddress_);
    default:
      engine::log(engine::LogLevel::Warning, "LoadingLayer: the %s screen is not built yet",
                  OBCardNode::gameTypeInString(action_.game()).c_str());
      return nullptr;
  }
}

// The screen is made before the scene, so a game that cannot be built leads back to the lobby
// instead of to an empty scene.
void LoadingLayer::launchGame() {
  engine::Node* screen = makeGameScreen();
  if (!screen) {
    launchLobby();
    return;
  }
  engine::Scene* scene = engine::Scene::create();
  scene->addChild(screen);
  director()->replaceScene(scene);
}

void LoadingLayer::launchLobby() {
  unschedule(kLaunchKey);
  MainMenuLayer::launchLobby();
}
