// Looks of the games' own art: roulette, wheels of fortune, slot symbols, backdrops and tutorials.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tools/assetgen/ArtKit.h"
#include "tools/assetgen/Painters.h"
#include "tools/assetgen/Typeface.h"

namespace assetgen::painters {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float W(const Canvas& c) {
  return float(c.width());
}
float H(const Canvas& c) {
  return float(c.height());
}

// Pocket numbers in their order round the wheel, not by value. rouletteWheel turns the index into
// an angle, so moving an entry moves its pocket.
constexpr std::array<int, 37> kEuropean = {0, 32, 15, 19, 4, 21, 2,  25, 17, 34, 6,  27, 13, 36, 11, 30, 8, 23, 10,
                                           5, 24, 16, 33, 1, 20, 14, 31, 9,  22, 18, 29, 7,  28, 12, 35, 3, 26};
// 37 stands for "00".
constexpr std::array<int, 38> kAmerican = {0,  28, 9,  26, 30, 11, 7, 20, 32, 17, 5, 22, 34, 15, 3, 24, 36, 13, 1,
                                           37, 27, 10, 25, 29, 12, 8, 19, 31, 18, 6, 21, 33, 16, 4, 23, 35, 14, 2};

// Red does not follow from parity alone: odd numbers are red in 1-10 and 19-28, even ones in 11-18
// and 29-36, hence the list.
bool isRed(int n) {
  static constexpr std::array<int, 18> reds = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};
  return std::find(reds.begin(), reds.end(), n) != reds.end();
}

Color pocketColor(int n) {
  // The zeros must be caught before isRed, which answers false for them and would make them black.
  if (n == 0 || n == 37) return Color::rgb(20, 140, 60);
  return isRed(n) ? Color::rgb(190, 20, 30) : Color::rgb(22, 22, 26);
}

// Draws text turned so that its top faces away from the centre at the given angle.
void radialText(Canvas& c, const std::string& text, float cx, float cy, float radius, float angle, float size,
                const Paint& paint, const char* face = art::kBoldFace) {
  // The scratch canvas follows the text size: 15 gives 33 x 19 pixels, room for two digits. Wider
  // text has to fit in the same width.
  Canvas label(int(size * 2.2f), int(size * 1.3f));
  drawTextCentred(label, text, face, label.width() / 2.0f, label.height() / 2.0f, float(label.width()), size, paint);
  // The extra quarter turn is what points the text outward: at angle 0, on the right of the wheel,
  // the label is turned by 90 degrees.
  c.drawRotated(label, cx + radius * std::cos(angle), cy + radius * std::sin(angle), angle + kPi / 2);
}

// Any name but "american", a misspelt one included, gives the European order.
std::vector<int> wheelOrder(const std::string& name) {
  if (name == "american") return {kAmerican.begin(), kAmerican.end()};
  return {kEuropean.begin(), kEuropean.end()};
}

// Unrotated, the pocket at order position p sits p * 360 / N degrees clockwise from 3 o'clock;
// pockets are centred at radius 140 from the picture's centre.
void rouletteWheel(Canvas& c, const Params& p) {
  const std::vector<int> order = wheelOrder(p.text("order", "european"));
  // The step comes from the number of pockets: about 9.73 degrees for 37 and 9.47 for 38.
  const float cx = W(c) / 2, cy = H(c) / 2, step = 2 * kPi / float(order.size());
  // Layers are painted from the rim inwards, later ones covering earlier ones. The radii are fixed
  // pixels, so the picture must be at least 392 pixels each way to show the whole disc; lobbyCard
  // uses 400.
  c.fill(Shape::circle(cx, cy, 196), Paint::radial({cx, cy}, 196, Color::rgb(150, 90, 40), Color::rgb(70, 36, 14)));
  c.fill(Shape::ring(cx, cy, 164, 4), Paint(art::kGold));
  for (size_t i = 0; i < order.size(); ++i) {
    const float mid = float(i) * step;
    // Half a step on either side of the middle makes neighbours meet exactly, and pocket 0
    // straddles 3 o'clock.
    c.fill(Shape::annularSector(cx, cy, 118, 162, mid - step / 2, mid + step / 2), Paint(pocketColor(order[i])));
    const std::string label = order[i] == 37 ? "00" : std::to_string(order[i]);
    radialText(c, label, cx, cy, 148, mid, 15, Paint(kWhite));
    // Each pocket draws only the divider at its clockwise end. The last pocket's divider falls
    // between it and pocket 0, which closes the circle without drawing one twice.
    c.fill(Shape::segment({cx + 118 * std::cos(mid + step / 2), cy + 118 * std::sin(mid + step / 2)},
                          {cx + 162 * std::cos(mid + step / 2), cy + 162 * std::sin(mid + step / 2)}, 1.5f),
           Paint(art::kGold.darker(0.1f)));
  }
  // Painted after the pockets so that it covers their inner ends at the same radius.
  c.fill(Shape::ring(cx, cy, 118, 3), Paint(art::kGold));
  c.fill(Shape::circle(cx, cy, 116),
         Paint::radial({cx - 30, cy - 30}, 150, Color::rgb(140, 84, 40), Color::rgb(60, 30, 12)));
  for (int i = 0; i < 8; ++i) {
    const float a = i * kPi / 4;
    c.fill(Shape::annularSector(cx, cy, 50, 112, a - 0.22f, a + 0.22f), Paint(Color::rgb(120, 70, 30)), 0.6f);
  }
  c.fill(Shape::circle(cx, cy, 46),
         Paint::radial({cx - 12, cy - 12}, 60, Color::rgb(255, 236, 150), Color::rgb(170, 110, 20)));
  c.fill(Shape::star(cx, cy, 40, 12, 4), Paint(Color::rgb(200, 140, 30)));
  c.fill(Shape::circle(cx, cy, 10), Paint(Color::rgb(255, 245, 200)));
}

