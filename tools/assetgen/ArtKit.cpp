/*
 * Builds card-game artwork from simple shapes sized as fractions of the dimensions passed in, with
 * pixel minimums on many thin lines so that they stay visible when small. Suit signs come back as
 * a Shape for the caller to fill, while plates, buttons, icons, coins, chips and stars paint on
 * the Canvas at once. Later fills cover earlier ones, so the order of the calls is the layering. y
 * grows downwards, so subtracting from cy moves up. Nothing is remembered between calls.
 */
#include "tools/assetgen/ArtKit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/assetgen/Typeface.h"

namespace assetgen::art {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Two circles joined to a downward triangle. For s = 100 the radius is 27 and the lobe centres lie
// 25.65 either side of cx, so the lobes overlap slightly and leave no slit. The lobe tops reach cy
// - 45 and the tip cy + 48.
Shape heart(float cx, float cy, float s) {
  const float r = s * 0.27f;
  Shape lobes =
      Shape::circle(cx - r * 0.95f, cy - s * 0.18f, r).unite(Shape::circle(cx + r * 0.95f, cy - s * 0.18f, r));
  Shape point = Shape::polygon({{cx - s * 0.5f, cy - s * 0.1f}, {cx + s * 0.5f, cy - s * 0.1f}, {cx, cy + s * 0.48f}});
  return lobes.unite(point);
}

}  // namespace

// Matches by prefix, so "heart", "hearts" and "heart_3" all give Heart. The match is
// case-sensitive, and a name with none of the four prefixes, the empty one included, becomes Joker
// rather than an error.
Suit suitNamed(std::string_view name) {
  if (name.rfind("heart", 0) == 0) return Suit::Heart;
  if (name.rfind("spade", 0) == 0) return Suit::Spade;
  if (name.rfind("club", 0) == 0) return Suit::Club;
  if (name.rfind("diamond", 0) == 0) return Suit::Diamond;
  return Suit::Joker;
}

Color suitColor(Suit suit) {
  // The black suits are tested first, then Joker gets its own purple; Heart and Diamond fall
  // through to red.
  return suit == Suit::Spade || suit == Suit::Club ? kInk : suit == Suit::Joker ? Color::rgb(120, 40, 170) : kCardRed;
}

Shape suitShape(Suit suit, float cx, float cy, float s) {
  switch (suit) {
    case Suit::Heart:
      // The 2% shift puts the tip, at 0.48 s inside heart, exactly at cy + s / 2.
      return heart(cx, cy + s * 0.02f, s);
    case Suit::Diamond:
      return Shape::polygon({{cx, cy - s * 0.5f}, {cx + s * 0.36f, cy}, {cx, cy + s * 0.5f}, {cx - s * 0.36f, cy}});
    case Suit::Spade: {
      const float r = s * 0.25f;
      // An upside-down heart: the lobes sit low and the triangle points up to cy - s / 2.
      Shape body = Shape::circle(cx - r * 0.95f, cy + s * 0.08f, r)
                       .unite(Shape::circle(cx + r * 0.95f, cy + s * 0.08f, r))
                       .unite(Shape::polygon(
                           {{cx - s * 0.48f, cy + s * 0.06f}, {cx + s * 0.48f, cy + s * 0.06f}, {cx, cy - s * 0.5f}}));
      // The stem's apex at cy + 0.1 s lies inside the area where the lobes overlap, so stem and
      // body join without a gap.
      return body.unite(
          Shape::polygon({{cx, cy + s * 0.1f}, {cx + s * 0.16f, cy + s * 0.5f}, {cx - s * 0.16f, cy + s * 0.5f}}));
    }
    case Suit::Club: {
      const float r = s * 0.2f;
      // For s = 100 the leaves have radius 20. The top one is 40 from each side one, so they just
      // touch, and the side ones are 48 apart and do not meet. The small middle circle of radius
      // 12 overlaps all three and closes the hole between them.
      Shape leaves = Shape::circle(cx, cy - s * 0.26f, r)
                         .unite(Shape::circle(cx - s * 0.24f, cy + s * 0.06f, r))
                         .unite(Shape::circle(cx + s * 0.24f, cy + s * 0.06f, r))
                         .unite(Shape::circle(cx, cy, r * 0.6f));
      return leaves.unite(Shape::polygon({{cx, cy}, {cx + s * 0.16f, cy + s * 0.5f}, {cx - s * 0.16f, cy + s * 0.5f}}));
    }
    case Suit::Joker:
      return Shape::star(cx, cy + s * 0.04f, s * 0.5f, s * 0.22f, 5);
  }
  // Each enumerator returns inside the switch, so only a value cast from outside the enum gets
  // here.
  return Shape::circle(cx, cy, s / 2);
}

