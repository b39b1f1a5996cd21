/*
 * Keeps a table's WebSocket connection alive and passes decoded packets to onPacket. Entering the
 * scene opens a socket and starts a timer, checkConnection, which reopens a lost connection, pings
 * a silent one and gives up to the lobby after too many tries. socket_ is the connection in use,
 * while sockets_ owns it together with those still closing, so a new one can open before the old
 * one has ended. The overlay covers the table whenever there is no working connection.
 */
#include "table/TPNetworkLayer.h"

#include <algorithm>
#include <cstdio>

#include "core/GameServices.h"
#include "core/Position.h"
#include "core/User.h"
#include "core/Utils.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerCustom.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"

using com::quorvinlabs::ControlPacket;
using com::quorvinlabs::MessagePacket;

namespace {

// A table address ends in the seat's ticket, which takes the seat for whoever holds it: the log
// shows the address with that last segment masked.
std::string withTicketMasked(const std::string& address) {
  const size_t scheme = address.find("://");
  // The search for the path starts behind "://", so the slashes of the scheme do not count. An
  // address without a path, or one ending in a slash, has no last segment to mask and comes back
  // as it is.
  const size_t path = address.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  const size_t last = address.rfind('/');
  if (path == std::string::npos || last + 1 == address.size()) return address;
  return address.substr(0, last + 1) + "***";
}

constexpr int kSignalZ = 1000;
constexpr int kOverlayZ = 100000;
constexpr const char* kWatchdogTimer = "check-connection";
constexpr const char* kLeaveTimer = "close-on-leave";
// The overlay's text is drawn with a font of the package, so that it is there on every machine.
constexpr const char* kOverlayFont = "fonts/din_32.fnt";

const engine::Color3B kGreen(0, 255, 0);
const engine::Color3B kYellow(255, 255, 0);
const engine::Color3B kRed(255, 0, 0);
const engine::Color3B kGrey(166, 166, 166);

engine::Director* director() {
  return engine::Director::getInstance();
}

std::string hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // The bytes are read as unsigned: a negative char would give a negative index into the digits.
  // The byte 0x1F becomes "1f".
  for (unsigned char byte : bytes) {
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 0x0F]);
  }
  return out;
}

void paint(engine::Sprite* sprite, const engine::Color3B& color, uint8_t opacity) {
  sprite->setColor(color);
  sprite->setOpacity(opacity);
}

}  // namespace

TPNetworkLayer* TPNetworkLayer::create(const std::string& url) {
  return engine::create<TPNetworkLayer>(url);
}

TPNetworkLayer::~TPNetworkLayer() = default;

bool TPNetworkLayer::init(const std::string& url) {
  if (!engine::Layer::init()) return false;
  serverUrl_ = url;
  User* user = User::getInstance();
  char userId[24];
  // The longest 64-bit number takes 20 characters with its sign, so 24 leaves room for the end
  // mark.
  std::snprintf(userId, sizeof userId, "%ld", static_cast<long>(user->getUserId()));
  joinUrl_ = url + "/" + userId + "?name=" + Utils::UriEncode(user->getName()) +
             "&avatar=" + Utils::UriEncode(user->getAvatar());
  // Only the table address holds the ticket; the part of joinUrl_ behind it is added to the masked
  // form.
  engine::log("Connecting to %s", (withTicketMasked(url) + joinUrl_.substr(url.size())).c_str());

  for (int i = 0; i < 3; ++i) {
    char frame[32];
    std::snprintf(frame, sizeof frame, "connectivity_%d.png", i + 1);
    signal_[i] = engine::Sprite::createWithSpriteFrameName(frame);
    if (!signal_[i]) {
      engine::log(engine::LogLevel::Warning, "TPNetworkLayer: no sprite frame %s", frame);
      // An empty sprite stands in for the missing picture, so that the code which paints or hides
      // the three needs no null check.
      signal_[i] = engine::Sprite::create();
    }
    signal_[i]->setName(kSignalName[i]);
    addChild(signal_[i], kSignalZ);
  }
  Position::window(signal_[2], 100, 100, 1, 1);
  Position::shift(signal_[2], -20, -10);
  // Each sprite is placed from the next higher one, so the last is put in the corner first and the
  // loop runs downwards.
  for (int i = 1; i >= 0; --i) {
    Position::relative(signal_[i], signal_[i + 1], 0, 0, 1, 0);
    Position::shift(signal_[i], -5, 0);
  }
  updateLatency(0);

  overlay_ = engine::LayerColor::create(engine::Color4B(0, 0, 0, 200));
  overlay_->setName(kOverlayName);
  addChild(overlay_, kOverlayZ);
  if (auto* label = engine::Label::createWithBMFont(kOverlayFont, "TRYING TO CONNECT ....")) {
    overlay_->addChild(label);
    Position::parent(label, 50, 30, 0.5f, 0.5f);
  } else {
    engine::log(engine::LogLevel::Error, "TPNetworkLayer: no font %s", kOverlayFont);
  }

  pingSent_ = false;
  // Gives foreground a starting time to measure from, should it come before the first background.
  backgroundTime_ = director()->now();
  return true;
}

