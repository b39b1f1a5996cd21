/*
 * Turns JSON text into a checked description of one video poker variant, and derives the deck
 * size, the deck and the winnings from it. load reads a file under a size limit and passes the
 * text to parse, which looks the variant up by name, reads its members through a small reader and
 * then checks them against each other. A refusal at any step is logged and comes back as an empty
 * optional, so parse hands out a variant only when every check has passed.
 */
#include "videopoker/VideoPokerVariant.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cstdarg>
#include <cstdio>
#include <limits>
#include <set>

#include "com/quorvinlabs/messages.pb.h"
#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"
#include "videopoker/VideoPokerHand.h"

namespace {

using com::quorvinlabs::VideoPokerGameType;

// Reads the members of one variant and keeps the first reason it is unfit to play.
class MemberReader {
 public:
  explicit MemberReader(const rapidjson::Value& variant) : variant_(variant) {}

  // An empty reason stands for success, so a message passed to fail() must not be empty.
  bool failed() const { return !reason_.empty(); }
  const std::string& reason() const { return reason_; }

  // An array of integers in lo..hi; a missing optional member leaves `values` empty.
  template <typename Integer>
  void readArray(const char* key, bool required, int64_t lo, int64_t hi, std::vector<Integer>& values) {
    // After the first failure the later reads do nothing, so parse can call them in a row and
    // check once at the end.
    if (failed()) return;
    auto member = variant_.FindMember(key);
    if (member == variant_.MemberEnd()) {
      if (required) fail("\"%s\" is missing", key);
      return;
    }
    if (!member->value.IsArray()) return fail("\"%s\" is not an array", key);
    const auto& array = member->value.GetArray();
    // Checked before the loop, so an oversized array is refused before any entry is copied.
    if (array.Size() > VideoPokerVariant::kMaxResults) {
      return fail("\"%s\" has more than %zu entries", key, VideoPokerVariant::kMaxResults);
    }
    for (const auto& entry : array) {
      // The type test comes first because GetInt64 may only be called on a value that holds such
      // an integer. The range test precedes the cast below, so the bounds given must fit Integer.
      // Entries ahead of a bad one stay in `values`; parse discards the whole variant then.
      if (!entry.IsInt64() || entry.GetInt64() < lo || entry.GetInt64() > hi) {
        return fail("\"%s\" holds an entry that is not an integer from %lld to %lld", key, static_cast<long long>(lo),
                    static_cast<long long>(hi));
      }
      values.push_back(static_cast<Integer>(entry.GetInt64()));
    }
  }

  void readInteger(const char* key, int lo, int hi, int& value) {
    if (failed()) return;
    auto member = variant_.FindMember(key);
    // A missing member is no failure: the caller's value stays, which is 0 for the jokers.
    if (member == variant_.MemberEnd()) return;
    if (!member->value.IsInt() || member->value.GetInt() < lo || member->value.GetInt() > hi) {
      return fail("\"%s\" is not an integer from %d to %d", key, lo, hi);
    }
    value = member->value.GetInt();
  }

  // The attribute counts the implicit `this` as argument 1, hence 2 for the format and 3 for the
  // first value.
  void fail(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (failed()) return;
    char text[160];
    va_list arguments;
    va_start(arguments, format);
    // Longer messages are cut to 159 characters and the terminator.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    reason_ = text;
  }

 private:
  const rapidjson::Value& variant_;
  std::string reason_;
};

}  // namespace

// These strings are also the keys looked up in the JSON, so changing one here means changing it in
// the file.
const char* VideoPokerVariant::nameOf(VideoPokerGameType type) {
  switch (type) {
    case com::quorvinlabs::VIDEOPOKER_JACKS_OR_BETTER:
      return "JACKS OR BETTER";
    case com::quorvinlabs::VIDEOPOKER_DEUCES_WILD:
      return "DEUCES WILD";
    case com::quorvinlabs::VIDEOPOKER_DOUBLE_BONUS:
      return "DOUBLE BONUS";
    case com::quorvinlabs::VIDEOPOKER_BONUS:
      return "BONUS";
    case com::quorvinlabs::VIDEOPOKER_DOUBLE_DOUBLE_BONUS:
      return "DOUBLE DOUBLE BONUS";
    case com::quorvinlabs::VIDEOPOKER_TRIPLE_DOUBLE_BONUS:
      return "TRIPLE DOUBLE BONUS";
    case com::quorvinlabs::VIDEOPOKER_BONUS_POKER_DELUXE:
      return "BONUS POKER DELUXE";
    case com::quorvinlabs::VIDEOPOKER_ACES_AND_FACES:
      return "ACES AND FACES";
  }
  return "NOTHING";
}

