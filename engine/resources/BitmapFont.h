#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/resources/Font.h"
#include "engine/resources/Texture2D.h"

namespace engine {

class FileUtils;
class TextureCache;

// A bitmap font in AngelCode's text format (.fnt): line height, base line, pages, glyphs with
// their advances and offsets, kerning pairs. The page pictures lie beside the .fnt file.
class BitmapFont : public Font {
 public:
  static constexpr size_t kMaxBytes = size_t{4} << 20;

  struct Char {
    int x = 0, y = 0, width = 0, height = 0;
    int xOffset = 0, yOffset = 0, xAdvance = 0;
    int page = 0;
  };

  // Parses the text; null (logged, naming `source`) when it is truncated, inconsistent (counts
  // that do not match, glyphs outside their page, pages that do not exist) or too large. Page
  // textures are not loaded.
  static BitmapFont* createWithDescription(std::string_view description, std::string_view source = "font");
  // Parses the .fnt file and loads its pages through `textures`, from the .fnt's own folder;
  // null when either fails.
  static BitmapFont* createWithFile(const std::string& fullPath, const FileUtils& files, TextureCache& textures);

  float getLineHeight() const override { return static_cast<float>(lineHeight_); }
  bool getGlyph(uint32_t codePoint, GlyphInfo& glyph) const override;
  float getKerning(uint32_t first, uint32_t second) const override;

  const std::string& getFace() const { return face_; }
  int getSize() const { return size_; }
  int getBase() const { return base_; }
  int getScaleW() const { return scaleW_; }
  int getScaleH() const { return scaleH_; }
  const std::vector<std::string>& getPageFiles() const { return pageFiles_; }
  Texture2D* getPageTexture(int page) const;
  const Char* findChar(uint32_t codePoint) const;
  size_t getCharCount() const { return chars_.size(); }
  size_t getKerningCount() const { return kernings_.size(); }

 private:
  class Parser;
  BitmapFont() = default;

  static uint64_t kerningKey(uint32_t first, uint32_t second) { return uint64_t{first} << 32 | second; }
  void indexForLayout();

  std::string face_;
  int size_ = 0;
  int lineHeight_ = 0;
  int base_ = 0;
  int scaleW_ = 0;
  int scaleH_ = 0;
  std::vector<std::string> pageFiles_;
  std::vector<RefPtr<Texture2D>> pages_;
  std::unordered_map<uint32_t, Char> chars_;
  std::unordered_map<uint64_t, int> kernings_;
  // Layout asks for every letter of every label: Latin-1 glyphs are found without hashing, and
  // letters that start no kerning pair skip the pair lookup.
  static constexpr uint32_t kDirect = 256;
  std::array<const Char*, kDirect> direct_{};
  std::bitset<kDirect> startsPair_;
};

}  // namespace engine