void TPNetworkLayer::setSignalStatusVisible(bool visible) {
  for (auto* sprite : signal_) sprite->setVisible(visible);
}

// Fewer sprites are lit as the delay grows: 499 ms paints three green, 500 to 1999 two yellow, and
// 2000 or more a single red one.
void TPNetworkLayer::updateLatency(int milliseconds) {
  if (milliseconds < 500) {
    for (auto* sprite : signal_) paint(sprite, kGreen, 200);
  } else if (milliseconds < 2000) {
    paint(signal_[0], kYellow, 200);
    paint(signal_[1], kYellow, 200);
    paint(signal_[2], kGrey, 100);
  } else {
    paint(signal_[0], kRed, 200);
    paint(signal_[1], kGrey, 100);
    paint(signal_[2], kGrey, 100);
  }
}

void TPNetworkLayer::showOverlay(bool visible) {
  overlay_->setVisible(visible);
}

void TPNetworkLayer::scheduleWatchdog() {
  schedule([this](float dt) { checkConnection(dt); }, kCheckInterval, kWatchdogTimer);
}

void TPNetworkLayer::onEnter() {
  engine::Layer::onEnter();
  auto* events = director()->getEventDispatcher();
  foregroundListener_ = events->addCustomEventListener("qv_foreground", [this](engine::EventCustom*) { foreground(); });
  backgroundListener_ = events->addCustomEventListener("qv_background", [this](engine::EventCustom*) { background(); });
  showOverlay(true);
  reconnectAttempts_ = 0;
  openWS();
  scheduleWatchdog();
}

// Undoes onEnter. The timer is stopped before the socket is closed, so that it cannot open a new
// one.
void TPNetworkLayer::onExit() {
  auto* events = director()->getEventDispatcher();
  for (auto** listener : {&foregroundListener_, &backgroundListener_}) {
    if (*listener) events->removeEventListener(*listener);
    *listener = nullptr;
  }
  unschedule(kWatchdogTimer);
  closeWS();
  engine::Layer::onExit();
}

void TPNetworkLayer::openWS() {
  // One current socket at a time: calling this while connecting or connected changes nothing.
  if (socket_) return;
  std::unique_ptr<engine::WebSocket> socket = GameServices::makeWebSocket();
  if (!socket) {
    engine::log(engine::LogLevel::Error, "TPNetworkLayer: no WebSocket client installed");
    return;
  }
  socket_ = socket.get();
  sockets_.push_back(std::move(socket));
  // The socket calls back into this layer, so each one holds a reference to it, which finishSocket
  // gives back when the socket has ended.
  retain();
  // An address that cannot be used is reported later as a failed connect, like any other.
  socket_->init(*this, joinUrl_);
}

void TPNetworkLayer::closeWS() {
  if (!socket_) return;
  engine::WebSocket* socket = socket_;
  // Cleared before the close, so that the old socket's end is not taken for the loss of the
  // current one and openWS can start the next at once.
  socket_ = nullptr;
  socket->close();
}

void TPNetworkLayer::sendPacket(const MessagePacket& outgoing) {
  sendBuffer_.clear();
  outgoing.SerializeToString(&sendBuffer_);
  sendBinaryString(sendBuffer_);
}

void TPNetworkLayer::sendBinaryString(const std::string& bytes) {
  if (simulation_) {
    engine::log("Simulating");
    engine::log("Send %s", hex(bytes).c_str());
    return;
  }
  // Bytes sent while the socket is not open are dropped, not queued.
  if (socket_ && socket_->getReadyState() == engine::WebSocket::State::Open) socket_->send(bytes);
}

void TPNetworkLayer::leave() {
  packet.Clear();
  packet.mutable_control()->set_command(ControlPacket::LEAVE);
  sendPacket(packet);
  // From here on a closing or failing socket no longer brings up the overlay, and with the
  // watchdog stopped nothing reconnects during the delay.
  leaving_ = true;
  unschedule(kWatchdogTimer);
  // The socket stays open for kLeaveDelay so that the LEAVE packet has time to go out.
  scheduleOnce(
      [this](float) {
        closeWS();
        onLeave();
      },
      kLeaveDelay, kLeaveTimer);
}

