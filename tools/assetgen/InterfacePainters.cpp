// Looks of the shared interface: buttons, icons, panels, bars, sliders and banners.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/assetgen/ArtKit.h"
#include "tools/assetgen/Painters.h"
#include "tools/assetgen/Typeface.h"

namespace assetgen::painters {
namespace {

// Returns a float so that halves and fractions in the painters are not cut by integer division: a
// width of 5 has its centre at 2.5.
float W(const Canvas& c) {
  return float(c.width());
}
float H(const Canvas& c) {
  return float(c.height());
}

void buttonFace(Canvas& c, const Params& p) {
  // The default corner radius follows the shorter side, so a 200 x 80 button gets 24.
  const float radius = p.number("radius", std::min(W(c), H(c)) * 0.3f);
  const bool pressed = p.has("pressed"), disabled = p.has("disabled");
  art::button(c, p.color("color", Color::rgb(40, 110, 210)), p.text("text"), pressed, disabled, radius);
  if (p.has("icon")) {
    const float size = std::min(W(c), H(c)) * 0.55f;
    // An icon without a caption sits in the middle. With a caption it moves to the left end, at a
    // distance taken from the height: 44 pixels on a button 80 high.
    const float cx = p.text("text").empty() ? W(c) / 2 : H(c) * 0.55f;
    art::icon(c, p.text("icon"), cx, H(c) / 2, size, Paint(disabled ? Color::rgb(210, 210, 210) : kWhite));
  }
}

// A button, optionally drawn inside a clear margin at its left and right ("margin"): action bars
// lay neighbouring buttons over each other's edges (Teen Patti's chaal 17 points over the pack,
// Rummy's SORT 11 over GROUP and FINISH 20 over DISCARD), which leaves such buttons side by side.
void button(Canvas& c, const Params& p) {
  // The upper limit leaves at least one pixel for the face. A width of 101 allows a margin of up
  // to 50, and a width of 100 up to 49.
  const int margin = std::clamp(static_cast<int>(p.number("margin", 0)), 0, (c.width() - 1) / 2);
  if (margin == 0) return buttonFace(c, p);
  // The face gets a canvas of its own so that buttonFace() measures itself by the reduced width:
  // 200 pixels with a margin of 17 leave 166. The strips on both sides are left untouched.
  Canvas face(c.width() - 2 * margin, c.height());
  buttonFace(face, p);
  c.draw(face, margin, 0);
}

void roundButton(Canvas& c, const Params& p) {
  // The subtracted pixel keeps the edge of the disc inside the canvas.
  const float r = std::min(W(c), H(c)) / 2 - 1;
  const bool pressed = p.has("pressed");
  const Color base = p.color("color", Color::rgb(40, 110, 210));
  // The plate is a square with sides of 2r and r as its corner radius, which makes it a circle
  // centred on the canvas.
  art::plate(c, {W(c) / 2 - r, H(c) / 2 - r, W(c) / 2 + r, H(c) / 2 + r}, r, base, pressed);
  art::icon(c, p.text("icon"), W(c) / 2, H(c) / 2, r * 1.1f, Paint(kWhite));
}

void icon(Canvas& c, const Params& p) {
  // The scale is a fraction of the shorter side, so an icon on a wide canvas keeps its height as
  // the limit.
  const float size = std::min(W(c), H(c)) * p.number("scale", 0.9f);
  art::icon(c, p.text("icon"), W(c) / 2, H(c) / 2, size, Paint(p.color("color", kWhite)));
}

void panel(Canvas& c, const Params& p) {
  const Color base = p.color("color", Color::rgb(24, 44, 100));
  const Color border = p.color("border", art::kGold);
  const float radius = p.number("radius", 24), rim = p.number("rim", 4);
  const Shape outer = Shape::roundedRect(0.5f, 0.5f, W(c) - 1, H(c) - 1, radius);
  // The border is a full shape painted first; the inner panel then covers its middle and leaves
  // the rim showing.
  c.fill(outer, Paint::vertical(0, H(c), border.lighter(0.2f), border.darker(0.3f)));
  // Taking the rim off the radius keeps the two curves parallel: the defaults of 24 and 4 give an
  // inner radius of 20. The floor of 1 covers rims as thick as the radius or thicker.
  const Shape inner = Shape::roundedRect(rim, rim, W(c) - 2 * rim, H(c) - 2 * rim, std::max(radius - rim, 1.0f));
  c.fill(inner, Paint::vertical(rim, H(c) - rim, base.lighter(0.12f), base.darker(0.2f)));
  if (p.has("inset")) c.fill(inner.outline(3), Paint(kBlack.withAlpha(0.3f)));
}

void patch(Canvas& c, const Params& p) {
  c.fillAll(Paint(p.color("color", kWhite)));
}

void line(Canvas& c, const Params& p) {
  const Color color = p.color("color", kWhite);
  c.fill(Shape::rect(0, 0, W(c), H(c)), Paint([&](float x, float) {
           // Measures from the nearer end, so the line fades out over 15% of its width on both
           // sides. At width 200 the fade is 30 pixels long, and x = 15 gives half strength.
           const float edge = std::min(x, W(c) - x) / (W(c) * 0.15f);
           // Multiplying by the colour's own alpha keeps a translucent colour translucent in the
           // middle of the line.
           return color.withAlpha(std::clamp(edge, 0.0f, 1.0f) * color.a);
         }));
}

void bar(Canvas& c, const Params& p) {
  const Color color = p.color("color", kWhite);
  // A radius above half the height is cut down to it, and the default is exactly that half, which
  // gives fully rounded ends.
  const float r = std::min(H(c) / 2, p.number("radius", H(c) / 2));
  c.fill(Shape::roundedRect(0, 0, W(c), H(c), r), Paint::vertical(0, H(c), color.lighter(0.3f), color.darker(0.2f)));
}

void leather(Canvas& c, const Params& p) {
  const Color base = p.color("color", Color::rgb(92, 50, 26));
  c.fillAll(Paint::vertical(0, H(c), base.lighter(0.15f), base.darker(0.3f)));
  c.grain(0.12f, 6, unsigned(p.integer("seed", 3)));
  const Paint stitch(Color::rgb(230, 190, 120).withAlpha(0.8f));
  // Dashes 7 pixels long start every 14 pixels, at 4, 18, 32 and so on, in one row near the top
  // and one near the bottom.
  for (float x = 4; x < W(c); x += 14) {
    c.fill(Shape::segment({x, 8}, {x + 7, 8}, 2), stitch);
    c.fill(Shape::segment({x, H(c) - 9}, {x + 7, H(c) - 9}, 2), stitch);
  }
  c.fill(Shape::rect(0, H(c) - 3, W(c), 3), Paint(art::kGold.darker(0.2f)));
}

void sidebar(Canvas& c, const Params&) {
  c.fillAll(Paint::linear({0, 0}, {W(c), 0}, Color::rgb(14, 28, 70), Color::rgb(28, 54, 120)));
  c.grain(0.05f, 10, 11);
  // The gold strip takes the last 6 pixels on the right, and its gradient runs across those pixels
  // alone.
  c.fill(Shape::rect(W(c) - 6, 0, 6, H(c)),
         Paint::linear({W(c) - 6, 0}, {W(c), 0}, art::kGold, art::kGold.darker(0.4f)));
}

void banner(Canvas& c, const Params& p) {
  const Color base = p.color("color", Color::rgb(170, 20, 40));
  const float w = W(c), h = H(c);
  // The gold shape is drawn first and the coloured one is inset by 4 pixels on all four sides. At
  // height 100 they span 12 to 88 and 16 to 84, which leaves an even gold rim.
  c.fill(Shape::roundedRect(2, h * 0.12f, w - 4, h * 0.76f, h * 0.2f), Paint(art::kGold.darker(0.2f)));
  c.fill(Shape::roundedRect(6, h * 0.12f + 4, w - 12, h * 0.76f - 8, h * 0.16f),
         Paint::vertical(h * 0.12f, h * 0.88f, base.lighter(0.2f), base.darker(0.25f)));
  const Color shadow = kBlack.withAlpha(0.6f);
  drawTextCentred(c, p.text("text"), p.text("face", "DejaVuSerif-Bold"), w / 2, h / 2, w * 0.86f, h * 0.5f,
                  Paint::vertical(h * 0.25f, h * 0.75f, Color::rgb(255, 246, 190), art::kGold), &shadow);
}

// Draws lettering with no background of its own. The gradient runs from 20% to 80% of the height,
// where the text lies, so the letters show both colours.
void words(Canvas& c, const Params& p) {
  const Color top = p.color("color", Color::rgb(255, 240, 150));
  const Color bottom = p.color("color2", Color::rgb(230, 140, 10));
  const Color shadow = p.color("shadow", Color::rgb(90, 30, 0));
  drawTextCentred(c, p.text("text"), p.text("face", "DejaVuSans-Bold"), W(c) / 2, H(c) / 2, W(c) * 0.94f, H(c) * 0.8f,
                  Paint::vertical(H(c) * 0.2f, H(c) * 0.8f, top, bottom), &shadow);
}

void coin(Canvas& c, const Params& p) {
  const int stack = p.integer("stack", 1);
  // A further coin adds 0.36 r, or 18% of a coin's diameter, to the height of the stack. Three
  // coins on a canvas 100 x 136 give 136 / 1.36 = 100, so r is 49.
  const float r = std::min(W(c), H(c) / (1 + 0.18f * (stack - 1))) / 2 - 1;
  // Counts down so that the bottom coin is painted last and overlaps the ones above it.
  for (int i = stack - 1; i >= 0; --i) art::coin(c, W(c) / 2, H(c) - r - 1 - i * r * 0.36f, r);
}

void circle(Canvas& c, const Params& p) {
  c.fill(Shape::circle(W(c) / 2, H(c) / 2, std::min(W(c), H(c)) / 2 - 0.5f), Paint(p.color("color", kWhite)));
}

void ring(Canvas& c, const Params& p) {
  const float thickness = p.number("thickness", 8);
  // Half the band lies outside r, so that half and one spare pixel are taken off. On a 100-pixel
  // canvas with thickness 8, r is 45 and the band reaches 49.
  const float r = std::min(W(c), H(c)) / 2 - thickness / 2 - 1;
  const Color color = p.color("color", art::kGold);
  c.fill(Shape::ring(W(c) / 2, H(c) / 2, r, thickness),
         Paint::linear({0, 0}, {W(c), H(c)}, color.lighter(0.35f), color.darker(0.3f)));
}

void bars(Canvas& c, const Params& p) {
  const int lit = p.integer("level", 3);
  // Three bars and four equal gaps fill the width: at 100 pixels the gap is 10, a bar is 20 wide,
  // and they start at 10, 40 and 70.
  const float gap = W(c) / 10, bw = (W(c) - gap * 4) / 3;
  for (int i = 0; i < 3; ++i) {
    // The bars stand on the bottom edge at 40%, 70% and 100% of the height. Those beyond the level
    // are drawn faintly rather than left out.
    const float bh = H(c) * (0.4f + 0.3f * i);
    c.fill(Shape::roundedRect(gap + i * (bw + gap), H(c) - bh, bw, bh, 1.5f), Paint(kWhite), i < lit ? 1.0f : 0.3f);
  }
}

// One look draws the separate pieces of a slider, chosen by "part".
void slider(Canvas& c, const Params& p) {
  const std::string part = p.text("part", "track");
  const float w = W(c), h = H(c);
  if (part == "track") {
    c.fill(Shape::roundedRect(0, 0, w, h, h / 2), Paint(Color::rgb(10, 18, 40)));
    // Both the inset and the reduction in radius are 3, so the dark rim keeps the same width
    // around the rounded ends.
    c.fill(Shape::roundedRect(3, 3, w - 6, h - 6, h / 2 - 3),
           Paint::vertical(0, h, Color::rgb(30, 40, 70), Color::rgb(60, 76, 120)));
  } else if (part == "fill") {
    c.fill(Shape::roundedRect(0, 0, w, h, h / 2),
           Paint::vertical(0, h, Color::rgb(120, 230, 110), Color::rgb(30, 150, 40)));
  } else if (part == "knob") {
    const float r = std::min(w, h) / 2 - 1;
    art::plate(c, {w / 2 - r, h / 2 - r, w / 2 + r, h / 2 + r}, r, art::kGold);
  } else {  // arrow
    // Reached by "arrow" and by any other unlisted part; the triangle points down.
    c.fill(Shape::polygon({{w * 0.1f, h * 0.2f}, {w * 0.9f, h * 0.2f}, {w * 0.5f, h * 0.85f}}), Paint(art::kGold));
  }
}

void checkbox(Canvas& c, const Params& p) {
  const float w = W(c), h = H(c);
  c.fill(Shape::roundedRect(1, 1, w - 2, h - 2, w * 0.18f), Paint(Color::rgb(240, 240, 240)));
  c.fill(Shape::roundedRect(1, 1, w - 2, h - 2, w * 0.18f).outline(3), Paint(Color::rgb(90, 90, 110)));
  if (p.has("checked")) art::icon(c, "check", w / 2, h / 2, w * 0.8f, Paint(Color::rgb(30, 160, 50)));
}

void checkMark(Canvas& c, const Params& p) {
  art::icon(c, "check", W(c) / 2, H(c) / 2, std::min(W(c), H(c)) * 0.9f,
            Paint(p.color("color", Color::rgb(60, 200, 70))));
}

void bubble(Canvas& c, const Params& p) {
  // A value other than "left" puts the tail on the right.
  const bool left = p.text("side", "left") == "left";
  const float w = W(c), h = H(c), tail = h * 0.18f;
  const Color fill = p.color("color", Color::rgb(252, 252, 246));
  // Leaves the bottom strip free for the tail. At height 100 the tail is 18 and the body ends at
  // 82.
  Shape body = Shape::roundedRect(1, 1, w - 2, h - tail - 1, 18);
  const float tx = left ? w * 0.25f : w * 0.75f;
  // The tail starts 4 pixels inside the body so that the two join without a gap, and its tip leans
  // towards the chosen side.
  body = body.unite(Shape::polygon(
      {{tx - tail * 0.6f, h - tail - 4}, {tx + tail * 0.6f, h - tail - 4}, {tx + (left ? -tail : tail), h - 1}}));
  // The outline is the joined shape grown by 1.5 pixels and painted underneath, so no border line
  // crosses the place where the tail meets the body.
  c.fill(body.grow(1.5f), Paint(Color::rgb(120, 120, 130)));
  c.fill(body, Paint(fill));
}

void star(Canvas& c, const Params& p) {
  art::star(c, W(c) / 2, H(c) / 2, std::min(W(c), H(c)) / 2 - 2, !p.has("empty"));
}

void stars(Canvas& c, const Params& p) {
  const int count = 5, lit = p.integer("lit", 0);
  // A star must fit both a fifth of the width and the full height: 250 x 40 gives min(50, 40) / 2
  // - 1 = 19.
  const float r = std::min(W(c) / count, H(c)) / 2 - 1;
  for (int i = 0; i < count; ++i) art::star(c, W(c) * (i + 0.5f) / count, H(c) / 2, r, i < lit);
}

void chest(Canvas& c, const Params&) {
  const float w = W(c), h = H(c);
  const Color wood = Color::rgb(130, 70, 30);
  // Painted from back to front: glow, coins, box, lid, then the gold fittings. Changing the order
  // would put the coins in front of the chest.
  c.fillSoft(Shape::ellipse(w / 2, h * 0.45f, w * 0.36f, h * 0.3f), Paint(Color::rgb(255, 220, 90)), 16, 0.8f);
  // The remainder i % 3 lifts the coins by 0, 4% or 8% of the height in turn, so the heap looks
  // uneven.
  for (int i = 0; i < 7; ++i) art::coin(c, w * (0.28f + 0.075f * i), h * (0.5f - 0.04f * (i % 3)), w * 0.08f);
  c.fill(Shape::roundedRect(w * 0.12f, h * 0.52f, w * 0.76f, h * 0.42f, 8),
         Paint::vertical(h * 0.5f, h, wood.lighter(0.2f), wood.darker(0.3f)));
  c.fill(Shape::polygon({{w * 0.12f, h * 0.1f}, {w * 0.88f, h * 0.1f}, {w * 0.82f, h * 0.36f}, {w * 0.18f, h * 0.36f}}),
         Paint::vertical(0, h * 0.4f, wood.lighter(0.1f), wood.darker(0.2f)));
  for (float x : {0.2f, 0.76f}) c.fill(Shape::rect(w * x, h * 0.52f, w * 0.06f, h * 0.42f), Paint(art::kGold));
  c.fill(Shape::roundedRect(w * 0.44f, h * 0.56f, w * 0.12f, h * 0.14f, 3), Paint(art::kGold));
}

void glow(Canvas& c, const Params& p) {
  const Color color = p.color("color", Color::rgb(90, 255, 120));
  // The inset is the room left for the glow to spread outwards, and the default radius, band width
  // and softness scale with it. On a 100-pixel canvas it is 20.
  const float inset = p.number("inset", std::min(W(c), H(c)) * 0.2f);
  const Shape core =
      Shape::roundedRect(inset, inset, W(c) - 2 * inset, H(c) - 2 * inset, p.number("radius", inset * 0.5f));
  c.fillSoft(core.outline(inset * 0.3f), Paint(color), inset * 1.4f);
  c.fill(core.outline(3), Paint(color.lighter(0.5f)));
}

void glowDisc(Canvas& c, const Params& p) {
  const float r = std::min(W(c), H(c)) / 2;
  // The outer colour is the same one with zero alpha, so the disc fades to transparent without
  // shifting towards another hue.
  c.fill(Shape::circle(W(c) / 2, H(c) / 2, r),
         Paint::radial({W(c) / 2, H(c) / 2}, r, p.color("color", kWhite), p.color("color", kWhite).withAlpha(0)));
}

void dot(Canvas& c, const Params& p) {
  const float r = std::min(W(c), H(c)) / 2 - 1;
  // An empty dot is a faint white one, so it keeps its place in a row of page dots.
  c.fill(Shape::circle(W(c) / 2, H(c) / 2, r), Paint(p.has("empty") ? Color::rgb(255, 255, 255, 0.35f) : kWhite));
}

void pointer(Canvas& c, const Params& p) {
  const float w = W(c), h = H(c);
  const Color color = p.color("color", Color::rgb(220, 30, 40));
  // The circle's diameter equals the triangle's top edge, both 80% of the width and at the same
  // height, so their union forms a drop that points down.
  const Shape tip = Shape::polygon({{w * 0.1f, h * 0.3f}, {w * 0.9f, h * 0.3f}, {w * 0.5f, h * 0.98f}})
                        .unite(Shape::circle(w / 2, h * 0.3f, w * 0.4f));
  c.fill(tip.grow(2), Paint(art::kGold.darker(0.3f)));
  c.fill(tip, Paint::vertical(0, h, color.lighter(0.3f), color.darker(0.3f)));
  c.fill(Shape::circle(w / 2, h * 0.3f, w * 0.14f), Paint(art::kGold));
}

void medallion(Canvas& c, const Params& p) {
  const float r = std::min(W(c), H(c)) / 2 - 2;
  art::plate(c, {W(c) / 2 - r, H(c) / 2 - r, W(c) / 2 + r, H(c) / 2 + r}, r, p.color("color", Color::rgb(200, 30, 40)),
             p.has("pressed"));
  // The icon and the text are independent, and both are centred, so giving both draws the text
  // over the icon.
  if (p.has("icon")) art::icon(c, p.text("icon"), W(c) / 2, H(c) / 2, r * 1.1f, Paint(kWhite));
  if (p.has("text")) {
    const Color shadow = kBlack.withAlpha(0.6f);
    drawTextCentred(c, p.text("text"), art::kBoldFace, W(c) / 2, H(c) / 2, r * 1.6f, r * 0.7f, Paint(kWhite), &shadow);
  }
}

void progressRing(Canvas& c, const Params& p) {
  const float thickness = p.number("thickness", 10);
  const float r = std::min(W(c), H(c)) / 2 - thickness / 2 - 1;
  // The gradient's radius goes past the ring, so the band shows only its outer part. With r = 44
  // and thickness 10, the band from 39 to 49 covers about 72% to 91% of a radius of 54.
  c.fill(Shape::ring(W(c) / 2, H(c) / 2, r, thickness),
         Paint::radial({W(c) / 2, H(c) / 2}, r + thickness, Color::rgb(160, 255, 140), Color::rgb(30, 170, 60)));
}

void largeLogo(Canvas& c, const Params& p) {
  const float w = W(c), h = H(c);
  c.fillSoft(Shape::ellipse(w / 2, h / 2, w * 0.45f, h * 0.42f), Paint(Color::rgb(255, 210, 80)), 30, 0.18f);
  for (int i = 0; i < 3; ++i) {
    // The chips stand at 30%, 50% and 70% of the width, with the red one in the middle.
    const float x = w * (0.3f + 0.2f * i);
    art::chip(c, x, h * 0.28f, h * 0.17f, i == 1 ? Color::rgb(200, 30, 40) : Color::rgb(30, 90, 200));
  }
  const Color shadow = Color::rgb(60, 20, 0);
  drawTextCentred(c, p.text("text", "QUORVIN"), "DejaVuSerif-Bold", w / 2, h * 0.62f, w * 0.9f, h * 0.34f,
                  Paint::vertical(h * 0.45f, h * 0.8f, Color::rgb(255, 248, 200), art::kGold.darker(0.1f)), &shadow);
  drawTextCentred(c, p.text("subtitle", "CASINO"), art::kBoldFace, w / 2, h * 0.88f, w * 0.5f, h * 0.14f,
                  Paint(kWhite));
}

}  // namespace

// Maps look names to the painters above; a new look needs an entry here as well as its function.
// The table is built on the first call, which the language makes safe across threads, and the
// reference stays valid afterwards.
const std::vector<Entry>& interfaceLooks() {
  static const std::vector<Entry> entries = {
      {"button", button},
      {"round_button", roundButton},
      {"icon", icon},
      {"panel", panel},
      {"patch", patch},
      {"line", line},
      {"bar", bar},
      {"leather", leather},
      {"sidebar", sidebar},
      {"banner", banner},
      {"words", words},
      {"coin", coin},
      {"circle", circle},
      {"ring", ring},
      {"bars", bars},
      {"slider", slider},
      {"checkbox", checkbox},
      {"check_mark", checkMark},
      {"bubble", bubble},
      {"star", star},
      {"stars", stars},
      {"chest", chest},
      {"glow", glow},
      {"glow_disc", glowDisc},
      {"dot", dot},
      {"pointer", pointer},
      {"medallion", medallion},
      {"progress_ring", progressRing},
      {"large_logo", largeLogo},
  };
  return entries;
}

}  // namespace assetgen::painters
