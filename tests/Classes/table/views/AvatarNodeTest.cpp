/*
 * Checks how an avatar turns a URL into a photo sprite inside its clip, and what becomes of that
 * photo when loading goes wrong or the node leaves the scene. Most cases set a URL, take the
 * recorded request from the fixture's fake HTTP service and answer it by hand, so the order of
 * answers is fully under control. Generated PNGs of different sizes serve as markers: the pixel
 * size of the photo tells which answer was accepted. The last case installs a real curl client
 * with a loopback server instead, so it has to keep stepping the director until the answer comes
 * through.
 */
#include "table/AvatarNode.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "TableViewFixture.h"
#include "tests/support/TestHttpServer.h"
#include "core/GameServices.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/Texture2D.h"
#include "engine/runtime/EventCustom.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/services/CurlHttpClient.h"
#include "engine/services/HttpRequest.h"
#include "table/AvatarNodeWithProgress.h"

namespace table_test {
namespace {

// Builds a valid PNG in memory, four bytes per pixel and all of them 200. The size is what callers
// vary, as it is how they recognise the picture later.
std::string pngOfSize(int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 200);
  std::string bytes;
  // stb takes a plain function pointer, so the lambda captures nothing and the target string
  // travels as the context. It appends, because the encoder may hand over its output in pieces.
  stbi_write_png_to_func([](void* context, void* data,
                            int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
                         &bytes, width, height, 4, pixels.data(), width * 4);
  return bytes;
}

class AvatarNodeTest : public TableViewFixture {
 protected:
  // The node is not in a scene yet, which matters for tests about when loading starts. EXPECT is
  // used because the ASSERT macros cannot return from a function with a result.
  AvatarNode* makeAvatar(const std::string& url = "") {
    AvatarNode* avatar = AvatarNode::create(url, "circle_142.png", "border_142.png");
    EXPECT_NE(avatar, nullptr);
    return avatar;
  }
  // Adds the avatar to the running scene at a fixed spot; the tap test relies on that position for
  // its coordinates.
  AvatarNode* shownAvatar(const std::string& url = "") {
    AvatarNode* avatar = makeAvatar(url);
    avatar->setPosition(300, 300);
    scene()->addChild(avatar);
    return avatar;
  }
  // Gives zero size while there is no photo or texture, so it can be polled before a download has
  // finished.
  static engine::Size photoPixels(AvatarNode* avatar) {
    engine::Texture2D* texture = avatar->getPhoto() ? avatar->getPhoto()->getTexture() : nullptr;
    return texture ? engine::Size(texture->getPixelsWide(), texture->getPixelsHigh()) : engine::Size::ZERO;
  }
};

TEST_F(AvatarNodeTest, BuiltInPictureCoversTheClipWithoutDownloading) {
  AvatarNode* avatar = shownAvatar();
  avatar->setURL("guy_3.jpg");
  ASSERT_NE(avatar->getPhoto(), nullptr);
  EXPECT_EQ(avatar->getPhoto()->getSpriteFrame(),
            engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("guy_3.jpg"));
  EXPECT_EQ(avatar->getContentSize(), engine::Size(142, 142));
  EXPECT_FLOAT_EQ(avatar->getPhoto()->getScale(), 142.0f / 180);  // guy_3.jpg is 180 x 180
  EXPECT_EQ(avatar->getPhoto()->getPosition(), engine::Vec2(71, 71));
  EXPECT_EQ(avatar->getPhoto()->getParent(), avatar->getClip());
  EXPECT_FLOAT_EQ(avatar->getClip()->getAlphaThreshold(), 0.1f);
  EXPECT_TRUE(http_.sent().empty());
  EXPECT_TRUE(logged("AvatarNode setURL previous= new=guy_3.jpg"));

  avatar->setURL("");
  EXPECT_EQ(avatar->getPhoto(), nullptr);
}

TEST_F(AvatarNodeTest, LoadsWhenShownAndTakesTheNodesOpacity) {
  AvatarNode* avatar = makeAvatar("guy_1.jpg");
  avatar->setOpacity(90);
  // The URL was given at creation, yet nothing loads until the node enters the scene; the photo
  // then has to take over the opacity of 90 set beforehand.
  EXPECT_EQ(avatar->getPhoto(), nullptr);
  scene()->addChild(avatar);
  ASSERT_NE(avatar->getPhoto(), nullptr);
  EXPECT_EQ(avatar->getPhoto()->getOpacity(), 90);
  avatar->setOpacity(200);
  EXPECT_EQ(avatar->getPhoto()->getOpacity(), 200);
  EXPECT_EQ(avatar->getOverlay()->getOpacity(), 200);
}

TEST_F(AvatarNodeTest, OnlyTheAnswerForTheWantedUrlIsShown) {
  AvatarNode* avatar = shownAvatar();
  avatar->setURL("http://pics.test/a.png");
  avatar->setURL("http://pics.test/b.png");
  // Asking for b.png does not withdraw the request for a.png, so a stale answer can still arrive
  // and must be recognised as such.
  ASSERT_EQ(http_.pending().size(), 2u);
  engine::HttpRequest* first = http_.pending()[0];
  engine::HttpRequest* second = http_.pending()[1];
  EXPECT_EQ(first->getTag(), "avatar");
  EXPECT_TRUE(http_.sent()[0].immediate);
  EXPECT_TRUE(logged("Loading http://pics.test/a.png"));

  http_.respond(first, 200, pngOfSize(40, 30));
  EXPECT_EQ(avatar->getPhoto(), nullptr);
  http_.respond(second, 200, pngOfSize(50, 100));
  EXPECT_EQ(photoPixels(avatar), engine::Size(50, 100));
  EXPECT_TRUE(avatar->getPhoto()->getTexture()->isLinearFilter());
  // The shorter side fills the clip: 142 / 50 = 2.84, which makes the picture 284 high and leaves
  // the excess to be cut off. Scaling by 142 / 100 would leave the sides bare.
  EXPECT_FLOAT_EQ(avatar->getPhoto()->getScale(), 142.0f / 50);

  // The same url asked again while an older request for it is out: only the newest answer counts.
  avatar->setURL("http://pics.test/a.png");
  avatar->setURL("http://pics.test/b.png");
  avatar->setURL("http://pics.test/a.png");
  auto pending = http_.pending();
  ASSERT_EQ(pending.size(), 3u);
  // The oldest request carries the very URL now wanted, so comparing URL text alone would let its
  // 20 x 20 picture in. The request itself has to be matched.
  http_.respond(pending[0], 200, pngOfSize(20, 20));
  EXPECT_EQ(photoPixels(avatar), engine::Size(50, 100));
  http_.respond(pending[2], 200, pngOfSize(30, 30));
  EXPECT_EQ(photoPixels(avatar), engine::Size(30, 30));
}

TEST_F(AvatarNodeTest, FailedOrOversizedDownloadsKeepTheOldPicture) {
  AvatarNode* avatar = shownAvatar("guy_2.jpg");
  // Keeping the pointer lets the checks below show that the same sprite stays in place, not a new
  // one made from the same frame.
  engine::Sprite* old = avatar->getPhoto();
  ASSERT_NE(old, nullptr);

  avatar->setURL("http://pics.test/missing.png");
  http_.respond(http_.pendingWithTag("avatar"), 404, "not here");
  EXPECT_EQ(avatar->getPhoto(), old);
  EXPECT_TRUE(logged("404"));

  avatar->setURL("http://pics.test/huge.png");
  EXPECT_EQ(http_.pendingWithTag("avatar")->getMaxResponseBytes(), AvatarNode::kMaxDownloadBytes);
  // The answer has status 200 and decodes properly, so its 1,100,000 pixels are the sole reason to
  // turn it down.
  http_.respond(http_.pendingWithTag("avatar"), 200, pngOfSize(1100, 1000));  // over the pixel cap
  EXPECT_EQ(avatar->getPhoto(), old);

  avatar->setURL("http://pics.test/junk.png");
  http_.respond(http_.pendingWithTag("avatar"), 200, "not a picture");
  EXPECT_EQ(avatar->getPhoto(), old);

  avatar->setURL("http://pics.test/down.png");
  http_.fail(http_.pendingWithTag("avatar"), "connection refused");
  EXPECT_EQ(avatar->getPhoto(), old);
}

TEST_F(AvatarNodeTest, AnswerAfterRemovalIsDroppedAndTheNodeLivesUntilIt) {
  AvatarNode* avatar = shownAvatar("http://pics.test/a.png");
  // Holds one reference so that the node can be inspected after its parent lets go. Any count
  // above one therefore belongs to another holder.
  engine::RefPtr<AvatarNode> watch(avatar);
  avatar->removeFromParent();
  director_.step();
  EXPECT_GT(watch->getReferenceCount(), 1u);  // the request keeps it
  http_.respond(http_.pendingWithTag("avatar"), 200, pngOfSize(10, 10));
  EXPECT_EQ(watch->getPhoto(), nullptr);
}

TEST_F(AvatarNodeTest, ReloadsADownloadedPictureWhenTheRendererIsRebuilt) {
  AvatarNode* avatar = shownAvatar("http://pics.test/a.png");
  http_.respond(http_.pendingWithTag("avatar"), 200, pngOfSize(10, 10));
  director_.director()->getEventDispatcher()->dispatchCustomEvent("event_renderer_recreated");
  // Answered requests stay in the sent list, so two means the first download plus one reload.
  EXPECT_EQ(http_.sent().size(), 2u);

  avatar->removeFromParent();
  director_.director()->getEventDispatcher()->dispatchCustomEvent("event_renderer_recreated");
  // Once off the scene the node no longer reacts to the event, and the count stays at two.
  EXPECT_EQ(http_.sent().size(), 2u);
}

TEST_F(AvatarNodeTest, TapsRaiseTheProfileEventOnceAnIdIsSet) {
  std::vector<long> tapped;
  // The event carries a pointer to the id, so the listener copies the value out while the event is
  // being delivered.
  director_.director()->getEventDispatcher()->addCustomEventListener(
      "qv_profile", [&](engine::EventCustom* event) { tapped.push_back(*static_cast<long*>(event->getUserData())); });
  AvatarNode* avatar = shownAvatar("guy_1.jpg");  // covers 229..371 on both axes
  director_.tap(engine::Vec2(300, 300));
  EXPECT_TRUE(tapped.empty());

  avatar->setProfileId(77);
  // This point is about 92 from the centre, beyond the 71 of a circle inside the box, so the whole
  // square takes taps.
  director_.tap(engine::Vec2(365, 235));
  director_.tap(engine::Vec2(380, 300));                           // outside the box
  director_.drag(engine::Vec2(300, 300), engine::Vec2(400, 300));  // ends outside
  EXPECT_EQ(tapped, std::vector<long>{77});
}

TEST_F(AvatarNodeTest, LoopbackDownloadShowsThePicture) {
  // The server's handler refers to this string, so it is declared first and outlives the server.
  const std::string png = pngOfSize(64, 48);
  TestHttpServer server([&](const TestHttpServer::Request& request) {
    return request.target == "/face.png" ? TestHttpServer::Reply::respond(200, png)
                                         : TestHttpServer::Reply::respond(404, "no");
  });
  engine::CurlHttpClient client(director_.director()->getMainThreadQueue());
  GameServices::Set services;
  services.http = &client;
  services.audio = &audio_;
  // The installed set points at the local client. It must be uninstalled before the function ends
  // and the client is destroyed.
  GameServices::install(std::move(services));

  AvatarNode* avatar = shownAvatar("guy_1.jpg");
  // Steps the director so that work queued for the main thread runs, for at most ten seconds.
  // Asking once more at the end makes the result reflect the final state, not the clock.
  auto waitFor = [&](auto done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      director_.step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  };
  avatar->setURL(server.url("/gone.png"));
  // Waiting for the log line matters: the old picture is also there before the answer arrives, so
  // checking it at once would prove nothing.
  ASSERT_TRUE(waitFor([&] { return logged("404"); }));
  EXPECT_EQ(avatar->getPhoto()->getSpriteFrame(),
            engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("guy_1.jpg"));

  avatar->setURL(server.url("/face.png"));
  ASSERT_TRUE(waitFor([&] { return photoPixels(avatar) == engine::Size(64, 48); }));
  // Here the height is the shorter side, so the scale is 142 / 48, about 2.96.
  EXPECT_FLOAT_EQ(avatar->getPhoto()->getScale(), 142.0f / 48);
  avatar->removeFromParent();
  GameServices::uninstall();
}

}  // namespace
}  // namespace table_test
