/*
 * Declares the lobby screen as one object that is both a Layer in the scene and a delegate for
 * scroll view callbacks. Its public steps for loading, drilling down, going back, handling the
 * packet and arranging cards share three pieces of state: the stack of lobby names, one server
 * message and the list of cards. Widgets are held through RefPtr and handed out as raw pointers,
 * so callers can look at them without owning them. Launching a lobby and setting or clearing the
 * resume URL are static and need no existing layer.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "com/quorvinlabs/lobby2.pb.h"
#include "core/QuorvinAssets.h"
#include "engine/base/Rect.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ScrollViewDelegate.h"

namespace engine {
// Forward declarations are enough here because these types appear only behind pointers and RefPtr;
// code that calls through the getters needs the full headers.
class EventListenerCustom;
class Label;
class Layer;
class MenuItem;
class MenuItemSprite;
class Scale9Sprite;
class ScrollView;
class Sprite;
}  // namespace engine

class AvatarNode;
class OBCardNode;

// The lobby: a horizontally scrolling two-row grid of the server's cards between a top bar (logo,
// menu or back button, settings) and a bottom bar (avatar, balance, buy, timed-bonus badge,
// leaderboard, gift and friends, players online). It keeps a stack of lobbies, the main one at the
// bottom and a game's sub-lobby on top after a DRILL card, and on every entry runs the account's
// once-per-visit checks.
class MainMenuLayer : public engine::Layer, public engine::ScrollViewDelegate {
 public:
  using GameType = com::quorvinlabs::LobbyPacket2_GameType;

  static constexpr const char* kMainLobby = "slots";
  static constexpr int kDownloaderTag = 111;
  // 300 minutes is five hours, or 18000 when compared with a value in seconds such as the one
  // setResumeURL takes.
  static constexpr int kLobbyExpiryMinutes = 300;
  static constexpr float kContainerHeight = 520;
  static constexpr float kGap = 10;
  static constexpr int kMaxSpan = 8;  // columns a card may span
  static constexpr size_t kMaxPlayersAnswerBytes = 64;

  static MainMenuLayer* create(const std::vector<std::string>& lobbies);
  // A fresh lobby with only the main lobby on its stack, in place of the running scene.
  static void launchLobby();
  // No member of this class holds the URL, so replacing the layer does not by itself discard it.
  static void setResumeURL(GameType game, const std::string& url, double seconds);
  static void clearResumeURL();

  using engine::Layer::init;
  // Declaring this overload alone would hide the init inherited from Layer; the using-declaration
  // above keeps it callable.
  bool init(const std::vector<std::string>& lobbies);
  ~MainMenuLayer() override;

  void load();
  void drill(const std::string& lobby);
  void backClicked(bool withSound);
  void processPacket();
  // The relayout flag has no default, so each caller has to choose, also when adding cards in a
  // loop.
  void addCard(OBCardNode* card, bool relayout);
  void removeCard(OBCardNode* card, bool relayout);
  void removeAllCards();
  void layoutCards();
  void reorderCards();
  void layoutBottom();
  void onAssetDownloaded(int code, const std::string& lobby);

  // With override, a signature that drifts from the base is a compile error instead of a callback
  // that silently never runs.
  void scrollViewDidScroll(engine::ScrollView* view) override;
  void scrollViewTouchBegan(engine::ScrollView* view, engine::Touch* touch) override;
  void scrollViewTouchEnded(engine::ScrollView* view, engine::Touch* touch) override;
  void scrollViewTouchCancelled(engine::ScrollView* view, engine::Touch* touch) override;

  void onEnter() override;
  void onExit() override;

  // The references returned here follow the layer's live state and die with it. Copy the card list
  // before a loop that adds or removes cards, since changing the vector can invalidate its
  // iterators.
  const std::vector<std::string>& getLobbyStack() const { return lobbies_; }
  const com::quorvinlabs::LobbyPacket2& getLobbyMessage() const { return message_; }
  const std::vector<engine::RefPtr<OBCardNode>>& getCards() const { return cards_; }
  // Dereferences without a check, so assets_ must already be set.
  QuorvinAssets& assets() { return *assets_; }
  engine::ScrollView* getScrollView() const { return scrollView_.get(); }
  engine::Layer* getContainer() const { return container_.get(); }
  engine::Sprite* getLogo() const { return logo_.get(); }
  const std::string& getLogoName() const { return logoName_; }
  engine::Label* getMessageLabel() const { return messageLabel_.get(); }
  engine::MenuItemSprite* getTryAgain() const { return tryAgain_.get(); }
  engine::MenuItem* getMenuButton() const { return menuButton_.get(); }
  engine::MenuItem* getBackButton() const { return backButton_.get(); }
  engine::MenuItem* getSettingsButton() const { return settingsButton_.get(); }
  engine::MenuItem* getBuyButton() const { return buyButton_.get(); }
  engine::MenuItem* getGiftButton() const { return giftButton_.get(); }
  engine::MenuItem* getFriendsButton() const { return friendsButton_.get(); }
  engine::MenuItem* getLeaderboardButton() const { return leaderboardButton_.get(); }
  engine::Scale9Sprite* getProfileBar() const { return profileBar_.get(); }
  AvatarNode* getAvatar() const { return avatar_.get(); }
  engine::Sprite* getCoinIcon() const { return coinIcon_.get(); }
  engine::Label* getBalanceLabel() const { return balance_.get(); }
  engine::Sprite* getBonusBadge() const { return bonusBadge_.get(); }
  engine::Label* getBonusLabel() const { return bonusLabel_.get(); }
  engine::Label* getPlayersCount() const { return playersCount_.get(); }
  engine::Label* getPlayersCaption() const { return playersCaption_.get(); }
  const std::vector<engine::RefPtr<engine::Sprite>>& getStripTiles() const { return strips_; }

 private:
  bool buildWidgets();
  void addStrips();
  void addButtons();
  void placeTryAgain();
  void refreshBalance();
  void placeLogo();
  // The players-online count and its caption under it, clear of the bottom bar's other widgets.
  void placePlayersOnline();
  // Returned by value: a rectangle kept by the caller does not follow later layout changes.
  engine::Rect playersBox() const;
  void lobbyFailed();
  void requestPlayersOnline();
  // The point is in the scroll view's space, not the container's. With unscaled content scrolled
  // 300 to the left, x = 100 in the view is x = 400 in the container.
  OBCardNode* cardAt(const engine::Vec2& scrollViewPoint) const;
  // The handler takes no arguments, so event data does not reach it. One that captures this must
  // not be called after the layer is gone.
  void listen(const char* event, std::function<void()> handler);
  void openSideMenu(bool settings);
  // Both parameters have the same type, so swapped arguments would still compile.
  void comingSoon(const char* analyticsName, const char* text);

  // Members are destroyed in reverse order of declaration, so this sole owner of the assets
  // outlives the widgets, cards and listeners below. Keep it first.
  std::unique_ptr<QuorvinAssets> assets_;
  std::vector<std::string> lobbies_;
  // Held by value, so before a packet is stored the getter yields a default message, not null.
  com::quorvinlabs::LobbyPacket2 message_;
  std::vector<engine::RefPtr<OBCardNode>> cards_;
  std::string logoName_;
  // Members, not locals, so they can carry state from one scroll callback to the next; without the
  // initialisers they would start indeterminate.
  bool moved_ = false;
  bool touchOnCard_ = false;

  engine::RefPtr<engine::Sprite> background_;
  std::vector<engine::RefPtr<engine::Sprite>> strips_;
  engine::RefPtr<engine::Scale9Sprite> profileBar_;
  engine::RefPtr<engine::MenuItem> menuButton_, backButton_, settingsButton_, giftButton_, friendsButton_,
      leaderboardButton_, buyButton_;
  engine::RefPtr<AvatarNode> avatar_;
  engine::RefPtr<engine::Sprite> coinIcon_;
  engine::RefPtr<engine::Label> balance_;
  engine::RefPtr<engine::Sprite> bonusBadge_;
  engine::RefPtr<engine::Label> bonusLabel_;
  engine::RefPtr<engine::Sprite> logo_;
  engine::RefPtr<engine::ScrollView> scrollView_;
  engine::RefPtr<engine::Layer> container_;
  engine::RefPtr<engine::Label> messageLabel_;
  engine::RefPtr<engine::MenuItemSprite> tryAgain_;
  engine::RefPtr<engine::Label> playersCount_;
  engine::RefPtr<engine::Label> playersCaption_;
  // Declared last, so these references are the first members released.
  std::vector<engine::RefPtr<engine::EventListenerCustom>> listeners_;
};
