#pragma once

#include <string>

#include "CoreFixture.h"
#include "com/quorvinlabs/lobby2.pb.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/services/SilentAudioEngine.h"

namespace lobby_test {

using com::quorvinlabs::LobbyPacket2;

// The core fixture's service doubles plus the silent audio engine, the menu and lobby sheets of the
// generated package loaded and a running empty scene.
class LobbyFixture : public core_test::CoreFixture {
 protected:
  LobbyFixture();

  void setCoins(double coins);
  void logIn();
  bool played(const std::string& file) const;
  // Answers every pending lobby request (version and data) with this message; the number answered.
  int serveLobby(const LobbyPacket2& lobby);
  // The requests still pending whose address contains the text.
  std::vector<engine::HttpRequest*> pendingTo(const std::string& text) const;
  // The first node of that type in the running scene's tree.
  template <typename T>
  T* find() const {
    return findIn<T>(director_.director()->getRunningScene());
  }
  // A scene change asked for takes effect on the next frame.
  void nextFrame() { director_.step(); }

  engine::SilentAudioEngine audio_;

 private:
  template <typename T>
  static T* findIn(engine::Node* node) {
    if (!node) return nullptr;
    if (auto* found = dynamic_cast<T*>(node)) return found;
    for (engine::Node* child : node->getChildren()) {
      if (T* found = findIn<T>(child)) return found;
    }
    return nullptr;
  }
};

// Cards made in code: a frame with one picture and one title, as the server's content makes them.
LobbyPacket2::Card makeCard(LobbyPacket2::ActionType type, LobbyPacket2::GameType game, int xSpan = 1, int ySpan = 1);

}  // namespace lobby_test
