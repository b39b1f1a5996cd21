#pragma once

#include <string>
#include <vector>

#include "com/quorvinlabs/leaderboard.pb.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/LayerColor.h"

namespace engine {
class EventListenerTouchOneByOne;
class Label;
class MenuItemSprite;
class Ref;
class Scale9Sprite;
}  // namespace engine

class QVListLayer;
class QVTabPanel;

// The "LEADERBOARD" overlay: a tab per board, the top players of the selected board from the API
// host with the player's own row highlighted, and the time left until the board closes.
class LeaderboardLayer : public engine::LayerColor {
 public:
  static constexpr size_t kMaxAnswerBytes = 256 * 1024;
  static constexpr float kRowHeight = 60;

  static LeaderboardLayer* create();

  bool init() override;

  void addSection(const std::string& key, const std::string& title);
  void reload();
  void dataReady(int tab);
  void crossClicked(engine::Ref* sender);

  QVTabPanel* getTabPanel() const { return tabs_.get(); }
  QVListLayer* getList() const { return list_.get(); }
  engine::Label* getTimeLabel() const { return time_.get(); }
  engine::MenuItemSprite* getCloseButton() const { return close_.get(); }
  const com::quorvinlabs::LeaderboardPacket& getBoard(int tab) const { return boards_.at(static_cast<size_t>(tab)); }

  void onEnter() override;
  void onExit() override;

 private:
  void fetch(int tab);

  std::vector<std::string> keys_;
  std::vector<com::quorvinlabs::LeaderboardPacket> boards_;
  engine::RefPtr<QVTabPanel> tabs_;
  engine::RefPtr<engine::Scale9Sprite> inset_;
  engine::RefPtr<QVListLayer> list_;
  engine::RefPtr<engine::Label> title_;
  engine::RefPtr<engine::Label> time_;
  engine::RefPtr<engine::MenuItemSprite> close_;
  engine::RefPtr<engine::EventListenerTouchOneByOne> barrier_;
};