void TPNetworkLayer::background() {
  if (simulation_) return;
  unschedule(kWatchdogTimer);
  closeWS();
  backgroundTime_ = director()->now();
  showOverlay(true);
}

void TPNetworkLayer::foreground() {
  const double now = director()->now();
  // After an absence longer than autoRecover_ the table is given up for the lobby instead of being
  // rejoined.
  if (now - backgroundTime_ > autoRecover_) {
    GameServices::launchLobby();
    return;
  }
  // background() sets this time too, but not in simulation, where it returns first.
  backgroundTime_ = now;
  // Closes a socket that is still there, so the table is always rejoined over a new connection.
  background();
  reconnectAttempts_ = 0;
  openWS();
  scheduleWatchdog();
}

void TPNetworkLayer::checkConnection(float dt) {
  if (simulation_) {
    showOverlay(false);
    return;
  }
  if (!socket_) {
    // The count is tested before it is raised: with a limit of 3, the counts 0 to 3 each allow a
    // try and the tick that finds 4 goes to the lobby. onOpen sets it back to 0.
    if (reconnectAttempts_ > kMaxRetries) {
      GameServices::launchLobby();
      return;
    }
    openWS();
    ++reconnectAttempts_;
    return;
  }
  // Silence is counted only on an open socket; time spent connecting does not add to it.
  if (socket_->getReadyState() != engine::WebSocket::State::Open) return;
  silence_ += dt;
  if (silence_ > kReconnectAfter) {
    engine::log("Reconnecting because didn't receive any message in 30 seconds");
    // Only closes: the next tick finds no socket and opens a new one, whose onOpen clears the
    // silence.
    closeWS();
    // The longer limit is tested first, and pingSent_ holds it to one ping per silence; whatever
    // message arrives clears both.
    showOverlay(true);
  } else if (silence_ > kPingAfter && !pingSent_) {
    packet.Clear();
    packet.mutable_control()->set_command(ControlPacket::PING);
    sendPacket(packet);
    pingSent_ = true;
  }
}

void TPNetworkLayer::onOpen(engine::WebSocket*) {
  engine::log("TPNetworkLayer::onOpen");
  showOverlay(false);
  silence_ = 0;
  reconnectAttempts_ = 0;
  pingSent_ = false;
}

void TPNetworkLayer::onMessage(engine::WebSocket*, const engine::WebSocket::Data& data) {
  // What does not decode is dispatched as far as it decoded.
  incoming_.ParseFromArray(data.bytes, static_cast<int>(data.len));
  silence_ = 0;
  pingSent_ = false;
  // A kick ends the visit here and does not reach onPacket.
  if (incoming_.has_control() && incoming_.control().command() == ControlPacket::KICK) {
    onLeave();
    return;
  }
  onPacket(incoming_);
}

void TPNetworkLayer::onClose(engine::WebSocket* socket) {
  engine::log("TPNetworkLayer::onClose state=%d", static_cast<int>(socket->getReadyState()));
  if (!leaving_) showOverlay(true);
  finishSocket(socket);
}

void TPNetworkLayer::onError(engine::WebSocket* socket, engine::WebSocket::ErrorCode error) {
  const engine::WebSocket::State state = socket->getReadyState();
  engine::log("TPNetworkLayer::onError %d state=%d", static_cast<int>(error), static_cast<int>(state));
  // A failed connect is that socket's end; any other error is followed by its close.
  if (state != engine::WebSocket::State::Connecting) return;
  if (!leaving_) showOverlay(true);
  finishSocket(socket);
}

void TPNetworkLayer::finishSocket(engine::WebSocket* socket) {
  // A socket replaced by a newer one may end late; it must not clear the pointer to its successor.
  if (socket == socket_) socket_ = nullptr;
  auto owned = std::find_if(sockets_.begin(), sockets_.end(), [socket](const auto& s) { return s.get() == socket; });
  // A socket no longer in the list has already given back its reference, so a second report of its
  // end must not release again.
  if (owned == sockets_.end()) return;
  sockets_.erase(owned);
  // This may be the last reference and destroy the layer, so it comes last, and callers must not
  // touch members after finishSocket.
  release();
}

void TPNetworkLayer::onLeave() {
  engine::log("TPNetworkLayer::onLeave");
  GameServices::launchLobby();
}

// Ignores the packet; by now onMessage has reset the silence count and dealt with kicks.
void TPNetworkLayer::onPacket(const MessagePacket&) {}