// The fixed bowl around the wheel, with the ball track at radius 180.
void wheelBowl(Canvas& c, const Params&) {
  // The rim's radius follows the canvas, while the hollow and the track below use fixed pixels
  // like the wheel. The shorter side must exceed 388 pixels for the rim to show outside the
  // hollow's radius of 192.
  const float cx = W(c) / 2, cy = H(c) / 2, r = std::min(cx, cy) - 2;
  c.fillSoft(Shape::circle(cx, cy + 6, r), Paint(kBlack.withAlpha(0.6f)), 12);
  c.fill(Shape::circle(cx, cy, r),
         Paint::radial({cx - r * 0.3f, cy - r * 0.3f}, r * 1.5f, Color::rgb(150, 86, 36), Color::rgb(60, 28, 10)));
  c.fill(Shape::ring(cx, cy, r - 6, 5), Paint(art::kGold));
  c.fill(Shape::circle(cx, cy, 192), Paint::radial({cx, cy}, 192, Color::rgb(60, 36, 20), Color::rgb(110, 70, 40)));
  c.fill(Shape::ring(cx, cy, 180, 14), Paint(Color::rgb(200, 170, 120)), 0.5f);
  for (int i = 0; i < 8; ++i) {
    // The offset of 22.5 degrees puts the eight studs between the compass points instead of on
    // them.
    const float a = i * kPi / 4 + kPi / 8;
    c.fill(Shape::regular(cx + (r - 18) * std::cos(a), cy + (r - 18) * std::sin(a), 6, 4, a), Paint(art::kGold));
  }
}

void ball(Canvas& c, const Params&) {
  // One pixel is kept free all round so that the smoothed edge is not cut by the canvas.
  const float r = std::min(W(c), H(c)) / 2 - 1;
  c.fill(Shape::circle(W(c) / 2, H(c) / 2, r),
         Paint::radial({W(c) * 0.35f, H(c) * 0.35f}, r * 1.6f, kWhite, Color::rgb(150, 150, 160)));
}

// A bright wedge over the winning pocket: at rotation 0 it points to 3 o'clock.
void lightWedge(Canvas& c, const Params&) {
  // The tip is at the middle of the left edge, and the angle is that from the tip to a right-hand
  // corner, less a tenth. For 200 x 40 that is 5.7 degrees, cut to 5.1, so the wedge stays clear
  // of the corners.
  const float cy = H(c) / 2, spread = std::atan2(H(c) / 2, W(c)) * 0.9f;
  // The opacity climbs from 0.05 at the tip to 0.8 at the far end, so the light gathers on the
  // pocket and barely tints the hub.
  c.fill(Shape::annularSector(0, cy, W(c) * 0.1f, W(c) - 1, -spread, spread),
         Paint::linear({0, cy}, {W(c), cy}, Color::rgb(255, 255, 200, 0.05f), Color::rgb(255, 250, 180, 0.8f)));
}

void cell(Canvas& c, const Params& p) {
  const Color color = p.color("color", Color::rgb(190, 20, 30));
  // This sheet stays visible only as a border 1.5 pixels wide, because the coloured rectangle is
  // inset by that much.
  c.fill(Shape::rect(0, 0, W(c), H(c)), Paint(kWhite.withAlpha(0.85f)));
  c.fill(Shape::rect(1.5f, 1.5f, W(c) - 3, H(c) - 3),
         Paint::vertical(0, H(c), color.lighter(0.15f), color.darker(0.15f)));
}

// A prize wheel of 12 sectors, sector i centred i * 30 degrees counter-clockwise from 3 o'clock.
void prizeWheel(Canvas& c, const Params& p) {
  const float cx = W(c) / 2, cy = H(c) / 2, r = std::min(cx, cy) - 4;
  const std::vector<std::string> colors = p.list("colors");
  const std::vector<std::string> words = p.list("words");
  c.fill(Shape::circle(cx, cy, r), Paint::radial({cx, cy}, r, art::kGold.lighter(0.3f), art::kGold.darker(0.35f)));
  const float inner = r * 0.93f, step = kPi / 6;
  for (int i = 0; i < 12; ++i) {
    // Screen y grows downwards, so a negative angle goes up: sector 3 is at -90 degrees, the top
    // of the wheel.
    const float mid = -i * step;  // counter-clockwise on screen
    // Without a list the sectors alternate red and blue. A list is repeated round the wheel, so
    // its length should divide 12: with 11 colours, sectors 11 and 0 would be neighbours in the
    // same colour.
    const Color base = colors.empty() ? (i % 2 ? Color::rgb(30, 60, 150) : Color::rgb(180, 30, 50))
                                      : Color::parse(colors[size_t(i) % colors.size()]);
    // The 0.004 radians taken off each side let the gold disc show through as a thin line, about 2
    // pixels wide at a radius of 250.
    c.fill(Shape::annularSector(cx, cy, r * 0.12f, inner, mid - step / 2 + 0.004f, mid + step / 2 - 0.004f),
           Paint::radial({cx, cy}, inner, base.lighter(0.25f), base.darker(0.2f)));
    // An empty word leaves its sector plain without shifting the later ones, and a short list
    // leaves the last sectors plain.
    if (size_t(i) < words.size() && !words[size_t(i)].empty()) {
      Canvas label(int(inner * 0.62f), int(inner * 0.16f));
      const Color shadow = kBlack.withAlpha(0.7f);
      drawTextCentred(label, words[size_t(i)], art::kBoldFace, label.width() / 2.0f, label.height() / 2.0f,
                      float(label.width()), float(label.height()), Paint(Color::rgb(255, 236, 120)), &shadow);
      // Centred at 0.6 of the inner radius and 0.62 long, the label reaches from 0.29 to 0.91,
      // clear of both hub and rim. It reads outwards from the hub, so sector 6 on the left is
      // upside down until the wheel turns.
      c.drawRotated(label, cx + inner * 0.6f * std::cos(mid), cy + inner * 0.6f * std::sin(mid), mid);
    }
  }
  // The pegs sit on the borders between sectors, hence the half step. Radius 0.965 is midway
  // between the sectors' edge at 0.93 and the rim's edge at 1.
  for (int i = 0; i < 12; ++i) {
    const float a = -i * step + step / 2;
    c.fill(Shape::circle(cx + (r * 0.965f) * std::cos(a), cy + (r * 0.965f) * std::sin(a), r * 0.022f), Paint(kWhite));
  }
  // Slightly larger than the sectors' inner radius of 0.12, so the hub hides their ends.
  c.fill(Shape::circle(cx, cy, r * 0.14f),
         Paint::radial({cx - r * 0.04f, cy - r * 0.04f}, r * 0.2f, Color::rgb(255, 240, 170), art::kGold.darker(0.3f)));
}

