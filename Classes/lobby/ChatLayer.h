#pragma once

#include <functional>
#include <string>
#include <vector>

#include "com/quorvinlabs/chat.pb.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Vec2.h"
#include "engine/scene/LayerColor.h"

namespace engine {
class EventListenerTouchOneByOne;
class MenuItemSprite;
class Scale9Sprite;
}  // namespace engine

class QVListLayer;
class QVTabPanel;

// The chat screen of the card tables: canned lines in groups, the server's ("MESSAGES") and the
// player's own recent and favourite lines ("MY"). SEND hands the selected line to the game
// screen. The player's lines live in a preferences file on the device.
class ChatLayer : public engine::LayerColor {
 public:
  static constexpr const char* kPreferencesFile = "protodata/chatprefs.pbuff";
  static constexpr size_t kMaxPreferencesBytes = 64 * 1024;
  static constexpr int kMaxRecent = 10;
  static constexpr int kMaxFavorites = 200;
  static constexpr float kRowHeight = 64;

  static ChatLayer* create();

  bool init() override;

  // Reads a preferences file's bytes; false (and `out` empty) for a damaged or oversized file.
  // What is accepted keeps at most kMaxRecent recent lines and kMaxFavorites distinct favourites.
  static bool readPreferences(const std::string& bytes, com::quorvinlabs::ChatPreferences& out);

  int numGroups() const;
  std::string groupName(int group) const;
  int numMessages(int group) const;
  std::string message(int group, int index) const;
  bool isFavorite(const std::string& line) const;
  void addFavorite(const std::string& line);
  void removeFavorite(const std::string& line);
  void indexProto();
  void reload();
  void selectGroup(int group);
  bool itemClicked(int index, engine::Node* item, const engine::Vec2& point);
  void sendClicked();
  void flushPreferences();

  std::function<void(const std::string& line)> sendCallback;
  std::function<void()> closeCallback;

  const com::quorvinlabs::ChatPreferences& preferences() const { return preferences_; }
  com::quorvinlabs::ChatDatabase& database() { return database_; }
  const std::string& preferencesPath() const { return path_; }
  bool preferencesChanged() const { return changed_; }
  QVTabPanel* getTabPanel() const { return tabs_.get(); }
  QVListLayer* getGroupList() const { return groups_.get(); }
  QVListLayer* getMessageList() const { return messages_.get(); }
  engine::MenuItemSprite* getSendButton() const { return send_.get(); }
  engine::MenuItemSprite* getCloseButton() const { return close_.get(); }

  void onEnter() override;
  void onExit() override;

 private:
  void loadPreferences();
  int tab() const;

  com::quorvinlabs::ChatPreferences preferences_;
  com::quorvinlabs::ChatDatabase database_;
  std::string path_;
  bool changed_ = false;
  std::vector<std::string> groupNames_;
  engine::RefPtr<QVTabPanel> tabs_;
  engine::RefPtr<QVListLayer> groups_;
  engine::RefPtr<QVListLayer> messages_;
  engine::RefPtr<engine::MenuItemSprite> send_;
  engine::RefPtr<engine::MenuItemSprite> close_;
  engine::RefPtr<engine::EventListenerTouchOneByOne> barrier_;
};
