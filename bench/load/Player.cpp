/*
 * Plays one seat at a table. join() blocks while it logs in a guest, buys coins, finds the table
 * and opens the connection; play() then starts the packets and the chat. Timers and posted work
 * run on the connection's strand, which keeps the unlocked fields consistent. Moves sent through
 * act() wait in pending_ until echoed(), turnAgain() or onClosed() accounts for them. Once
 * leaving_ is set nothing new is sent, and onClosed() raises gone_ for the thread that watches the
 * drain.
 */
#include "bench/load/Player.h"

#include "tests/support/TableHarness.h"

#include <rapidjson/document.h>
#include <boost/asio/post.hpp>

#include <charconv>
#include <cstdio>

namespace quorvin::load {

using com::quorvinlabs::ControlPacket;
using server::tables::testing::httpRequest;
using server::tables::testing::TableHarness;

namespace {

// onChat() cuts the sender out with a literal 5, the length of this prefix; the two must change
// together.
constexpr const char* kChatPrefix = "load ";

const char* searchGame(Game game) {
  return gameName(game);
}

// The stake's name in the table search, as the lobby's cards write it.
const char* stakeField(Game game) {
  switch (game) {
    case Game::Teenpatti:
      return "boot";
    case Game::Rummy:
      return "pv";
    case Game::Roulette:
      return "min_bet";
  }
  return "";
}

// Anything but an object is turned away too, because the callers go on to HasMember(), which needs
// one.
std::optional<rapidjson::Document> parseJson(const std::string& body) {
  rapidjson::Document json;
  json.Parse(body.c_str());
  if (json.HasParseError() || !json.IsObject()) return std::nullopt;
  return json;
}

}  // namespace

Player::Player(boost::asio::io_context& io, LoadStats& stats, Seating seating, boost::asio::ip::address source,
               uint64_t seed, double thinkSeconds)
    : stats_(stats),
      seating_(seating),
      connection_(io, source),
      chatTimer_(connection_.strand()),
      drainTimer_(connection_.strand()),
      random_(seed),
      thinkSeconds_(thinkSeconds) {}

// Returns an empty string on success and otherwise the reason, which seatEveryone() prints.
std::string Player::join(uint16_t port, int64_t topUp) {
  auto login = httpRequest(port, "/users/guest2", "store=play&p=Linux&l=en&w=1024&h=768&dpi=96&v=10&app=slots");
  auto account = parseJson(login.body);
  if (login.status != 200 || !account || !account->HasMember("userid") || !account->HasMember("money")) {
    return "guest login answered " + std::to_string(login.status);
  }
  wallet_.userId = (*account)["userid"].GetInt64();
  wallet_.secret = (*account)["secret"].GetString();
  wallet_.txnId = (*account)["money"]["txn_id"].GetInt64();
  wallet_.startCoins = (*account)["money"]["coins"].GetInt64();
  const std::string credentials = "userid=" + std::to_string(wallet_.userId) + "&secret=" + wallet_.secret;

  if (topUp > 0) {
    auto sync =
        httpRequest(port, "/users/sync",
                    credentials + "&txn_id=" + std::to_string(wallet_.txnId) + "&coins=" + std::to_string(topUp));
    auto answer = parseJson(sync.body);
    if (sync.status != 200 || !answer || !answer->HasMember("txn_id")) {
      return "top-up sync answered " + std::to_string(sync.status);
    }
    // The answer's transaction id replaces the one just used, so the wallet holds the latest.
    wallet_.txnId = (*answer)["txn_id"].GetInt64();
    // Counted as starting coins, the top-up stays out of wallet_.net, where settle() books wins
    // and losses.
    wallet_.startCoins += topUp;
  }

  auto found = httpRequest(port, std::string("/master/findtable?game=") + searchGame(seating_.game) +
                                     "&version=10&uid=" + std::to_string(wallet_.userId) + "&secret=" + wallet_.secret +
                                     "&" + stakeField(seating_.game) + "=" + std::to_string(seating_.stake) +
                                     "&variant=" + std::to_string(seating_.variant));
  auto table = parseJson(found.body);
  if (found.status != 200 || !table || !table->HasMember("url")) {
    return "table search answered " + std::to_string(found.status);
  }
  const std::string url = (*table)["url"].GetString();
  // ws://HOST:PORT/tables/<game>/<table>/<ticket>: the key is the two segments after "/tables/".
  const size_t tables = url.find("/tables/");
  // In ".../tables/rummy/7/abc" the last slash stands before the ticket, which gives the key
  // "rummy/7". With nothing between "/tables/" and the ticket the last slash is its own, and the
  // address is rejected.
  const size_t ticket = tables == std::string::npos ? tables : url.rfind('/');
  if (ticket == std::string::npos || ticket <= tables + 8) return "not a table address: " + url;
  tableKey_ = url.substr(tables + 8, ticket - tables - 8);
  url_ = TableHarness::joinUrl(url, wallet_.userId, "Load" + std::to_string(wallet_.userId));
  return connection_.open(url_);
}

void Player::play(double chatSeconds) {
  chatSeconds_ = chatSeconds;
  connection_.start([this](const MessagePacket& packet) { onPacket(packet); },
                    [this](const std::string& why) { onClosed(why); });
  // Posted because play() runs on a joining thread, while the chat timer and random_ belong to the
  // strand.
  boost::asio::post(connection_.strand(), [this] { chatLater(); });
}

void Player::drain(std::chrono::milliseconds limit) {
  boost::asio::post(connection_.strand(), [this, limit] {
    if (leaving_) return;
    draining_ = true;
    chatTimer_.cancel();
    drainTimer_.expires_after(limit);
    drainTimer_.async_wait([this](boost::system::error_code error) {
      // leave() and onClosed() cancel this timer, which arrives as an error. If it had already
      // expired, the handler comes without one, and leaving_ keeps the player from being counted.
      if (error || leaving_) return;
      stats_.leftMidRound.fetch_add(1);
      leave();
    });
  });
}

void Player::onPacket(const MessagePacket& packet) {
  if (packet.has_control()) onControl(packet.control());
  onGame(packet);  // after its LEAVE too: what the table still says of its chips holds
}

void Player::onControl(const ControlPacket& control) {
  switch (control.command()) {
    case ControlPacket::SEAT:
    case ControlPacket::NEW_PLAYER:
      // These commands can concern other players as well; only the one with our own id sets the
      // seat and the chips.
      if (control.has_player() && control.player().id() == std::to_string(wallet_.userId)) {
        seat_ = control.seat();
        chips_ = static_cast<int64_t>(control.player().chips());
      }
      break;
    case ControlPacket::CHAT:
      onChat(control.message());
      break;
    case ControlPacket::ROUND_OVER:
      stats_.rounds.fetch_add(1);
      if (!draining_) break;
      // Set only here, so a player sent away by the limit, kicked or cut off does not count as
      // having stayed.
      stayed_ = true;
      leave();
      break;
    case ControlPacket::KICK:
      // Sent away for too few chips is the game's rule; for anything else it is a fault.
      (chips_ < seating_.minimumChips ? stats_.broke : stats_.kicked).fetch_add(1);
      // Sets leaving_, so that the close which follows is not counted as dropped.
      leave();
      break;
    default:
      break;
  }
}

// Lines are "load <user id> <number>", numbered from 1 by each sender: a gap is a lost line.
void Player::onChat(const std::string& line) {
  if (line.rfind(kChatPrefix, 0) != 0) return;
  const size_t space = line.rfind(' ');
  // For "load 42 7" the last space is at 7 and the sender is "42". For "load 7" it is at 4 and the
  // length wraps round, which substr allows; the check on space below then discards the line.
  const std::string sender = line.substr(5, space - 5);
  int64_t number = 0;
  const char* end = line.data() + line.size();
  if (space < 5 || std::from_chars(line.data() + space + 1, end, number).ptr != end) return;
  stats_.chatReceived.fetch_add(1);
  // The first line heard from a sender only sets the starting point, so lines sent before this
  // player sat down are not missing.
  auto [last, first] = lastChatFrom_.try_emplace(sender, number);
  if (!first) {
    if (number > last->second + 1) stats_.chatMissing.fetch_add(number - last->second - 1);
    last->second = number;
  }
}

void Player::chatLater() {
  if (chatSeconds_ <= 0 || leaving_ || draining_) return;
  // Between half and one and a half times the mean, 2.5 to 7.5 s for 5, so that the players do not
  // chat in step.
  chatTimer_.expires_after(std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::duration<double>(chatSeconds_ * std::uniform_real_distribution(0.5, 1.5)(random_))));
  chatTimer_.async_wait([this](boost::system::error_code error) {
    if (error || leaving_ || draining_) return;
    MessagePacket chat;
    chat.mutable_control()->set_command(ControlPacket::CHAT);
    chat.mutable_control()->set_message(kChatPrefix + std::to_string(wallet_.userId) + " " +
                                        std::to_string(++chatSequence_));
    connection_.send(chat);
    stats_.chatSent.fetch_add(1);
    chatLater();
  });
}