void backdrop(Canvas& c, const Params& p) {
  const Color top = p.color("color", Color::rgb(18, 30, 80));
  // The default follows the chosen top colour, so setting "color" alone still gives a matching
  // gradient.
  const Color bottom = p.color("color2", top.darker(0.5f));
  const float w = W(c), h = H(c);
  c.fillAll(Paint::vertical(0, h, top, bottom));
  const std::string pattern = p.text("pattern", "rays");
  if (pattern == "rays") {
    // Stepping by 2 draws 12 rays of 15 degrees with equal gaps between them. The canvas diagonal
    // as radius reaches each corner, whatever the proportions.
    for (int i = 0; i < 24; i += 2) {
      const float a = i * kPi / 12;
      c.fill(Shape::annularSector(w / 2, h * 0.45f, 0, std::hypot(w, h), a, a + kPi / 12),
             Paint(kWhite.withAlpha(0.05f)));
    }
  } else if (pattern == "diamonds") {
    // Both loops run 40 pixels past the edge so that cut-off diamonds fill the border. Alternate
    // rows start 20 pixels further right: at y = 40, fmod gives 40, and half of it is 20.
    for (float y = 0; y < h + 40; y += 40) {
      for (float x = std::fmod(y, 80.0f) / 2; x < w + 40; x += 80)
        c.fill(Shape::regular(x, y, 14, 4), Paint(kWhite.withAlpha(0.05f)));
    }
  } else if (pattern == "suits") {
    for (float y = 30; y < h; y += 90) {
      // Rows start at 45 and 90 by turns, half a column apart: y = 30 gives 15 + 30, y = 120 gives
      // 60 + 30.
      for (float x = std::fmod(y, 180.0f) / 2 + 30; x < w; x += 90) {
        // The suit changes from one column to the next: at (45, 30) the sum is 0.83, so suit 0,
        // and at (135, 30) it is 1.83, so suit 1. The next row begins at (90, 120) with suit 2.
        const int k = int(x / 90 + y / 90) % 4;
        c.fill(art::suitShape(art::Suit(k), x, y, 34), Paint(kWhite.withAlpha(0.05f)));
      }
    }
  }
  // Darkens towards the edges. The sum of squares is 0 in the centre, 1 at the middle of an edge
  // and 2 in a corner, which gives opacities of 0, 0.25 and 0.5.
  c.fill(Shape::rect(0, 0, w, h), Paint([&](float x, float y) {
           const float dx = (x - w / 2) / (w / 2), dy = (y - h / 2) / (h / 2);
           return kBlack.withAlpha(std::clamp((dx * dx + dy * dy) * 0.25f, 0.0f, 0.5f));
         }));
  c.grain(0.03f, 3, unsigned(p.integer("seed", 21)));
  if (p.has("frame")) {
    // One parameter does two jobs: its presence turns the frame on and its value is the margin in
    // pixels.
    const float m = p.number("frame", 20);
    c.fill(Shape::roundedRect(m, m, w - 2 * m, h - 2 * m, 24).outline(5), Paint(art::kGold.withAlpha(0.8f)));
  }
}

void cardsTexture(Canvas& c, const Params&) {
  c.fillAll(Paint::vertical(0, H(c), Color::rgb(14, 50, 34), Color::rgb(6, 24, 16)));
  c.grain(0.06f, 2.5f, 41);
  // The generator starts from a constant, not from the clock, and unsigned arithmetic wraps by
  // definition. Dropping the low 8 bits leaves 24, which a float holds exactly, so next() returns
  // values from 0 up to but not including 1.
  uint32_t state = 12345;
  auto next = [&]() {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / float(1 << 24);
  };
  for (int i = 0; i < 40; ++i) {
    Canvas card(85, 125);
    Params face;
    static const char* suits[] = {"heart", "spade", "club", "diamond"};
    // Suits repeat after four cards and backs after three, so the two mix; 14 of the 40 cards show
    // their backs.
    face.set("suit", suits[i % 4]);
    if (i % 3 == 0) {
      face.set("color", "#1c3f94");
      Painters::paint("card_back", card, face);
    } else {
      Painters::paint("card_face", card, face);
    }
    // Centres may fall right on the border, so some cards are cut by it. The turn stays within 0.8
    // radians, about 46 degrees, either way.
    c.drawRotated(card, next() * W(c), next() * H(c), (next() - 0.5f) * 1.6f);
  }
  // The veil comes last, so it dims the felt and the cards together.
  c.fillAll(Paint(kBlack.withAlpha(0.45f)));
}

