#pragma once

#include <string_view>

#include "tools/assetgen/Canvas.h"

namespace assetgen {

// Drawing pieces shared by the painters: suits, glossy plates, icons, coins and chips.
namespace art {

inline constexpr Color kGold = Color::rgb(242, 192, 64);
inline constexpr Color kDeepBlue = Color::rgb(20, 40, 96);
inline constexpr Color kCardRed = Color::rgb(208, 24, 36);
inline constexpr Color kInk = Color::rgb(24, 24, 30);
inline constexpr const char* kBoldFace = "DejaVuSans-Bold";

enum class Suit { Heart, Spade, Club, Diamond, Joker };
Suit suitNamed(std::string_view name);
Color suitColor(Suit suit);
// A suit sign of the given height centred on (cx, cy).
Shape suitShape(Suit suit, float cx, float cy, float size);

// A rounded plate with a soft shadow, a darker rim, a vertical gradient and a top sheen.
void plate(Canvas& canvas, Box box, float radius, Color base, bool pressed = false);
// A plate with centred words (white with a dark shadow); `disabled` greys it.
void button(Canvas& canvas, Color base, std::string_view text, bool pressed, bool disabled, float radius);
// A line icon in the given paint, fitted to a square of `size` centred on (cx, cy). False if unknown.
bool icon(Canvas& canvas, std::string_view name, float cx, float cy, float size, const Paint& paint);
void coin(Canvas& canvas, float cx, float cy, float radius);
// A casino chip: body colour, six white edge stripes, inner ring.
void chip(Canvas& canvas, float cx, float cy, float radius, Color body);
void star(Canvas& canvas, float cx, float cy, float radius, bool filled);

}  // namespace art
}  // namespace assetgen
