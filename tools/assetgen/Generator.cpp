/*
 * Turns a parsed manifest group into files on disk. generate() builds the sheets one after
 * another, then renders the other assets side by side on a pool of threads and gathers the
 * relative paths of what was written. A pack group goes to the staging folder and is then zipped,
 * while other groups land directly in Resources. The stamp comes last, once the earlier steps have
 * succeeded. Parallel jobs report through a slot of their own, so the results need no lock.
 */
#include "tools/assetgen/Generator.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <functional>
#include <sstream>
#include <thread>

#include "engine/base/Log.h"
#include "tools/assetgen/AtlasPacker.h"
#include "tools/assetgen/Files.h"
#include "tools/assetgen/FontBaker.h"
#include "tools/assetgen/ImageEncoder.h"
#include "tools/assetgen/Mp3Encoder.h"
#include "tools/assetgen/Painters.h"
#include "tools/assetgen/SheetWriter.h"
#include "tools/assetgen/Synth.h"
#include "tools/assetgen/Typeface.h"
#include "tools/assetgen/ZipWriter.h"

namespace assetgen {
namespace {

// The size check comes first because the subtraction is unsigned and would wrap for a text shorter
// than the suffix. The comparison is case-sensitive.
bool endsWith(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Returns null when no painter knows the look, and both callers turn that into a failure. For a
// frame read from a list, the logged line number is the one in that list.
std::unique_ptr<Canvas> draw(const Asset& asset) {
  auto canvas = std::make_unique<Canvas>(asset.width, asset.height);
  if (!Painters::paint(asset.look, *canvas, asset.params)) {
    engine::log(engine::LogLevel::Error, "line %d: %s has an unknown look %s", asset.line, asset.path.c_str(),
                asset.look.c_str());
    return nullptr;
  }
  return canvas;
}

// Runs work(0..count-1) on as many threads as the machine has cores.
void parallelFor(size_t count, const std::function<void(size_t)>& work) {
  // hardware_concurrency() may return 0 when the count is unknown, hence the floor of 1. Three
  // jobs on eight cores start three threads, and zero jobs start none.
  const size_t threads = std::min<size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  for (size_t t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      // The atomic increment hands an index to exactly one thread, so a slow job does not hold up
      // the others. The order in which jobs finish is not fixed.
      for (size_t i = next++; i < count; i = next++) work(i);
    });
  }
  // Joining here keeps the captured references valid for the workers and lets the caller read the
  // results as soon as this returns.
  for (std::thread& thread : pool) thread.join();
}

}  // namespace

Generator::Generator(std::filesystem::path assets, std::filesystem::path build)
    : assets_(std::move(assets)), build_(std::move(build)) {}

std::filesystem::path Generator::packPath(const Group& group) const {
  return build_ / "packs" / std::to_string(group.packVersion) / (group.packName + ".zip");
}

std::filesystem::path Generator::stampPath(const Group& group) const {
  return build_ / "assetgen" / (group.name + ".stamp");
}

// Appends to frames, so frames from the manifest keep their place before the listed ones. Blank
// lines and lines starting with '#' are skipped, and a malformed line ends the reading with false.
bool Generator::framesFromList(const Sheet& sheet, std::vector<Asset>& frames) const {
  std::string text;
  if (!readFile(assets_ / sheet.source, text)) return false;
  std::istringstream lines(text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    std::istringstream words(line);
    Asset frame;
    std::string description;
    if (!(words >> frame.path)) continue;
    if (frame.path[0] == '#') continue;
    if (!(words >> frame.width >> frame.height) || frame.width <= 0 || frame.height <= 0 || frame.width > 2048 ||
        frame.height > 2048) {
      engine::log(engine::LogLevel::Error, "%s:%d: expected: name width height description", sheet.source.c_str(),
                  number);
      return false;
    }
    // The rest of the line is the description, spaces included: "royale 300 200 High stakes table"
    // gives "High stakes table". It may be empty.
    std::getline(words >> std::ws, description);
    frame.kind = Asset::Kind::Frame;
    frame.look = "lobby_card";
    frame.line = number;
    frame.params.set("name", frame.path);
    frame.params.set("description", description);
    frames.push_back(std::move(frame));
  }
  return true;
}