// Paints from the bottom up: the dark outer shape, then a smaller inner one that leaves the rim
// showing, then the sheen.
void plate(Canvas& canvas, Box box, float radius, Color base, bool pressed) {
  const float w = box.right - box.left, h = box.bottom - box.top;
  const Shape outer = Shape::roundedRect(box.left, box.top, w, h, radius);
  canvas.fill(outer, Paint::vertical(box.top, box.bottom, base.darker(0.35f), base.darker(0.6f)));
  // The rim is 5% of the shorter side but at least 1.5 pixels: a 200 by 60 plate gets 3, a 100 by
  // 20 plate gets 1.5 instead of 1.
  const float rim = std::max(1.5f, std::min(w, h) * 0.05f);
  // The corner radius shrinks by the rim width so that the rim keeps an even thickness round the
  // corners. The clamp stops it going negative when the radius is smaller than the rim.
  const Shape inner =
      Shape::roundedRect(box.left + rim, box.top + rim, w - 2 * rim, h - 2 * rim, std::max(radius - rim, 0.0f));
  // A raised plate is lit from above, light at the top and dark at the bottom. Pressing reverses
  // the gradient, which makes the face look sunken.
  const Color top = pressed ? base.darker(0.15f) : base.lighter(0.28f);
  const Color bottom = pressed ? base.lighter(0.05f) : base.darker(0.18f);
  canvas.fill(inner, Paint::vertical(box.top + rim, box.bottom - rim, top, bottom));
  if (!pressed) {
    // The sheen covers the upper 42% of the inner face. On a 200 by 60 plate it runs from 4.5 to
    // about 27 pixels below the top, while its gradient ends at 30, so it has almost faded out at
    // its lower edge. A pressed plate has none.
    const Shape sheen = Shape::roundedRect(box.left + rim * 2, box.top + rim * 1.5f, w - rim * 4, (h - rim * 2) * 0.42f,
                                           std::max(radius - rim * 2, 0.0f));
    canvas.fill(sheen, Paint::vertical(box.top, box.top + h * 0.5f, kWhite.withAlpha(0.35f), kWhite.withAlpha(0.04f)));
  }
}

// Fills the whole canvas with one plate, so the button's size is the canvas size. Empty text
// leaves a bare plate.
void button(Canvas& canvas, Color base, std::string_view text, bool pressed, bool disabled, float radius) {
  const float w = float(canvas.width()), h = float(canvas.height());
  // Three quarters of the way to mid grey leaves a hint of the original hue. This must come before
  // plate, which derives the rim and both gradient ends from base.
  if (disabled) base = base.mix(Color::rgb(128, 128, 128), 0.75f);
  // Pressing pulls the plate in by 2 pixels on each side and, through half the inset, moves the
  // text down by 1.
  const float inset = pressed ? 2.0f : 0.0f;
  plate(canvas, {inset, inset, w - inset, h - inset}, radius, base, pressed);
  if (!text.empty()) {
    const Color shadow = kBlack.withAlpha(0.55f);
    drawTextCentred(canvas, text, kBoldFace, w / 2, h / 2 + inset * 0.5f, w * 0.82f, h * 0.42f,
                    Paint(disabled ? Color::rgb(220, 220, 220) : kWhite), &shadow);
  }
}