std::optional<VideoPokerVariant> VideoPokerVariant::parse(std::string_view text, VideoPokerGameType type) {
  return parse(text, nameOf(type));
}

namespace {

std::nullopt_t refuseVariant(std::string_view name, const std::string& reason) {
  // A string_view need not end in a null character, so the length is passed along with the
  // pointer.
  engine::log(engine::LogLevel::Warning, "video poker variant \"%.*s\" refused: %s", static_cast<int>(name.size()),
              name.data(), reason.c_str());
  return std::nullopt;
}

}  // namespace

std::optional<VideoPokerVariant> VideoPokerVariant::load(VideoPokerGameType type, const std::string& filename) {
  std::string text;
  if (!engine::FileUtils::getInstance()->readFile(filename, text, kMaxFileSize)) {
    return refuseVariant(nameOf(type), "\"" + filename + "\" cannot be read");
  }
  return parse(text, type);
}

std::optional<VideoPokerVariant> VideoPokerVariant::parse(std::string_view text, std::string_view name) {
  const auto refuse = [&](const std::string& reason) { return refuseVariant(name, reason); };
  // load has already limited the file, but parse can also be called with text from elsewhere.
  if (text.size() > kMaxFileSize) return refuse("the file is larger than " + std::to_string(kMaxFileSize) + " bytes");

  rapidjson::Document document;
  // Iterative, so that deep nesting costs heap rather than stack.
  document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
  if (document.HasParseError()) {
    return refuse(std::string("the file is not JSON (") + rapidjson::GetParseError_En(document.GetParseError()) +
                  " at offset " + std::to_string(document.GetErrorOffset()) + ")");
  }
  const rapidjson::Value& root = document;
  if (!root.IsObject()) return refuse("the file is not a JSON object");
  // The key points at the characters of `name` without copying them, so `name` must stay valid
  // during the lookup.
  const rapidjson::Value key(rapidjson::StringRef(name.data(), static_cast<rapidjson::SizeType>(name.size())));
  auto member = root.FindMember(key);
  if (member == root.MemberEnd()) return refuse("the file does not hold it");
  if (!member->value.IsObject()) return refuse("it is not a JSON object");

  VideoPokerVariant variant;
  variant.name_ = name;
  MemberReader reader(member->value);
  // results and payouts are parallel lists: entry i of one belongs to entry i of the other, which
  // is why their sizes are compared below.
  reader.readArray("results", true, 0, kVideoPokerHandTypeCount - 1, variant.results_);
  reader.readArray("payouts", true, 0, kMaxPayout, variant.payouts_);
  reader.readInteger("jokers", 0, kMaxJokers, variant.jokers_);
  reader.readArray("wild", false, 1, 13, variant.wild_);
  reader.readArray("exclude", false, 1, 13, variant.exclude_);
  // Comes before the checks below, because a failed read can leave the lists half filled.
  if (reader.failed()) return refuse(reader.reason());
  if (variant.results_.size() < 2) return refuse("it pays fewer than two results");
  if (variant.payouts_.size() != variant.results_.size()) return refuse("it does not give one payout per result");
  // With no jokers, ten different excluded ranks leave 52 - 40 = 12 cards and pass; eleven leave 8
  // and are refused.
  if (variant.deckSize() < kMinDeckSize) {
    return refuse("its deck keeps " + std::to_string(variant.deckSize()) + " cards, fewer than " +
                  std::to_string(kMinDeckSize));
  }
  return variant;
}

int VideoPokerVariant::deckSize() const {
  // The set counts a repeated rank once: one joker and the excluded ranks 2, 2, 3 give 52 + 1 - 8
  // = 45.
  const std::set<int> excluded(exclude_.begin(), exclude_.end());
  return 52 + jokers_ - 4 * static_cast<int>(excluded.size());
}

Deck* VideoPokerVariant::createDeck() const {
  Deck* deck = Deck::create(jokers_);
  // A failed creation is passed on, so the caller has to check for null.
  if (!deck) return nullptr;
  for (int rank : wild_) deck->convertToWild(rank);
  for (int rank : exclude_) deck->removeByValue(rank);
  deck->reset();
  return deck;
}

int64_t VideoPokerVariant::win(int64_t bet, int resultIndex) const {
  if (bet < 1 || resultIndex < 0 || resultIndex >= static_cast<int>(payouts_.size())) return 0;
  int64_t amount = 0;
  // The builtin returns true when the product does not fit. The bet is at least 1 and parse admits
  // no negative payout, so only the upper limit can be crossed. A bet of 5 at a payout of 800 wins
  // 4000.
  if (__builtin_mul_overflow(bet, payouts_[static_cast<size_t>(resultIndex)], &amount)) {
    return std::numeric_limits<int64_t>::max();
  }
  return amount;
}