// Draws the frames, packs them into one texture and writes that texture with a plist describing
// where each frame lies. A frame list that cannot be used skips the sheet with a warning but still
// returns true, so the group can go on.
bool Generator::sheet(const Sheet& sheet, const std::filesystem::path& root, std::vector<std::string>& written) {
  std::vector<Asset> frames = sheet.frames;
  if (!sheet.source.empty() && !framesFromList(sheet, frames)) {
    engine::log(engine::LogLevel::Warning, "no frame list %s: %s not drawn", sheet.source.c_str(), sheet.path.c_str());
    return true;
  }
  std::vector<std::unique_ptr<Canvas>> canvases(frames.size());
  // The vector already has its final size and a worker writes only to element i, so no lock is
  // needed.
  parallelFor(frames.size(), [&](size_t i) { canvases[i] = draw(frames[i]); });
  std::vector<PackedRect> sizes;
  for (size_t i = 0; i < frames.size(); ++i) {
    if (!canvases[i]) return false;
    sizes.push_back({0, 0, frames[i].width, frames[i].height});
  }
  AtlasLayout layout;
  if (!AtlasPacker(2048, 2).pack(sizes, layout)) {
    engine::log(engine::LogLevel::Error, "%s: the frames do not fit 2048 x 2048", sheet.path.c_str());
    return false;
  }
  Canvas atlas(layout.width, layout.height);
  std::vector<SheetFrame> entries;
  for (size_t i = 0; i < frames.size(); ++i) {
    // Canvases, frames and packed rectangles are matched by index, so the sizes must be handed to
    // the packer in frame order.
    const PackedRect& r = layout.rects[i];
    atlas.draw(*canvases[i], r.x, r.y);
    entries.push_back({frames[i].path, r.x, r.y, r.width, r.height});
  }
  const std::filesystem::path plist = root / sheet.path;
  std::filesystem::path texture = plist;
  // "ui/common.plist" gets its texture at "ui/common.png". The plist is given the bare file name,
  // without the folder.
  texture.replace_extension(".png");
  const std::string textureName = texture.filename().string();
  if (!writeFile(texture, ImageEncoder::png(atlas)) ||
      !writeFile(plist, SheetWriter::render(entries, textureName, atlas.width(), atlas.height()))) {
    return false;
  }
  written.push_back(sheet.path);
  written.push_back(std::filesystem::path(sheet.path).replace_extension(".png").string());
  return true;
}

