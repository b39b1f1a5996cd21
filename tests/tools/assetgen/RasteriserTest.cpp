/*
 * Draws simple shapes on small canvases and probes single pixels to check coverage, blending,
 * clipping, rotation and colour parsing. Coordinates have y pointing down, and pixel n spans n to
 * n + 1, so its centre lies at n + 0.5. The expected values below follow from that half-pixel
 * offset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tools/assetgen/Canvas.h"

namespace assetgen {
namespace {

// An inclusive alpha range for one pixel. Equal bounds demand an exact value; a wider range suits
// edge pixels that are partly covered.
struct Probe {
  const char* what;
  int x, y;
  float minAlpha, maxAlpha;
};

void expectProbes(const Canvas& canvas, std::initializer_list<Probe> probes) {
  for (const Probe& p : probes) {
    const float alpha = canvas.pixel(p.x, p.y).a;
    EXPECT_GE(alpha, p.minAlpha) << p.what << " at " << p.x << "," << p.y;
    EXPECT_LE(alpha, p.maxAlpha) << p.what << " at " << p.x << "," << p.y;
  }
}

TEST(Rasteriser, ShapesCoverTheirPixelsAndAntiAliasTheirEdges) {
  Canvas rounded(40, 40);
  rounded.fill(Shape::roundedRect(0, 0, 40, 40, 10), Paint(kWhite));
  expectProbes(rounded, {{"centre", 20, 20, 1, 1},
                         {"straight edge", 0, 20, 1, 1},
                         {"cut-off corner", 0, 0, 0, 0},
                         {"corner arc", 3, 2, 0.05f, 0.95f}});

  Canvas disc(21, 21);
  // The centre 10.5 is the middle of pixel 10. Pixel 18 has its middle at 18.5, exactly 8 from the
  // centre, so the rim cuts it roughly in half.
  disc.fill(Shape::circle(10.5f, 10.5f, 8), Paint(kWhite));
  expectProbes(disc, {{"centre", 10, 10, 1, 1}, {"outside", 0, 0, 0, 0}, {"rim", 18, 10, 0.3f, 0.7f}});

  Canvas ring(41, 41);
  // The middle of pixel 35 is 15 from the centre, right on the ring's radius, while pixel 40 is 20
  // away.
  ring.fill(Shape::ring(20.5f, 20.5f, 15, 4), Paint(kWhite));
  expectProbes(ring, {{"hole", 20, 20, 0, 0}, {"band", 35, 20, 1, 1}, {"outside", 40, 20, 0, 0}});

  // A five-pointed star drawn as one self-crossing pentagram: the even-odd rule leaves the middle empty.
  Canvas pentagram(100, 100);
  std::vector<Point> points;
  for (int i = 0; i < 5; ++i) {
    // Starts at the top and turns 144 degrees each step, skipping a neighbouring corner every
    // time, which makes the outline cross itself.
    const float a = -std::numbers::pi_v<float> / 2 + i * 4 * std::numbers::pi_v<float> / 5;
    points.push_back({50 + 45 * std::cos(a), 50 + 45 * std::sin(a)});
  }
  pentagram.fill(Shape::polygon(points), Paint(kWhite));
  expectProbes(pentagram,
               {{"centre pentagon", 50, 52, 0, 0}, {"top point", 50, 12, 1, 1}, {"beside a point", 5, 5, 0, 0}});
}

TEST(Rasteriser, CombinedShapesAndSectors) {
  Canvas canvas(60, 60);
  canvas.fill(Shape::rect(0, 0, 60, 60).subtract(Shape::circle(30, 30, 10)), Paint(kWhite));
  expectProbes(canvas, {{"cut-out", 30, 30, 0, 0}, {"kept", 5, 5, 1, 1}});

  // A sector from 0 to 90 degrees clockwise (y down) covers the lower-right quadrant only.
  Canvas sector(60, 60);
  // Pixel 42,42 lies about 17.7 from the centre, between the radii 5 and 28. Pixel 31,31 is about
  // 2.1 away and falls in the hole.
  sector.fill(Shape::annularSector(30, 30, 5, 28, 0, std::numbers::pi_v<float> / 2), Paint(kWhite));
  expectProbes(sector, {{"lower right", 42, 42, 1, 1}, {"upper right", 42, 18, 0, 0}, {"inner hole", 31, 31, 0, 0}});
}

TEST(Rasteriser, GradientsBlendingAndClipping) {
  Canvas canvas(100, 10);
  // The colour depends on x alone. Pixel 50 has its middle at 50.5, so red is about 0.495 there.
  canvas.fillAll(Paint::linear({0, 0}, {100, 0}, Color{1, 0, 0, 1}, Color{0, 0, 1, 1}));
  EXPECT_NEAR(canvas.pixel(0, 5).r, 1.0f, 0.02f);
  EXPECT_NEAR(canvas.pixel(99, 5).b, 1.0f, 0.02f);
  EXPECT_NEAR(canvas.pixel(50, 5).r, 0.5f, 0.03f);

  // Half-transparent white over opaque black gives mid grey, still opaque.
  Canvas over(4, 4);
  over.fillAll(Paint(kBlack));
  over.fillAll(Paint(kWhite.withAlpha(0.5f)));
  EXPECT_NEAR(over.pixel(1, 1).r, 0.5f, 0.01f);
  EXPECT_FLOAT_EQ(over.pixel(1, 1).a, 1.0f);

  Canvas clipped(20, 20);
  clipped.fillAll(Paint(kWhite));
  clipped.clipTo(Shape::rect(0, 0, 10, 20));
  EXPECT_FLOAT_EQ(clipped.pixel(5, 5).a, 1.0f);
  EXPECT_FLOAT_EQ(clipped.pixel(15, 5).a, 0.0f);
}

TEST(Rasteriser, RotatedDrawingTurnsClockwise) {
  // A marker on the right of a small picture lands below the centre after a quarter turn clockwise.
  Canvas marker(21, 21);
  // The marker's middle is 7.5 right of the picture's centre at 10.5. After the turn it is 7.5
  // below 20.5, at y 28; without a turn it would cover pixel 28,20 instead.
  marker.fill(Shape::rect(16, 9, 4, 3), Paint(kWhite));
  Canvas target(41, 41);
  target.drawRotated(marker, 20.5f, 20.5f, std::numbers::pi_v<float> / 2);
  EXPECT_GT(target.pixel(20, 28).a, 0.9f);
  EXPECT_EQ(target.pixel(28, 20).a, 0.0f);
}

TEST(Rasteriser, ColourParsing) {
  // The last byte is alpha: 40 is 64, and 64 / 255 is about 0.25.
  const Color c = Color::parse("#ff800040");
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_NEAR(c.g, 0.5f, 0.01f);
  EXPECT_NEAR(c.a, 0.25f, 0.01f);
  // Empty, no leading #, wrong length, and digits that are not hexadecimal.
  for (const char* bad : {"", "ff8000", "#ff80", "#gg0000"}) {
    const Color fallback = Color::parse(bad);
    EXPECT_EQ(fallback.g, 0.0f) << bad;  // magenta shows the mistake
    EXPECT_EQ(fallback.r, 1.0f) << bad;
  }
}

}  // namespace
}  // namespace assetgen
