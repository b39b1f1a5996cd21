/*
 * Shows a picture through a mask and keeps it in step with its url. init only builds the clip and
 * stores the url; loading starts in onEnter, or in setURL while the node is running. loadPhoto
 * either swaps in a built-in sprite at once or starts a download that is answered in onDownloaded,
 * and both ways end in replacePhoto. The counter lastRequest_ decides whether an answer still
 * counts. Listeners are held only between onEnter and onExit.
 */
#include "table/AvatarNode.h"

#include <algorithm>

#include "core/GameServices.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/resources/Image.h"
#include "engine/resources/Texture2D.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerCustom.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"
#include "engine/services/HttpClient.h"
#include "engine/services/HttpRequest.h"
#include "engine/services/HttpResponse.h"

namespace {

constexpr float kMaskAlphaThreshold = 0.1f;
constexpr long kStatusOk = 200;

bool isDownloadUrl(const std::string& url) {
  return url.rfind("http", 0) == 0;
}

}  // namespace

AvatarNode::AvatarNode() = default;

AvatarNode::~AvatarNode() {
  removeListeners();
}

AvatarNode* AvatarNode::create(const std::string& url, const std::string& mask, const std::string& overlay) {
  return engine::create<AvatarNode>(url, mask, overlay);
}

bool AvatarNode::init(const std::string& url, const std::string& mask, const std::string& overlay) {
  if (!Node::init()) return false;
  engine::Sprite* stencil = engine::Sprite::createWithSpriteFrameName(mask);
  clip_ = stencil ? engine::ClippingNode::create(stencil) : nullptr;
  // The mask is required, since it gives the node its size and clips the photo; an overlay that
  // can't be found is left out and init goes on.
  if (!clip_) return false;
  clip_->setAlphaThreshold(kMaskAlphaThreshold);
  const engine::Size size = stencil->getContentSize();
  clip_->setContentSize(size);
  clip_->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
  stencil->setPosition(size.width / 2, size.height / 2);
  addChild(clip_, kClipZ);
  if (!overlay.empty()) {
    overlay_ = engine::Sprite::createWithSpriteFrameName(overlay);
    if (overlay_) addChild(overlay_, kOverlayZ);
  }
  setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
  setContentSize(size);
  centreParts();
  url_ = url;
  return true;
}

void AvatarNode::centreParts() {
  const engine::Vec2 centre(getContentSize().width / 2, getContentSize().height / 2);
  clip_->setPosition(centre);
  if (overlay_) overlay_->setPosition(centre);
}

void AvatarNode::setURL(const std::string& url) {
  engine::log(engine::LogLevel::Info, "AvatarNode setURL previous=%s new=%s", url_.c_str(), url.c_str());
  url_ = url;
  if (isRunning()) loadPhoto();
}

void AvatarNode::loadPhoto() {
  if (url_.empty()) {
    // Raising the counter makes a download still under way stale, so its answer can't bring the
    // old photo back.
    ++lastRequest_;
    replacePhoto(nullptr);
  } else if (!isDownloadUrl(url_)) {
    ++lastRequest_;
    replacePhoto(engine::Sprite::createWithSpriteFrameName(url_));
  } else {
    download();
  }
}

void AvatarNode::download() {
  engine::log(engine::LogLevel::Info, "Loading %s", url_.c_str());
  const uint64_t request = ++lastRequest_;
  engine::RefPtr<engine::HttpRequest> get(new engine::HttpRequest());
  get->release();  // the RefPtr holds the one reference
  get->setRequestType(engine::HttpRequest::Type::Get);
  get->setUrl(url_);
  get->setTag("avatar");
  get->setMaxResponseBytes(kMaxDownloadBytes);
  engine::RefPtr<AvatarNode> self(this);  // alive until the answer
  get->setResponseCallback(
      [self, request](engine::HttpClient*, engine::HttpResponse* response) { self->onDownloaded(request, response); });
  GameServices::http().sendImmediate(get.get());
}

