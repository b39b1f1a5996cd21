/*
 * Prepares the services, packs and store that the lobby tests run on, and plays the server for
 * them. The constructor installs the service doubles first and then loads the resources, ending
 * with a running scene to which a test can add its layers. After that the helpers write the
 * player's state into the store, read back recorded sounds and answer pending lobby requests.
 */
#include "LobbyFixture.h"

#include <algorithm>

#include "core/resource_manager.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/services/HttpRequest.h"
#include "engine/services/UserDefault.h"

namespace lobby_test {

LobbyFixture::LobbyFixture() {
  GameServices::Set services = serviceSet();
  services.audio = &audio_;
  GameServices::install(std::move(services));
  // The installed packs, as QuorvinAssets would have unpacked them below Remote/.
  engine::FileUtils::getInstance()->addSearchPath(QUORVIN_TEST_PACKS);
  resource_manager::setupInitial();
  // The relative name is resolved along the search path added above, so the pack folder must be
  // registered first.
  engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("lobby/cards.plist");
  director_.runEmptyScene();
}

// Writes the store and raises no event, so a test that changes the coins under an open menu raises
// qv_money_changed itself.
void LobbyFixture::setCoins(double coins) {
  store_.setDoubleForKey("quorvin_x_coins", coins);
  store_.setDoubleForKey("quorvin_coins", 0);
}

void LobbyFixture::logIn() {
  store_.setIntegerForKey("quorvin_userid", 42);
  store_.setStringForKey("quorvin_secret", "s3cret");
}

// The whole recorded line must match, so the file is given just as the code under test names it.
bool LobbyFixture::played(const std::string& file) const {
  const auto& calls = audio_.calls();
  return std::find(calls.begin(), calls.end(), "playEffect " + file) != calls.end();
}

std::vector<engine::HttpRequest*> LobbyFixture::pendingTo(const std::string& text) const {
  std::vector<engine::HttpRequest*> found;
  for (engine::HttpRequest* request : http_.pending()) {
    if (request->getUrl().find(text) != std::string::npos) found.push_back(request);
  }
  return found;
}

int LobbyFixture::serveLobby(const LobbyPacket2& lobby) {
  int answered = 0;
  // The list is fetched anew each time round because answering a version request can make the
  // lobby ask for its data. A freshly opened lobby thus counts 2: the version, then the message.
  for (auto requests = pendingTo("/lobby4/"); !requests.empty(); requests = pendingTo("/lobby4/")) {
    engine::HttpRequest* request = requests.front();
    const bool version = request->getUrl().ends_with("/version");
    http_.respond(request, 200, version ? "7" : lobby.SerializeAsString());
    ++answered;
  }
  return answered;
}

LobbyPacket2::Card makeCard(LobbyPacket2::ActionType type, LobbyPacket2::GameType game, int xSpan, int ySpan) {
  LobbyPacket2::Card card;
  // A span of 1 is left unset, so such a card relies on the message's default.
  if (xSpan != 1) card.set_x_span(xSpan);
  if (ySpan != 1) card.set_y_span(ySpan);
  auto* root = card.mutable_root();
  root->set_type(LobbyPacket2::FRAME);
  auto* picture = root->add_child();
  picture->set_type(LobbyPacket2::IMAGE_STRETCH);
  picture->set_height(100);
  picture->set_image("lobby_tile_videopoker.png");
  auto* title = root->add_child();
  title->set_type(LobbyPacket2::TEXT_DIN_40);
  title->set_text("TITLE");
  card.mutable_action()->set_type(type);
  card.mutable_action()->set_game(game);
  return card;
}

}  // namespace lobby_test
