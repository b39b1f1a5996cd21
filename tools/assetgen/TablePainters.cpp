// Looks of the card tables: cards, chips, avatars, felt and wood.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "tools/assetgen/ArtKit.h"
#include "tools/assetgen/Painters.h"
#include "tools/assetgen/Typeface.h"

namespace assetgen::painters {
namespace {

// Single-precision pi, so that angle arithmetic stays in float. Only faceDownPile needs it, to
// turn the degrees of its parameter into radians.
constexpr float kPi = std::numbers::pi_v<float>;

// Canvas sizes are integers. W and H hand them out as float so that the proportions below, such as
// W(c) / 7, don't fall into integer division.
float W(const Canvas& c) {
  return float(c.width());
}
float H(const Canvas& c) {
  return float(c.height());
}

// Paints a grey body and then a near-white one inset by one pixel on each side, so the grey left
// showing is the card's edge. The inner radius is one smaller to keep that edge equally wide round
// the corners, and stays at least 0.5 for tiny radii.
void cardBlank(Canvas& c, float radius) {
  const Shape body = Shape::roundedRect(0.5f, 0.5f, W(c) - 1, H(c) - 1, radius);
  c.fill(body, Paint(Color::rgb(150, 150, 160)));
  c.fill(Shape::roundedRect(1.5f, 1.5f, W(c) - 3, H(c) - 3, std::max(radius - 1, 0.5f)),
         Paint::vertical(0, H(c), Color::rgb(255, 255, 255), Color::rgb(236, 236, 230)));
}

// Shared by cardBack, perspectiveCard and faceDownPile. The white body shows as a border round a
// coloured panel, which is placed from the body's bounds, while the glow, lattice and centre mark
// are placed from the canvas size. The body should therefore fill its canvas.
void cardBackPattern(Canvas& c, const Shape& body, Color base) {
  c.fill(body, Paint(kWhite));
  // At 100 pixels wide the border is 6 and the panel starts 7 inside the body's bounds. At 30
  // pixels the proportion would give 1.8, so the minimum of 2 applies.
  const float border = std::max(2.0f, W(c) * 0.06f);
  const Box& b = body.bounds();
  const Shape inner = Shape::roundedRect(b.left + 1 + border, b.top + 1 + border, b.right - b.left - 2 - 2 * border,
                                         b.bottom - b.top - 2 - 2 * border, border);
  c.fill(inner, Paint::radial({W(c) / 2, H(c) / 2}, H(c) * 0.6f, base.lighter(0.2f), base.darker(0.3f)));
  const float step = std::max(4.0f, W(c) / 7);
  // The lines are drawn on a canvas of their own because clipTo cuts everything on the canvas it
  // is called on. Clipping c itself to the panel would also remove the white border.
  Canvas lattice(c.width(), c.height());
  for (float d = -H(c); d < W(c) + H(c); d += step) {
    lattice.fill(Shape::segment({d, 0}, {d + H(c), H(c)}, std::max(1.0f, step * 0.12f)),
                 Paint(kWhite.withAlpha(0.22f)));
    lattice.fill(Shape::segment({d, 0}, {d - H(c), H(c)}, std::max(1.0f, step * 0.12f)),
                 Paint(kWhite.withAlpha(0.22f)));
  }
  lattice.clipTo(inner);
  c.draw(lattice, 0, 0);
  const float r = std::min(W(c), H(c)) * 0.2f;
  // The gold shape goes down first, grown by 1.5, and the darker one at 0.7 of its radius covers
  // the middle, which leaves a gold frame.
  c.fill(Shape::regular(W(c) / 2, H(c) / 2, r, 4).grow(1.5f), Paint(art::kGold));
  c.fill(Shape::regular(W(c) / 2, H(c) / 2, r * 0.7f, 4), Paint(base.darker(0.2f)));
}

// Paints the blank card first, then one of three fronts: nothing more when "blank" is present, a
// panel with a star for the joker, or the suit marks. The "blank" test comes before the joker
// test, so a blank joker stays empty.
void cardFace(Canvas& c, const Params& p) {
  const art::Suit suit = art::suitNamed(p.text("suit"));
  const float w = W(c), h = H(c);
  cardBlank(c, std::max(3.0f, w * 0.08f));
  const Color color = art::suitColor(suit);
  if (p.has("blank")) return;
  if (suit == art::Suit::Joker) {
    c.fill(Shape::roundedRect(w * 0.12f, h * 0.36f, w * 0.76f, h * 0.56f, w * 0.08f),
           Paint::vertical(h * 0.3f, h, Color::rgb(150, 70, 210), Color::rgb(70, 20, 120)));
    c.fill(Shape::star(w * 0.5f, h * 0.64f, w * 0.3f, w * 0.13f, 5), Paint(art::kGold));
    return;
  }
  // The top-left corner stays free for the rank the card's label draws.
  const Paint ink = Paint::vertical(0, h, color.lighter(0.15f), color.darker(0.15f));
  // Cards narrower than 60 pixels have no room for the small mark at the left, so they get only
  // the large one, slightly bigger at 0.56 of the width instead of 0.52. At 100 pixels wide the
  // marks are 20 and 52 in size.
  if (w >= 60) c.fill(art::suitShape(suit, w * 0.22f, h * 0.5f, w * 0.2f), ink);
  c.fill(art::suitShape(suit, w * 0.6f, h * 0.68f, w * (w >= 60 ? 0.52f : 0.56f)), ink);
}

void cardBack(Canvas& c, const Params& p) {
  cardBackPattern(c, Shape::roundedRect(0.5f, 0.5f, W(c) - 1, H(c) - 1, std::max(3.0f, W(c) * 0.08f)),
                  p.color("color", Color::rgb(170, 24, 40)));
}

// A card lying on the far side of the table, seen in perspective; `p` (0..4) leans it from left to right.
void perspectiveCard(Canvas& c, const Params& p) {
  // At the default of 2 the lean is zero. With w = 100, p = 0 gives a lean of -14 and a top edge
  // from x = 1 to 71, and p = 4 gives 14 and a top edge from 29 to 99. The inset equals the
  // largest lean, which keeps the top corners on the canvas over the whole range.
  const float w = W(c), h = H(c), lean = (p.number("p", 2) - 2) * w * 0.07f;
  const float topInset = w * 0.14f;
  // The bottom edge keeps the full width whatever the lean. The intersection trims the corners
  // that a value outside 0..4 would push past the canvas.
  const Shape body =
      Shape::polygon({{topInset + lean + 1, 1}, {w - topInset + lean - 1, 1}, {w - 1, h - 1}, {1, h - 1}})
          .intersect(Shape::rect(0, 0, w, h));
  if (p.has("back")) {
    cardBackPattern(c, body.grow(-0.5f), p.color("color", Color::rgb(170, 24, 40)));
    // The pattern's panel is a rounded rectangle built from the bounds of the body, so it sticks
    // out beyond the slanted sides. This clip has to follow the pattern to cut it back to the
    // card.
    c.clipTo(body);
  } else {
    c.fill(body, Paint(Color::rgb(140, 140, 150)));
    c.fill(body.grow(-1.2f), Paint::vertical(0, h, Color::rgb(238, 238, 232), kWhite));
  }
}

// The mark takes its suit's own colour unless "color" overrides it. Measuring from the shorter
// side keeps the mark's proportions on a canvas that isn't square.
void suitMark(Canvas& c, const Params& p) {
  const art::Suit suit = art::suitNamed(p.text("suit"));
  const Color color = p.color("color", art::suitColor(suit));
  const float size = std::min(W(c), H(c)) * 0.92f;
  c.fill(art::suitShape(suit, W(c) / 2, H(c) / 2, size),
         Paint::vertical(0, H(c), color.lighter(0.15f), color.darker(0.15f)));
}

// The text is passed on as given except for two one-letter codes, replaced before drawing.
// drawTextCentred shrinks the type until the width fits, so "10" may come out smaller than a
// single digit on the same canvas.
void rankMark(Canvas& c, const Params& p) {
  std::string text = p.text("text");
  if (text == "T") text = "10";
  if (text == "Z") text = "\xe2\x98\x85";  // the joker's star
  drawTextCentred(c, text, "DejaVuSansCondensed-Bold", W(c) / 2, H(c) / 2, W(c) * 0.95f, H(c) * 0.95f,
                  Paint(p.color("color", art::kCardRed)));
}

void jokerText(Canvas& c, const Params&) {
  drawTextCentred(c, "JOKER", "DejaVuSansCondensed-Bold", W(c) / 2, H(c) / 2, W(c) * 0.95f, H(c) * 0.9f,
                  Paint::vertical(0, H(c), Color::rgb(170, 80, 230), Color::rgb(90, 20, 140)));
}

void chip(Canvas& c, const Params& p) {
  // The radius stops 2 pixels short of the nearest canvas edge, which leaves room around the rim.
  const float r = std::min(W(c), H(c)) / 2 - 2;
  art::chip(c, W(c) / 2, H(c) / 2, r, p.color("color", Color::rgb(30, 90, 200)));
}

void chipPile(Canvas& c, const Params&) {
  const std::array<Color, 4> colors = {Color::rgb(200, 30, 40), Color::rgb(30, 90, 200), Color::rgb(30, 150, 70),
                                       Color::rgb(40, 40, 40)};
  const float r = W(c) * 0.2f;
  // Spots are fractions of the canvas, listed from bottom to top of the pile: later chips cover
  // earlier ones. The radius comes from the width alone. With six spots and four colours, the last
  // two chips repeat the first two colours.
  const std::array<Point, 6> spots = {
      {{0.3f, 0.62f}, {0.7f, 0.62f}, {0.5f, 0.7f}, {0.42f, 0.42f}, {0.62f, 0.4f}, {0.5f, 0.55f}}};
  for (size_t i = 0; i < spots.size(); ++i)
    art::chip(c, W(c) * spots[i].x, H(c) * spots[i].y, r, colors[i % colors.size()]);
}

// Fans three card backs along a line through the canvas centre. The angle turns only the direction
// of the fan, and the cards themselves stay upright.
void faceDownPile(Canvas& c, const Params& p) {
  const int cards = 3;
  const float angle = p.number("angle", 0) * kPi / 180;
  const float cw = W(c) * 0.45f, ch = H(c) * 0.72f;
  for (int i = 0; i < cards; ++i) {
    // The factor i - 1 runs over -1, 0 and 1, so the middle card sits at the centre. On a canvas
    // 200 wide a card is 90 wide and its neighbours lie 31.5 pixels away, sideways at 0 degrees
    // and vertically at 90.
    const float dx = (i - 1) * cw * 0.35f * std::cos(angle), dy = (i - 1) * cw * 0.35f * std::sin(angle);
    // Each card needs its own canvas because cardBackPattern lays out its lattice and centre mark
    // over the whole canvas it is given.
    Canvas one{int(cw), int(ch)};
    cardBackPattern(one, Shape::roundedRect(0.5f, 0.5f, cw - 1, ch - 1, 3), Color::rgb(170, 24, 40));
    c.draw(one, int(W(c) / 2 - cw / 2 + dx), int(H(c) / 2 - ch / 2 + dy));
  }
}

void dealer(Canvas& c, const Params&) {
  const float r = std::min(W(c), H(c)) / 2 - 2;
  // The blurred shadow is painted first and 1.5 pixels lower, so that only its lower rim shows
  // from under the disc.
  c.fillSoft(Shape::circle(W(c) / 2, H(c) / 2 + 1.5f, r), Paint(kBlack.withAlpha(0.5f)), 3);
  c.fill(Shape::circle(W(c) / 2, H(c) / 2, r), Paint::vertical(0, H(c), kWhite, Color::rgb(210, 210, 200)));
  c.fill(Shape::ring(W(c) / 2, H(c) / 2, r * 0.82f, 2), Paint(art::kGold));
  drawTextCentred(c, "D", art::kBoldFace, W(c) / 2, H(c) / 2, r * 1.2f, r * 1.3f, Paint(art::kInk));
}

// Derives the whole portrait from "index", so one index gives the same face each time. The parts
// are painted from back to front: background, shoulders, neck, hair behind, head, ears, hair or
// cap or beard, then the features. Moving a step changes what covers what.
void avatar(Canvas& c, const Params& p) {
  const int index = p.integer("index", 1);
  static constexpr std::array<Color, 8> backgrounds = {
      Color::rgb(52, 120, 200), Color::rgb(200, 80, 60),  Color::rgb(60, 160, 110), Color::rgb(150, 90, 190),
      Color::rgb(230, 160, 40), Color::rgb(40, 160, 170), Color::rgb(200, 70, 130), Color::rgb(90, 110, 140)};
  static constexpr std::array<Color, 5> skins = {Color::rgb(250, 214, 180), Color::rgb(224, 172, 128),
                                                 Color::rgb(190, 130, 90), Color::rgb(140, 90, 60),
                                                 Color::rgb(240, 196, 160)};
  static constexpr std::array<Color, 5> hairs = {Color::rgb(40, 30, 24), Color::rgb(110, 60, 30),
                                                 Color::rgb(20, 20, 20), Color::rgb(200, 150, 60),
                                                 Color::rgb(140, 140, 140)};
  static constexpr std::array<Color, 6> shirts = {Color::rgb(230, 230, 230), Color::rgb(30, 50, 110),
                                                  Color::rgb(170, 30, 40),   Color::rgb(40, 120, 60),
                                                  Color::rgb(60, 60, 60),    Color::rgb(240, 180, 40)};
  const float w = W(c), h = H(c), cx = w / 2;
  const Color bg = backgrounds[size_t(index) % backgrounds.size()];
  // The multipliers share no factor with the list lengths, so counting the index up reaches each
  // colour of a list before repeating. Index 1 takes background 1, skin 3, hair 3, shirt 1 and
  // style 1. Counting up from there, the full combination first repeats after 120 indices.
  // Changing a list's length changes existing avatars.
  const Color skin = skins[size_t(index * 3) % skins.size()];
  const Color hair = hairs[size_t(index * 7 + 1) % hairs.size()];
  const Color shirt = shirts[size_t(index * 5 + 2) % shirts.size()];
  const int style = index % 4;
  c.fillAll(Paint::radial({cx, h * 0.35f}, w * 0.8f, bg.lighter(0.3f), bg.darker(0.35f)));
  // The shoulders are an ellipse centred just below the canvas, so only its upper part is visible.
  c.fill(Shape::ellipse(cx, h * 1.02f, w * 0.42f, h * 0.3f),
         Paint::vertical(h * 0.7f, h, shirt.lighter(0.1f), shirt.darker(0.2f)));
  c.fill(Shape::rect(cx - w * 0.08f, h * 0.55f, w * 0.16f, h * 0.2f), Paint(skin.darker(0.12f)));
  if (style == 1) c.fill(Shape::ellipse(cx, h * 0.5f, w * 0.27f, h * 0.3f), Paint(hair));  // long hair behind
  c.fill(Shape::ellipse(cx, h * 0.42f, w * 0.2f, h * 0.24f),
         Paint::vertical(h * 0.2f, h * 0.66f, skin.lighter(0.08f), skin.darker(0.08f)));
  c.fill(Shape::circle(cx - w * 0.2f, h * 0.44f, w * 0.04f), Paint(skin.darker(0.1f)));
  c.fill(Shape::circle(cx + w * 0.2f, h * 0.44f, w * 0.04f), Paint(skin.darker(0.1f)));
  // Styles 0 and 1 share this hair, cut off at 0.31 of the height so that it stays above the
  // eyebrows at about 0.35. Style 1 also has the longer hair painted behind the head earlier.
  if (style == 0 || style == 1) {
    c.fill(Shape::ellipse(cx, h * 0.26f, w * 0.21f, h * 0.11f).intersect(Shape::rect(0, 0, w, h * 0.31f)), Paint(hair));
  } else if (style == 2) {
    c.fill(Shape::ellipse(cx, h * 0.24f, w * 0.23f, h * 0.09f), Paint(shirt.darker(0.2f)));  // cap
    c.fill(Shape::ellipse(cx + w * 0.12f, h * 0.3f, w * 0.2f, h * 0.03f), Paint(shirt.darker(0.35f)));
  } else {
    c.fill(Shape::ellipse(cx, h * 0.56f, w * 0.17f, h * 0.08f).intersect(Shape::rect(0, h * 0.54f, w, h)),
           Paint(hair));  // beard
  }
  const Paint eye(Color::rgb(30, 30, 40));
  c.fill(Shape::ellipse(cx - w * 0.075f, h * 0.41f, w * 0.022f, h * 0.028f), eye);
  c.fill(Shape::ellipse(cx + w * 0.075f, h * 0.41f, w * 0.022f, h * 0.028f), eye);
  c.fill(Shape::segment({cx - w * 0.11f, h * 0.355f}, {cx - w * 0.045f, h * 0.35f}, w * 0.015f), Paint(hair));
  c.fill(Shape::segment({cx + w * 0.045f, h * 0.35f}, {cx + w * 0.11f, h * 0.355f}, w * 0.015f), Paint(hair));
  // The mouth is the bottom of a ring whose upper part is cut away. On a 100 pixel square the ring
  // is centred at 45 with radius 8, and cutting at 50 leaves the lowest 3 pixels or so as a smile.
  c.fill(Shape::ring(cx, h * 0.45f, w * 0.08f, w * 0.018f).intersect(Shape::rect(0, h * 0.5f, w, h)),
         Paint(Color::rgb(150, 60, 60)));
}

// Layers a plain vertical gradient over the full width, a glow between the margins, grain over
// both, and the optional table outline last, so that the grain doesn't roughen its lines.
void felt(Canvas& c, const Params& p) {
  const Color base = p.color("color", Color::rgb(22, 70, 130));
  const float w = W(c), h = H(c), margin = p.number("margin", 0);
  c.fillAll(Paint::vertical(0, h, base.darker(0.25f), base.darker(0.05f)));
  // The glow and the table outline stay inside the margins, which the game stretches on wide windows.
  const float innerW = w - 2 * margin;
  c.fill(Shape::rect(margin, 0, innerW, h), Paint([&](float x, float y) {
           // The glow is centred slightly above the middle and fades to nothing at a scaled
           // distance of 1. The second factor ramps up over 60 pixels from each margin, so 30
           // pixels inside it halves the glow, and at the margin it is zero. Without it a seam
           // would show where the glow's rectangle ends.
           const float dx = (x - w / 2) / (innerW / 2), dy = (y - h * 0.45f) / (h * 0.7f);
           const float t = std::clamp(std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
           const float edge = std::clamp(std::min(x - margin, w - margin - x) / 60.0f, 0.0f, 1.0f);
           return base.lighter(0.18f).withAlpha((1 - t) * edge);
         }));
  c.grain(0.05f, 2.5f, unsigned(p.integer("seed", 5)));
  if (p.has("oval")) {
    // With w = 1000 and a margin of 100 the inner width is 800, so the outline starts at x = 148
    // and is 704 wide. The radius is nearly half of the 0.55 height, which makes the ends almost
    // semicircles.
    const Shape oval = Shape::roundedRect(margin + innerW * 0.06f, h * 0.2f, innerW * 0.88f, h * 0.55f, h * 0.27f);
    c.fill(oval.outline(4), Paint(art::kGold.withAlpha(0.5f)));
    c.fill(oval.grow(-14).outline(2), Paint(kWhite.withAlpha(0.12f)));
  }
}

void wood(Canvas& c, const Params& p) {
  const Color base = p.color("color", Color::rgb(120, 66, 30));
  const unsigned seed = unsigned(p.integer("seed", 9));
  c.fill(Shape::rect(0, 0, W(c), H(c)), Paint([&](float x, float y) {
           // The noise is sampled far more coarsely along x than along y, so its patches are long
           // and flat and the grain runs sideways.
           const float n = valueNoise(x / 90, y / 12, seed);
           // The sine gives a dark line about every 18 pixels down the board, and the noise shifts
           // its phase so that the lines wander instead of running straight.
           const float grainLine = 0.5f + 0.5f * std::sin((y + n * 26) * 0.35f);
           return base.mix(base.darker(0.45f), grainLine * 0.45f).mix(base.lighter(0.2f), n * 0.3f);
         }));
  c.grain(0.06f, 3, seed + 1);
}

// A rounded box: a fill (which may be translucent or clear) inside a rim of its own colour.
void plaque(Canvas& c, const Params& p) {
  const Color base = p.color("color", Color::rgb(10, 16, 40));
  const float radius = p.number("radius", std::min(W(c), H(c)) * 0.3f), rim = p.number("rim", 2.5f);
  const Shape outer = Shape::roundedRect(0.5f, 0.5f, W(c) - 1, H(c) - 1, radius);
  // Both ends of the gradient are given the base colour's own alpha, so a translucent or clear
  // colour gives an equally translucent or clear inside. The fill ends half a rim inwards, on the
  // same line the rim is drawn along.
  c.fill(outer.grow(-rim * 0.5f),
         Paint::vertical(0, H(c), base.lighter(0.1f).withAlpha(base.a), base.darker(0.2f).withAlpha(base.a)));
  // With the default rim of 2.5 the outlined shape starts 1.75 from the canvas edge and its radius
  // is 1.25 smaller, which keeps it parallel to the outer shape.
  c.fill(Shape::roundedRect(0.5f + rim / 2, 0.5f + rim / 2, W(c) - 1 - rim, H(c) - 1 - rim,
                            std::max(radius - rim / 2, 0.5f))
             .outline(rim),
         Paint(p.color("border", art::kGold.darker(0.2f))));
}

}  // namespace

// Maps look names to the functions above, which can't be reached by name from other files. The
// list is built on the first call and lives until the program ends, so callers may keep the
// reference. A new look needs a painter above and a line here.
const std::vector<Entry>& tableLooks() {
  static const std::vector<Entry> entries = {
      {"card_face", cardFace}, {"card_back", cardBack}, {"pers_card", perspectiveCard},
      {"suit", suitMark},      {"rank", rankMark},      {"joker_text", jokerText},
      {"chip", chip},          {"chip_pile", chipPile}, {"face_down", faceDownPile},
      {"dealer", dealer},      {"avatar", avatar},      {"felt", felt},
      {"wood", wood},          {"plaque", plaque},
  };
  return entries;
}

}  // namespace assetgen::painters
