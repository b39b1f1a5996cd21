/*
 * Turns chip amounts into text, steps bets up and down a series, cuts, splits and encodes strings,
 * and builds the standard text button. No helper keeps state between calls. Amounts arrive as
 * doubles and are brought into the 64-bit range before they are converted to whole numbers, and
 * text length is measured in UTF-8 characters rather than bytes. The button builder looks its
 * frames up by name, so their sprite sheet has to be loaded first.
 */
#include "core/Utils.h"

#include "core/Position.h"
#include "engine/base/Rect.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scale9Sprite.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// printf("%0.*f") without the locale: the same correctly rounded digits, always with a '.'.
std::string fixed(double value, int decimals) {
  std::array<char, 64> buffer;
  // to_chars writes no terminating zero, so result.ptr marks the end of the text. The largest
  // amount that currency passes, about 9.2e18 / 10,000,000, takes 14 characters with its decimal.
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
  return std::string(buffer.data(), result.ptr);
}

// The largest power of ten that is not above x (x > 0).
uint64_t powerOfTenBelow(uint64_t x) {
  // Dividing x, not multiplying power, keeps the test from overflowing: at 10^19, the largest
  // power that fits, x / power is 1 and the loop ends. For 350 the power goes 1, 10, 100 and
  // stops, as 350 / 100 = 3.
  uint64_t power = 1;
  while (x / power >= 10) power *= 10;
  return power;
}

bool isUtf8Continuation(char c) {
  // In UTF-8 the bytes after the first of a character have 10 as their top two bits, so counting
  // the other bytes counts characters.
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

size_t characterCount(const std::string& s) {
  size_t count = 0;
  for (char c : s) count += isUtf8Continuation(c) ? 0 : 1;
  return count;
}

// Byte length of the first n characters of s.
size_t prefixBytes(const std::string& s, size_t n) {
  size_t bytes = 0;
  for (size_t characters = 0; bytes < s.size(); ++bytes) {
    // Stops at the first byte of the character after the n wanted ones, so no character is cut in
    // half: "aéb" with n = 2 stops at 'b' and gives 3 bytes. A shorter text gives its full size.
    if (!isUtf8Continuation(s[bytes]) && characters++ == n) break;
  }
  return bytes;
}

}  // namespace

std::string Utils::currency(double x) {
  // As fullCurrency: NaN shows as 0, and amounts beyond the 64-bit range at its ends, so that
  // the digit test below never converts a number too large for 64 bits.
  constexpr double kLimit = 9223372036854775807.0;
  if (std::isnan(x)) return "0";
  x = std::clamp(x, -kLimit, kLimit);
  if (x < 0) return "-" + currency(-x);
  struct Step {
    double divisor;
    const char* suffix;
  };
  static constexpr Step steps[] = {{10'000'000, "Cr"}, {100'000, "L"}, {1'000, "K"}, {1, ""}};
  for (const Step& step : steps) {
    if (x >= step.divisor || step.divisor == 1) {
      const double y = x / step.divisor;
      // Tests the tenths digit: 1,500 gives y = 1.5 and 15 % 10 = 5, so "1.5K"; 2,500,000 gives y
      // = 25 and 250 % 10 = 0, so "25L".
      const bool whole = static_cast<int64_t>(std::trunc(y * 10)) % 10 == 0;
      return fixed(y, whole ? 0 : 1) + step.suffix;
    }
  }
  return fixed(x, 0);
}

std::string Utils::fullCurrency(double x) {
  // Amounts beyond the 64-bit range are shown at its ends; NaN shows as 0.
  constexpr double kLimit = 9223372036854775807.0;
  // As a double kLimit is 2^63, one above the largest int64_t, so a value equal to it must not
  // reach the cast either.
  const int64_t n = std::isnan(x)  ? 0
                    : x >= kLimit  ? std::numeric_limits<int64_t>::max()
                    : x <= -kLimit ? std::numeric_limits<int64_t>::min()
                                   : static_cast<int64_t>(x);
  // Negated as unsigned, because the smallest int64_t has no positive counterpart in the signed
  // type.
  uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  std::string digits = std::to_string(magnitude);
  std::string grouped;
  // The first group takes the 1 to 3 leftover digits: 1234567 has 7, so lead is 1 and the loop
  // adds ",234" and ",567".
  const size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  grouped.append(digits, 0, lead);
  for (size_t i = lead; i < digits.size(); i += 3) grouped.append(",").append(digits, i, 3);
  return n < 0 ? "-" + grouped : grouped;
}