void Player::onClosed(const std::string& why) {
  // leave() sets leaving_ before it closes, so a close without it was not asked for.
  if (!leaving_) {
    stats_.dropped.fetch_add(1);
    std::fprintf(stderr, "quorvin-load: user %lld lost its table %s: %s\n", static_cast<long long>(wallet_.userId),
                 tableKey_.c_str(), why.c_str());
  }
  leaving_ = true;
  chatTimer_.cancel();
  drainTimer_.cancel();
  stats_.unanswered.fetch_add(static_cast<int64_t>(pending_.size()));
  pending_.clear();
  // Comes last: whoever sees gone() true can rely on the counters above being complete.
  gone_.store(true);
}

void Player::leave() {
  if (leaving_) return;
  leaving_ = true;
  chatTimer_.cancel();
  drainTimer_.cancel();
  MessagePacket bye;
  bye.mutable_control()->set_command(ControlPacket::LEAVE);
  // Goes straight to the connection, since send() drops everything once leaving_ is set.
  connection_.send(bye);
  connection_.close();
}

void Player::act(const MessagePacket& packet, int echo) {
  if (leaving_) return;
  // Queued before sending, so the broadcast cannot arrive ahead of its entry and the time covers
  // the sending too.
  pending_.push_back({echo, nowNanos()});
  send(packet);
}