// A small hand of cards with an optional caption below it, or beside it with caption=right.
void hand(Canvas& c, const Params& p) {
  const std::vector<std::string> suits = p.list("suits");
  const std::vector<std::string> ranks = p.list("ranks");
  // Both parameters are needed: caption=right without any text leaves the hand the full width.
  const bool beside = p.text("caption") == "right" && p.has("text");
  const float w = W(c), h = H(c);
  const float below = p.has("text") && !beside ? h * 0.24f : 0;
  const float handWidth = beside ? w * 0.48f : w;
  // With no suits given, one card is still drawn, a spade.
  const int n = std::max<int>(1, int(suits.size()));
  // Each card shows three quarters of its width and the last one all of it, so n cards take cw *
  // (0.75n + 0.25). Solving for cw, five cards in 210 pixels get 200 / 4 = 50 each, unless the
  // height allows less.
  const float ch = h - below - 6, cw = std::min(ch * 0.68f, (handWidth - 10) / (n * 0.75f + 0.25f));
  const float total = cw + (n - 1) * cw * 0.75f;
  const float left = beside ? 4 : (w - total) / 2;
  for (int i = 0; i < n; ++i) {
    Canvas card{int(cw), int(ch)};
    Params face;
    const std::string suit = suits.empty() ? "spade" : suits[size_t(i)];
    face.set("suit", suit);
    Painters::paint("card_face", card, face);
    // Tutorial hands show their ranks, which no label draws for them.
    if (size_t(i) < ranks.size()) {
      const Color ink = art::suitColor(art::suitNamed(suit));
      Canvas corner{int(cw * 0.42f), int(ch * 0.3f)};
      drawTextCentred(corner, ranks[size_t(i)], "DejaVuSansCondensed-Bold", corner.width() / 2.0f,
                      corner.height() / 2.0f, float(corner.width()), float(corner.height()), Paint(ink));
      card.draw(corner, int(cw * 0.04f), int(ch * 0.04f));
    }
    // Drawing from left to right makes each card cover the right quarter of the one before, so the
    // ranks in the left corners stay visible.
    c.draw(card, int(left + i * cw * 0.75f), 3);
  }
  const Color shadow = kBlack.withAlpha(0.7f);
  if (beside) {
    // The caption is centred in what remains to the right of the hand, not in the whole picture.
    const float x = left + total + 10;
    drawTextCentred(c, p.text("text"), art::kBoldFace, (x + w) / 2, h / 2, w - x - 4, h * 0.36f, Paint(kWhite),
                    &shadow);
  } else if (below > 0) {
    drawTextCentred(c, p.text("text"), art::kBoldFace, w / 2, h - below / 2 - 2, w * 0.95f, below * 0.8f, Paint(kWhite),
                    &shadow);
  }
}

