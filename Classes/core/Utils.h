#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class MenuItemSprite;
}

// Formatting of chip amounts, bet steps and the small string helpers every screen uses. Numbers
// are formatted the same whatever the process locale.
class Utils {
 public:
  Utils() = delete;

  // 950, 1.5K, 25L, 3.2Cr, -1K: Indian-system suffixes, one decimal unless it is zero.
  static std::string currency(double x);
  // 1,234,567: every whole amount of the signed 64-bit range.
  static std::string fullCurrency(double x);

  // The 1-2-5 series: 1, 2, 5, 10, 20, 50, ... Amounts off the series stay where they are.
  static uint64_t nextBet(uint64_t x);
  static uint64_t prevBet(uint64_t x);

  // Percent-encodes every byte but 0-9, A-Z and a-z.
  static std::string UriEncode(const std::string& s);
  static std::vector<std::string> splitString(const std::string& s, const std::string& delimiter, bool keepEmpty);
  // The first n - 1 characters and ".." when s has more than n characters (n > 3); s otherwise.
  static std::string limitString(const std::string& s, int n);
  static char upper(char c);
  static std::string mapLogo(const std::string& name);
  static std::string getPlatform();

  // Whole days since the Unix epoch on the Director's wall clock.
  static int getEpochDay();
  // The standard text button: nine-slice "btn<prefix>_<colour>_normal.png" and "..._clicked.png"
  // (prefix "" for type 1, "2" otherwise) around a "fonts/din_40.fnt" label; width 0 sizes the
  // button to its text. Null when a frame or the font is missing.
  static engine::MenuItemSprite* createMenuButton(const std::string& colour, const std::string& text, int type,
                                                  int width);
};