// Compares the name exactly against each known icon. The geometry is laid out from the top-left
// corner (l, t) in fractions of the size, so one branch serves any size.
bool icon(Canvas& canvas, std::string_view name, float cx, float cy, float size, const Paint& paint) {
  // Lines are a tenth of the size but no thinner than 2 pixels: size 64 gives 6.4, size 16 gives 2
  // instead of 1.6.
  const float s = size, l = cx - s / 2, t = cy - s / 2, stroke = std::max(2.0f, s * 0.1f);
  // Shared by the sound-on and sound-off icons, which add their own waves or slash afterwards.
  auto speaker = [&]() {
    canvas.fill(Shape::polygon({{l + s * 0.1f, t + s * 0.36f},
                                {l + s * 0.3f, t + s * 0.36f},
                                {l + s * 0.52f, t + s * 0.14f},
                                {l + s * 0.52f, t + s * 0.86f},
                                {l + s * 0.3f, t + s * 0.64f},
                                {l + s * 0.1f, t + s * 0.64f}}),
                paint);
  };
  auto note = [&]() {
    canvas.fill(Shape::ellipse(l + s * 0.3f, t + s * 0.76f, s * 0.15f, s * 0.11f), paint);
    canvas.fill(Shape::ellipse(l + s * 0.75f, t + s * 0.66f, s * 0.15f, s * 0.11f), paint);
    // Each stem ends at the height of its note head's centre (0.2 + 0.56 = 0.76 and 0.1 + 0.56 =
    // 0.66), so they stay attached. Move a head and its stem together.
    canvas.fill(Shape::rect(l + s * 0.4f, t + s * 0.2f, stroke * 0.8f, s * 0.56f), paint);
    canvas.fill(Shape::rect(l + s * 0.85f, t + s * 0.1f, stroke * 0.8f, s * 0.56f), paint);
    canvas.fill(Shape::polygon({{l + s * 0.4f, t + s * 0.2f},
                                {l + s * 0.9f, t + s * 0.1f},
                                {l + s * 0.9f, t + s * 0.24f},
                                {l + s * 0.4f, t + s * 0.34f}}),
                paint);
  };
  auto slash = [&]() {
    canvas.fill(Shape::segment({l + s * 0.1f, t + s * 0.1f}, {l + s * 0.9f, t + s * 0.9f}, stroke), paint);
  };
  if (name == "facebook") {
    canvas.fill(Shape::roundedRect(l, t, s, s, s * 0.18f), paint);
    // A fill can only lay colour on top and cannot cut pixels away, so the letter is painted in a
    // fixed blue, whatever paint the caller chose.
    const Paint hole(Color::rgb(59, 89, 152));
    canvas.fill(Shape::rect(l + s * 0.48f, t + s * 0.28f, s * 0.16f, s * 0.72f), hole);
    canvas.fill(Shape::rect(l + s * 0.36f, t + s * 0.44f, s * 0.42f, s * 0.13f), hole);
    canvas.fill(Shape::roundedRect(l + s * 0.48f, t + s * 0.16f, s * 0.32f, s * 0.16f, s * 0.08f), hole);
  } else if (name == "volume" || name == "volume_off") {
    speaker();
    if (name == "volume") {
      // Intersecting a ring with a rectangle that starts right of the ring's centre keeps only its
      // right-hand part, which leaves a sound wave clear of the speaker's mouth at 0.52 s.
      canvas.fill(Shape::ring(l + s * 0.5f, cy, s * 0.2f, stroke * 0.7f).intersect(Shape::rect(l + s * 0.6f, t, s, s)),
                  paint);
      canvas.fill(
          Shape::ring(l + s * 0.5f, cy, s * 0.36f, stroke * 0.7f).intersect(Shape::rect(l + s * 0.62f, t, s, s)),
          paint);
    } else {
      slash();
    }
  } else if (name == "music" || name == "music_off") {
    note();
    if (name == "music_off") slash();
  } else if (name == "cash") {
    canvas.fill(Shape::roundedRect(l, t + s * 0.2f, s, s * 0.6f, s * 0.08f), paint);
    canvas.fill(Shape::circle(cx, cy, s * 0.16f), Paint(kBlack.withAlpha(0.45f)));
  } else if (name == "email") {
    canvas.fill(Shape::roundedRect(l, t + s * 0.18f, s, s * 0.64f, s * 0.06f).outline(stroke), paint);
    // Both flap lines end at the same point on the centre line, so they meet in a V.
    canvas.fill(Shape::segment({l + s * 0.06f, t + s * 0.24f}, {cx, t + s * 0.56f}, stroke), paint);
    canvas.fill(Shape::segment({l + s * 0.94f, t + s * 0.24f}, {cx, t + s * 0.56f}, stroke), paint);
  } else if (name == "star") {
    canvas.fill(Shape::star(cx, cy + s * 0.04f, s * 0.5f, s * 0.2f, 5), paint);
  } else if (name == "back" || name == "left") {
    canvas.fill(Shape::polygon({{l + s * 0.05f, cy}, {l + s * 0.5f, t + s * 0.12f}, {l + s * 0.5f, t + s * 0.88f}}),
                paint);
    // The shaft starts at 0.45 s, inside the arrowhead that ends at 0.5 s, so no seam shows
    // between them.
    if (name == "back") canvas.fill(Shape::rect(l + s * 0.45f, cy - s * 0.14f, s * 0.5f, s * 0.28f), paint);
  } else if (name == "right") {
    canvas.fill(Shape::polygon({{l + s * 0.95f, cy}, {l + s * 0.5f, t + s * 0.12f}, {l + s * 0.5f, t + s * 0.88f}}),
                paint);
  } else if (name == "down") {
    canvas.fill(Shape::polygon({{l + s * 0.1f, t + s * 0.3f}, {l + s * 0.9f, t + s * 0.3f}, {cx, t + s * 0.78f}}),
                paint);
  } else if (name == "help" || name == "info") {
    canvas.fill(Shape::ring(cx, cy, s * 0.45f, stroke), paint);
    drawTextCentred(canvas, name == "help" ? "?" : "i", kBoldFace, cx, cy, s * 0.6f, s * 0.75f, paint);
  } else if (name == "menu") {
    // At size 100 the bars are 12 high with tops at 20, 46 and 72. The corner radius of 6 is half
    // the height, which makes the ends fully round.
    for (int i = 0; i < 3; ++i)
      canvas.fill(Shape::roundedRect(l + s * 0.1f, t + s * (0.2f + 0.26f * i), s * 0.8f, stroke * 1.2f, stroke * 0.6f),
                  paint);
  } else if (name == "settings") {
    // The circle of 0.38 s is wider than the star's inner radius of 0.36 s, so it fills the
    // notches and leaves only the eight tips as teeth. The hole is subtracted last, since a later
    // union would fill it again, and being part of the shape it shows the background.
    canvas.fill(Shape::star(cx, cy, s * 0.48f, s * 0.36f, 8)
                    .unite(Shape::circle(cx, cy, s * 0.38f))
                    .subtract(Shape::circle(cx, cy, s * 0.16f)),
                paint);
  } else if (name == "gift") {
    canvas.fill(Shape::rect(l + s * 0.1f, t + s * 0.42f, s * 0.8f, s * 0.5f), paint);
    canvas.fill(Shape::rect(l + s * 0.04f, t + s * 0.28f, s * 0.92f, s * 0.16f), paint);
    canvas.fill(Shape::ring(cx - s * 0.14f, t + s * 0.2f, s * 0.1f, stroke * 0.8f), paint);
    canvas.fill(Shape::ring(cx + s * 0.14f, t + s * 0.2f, s * 0.1f, stroke * 0.8f), paint);
    // The ribbon is a translucent black band laid over box and lid, so it darkens the caller's
    // colour instead of needing a second one.
    canvas.fill(Shape::rect(cx - stroke * 0.5f, t + s * 0.28f, stroke, s * 0.64f), Paint(kBlack.withAlpha(0.35f)));
  } else if (name == "friends") {
    canvas.fill(Shape::circle(cx - s * 0.18f, t + s * 0.32f, s * 0.16f), paint);
    // The second figure is smaller and drawn at 80% opacity, which makes it recede behind the
    // first.
    canvas.fill(Shape::circle(cx + s * 0.2f, t + s * 0.28f, s * 0.14f), paint, 0.8f);
    // The ellipse would reach down to 1.08 s; clipping it at 0.9 s gives shoulders with a flat
    // base.
    canvas.fill(
        Shape::ellipse(cx - s * 0.18f, t + s * 0.82f, s * 0.3f, s * 0.26f).intersect(Shape::rect(l, t, s, s * 0.9f)),
        paint);
    canvas.fill(
        Shape::ellipse(cx + s * 0.24f, t + s * 0.74f, s * 0.24f, s * 0.22f).intersect(Shape::rect(l, t, s, s * 0.8f)),
        paint, 0.8f);
  } else if (name == "leaderboard") {
    // Top and height add up to 0.92 s for each bar, so all three stand on one baseline. Change
    // both numbers together.
    canvas.fill(Shape::rect(l + s * 0.06f, t + s * 0.5f, s * 0.26f, s * 0.42f), paint);
    canvas.fill(Shape::rect(l + s * 0.37f, t + s * 0.22f, s * 0.26f, s * 0.7f), paint);
    canvas.fill(Shape::rect(l + s * 0.68f, t + s * 0.38f, s * 0.26f, s * 0.54f), paint);
  } else if (name == "chat") {
    canvas.fill(Shape::roundedRect(l + s * 0.04f, t + s * 0.12f, s * 0.92f, s * 0.6f, s * 0.2f), paint);
    // The tail starts at 0.66 s, above the bubble's lower edge at 0.72 s, so the two overlap.
    canvas.fill(
        Shape::polygon({{l + s * 0.24f, t + s * 0.66f}, {l + s * 0.5f, t + s * 0.66f}, {l + s * 0.2f, t + s * 0.92f}}),
        paint);
  } else if (name == "plus" || name == "cross") {
    const float r = s * 0.38f;
    if (name == "plus") {
      canvas.fill(Shape::segment({cx - r, cy}, {cx + r, cy}, stroke * 1.4f), paint);
      canvas.fill(Shape::segment({cx, cy - r}, {cx, cy + r}, stroke * 1.4f), paint);
    } else {
      canvas.fill(Shape::segment({cx - r, cy - r}, {cx + r, cy + r}, stroke * 1.4f), paint);
      canvas.fill(Shape::segment({cx + r, cy - r}, {cx - r, cy + r}, stroke * 1.4f), paint);
    }
  } else if (name == "check") {
    // Both strokes share the point (0.4, 0.8), which forms the corner of the tick.
    canvas.fill(Shape::segment({l + s * 0.12f, t + s * 0.52f}, {l + s * 0.4f, t + s * 0.8f}, stroke * 1.5f), paint);
    canvas.fill(Shape::segment({l + s * 0.4f, t + s * 0.8f}, {l + s * 0.9f, t + s * 0.2f}, stroke * 1.5f), paint);
  } else if (name == "calendar") {
    canvas.fill(Shape::roundedRect(l + s * 0.08f, t + s * 0.16f, s * 0.84f, s * 0.78f, s * 0.1f), paint);
    canvas.fill(Shape::rect(l + s * 0.14f, t + s * 0.38f, s * 0.72f, s * 0.5f), Paint(kWhite));
    // Six day cells in three columns and two rows. For i = 4 the column is 1 and the row is 1, so
    // the cell starts at 0.42 s across and 0.66 s down.
    for (int i = 0; i < 6; ++i) {
      canvas.fill(Shape::rect(l + s * (0.2f + 0.22f * (i % 3)), t + s * (0.46f + 0.2f * (i / 3)), s * 0.14f, s * 0.12f),
                  paint);
    }
  } else if (name == "spin") {
    // Removing the upper right part of the ring opens a gap, and the arrowhead below is placed at
    // the top of it.
    canvas.fill(Shape::ring(cx, cy, s * 0.36f, stroke * 1.2f).subtract(Shape::rect(cx, t, s, s * 0.45f)), paint);
    canvas.fill(Shape::polygon(
                    {{cx + s * 0.1f, t + s * 0.02f}, {cx + s * 0.48f, t + s * 0.16f}, {cx + s * 0.1f, t + s * 0.3f}}),
                paint);
  } else if (name == "seat") {
    canvas.fill(Shape::circle(cx, t + s * 0.32f, s * 0.18f), paint);
    canvas.fill(Shape::ellipse(cx, t + s * 0.9f, s * 0.34f, s * 0.32f).intersect(Shape::rect(l, t, s, s * 0.94f)),
                paint);
  } else {
    // Nothing has been drawn at this point, so an unknown name leaves the canvas unchanged.
    return false;
  }
  return true;
}