// Runs on worker threads, so it must touch no shared state beyond its own written list. Paths are
// recorded after their files are saved.
bool Generator::asset(const Asset& asset, const std::filesystem::path& root, std::vector<std::string>& written) {
  const std::filesystem::path target = root / asset.path;
  switch (asset.kind) {
    case Asset::Kind::Picture: {
      const std::unique_ptr<Canvas> canvas = draw(asset);
      if (!canvas) return false;
      const bool jpeg = endsWith(asset.path, ".jpg") || endsWith(asset.path, ".jpeg");
      if (!writeFile(target, jpeg ? ImageEncoder::jpeg(*canvas) : ImageEncoder::png(*canvas))) return false;
      break;
    }
    case Asset::Kind::Font: {
      FontBaker::Style style;
      style.face = asset.params.text("face", "DejaVuSans");
      style.size = asset.params.integer("size", 24);
      style.top = asset.params.color("color", kWhite);
      // Without "color2" the bottom colour equals the top one.
      style.bottom = asset.params.color("color2", style.top);
      style.shadow = asset.params.number("shadow", 0);
      style.extra = decodeUtf8(asset.params.text("extra"));
      std::filesystem::path page = target;
      page.replace_extension(".png");
      BakedFont baked;
      if (!FontBaker::bake(style, page.filename().string(), baked)) return false;
      // A font that lacks requested glyphs fails here, before its page or description is written.
      if (!baked.missing.empty()) {
        engine::log(engine::LogLevel::Error, "%s: %s lacks %zu of the glyphs", asset.path.c_str(), style.face.c_str(),
                    baked.missing.size());
        return false;
      }
      if (!writeFile(page, ImageEncoder::png(*baked.page)) || !writeFile(target, FntWriter::render(baked.font)))
        return false;
      // Records the page image; the font file itself is recorded after the switch, like the other
      // kinds.
      written.push_back(std::filesystem::path(asset.path).replace_extension(".png").string());
      break;
    }
    case Asset::Kind::Sound: {
      std::vector<float> samples;
      // The scratch path contains the asset's own path, so sounds with different paths rendered at
      // the same time get different scratch names.
      const std::string scratch = (build_ / "assetgen" / "scratch" / asset.path).string();
      if (!Synth::render(asset.look, asset.params, scratch, samples)) {
        engine::log(engine::LogLevel::Error, "%s: unknown sound recipe %s", asset.path.c_str(), asset.look.c_str());
        return false;
      }
      const std::vector<uint8_t> mp3 =
          Mp3Encoder::encode(samples, Synth::kSampleRate, asset.params.integer("kbps", 64));
      if (mp3.empty() || !writeFile(target, mp3)) return false;
      break;
    }
    case Asset::Kind::File: {
      std::string bytes;
      // typeface=NAME copies an installed open typeface (the system-font labels' faces) into the package.
      const std::filesystem::path source = asset.params.has("typeface")
                                               ? std::filesystem::path(typefacePath(asset.params.text("typeface")))
                                               : assets_ / asset.params.text("source", asset.path);
      // Data files other engineers author may not exist yet.
      if (asset.params.has("optional") && !std::filesystem::exists(source)) return true;
      if (!readFile(source, bytes)) {
        engine::log(engine::LogLevel::Error, "cannot read %s", source.c_str());
        return false;
      }
      if (!writeFile(target, bytes)) return false;
      break;
    }
    // Frames are drawn as part of their sheet, so neither kind is valid as a standalone asset.
    case Asset::Kind::Frame:
    case Asset::Kind::Sheet:
      return false;
  }
  written.push_back(asset.path);
  return true;
}

bool Generator::generate(const Group& group) {
  const std::filesystem::path root = group.isPack() ? stageDir() : resourcesDir();
  std::vector<std::string> written;
  bool ok = true;
  // The call stands left of && so that it still runs after an earlier failure, and one run reports
  // the problems of several sheets.
  for (const Sheet& s : group.sheets) ok = sheet(s, root, written) && ok;
  // Pictures, fonts and sounds are independent: render them side by side.
  std::vector<std::vector<std::string>> files(group.assets.size());
  // Holds char rather than bool because vector<bool> packs its flags into shared bytes, which
  // threads could not write independently.
  std::vector<char> done(group.assets.size(), 0);
  parallelFor(group.assets.size(), [&](size_t i) { done[i] = asset(group.assets[i], root, files[i]); });
  for (size_t i = 0; i < group.assets.size(); ++i) {
    ok = done[i] && ok;
    written.insert(written.end(), files[i].begin(), files[i].end());
  }
  // Files already written stay on disk, but a failed group gets no new zip or stamp.
  if (!ok) return false;
  // Sorting makes the order in the zip and the stamp independent of the order in the manifest.
  std::sort(written.begin(), written.end());
  if (group.isPack()) {
    std::vector<ZipWriter::Entry> entries;
    for (const std::string& file : written) entries.push_back({file, root / file});
    if (!ZipWriter::write(packPath(group), entries)) return false;
  }
  std::string stamp;
  for (const std::string& file : written) stamp += file + "\n";
  return writeFile(stampPath(group), stamp);
}

}  // namespace assetgen