uint64_t Utils::nextBet(uint64_t x) {
  if (x == 0) return 1;
  const uint64_t p = powerOfTenBelow(x);
  // The leading digit picks the step: 20 has p = 10 and digit 2, so it goes to 5 * 10 = 50.
  const uint64_t factor = x / p == 1 ? 2 : x / p == 2 ? 5 : x / p == 5 ? 10 : 1;
  if (p > std::numeric_limits<uint64_t>::max() / factor) return x;  // no step above the top of the range
  return factor == 1 ? x : factor * p;
}

uint64_t Utils::prevBet(uint64_t x) {
  if (x <= 2) return 1;
  const uint64_t p = powerOfTenBelow(x);
  switch (x / p) {
    case 1:
      return x / 2;
    case 2:
      return p;
    case 5:
      return 2 * p;
    default:
      return x;
  }
}

std::string Utils::UriEncode(const std::string& s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(s.size() * 3);
  for (char c : s) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) && byte < 0x80) {
      encoded.push_back(c);
    } else {
      encoded.push_back('%');
      encoded.push_back(kHex[byte >> 4]);
      encoded.push_back(kHex[byte & 0x0F]);
    }
  }
  return encoded;
}

std::vector<std::string> Utils::splitString(const std::string& s, const std::string& delimiter, bool keepEmpty) {
  std::vector<std::string> pieces;
  auto keep = [&](std::string piece) {
    if (keepEmpty || !piece.empty()) pieces.push_back(std::move(piece));
  };
  // An empty delimiter would be found at start each time without moving it on, and the loop below
  // would not end.
  if (delimiter.empty()) {  // nothing to split on: the whole text is the one piece
    keep(s);
    return pieces;
  }
  size_t start = 0;
  for (size_t found; (found = s.find(delimiter, start)) != std::string::npos; start = found + delimiter.size()) {
    keep(s.substr(start, found - start));
  }
  keep(s.substr(start));
  return pieces;
}

std::string Utils::limitString(const std::string& s, int n) {
  if (n <= 3 || characterCount(s) <= static_cast<size_t>(n)) return s;
  return s.substr(0, prefixBytes(s, static_cast<size_t>(n - 1))) + "..";
}

char Utils::upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

std::string Utils::mapLogo(const std::string& name) {
  return name.find("casino") != std::string::npos ? "casino" : name;
}

std::string Utils::getPlatform() {
  return "android";
}

int Utils::getEpochDay() {
  return static_cast<int>(engine::Director::getInstance()->now() / 3600 / 24);
}

engine::MenuItemSprite* Utils::createMenuButton(const std::string& colour, const std::string& text, int type,
                                                int width) {
  const engine::Rect insets = type == 2 ? engine::Rect(29, 0, 84, 80) : engine::Rect(40, 0, 51, 71);
  const std::string frame = "btn" + std::string(type == 1 ? "" : "2") + "_" + colour;
  engine::Scale9Sprite* normal = engine::Scale9Sprite::createWithSpriteFrameName(frame + "_normal.png", insets);
  engine::Scale9Sprite* pressed = engine::Scale9Sprite::createWithSpriteFrameName(frame + "_clicked.png", insets);
  engine::Label* label = engine::Label::createWithBMFont("fonts/din_40.fnt", text, engine::TextHAlignment::Center,
                                                         static_cast<float>(width));
  if (!normal || !pressed || !label) return nullptr;
  if (width == 0) width = static_cast<int>(label->getContentSize().width);
  const engine::Size size(2 * insets.origin.x + static_cast<float>(width), insets.size.height);
  normal->setPreferredSize(size);
  pressed->setPreferredSize(size);
  engine::MenuItemSprite* item = engine::MenuItemSprite::create(normal, pressed);
  if (!item) return nullptr;
  item->addChild(label);
  Position::parent(label, 50, 50, 0.5f, 0.5f);
  if (type == 1) Position::shift(label, 0, -5);
  return item;
}