// The dark disc is set lower than the face and shows as a thick lower edge: for r = 50 it reaches
// 53 below cy and the face only 48. The face's highlight is off centre, up and to the left.
void coin(Canvas& canvas, float cx, float cy, float r) {
  canvas.fill(Shape::circle(cx, cy + r * 0.06f, r), Paint(Color::rgb(150, 96, 10)));
  canvas.fill(Shape::circle(cx, cy, r * 0.96f), Paint::radial({cx - r * 0.3f, cy - r * 0.35f}, r * 1.3f,
                                                              Color::rgb(255, 236, 140), Color::rgb(212, 142, 24)));
  canvas.fill(Shape::ring(cx, cy, r * 0.74f, std::max(1.0f, r * 0.08f)), Paint(Color::rgb(176, 112, 16)), 0.8f);
  canvas.fill(Shape::star(cx, cy, r * 0.46f, r * 0.2f, 5), Paint(Color::rgb(190, 122, 18)), 0.9f);
}

void chip(Canvas& canvas, float cx, float cy, float r, Color body) {
  // The blur is a fixed 3 pixels, not a share of the radius, so small chips get a relatively
  // softer shadow.
  canvas.fillSoft(Shape::circle(cx, cy + r * 0.05f, r * 0.98f), Paint(kBlack.withAlpha(0.45f)), 3);
  canvas.fill(Shape::circle(cx, cy, r * 0.96f),
              Paint::radial({cx - r * 0.3f, cy - r * 0.3f}, r * 1.4f, body.lighter(0.25f), body.darker(0.25f)));
  for (int i = 0; i < 6; ++i) {
    // The stripes are 60 degrees apart and 0.4 radians wide; starting 0.2 early centres each on
    // its multiple of 60 degrees. For i = 1 the stripe runs from about 0.85 to 1.25.
    const float from = i * kPi / 3 - 0.2f;
    canvas.fill(Shape::annularSector(cx, cy, r * 0.72f, r * 0.96f, from, from + 0.4f),
                Paint(Color::rgb(250, 250, 245)));
  }
  canvas.fill(Shape::ring(cx, cy, r * 0.62f, std::max(1.2f, r * 0.05f)),
              Paint(Color::rgb(250, 250, 245).withAlpha(0.9f)));
  canvas.fill(Shape::circle(cx, cy, r * 0.55f),
              Paint::vertical(cy - r * 0.55f, cy + r * 0.55f, body.lighter(0.15f), body.darker(0.1f)));
  // Lies on the radius where both the body and the stripes end, and comes last so that it outlines
  // them alike.
  canvas.fill(Shape::ring(cx, cy, r * 0.96f, std::max(1.0f, r * 0.04f)), Paint(body.darker(0.5f)), 0.7f);
}

void star(Canvas& canvas, float cx, float cy, float r, bool filled) {
  const Shape shape = Shape::star(cx, cy + r * 0.06f, r, r * 0.45f, 5);
  if (filled) {
    // The grown copy goes underneath, so only its margin of 5% of r shows, as a border round the
    // gold star.
    canvas.fill(shape.grow(r * 0.05f), Paint(Color::rgb(170, 104, 10)));
    canvas.fill(shape, Paint::radial({cx, cy - r * 0.3f}, r, Color::rgb(255, 240, 150), Color::rgb(240, 170, 20)));
  } else {
    // An unfilled star keeps a translucent dark body, so the background shines through, with a
    // light outline at least 1.5 pixels wide.
    canvas.fill(shape, Paint(Color::rgb(60, 60, 80).withAlpha(0.8f)));
    canvas.fill(shape.outline(std::max(1.5f, r * 0.08f)), Paint(Color::rgb(200, 200, 210)));
  }
}

}  // namespace assetgen::art
