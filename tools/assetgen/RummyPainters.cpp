// Looks of the Rummy table's own art.
#include <algorithm>

#include "tools/assetgen/ArtKit.h"
#include "tools/assetgen/Painters.h"

namespace assetgen::painters {
namespace {

// An action-bar button drawn inside a clear margin: the bar's layout lays neighbouring buttons
// over each other's margins (SORT 11 points over GROUP, FINISH 20 over DISCARD), which leaves them
// side by side.
void barButton(Canvas& c, const Params& p) {
  const int margin = static_cast<int>(p.number("margin", 12));
  Canvas face(std::max(1, c.width() - 2 * margin), c.height());
  const float radius = p.number("radius", static_cast<float>(c.height()) * 0.3f);
  art::button(face, p.color("color", Color::rgb(40, 110, 210)), p.text("text"), p.has("pressed"), p.has("disabled"),
              radius);
  c.draw(face, margin, 0);
}

}  // namespace

const std::vector<Entry>& rummyLooks() {
  static const std::vector<Entry> entries = {{"rummy_bar_button", barButton}};
  return entries;
}

}  // namespace assetgen::painters