void AvatarNode::onDownloaded(uint64_t request, engine::HttpResponse* response) {
  // The number tells apart two downloads of the same url: once request 4 is sent, the answer to
  // request 3 is dropped though its url matches. Past this check, each failure returns early and
  // leaves the photo already shown in place.
  const bool wanted = request == lastRequest_ && isRunning() && response->getHttpRequest()->getUrl() == url_;
  if (!wanted) return;
  if (response->getResponseCode() != kStatusOk) {
    engine::log(engine::LogLevel::Warning, "%ld %s", response->getResponseCode(), response->getErrorBuffer().c_str());
    return;
  }
  const std::string& body = response->getResponseData();
  engine::Image image;
  const engine::Image::Limits limits{kMaxDownloadBytes, kMaxDownloadPixels};
  if (!image.initWithImageData(reinterpret_cast<const uint8_t*>(body.data()), body.size(), limits, url_.c_str())) {
    return;
  }
  engine::Texture2D* texture = engine::Texture2D::createWithImage(image);
  if (!texture) return;
  texture->setAntiAliasTexParameters();
  replacePhoto(engine::Sprite::createWithTexture(texture));
}

void AvatarNode::replacePhoto(engine::Sprite* photo) {
  // photo_ is a plain pointer, so the old photo has to leave the clip before the pointer changes,
  // or it would stay there with nothing left to remove it by.
  if (photo_) clip_->removeChild(photo_);
  photo_ = photo;
  if (!photo_) return;
  const engine::Size clip = clip_->getContentSize();
  const engine::Size picture = photo_->getContentSize();
  if (picture.width > 0 && picture.height > 0) {
    // The larger ratio makes the picture cover the clip: 200 x 100 in a 100 x 100 clip gives
    // max(0.5, 1) = 1, and 50 hangs over on each side.
    photo_->setScale(std::max(clip.width / picture.width, clip.height / picture.height));
  }
  // A new sprite has missed earlier setOpacity calls, so it takes the node's value here.
  photo_->setOpacity(getOpacity());
  photo_->setPosition(clip.width / 2, clip.height / 2);
  clip_->addChild(photo_);
}

void AvatarNode::setProfileId(long id) {
  profileId_ = id;
  // The listener is added once; a later id only changes the field that the tap event points to.
  if (!tappable_) {
    tappable_ = true;
    if (isRunning()) addTouchListener();
  }
}

void AvatarNode::addTouchListener() {
  touchListener_ = engine::EventListenerTouchOneByOne::create();
  touchListener_->setSwallowTouches(true);
  auto inside = [this](engine::Touch* touch) {
    const engine::Vec2 p = convertTouchToNodeSpace(touch);
    return engine::Rect(0, 0, getContentSize().width, getContentSize().height).containsPoint(p);
  };
  touchListener_->onTouchBegan = [inside](engine::Touch* touch, engine::Event*) { return inside(touch); };
  // A tap counts only if it also ends inside. Handlers get the address of profileId_, which is
  // valid no longer than the node itself.
  touchListener_->onTouchEnded = [this, inside](engine::Touch* touch, engine::Event*) {
    if (inside(touch)) getEventDispatcher()->dispatchCustomEvent("qv_profile", &profileId_);
  };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_.get(), this);
}

void AvatarNode::onEnter() {
  Node::onEnter();
  rendererListener_ =
      getEventDispatcher()->addCustomEventListener("event_renderer_recreated", [this](engine::EventCustom*) {
        // Only a downloaded photo is loaded again when the renderer is recreated; a built-in one
        // is left as it is.
        if (isDownloadUrl(url_)) loadPhoto();
      });
  if (tappable_) addTouchListener();
  loadPhoto();
}

void AvatarNode::onExit() {
  removeListeners();
  Node::onExit();
}

// Runs from onExit and again from the destructor; the resets make a second call do nothing. The
// callbacks hold a plain this, so they must be gone before the node is.
void AvatarNode::removeListeners() {
  if (rendererListener_) getEventDispatcher()->removeEventListener(rendererListener_.get());
  if (touchListener_) getEventDispatcher()->removeEventListener(touchListener_.get());
  rendererListener_.reset();
  touchListener_.reset();
}

void AvatarNode::setOpacity(uint8_t opacity) {
  Node::setOpacity(opacity);
  if (photo_) photo_->setOpacity(opacity);
  if (overlay_) overlay_->setOpacity(opacity);
}