// A chart of rows of words, e.g. the hand rankings.
void chart(Canvas& c, const Params& p) {
  const std::vector<std::string> rows = p.list("rows");
  const float w = W(c), h = H(c);
  c.fill(Shape::roundedRect(1, 1, w - 2, h - 2, 16), Paint(Color::rgb(10, 20, 50, 0.9f)));
  c.fill(Shape::roundedRect(1, 1, w - 2, h - 2, 16).outline(3), Paint(art::kGold));
  // The floor of 1 avoids a division by zero when there are no rows. The 20 is a margin of 10
  // above and below: ten rows in 320 pixels get 30 each.
  const float rowH = (h - 20) / std::max<float>(1, float(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    const float y = 10 + rowH * float(i);
    if (i % 2 == 0) c.fill(Shape::rect(8, y, w - 16, rowH), Paint(kWhite.withAlpha(0.06f)));
    drawTextCentred(c, rows[i], art::kBoldFace, w / 2, y + rowH / 2, w * 0.9f, rowH * 0.5f, Paint(kWhite));
  }
}

void symbol(Canvas& c, const Params& p) {
  const std::string name = p.text("name");
  // Fractions of the shorter side, measured from the centre, keep a fruit round and in proportion
  // on a canvas that is not square.
  const float w = W(c), h = H(c), cx = w / 2, cy = h / 2, s = std::min(w, h);
  const Color shadow = kBlack.withAlpha(0.6f);
  auto fruit = [&](float x, float y, float r, Color color) {
    c.fill(Shape::circle(x, y, r),
           Paint::radial({x - r * 0.35f, y - r * 0.35f}, r * 1.5f, color.lighter(0.5f), color.darker(0.3f)));
  };
  // The ellipse is drawn level on a canvas of its own and then turned, since the shape itself
  // takes no angle.
  auto leaf = [&](float x, float y, float size, float angle) {
    Canvas l(int(size), int(size * 0.5f));
    l.fill(Shape::ellipse(size / 2, size / 4, size / 2 - 1, size / 4 - 1), Paint(Color::rgb(60, 170, 50)));
    c.drawRotated(l, x, y, angle);
  };
  if (name == "cherry") {
    // The stems meet at one point at the top and are drawn before the fruit, which covers their
    // lower ends.
    c.fill(Shape::segment({cx - s * 0.18f, cy + s * 0.12f}, {cx + s * 0.05f, cy - s * 0.32f}, s * 0.035f),
           Paint(Color::rgb(90, 130, 40)));
    c.fill(Shape::segment({cx + s * 0.2f, cy + s * 0.16f}, {cx + s * 0.05f, cy - s * 0.32f}, s * 0.035f),
           Paint(Color::rgb(90, 130, 40)));
    leaf(cx + s * 0.16f, cy - s * 0.32f, s * 0.26f, -0.4f);
    fruit(cx - s * 0.18f, cy + s * 0.2f, s * 0.19f, Color::rgb(210, 20, 40));
    fruit(cx + s * 0.2f, cy + s * 0.24f, s * 0.19f, Color::rgb(200, 16, 36));
  } else if (name == "lemon") {
    c.fill(
        Shape::ellipse(cx, cy, s * 0.38f, s * 0.28f),
        Paint::radial({cx - s * 0.12f, cy - s * 0.1f}, s * 0.5f, Color::rgb(255, 250, 150), Color::rgb(230, 190, 10)));
    leaf(cx + s * 0.28f, cy - s * 0.24f, s * 0.22f, -0.6f);
  } else if (name == "plum") {
    fruit(cx, cy + s * 0.04f, s * 0.34f, Color::rgb(120, 40, 160));
    leaf(cx + s * 0.1f, cy - s * 0.32f, s * 0.24f, -0.3f);
  } else if (name == "orange") {
    fruit(cx, cy + s * 0.04f, s * 0.34f, Color::rgb(250, 140, 20));
    leaf(cx + s * 0.08f, cy - s * 0.32f, s * 0.24f, -0.3f);
  } else if (name == "watermelon") {
    // Intersecting with a rectangle that starts at the circle's centre keeps only the lower half.
    // The negative growth below then shrinks that same slice for pith and flesh, so the rind is
    // even on the flat side too.
    const Shape slice = Shape::circle(cx, cy - s * 0.16f, s * 0.42f).intersect(Shape::rect(0, cy - s * 0.16f, w, h));
    c.fill(slice, Paint(Color::rgb(40, 140, 50)));
    c.fill(slice.grow(-s * 0.05f), Paint(Color::rgb(240, 250, 220)));
    c.fill(slice.grow(-s * 0.08f), Paint(Color::rgb(240, 60, 70)));
    // The outer seeds sit higher, by 0.02 of the size per step from the middle, which bends the
    // row along the rind.
    for (int i = -2; i <= 2; ++i)
      c.fill(Shape::ellipse(cx + i * s * 0.11f, cy + s * 0.02f + std::abs(i) * -0.02f * s, s * 0.02f, s * 0.035f),
             Paint(art::kInk));
  } else if (name == "bell") {
    const Shape body = Shape::polygon({{cx - s * 0.1f, cy - s * 0.3f},
                                       {cx + s * 0.1f, cy - s * 0.3f},
                                       {cx + s * 0.26f, cy + s * 0.05f},
                                       {cx + s * 0.36f, cy + s * 0.22f},
                                       {cx - s * 0.36f, cy + s * 0.22f},
                                       {cx - s * 0.26f, cy + s * 0.05f}})
                           .unite(Shape::circle(cx, cy - s * 0.22f, s * 0.14f));
    // The same outline grown by 3 pixels and painted first leaves a dark edge round the bell.
    c.fill(body.grow(3), Paint(Color::rgb(150, 90, 10)));
    c.fill(body,
           Paint::linear({cx - s * 0.3f, 0}, {cx + s * 0.3f, 0}, Color::rgb(255, 240, 140), Color::rgb(220, 150, 20)));
    // Its top, 0.3 - 0.08 = 0.22 below the centre, just touches the bell's lower edge; changing
    // either number alone opens a gap or an overlap.
    c.fill(Shape::circle(cx, cy + s * 0.3f, s * 0.08f), Paint(Color::rgb(200, 130, 20)));
  } else if (name == "bar") {
    for (int i = 0; i < 3; ++i) {
      // Plates 0.16 high at steps of 0.19 leave gaps of 0.03, and the stack runs from -0.26 to
      // 0.28 around the centre.
      const float y = cy - s * 0.26f + i * s * 0.19f;
      art::plate(c, {cx - s * 0.4f, y, cx + s * 0.4f, y + s * 0.16f}, s * 0.04f, Color::rgb(30, 30, 36));
      drawTextCentred(c, "BAR", "DejaVuSerif-Bold", cx, y + s * 0.08f, s * 0.6f, s * 0.13f, Paint(art::kGold));
    }
  } else if (name == "seven") {
    // A dark copy, shifted right and down, goes first and shows behind the bright one as its
    // shadow.
    drawTextCentred(c, "7", "DejaVuSerif-Bold", cx + s * 0.03f, cy + s * 0.04f, s * 0.9f, s * 1.05f,
                    Paint(Color::rgb(120, 0, 10)));
    drawTextCentred(c, "7", "DejaVuSerif-Bold", cx, cy, s * 0.9f, s * 1.05f,
                    Paint::vertical(0, h, Color::rgb(255, 90, 80), Color::rgb(180, 10, 20)));
  } else if (name == "diamond") {
    const Shape gem = Shape::polygon({{cx - s * 0.4f, cy - s * 0.12f},
                                      {cx - s * 0.22f, cy - s * 0.32f},
                                      {cx + s * 0.22f, cy - s * 0.32f},
                                      {cx + s * 0.4f, cy - s * 0.12f},
                                      {cx, cy + s * 0.38f}});
    c.fill(gem, Paint::linear({cx - s * 0.4f, cy - s * 0.3f}, {cx + s * 0.4f, cy + s * 0.3f}, Color::rgb(200, 250, 255),
                              Color::rgb(40, 140, 230)));
    // The upper facet shares its top corners with the gem, so the two polygons must be changed
    // together.
    c.fill(Shape::polygon({{cx - s * 0.22f, cy - s * 0.32f},
                           {cx + s * 0.22f, cy - s * 0.32f},
                           {cx + s * 0.12f, cy - s * 0.12f},
                           {cx - s * 0.12f, cy - s * 0.12f}}),
           Paint(kWhite.withAlpha(0.5f)));
    c.fill(gem.outline(2.5f), Paint(Color::rgb(20, 80, 160)));
  } else if (name == "wild" || name == "scatter") {
    const bool wild = name == "wild";
    const Color base = wild ? Color::rgb(120, 30, 170) : Color::rgb(20, 130, 190);
    if (wild) {
      art::plate(c, {s * 0.06f, s * 0.18f, w - s * 0.06f, h - s * 0.18f}, s * 0.12f, base);
    } else {
      // A larger gold star beneath the coloured one leaves a rim. Both have the same centre and
      // number of points, so the rim follows each point.
      c.fill(Shape::star(cx, cy, s * 0.48f, s * 0.3f, 12).grow(2), Paint(art::kGold));
      c.fill(Shape::star(cx, cy, s * 0.46f, s * 0.28f, 12),
             Paint::radial({cx, cy}, s * 0.46f, base.lighter(0.4f), base.darker(0.2f)));
    }
    // The scatter's text gets less width than the wild's because it has to stay inside the star.
    drawTextCentred(c, wild ? "WILD" : "SCATTER", art::kBoldFace, cx, cy, s * (wild ? 0.8f : 0.62f), s * 0.36f,
                    Paint::vertical(cy - s * 0.15f, cy + s * 0.15f, Color::rgb(255, 248, 190), art::kGold), &shadow);
  } else if (name == "bonus_bag") {
    const Color sack = Color::rgb(170, 110, 50);
    c.fill(Shape::ellipse(cx, cy + s * 0.12f, s * 0.34f, s * 0.3f)
               .unite(Shape::polygon({{cx - s * 0.14f, cy - s * 0.22f},
                                      {cx + s * 0.14f, cy - s * 0.22f},
                                      {cx + s * 0.22f, cy},
                                      {cx - s * 0.22f, cy}})),
           Paint::radial({cx - s * 0.1f, cy}, s * 0.5f, sack.lighter(0.3f), sack.darker(0.3f)));
    c.fill(Shape::ellipse(cx, cy - s * 0.3f, s * 0.2f, s * 0.08f), Paint(sack.lighter(0.1f)));
    c.fill(Shape::rect(cx - s * 0.16f, cy - s * 0.22f, s * 0.32f, s * 0.05f), Paint(Color::rgb(200, 30, 40)));
    drawTextCentred(c, "$", "DejaVuSerif-Bold", cx, cy + s * 0.14f, s * 0.3f, s * 0.34f, Paint(art::kGold), &shadow);
    if (p.has("caption"))
      drawTextCentred(c, p.text("caption"), art::kBoldFace, cx, h - s * 0.08f, s * 0.9f, s * 0.16f, Paint(kWhite),
                      &shadow);
  } else if (name == "bonus_ticket") {
    // The ticket is built flat on its own canvas so that body, border and text tilt as one. Turned
    // by 0.3 radians it spans about 0.975 of the size, so a longer ticket would be cut off.
    Canvas ticket{int(s * 0.86f), int(s * 0.52f)};
    const float tw = float(ticket.width()), th = float(ticket.height());
    // Circles centred on the left and right edges take a half-round notch out of each side.
    Shape body = Shape::roundedRect(1, 1, tw - 2, th - 2, th * 0.1f)
                     .subtract(Shape::circle(0, th / 2, th * 0.14f))
                     .subtract(Shape::circle(tw, th / 2, th * 0.14f));
    ticket.fill(body, Paint::vertical(0, th, Color::rgb(255, 226, 110), Color::rgb(220, 150, 20)));
    ticket.fill(Shape::roundedRect(th * 0.2f, th * 0.16f, tw - th * 0.4f, th * 0.68f, 4).outline(2),
                Paint(Color::rgb(170, 90, 10)));
    drawTextCentred(ticket, "BONUS", art::kBoldFace, tw / 2, th / 2, tw * 0.6f, th * 0.4f,
                    Paint(Color::rgb(150, 30, 20)));
    c.drawRotated(ticket, cx, cy, -0.3f);
  } else if (name == "bonus_wheel") {
    // Reuses the prize wheel with four colours, which go three times round, and no words. The
    // pointer is measured from the top of the canvas and drawn afterwards, so on a square canvas
    // its tip overlaps the rim.
    Canvas wheel{int(s * 0.84f), int(s * 0.84f)};
    Params colours;
    colours.set("colors", "#c81e28,#1c4cb0,#e0a010,#2a9a4a");
    prizeWheel(wheel, colours);
    c.draw(wheel, int(cx - wheel.width() / 2.0f), int(cy - wheel.height() / 2.0f));
    c.fill(Shape::polygon({{cx - s * 0.07f, s * 0.02f}, {cx + s * 0.07f, s * 0.02f}, {cx, s * 0.16f}}),
           Paint(Color::rgb(220, 30, 40)));
  } else {
    // An unknown or absent name draws a coin instead of failing.
    art::coin(c, cx, cy, s * 0.42f);
  }
}

void duck(Canvas& c, const Params& p) {
  // The value of the parameter is not looked at. Both versions use the same outline, so one can
  // replace the other without a jump.
  const bool bright = p.has("bright");
  const float w = W(c), h = H(c);
  const Color body = bright ? Color::rgb(255, 220, 40) : Color::rgb(90, 84, 60);
  if (bright) c.fillSoft(Shape::circle(w / 2, h / 2, w * 0.45f), Paint(Color::rgb(255, 240, 120)), 14, 0.6f);
  c.fill(Shape::ellipse(w * 0.48f, h * 0.66f, w * 0.36f, h * 0.24f), Paint(body));
  c.fill(Shape::circle(w * 0.62f, h * 0.34f, w * 0.18f), Paint(body));
  c.fill(Shape::polygon({{w * 0.76f, h * 0.32f}, {w * 0.96f, h * 0.38f}, {w * 0.76f, h * 0.44f}}),
         Paint(bright ? Color::rgb(250, 130, 20) : Color::rgb(80, 60, 40)));
  c.fill(Shape::circle(w * 0.66f, h * 0.3f, w * 0.03f), Paint(art::kInk));
}

// A plain substring test: "slot" is also found in "slots". Case counts, so lobbyCard lowers the
// text before asking.
bool mentions(const std::string& text, std::string_view word) {
  return text.find(word) != std::string::npos;
}

// The backdrop colour a lobby card's description names, else one chosen from its name.
Color backdropColour(const std::string& text, uint32_t hash) {
  static const std::pair<const char*, Color> named[] = {
      {"light blue", Color::rgb(70, 150, 220)}, {"blue-green", Color::rgb(20, 120, 120)},
      {"red-brown", Color::rgb(130, 50, 30)},   {"warm red", Color::rgb(190, 50, 40)},
      {"deep red", Color::rgb(140, 16, 30)},    {"dark green", Color::rgb(16, 80, 44)},
      {"maroon", Color::rgb(110, 16, 30)},      {"navy", Color::rgb(14, 30, 90)},
      {"teal", Color::rgb(20, 120, 130)},       {"purple", Color::rgb(100, 40, 140)},
      {"yellow", Color::rgb(220, 170, 30)},     {"black", Color::rgb(24, 24, 28)},
      {"green", Color::rgb(20, 110, 60)},       {"red", Color::rgb(170, 30, 40)},
      {"blue", Color::rgb(30, 70, 170)},
  };
  size_t best = std::string::npos;
  Color colour = Color::rgb(30, 70, 170);
  for (const auto& [word, value] : named) {
    const size_t at = text.find(std::string(word) + " backdrop");
    const size_t felt = text.find(std::string(word) + " felt");
    const size_t glow = text.find(std::string(word) + " glow");
    // A phrase that is absent yields npos, the largest size_t, so it loses to one that is present.
    // The earliest match wins, which also favours the longer name: in "light blue backdrop" that
    // entry matches at 0 and "blue" at 6. The order of the table therefore does not matter.
    const size_t found = std::min({at, felt, glow});
    if (found < best) best = found, colour = value;
  }
  if (best != std::string::npos) return colour;
  static constexpr std::array<Color, 5> palette = {Color::rgb(160, 30, 50), Color::rgb(30, 70, 160),
                                                   Color::rgb(20, 120, 80), Color::rgb(120, 50, 160),
                                                   Color::rgb(20, 110, 140)};
  // A card whose description names no colour still gets the same one each time, as the hash
  // depends on its name alone.
  return palette[hash % palette.size()];
}

// A lobby card drawn from its description: the backdrop colour and the subject it names, with the
// band its description keeps plain left free for the title the lobby draws.
// A coin beside a word, on a clear ground: the caption laid over a plain button (the slots' BUY).
void coinCaption(Canvas& c, const Params& p) {
  const float h = H(c), r = h * 0.4f;
  art::coin(c, r + 2, h / 2, r);
  const Color shadow = kBlack.withAlpha(0.55f);
  // The coin covers 2 to 2r + 2, so the text area starts 6 pixels after it: at height 50, the coin
  // ends at 42 and the text area begins at 48.
  const float x = 2 * r + 8;
  drawTextCentred(c, p.text("text"), art::kBoldFace, (x + W(c)) / 2, h / 2, W(c) - x - 2, h * 0.5f, Paint(kWhite),
                  &shadow);
}

void lobbyCard(Canvas& c, const Params& p) {
  std::string text = p.text("description") + " " + p.text("name");
  // Going through unsigned char matters, as tolower is undefined for the negative values that
  // bytes of UTF-8 text take where char is signed.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
  const float w = W(c), h = H(c);
  uint32_t hash = 2166136261u;
  // Only the name is hashed, in its original case, so rewording a description does not alter the
  // fallback colour.
  for (char ch : p.text("name")) hash = (hash ^ uint8_t(ch)) * 16777619u;
  const Color base = backdropColour(text, hash);
  // The share of the height kept free for the title. On a card 300 high, the art ends at 225 for a
  // quarter, 250 for a sixth and 200 by default.
  const float plain = mentions(text, "lower quarter") ? 0.25f : mentions(text, "lower sixth") ? 1 / 6.0f : 1 / 3.0f;
  const float artBottom = h * (1 - plain);
  c.fill(Shape::roundedRect(0.5f, 0.5f, w - 1, h - 1, 14), Paint(art::kGold.darker(0.1f)));
  c.fill(Shape::roundedRect(4, 4, w - 8, h - 8, 11),
         Paint::radial({w / 2, artBottom * 0.45f}, std::max(w, h) * 0.8f, base.lighter(0.3f), base.darker(0.45f)));
  if (mentions(text, "light rays") || mentions(text, "glow")) {
    for (int i = 0; i < 16; i += 2) {
      const float a = i * kPi / 8;
      c.fill(Shape::annularSector(w / 2, artBottom * 0.45f, 0, std::hypot(w, h), a, a + kPi / 8),
             Paint(kWhite.withAlpha(0.06f)));
    }
  }
  // The subject fills the upper part, centred in it.
  const float cx = w / 2, cy = artBottom / 2 + 4, s = std::min(w * 0.84f, artBottom * 0.84f);
  Params sub;
  // The first subject found wins, so the order of these tests is a ranking: a text with both
  // "roulette" and "chips" gets the wheel. The card hand at the end takes whatever is left.
  if (mentions(text, "roulette")) {
    // rouletteWheel works in fixed pixels, so it is drawn at its full 400 and reduced afterwards,
    // first to 200 and then to the room available.
    Canvas wheel(400, 400);
    rouletteWheel(wheel, sub);
    Canvas half(200, 200);
    half.drawRotated(wheel, 100, 100, 0, 0.5f);
    c.drawRotated(half, cx, cy, 0.3f, s / 200);
  } else if (mentions(text, "slot") || mentions(text, "reels")) {
    // Three reels at a spacing of 1.05 are 3.1 reel widths across, which fits the 3.2 that make up
    // s.
    const float reel = s / 3.2f;
    for (int i = 0; i < 3; ++i) {
      const float x = cx + (i - 1) * reel * 1.05f;
      c.fill(Shape::roundedRect(x - reel / 2, cy - reel * 0.8f, reel, reel * 1.6f, reel * 0.12f),
             Paint::vertical(cy - reel, cy + reel, Color::rgb(210, 210, 210), kWhite));
      Canvas symbolArt(160, 160);
      sub.set("name", i == 0 ? "cherry" : i == 1 ? "bar" : "seven");
      symbol(symbolArt, sub);
      c.drawRotated(symbolArt, x, cy, 0, reel * 0.9f / 160);
    }
    c.fill(Shape::roundedRect(cx - s / 2, cy - s * 0.32f, s, s * 0.64f, s * 0.06f).outline(s * 0.03f),
           Paint(art::kGold));
  } else if (mentions(text, "bingo")) {
    const Color balls[] = {Color::rgb(220, 40, 40), Color::rgb(40, 120, 220), Color::rgb(40, 170, 70),
                           Color::rgb(240, 150, 20), Color::rgb(150, 60, 200)};
    for (int i = 0; i < 5; ++i) {
      // Neighbours are 0.17 apart across and 0.18 in height, about 0.248 in all, just over the two
      // radii of 0.24, so the balls do not overlap.
      const float x = cx + (i - 2) * s * 0.17f, y = cy + ((i % 2) ? s * 0.1f : -s * 0.08f), r = s * 0.12f;
      c.fill(Shape::circle(x, y, r),
             Paint::radial({x - r * 0.3f, y - r * 0.3f}, r * 1.4f, balls[i].lighter(0.4f), balls[i].darker(0.2f)));
      c.fill(Shape::circle(x, y, r * 0.5f), Paint(kWhite));
      drawTextCentred(c, std::to_string(7 + i * 13), art::kBoldFace, x, y, r * 0.8f, r * 0.6f, Paint(art::kInk));
    }
  } else if (mentions(text, "chest")) {
    Canvas chestArt(160, 140);
    Painters::paint("chest", chestArt, sub);
    c.drawRotated(chestArt, cx, cy, 0, s / 170);
  } else if (mentions(text, "stars")) {
    for (int i = 0; i < 5; ++i) {
      // The angles run from 198 to 342 degrees, with the third star at 270. Because y grows
      // downwards, this is an arch above the heart.
      const float a = kPi * (1.1f + 0.2f * i);
      art::star(c, cx + s * 0.36f * std::cos(a), cy + s * 0.1f + s * 0.36f * std::sin(a), s * 0.1f, true);
    }
    c.fill(art::suitShape(art::Suit::Heart, cx, cy + s * 0.12f, s * 0.32f), Paint(Color::rgb(230, 50, 70)));
  } else if (mentions(text, "silhouettes")) {
    // Stacked from the bottom up, so each coin overlaps the one beneath it.
    for (int i = 0; i < 4; ++i) art::coin(c, cx + s * 0.28f, cy + s * 0.28f - i * s * 0.1f, s * 0.13f);
    art::icon(c, "friends", cx - s * 0.1f, cy, s * 0.6f, Paint(Color::rgb(60, 120, 230)));
  } else if (mentions(text, "coin")) {
    for (int i = 0; i < 6; ++i) art::coin(c, cx - s * 0.15f, cy + s * 0.3f - i * s * 0.1f, s * 0.16f);
    Canvas bag(160, 160);
    sub.set("name", "bonus_bag");
    symbol(bag, sub);
    c.drawRotated(bag, cx + s * 0.18f, cy + s * 0.1f, 0, s * 0.5f / 160);
  } else {
    const bool poker = mentions(text, "five") || mentions(text, "video poker");
    // A poker hand is five spades. The joker comes last of four cards, so the three ranks set for
    // a hand shown face up run out before it.
    sub.set("suits", poker                     ? "spade,spade,spade,spade,spade"
                     : mentions(text, "joker") ? "heart,heart,heart,joker"
                                               : "spade,heart,diamond");
    if (mentions(text, "face up") || poker) sub.set("ranks", poker ? "10,J,Q,K,A" : "A,K,Q");
    const int hw = int(s), hh = int(s * (poker ? 0.42f : 0.62f));
    Canvas handArt(hw, hh);
    // No text is passed on, so hand reserves no room for a caption and the cards use the full
    // height.
    hand(handArt, sub);
    c.draw(handArt, int(cx - hw / 2.0f), int(cy - hh / 2.0f));
    if (mentions(text, "chips")) {
      art::chip(c, cx - s * 0.36f, cy + hh * 0.45f, s * 0.1f, Color::rgb(200, 30, 40));
      art::chip(c, cx + s * 0.36f, cy + hh * 0.45f, s * 0.1f, Color::rgb(30, 90, 200));
    }
  }
  if (mentions(text, "gold frame") || mentions(text, "gold cabinet") || mentions(text, "gold paisley")) {
    c.fill(Shape::roundedRect(10, 10, w - 20, h - 20, 9).outline(3), Paint(art::kGold));
  }
  // This must stay the last step: it trims the rays and any art that spilled past the rounded
  // corners, using the same outline as the gold edge.
  c.clipTo(Shape::roundedRect(0.5f, 0.5f, w - 1, h - 1, 14));
}

}  // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The painters have internal linkage, so other source files reach them through this table; a new
// one needs an entry here.
const std::vector<Entry>& gameLooks() {
  static const std::vector<Entry> entries = {
      {"roulette_wheel", rouletteWheel},
      {"wheel_bowl", wheelBowl},
      {"ball", ball},
      {"light_wedge", lightWedge},
      {"cell", cell},
      {"prize_wheel", prizeWheel},
      {"backdrop", backdrop},
      {"cards_texture", cardsTexture},
      {"hand", hand},
      {"chart", chart},
      {"symbol", symbol},
      {"duck", duck},
      {"lobby_card", lobbyCard},
      {"coin_caption", coinCaption},
  };
  return entries;
}

}  // namespace assetgen::painters