void Player::send(const MessagePacket& packet) {
  if (leaving_) return;
  stats_.actions.fetch_add(1);
  connection_.send(packet);
}

void Player::echoed(int command) {
  // Only the oldest move can be answered; a broadcast of another command leaves the queue as it
  // is.
  if (pending_.empty() || pending_.front().echo != command) return;
  stats_.latency(seating_.game, nowNanos() - pending_.front().sentNanos);
  pending_.pop_front();
}

void Player::turnAgain() {
  stats_.refused.fetch_add(static_cast<int64_t>(pending_.size()));
  // Cleared so that refused moves are not counted again as unanswered when the connection closes.
  pending_.clear();
}

void Player::settle(int64_t chips) {
  wallet_.net += chips;
  chips_ += chips;
}

void Player::checkChips(int64_t tableChips) {
  // chips_ is not corrected, so a lasting difference counts at each check.
  if (tableChips != chips_) stats_.chipMismatches.fetch_add(1);
}

void Player::think(std::function<void()> move) {
  const double seconds = thinkSeconds_ * std::uniform_real_distribution(0.5, 1.5)(random_);
  auto timer = std::make_shared<boost::asio::steady_timer>(
      connection_.strand(),
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds)));
  // The handler holds the timer's own pointer, which keeps it alive until it fires. leave() does
  // not cancel these timers, hence the test of leaving_ before the move.
  timer->async_wait([this, timer, move = std::move(move)](boost::system::error_code error) {
    if (!error && !leaving_) move();
  });
}

int64_t Player::nowNanos() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace quorvin::load
