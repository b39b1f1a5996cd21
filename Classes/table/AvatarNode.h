#pragma once

#include <cstdint>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {
class ClippingNode;
class EventListenerCustom;
class EventListenerTouchOneByOne;
class HttpResponse;
class Sprite;
}  // namespace engine

// A player's picture clipped to a mask, with an optional frame over it. The picture is a built-in
// avatar (a sprite-frame name such as "guy_1.jpg") or, for a url beginning with "http", a picture
// downloaded afresh on every load. It loads when shown and when the url changes while shown; an
// answer that arrives after the node left the screen or moved on to another url is dropped.
class AvatarNode : public engine::Node {
 public:
  // Downloaded pictures are refused above these sizes before they are decoded.
  static constexpr size_t kMaxDownloadBytes = size_t{2} << 20;
  static constexpr size_t kMaxDownloadPixels = size_t{1024} * 1024;

  AvatarNode();
  ~AvatarNode() override;

  static AvatarNode* create(const std::string& url, const std::string& mask, const std::string& overlay);

  using Node::init;
  bool init(const std::string& url, const std::string& mask, const std::string& overlay);

  void setURL(const std::string& url);
  const std::string& getURL() const { return url_; }
  void loadPhoto();

  // Makes the picture tappable: a tap raises "qv_profile" with a pointer to the id as its data.
  void setProfileId(long id);
  long getProfileId() const { return profileId_; }

  void setOpacity(uint8_t opacity) override;

  engine::ClippingNode* getClip() const { return clip_; }
  engine::Sprite* getPhoto() const { return photo_; }
  engine::Sprite* getOverlay() const { return overlay_; }

  void onEnter() override;
  void onExit() override;

 protected:
  // Drawing order inside the node: the clip, then what subclasses add, then the overlay on top.
  static constexpr int kClipZ = 0;
  static constexpr int kOverlayZ = 10;

  // Puts the clip and the overlay at the centre of the node's current size.
  void centreParts();

 private:
  void replacePhoto(engine::Sprite* photo);
  void download();
  void onDownloaded(uint64_t request, engine::HttpResponse* response);
  void addTouchListener();
  void removeListeners();

  std::string url_;
  engine::ClippingNode* clip_ = nullptr;
  engine::Sprite* photo_ = nullptr;
  engine::Sprite* overlay_ = nullptr;
  long profileId_ = -1;
  bool tappable_ = false;
  uint64_t lastRequest_ = 0;  // answers of any earlier request are stale
  engine::RefPtr<engine::EventListenerCustom> rendererListener_;
  engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener_;
};
