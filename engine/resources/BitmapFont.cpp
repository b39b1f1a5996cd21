/*
 * Parses the text form of a bitmap font and answers glyph and kerning queries from the result.
 * Parser cuts the description into lines, Line splits each into a tag and its pairs, and the
 * values go straight into the font's private fields, with finish checking the whole at the end.
 * createWithDescription then builds the lookup shortcuts, and createWithFile adds the page
 * textures. The common line must come before page and char lines, because their ranges are checked
 * against the sizes and page count it gives.
 */
#include "engine/resources/BitmapFont.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <optional>

#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/TextureCache.h"

namespace engine {
namespace {

// These limits bound what a description can make the parser store, and they keep sums of two
// accepted values well inside an int.
constexpr int kMaxPages = 64;
constexpr int kMaxPageSide = 8192;
constexpr int kMaxMetric = 4096;
constexpr size_t kMaxChars = 65536;
constexpr size_t kMaxKernings = 1 << 20;
constexpr uint32_t kMaxCodePoint = 0x10ffff;

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// One line of the format: a tag, then key=value pairs, values bare or in double quotes.
class Line {
 public:
  // False when a quoted value has no closing quote.
  bool parse(std::string_view text) {
    // Line is reused for each line of a description, so the previous tag and pairs are dropped
    // first. The new ones are views into the text, which has to outlive them.
    tag_ = {};
    pairs_.clear();
    size_t i = 0;
    const auto skipBlanks = [&] {
      while (i < text.size() && isBlank(text[i])) ++i;
    };
    skipBlanks();
    const size_t tagStart = i;
    while (i < text.size() && !isBlank(text[i])) ++i;
    tag_ = text.substr(tagStart, i - tagStart);
    // For face="My Font" size=32 this stores face with My Font and size with 32: quotes let a
    // value hold blanks. A key without '=' is stored with an empty value.
    while (true) {
      skipBlanks();
      if (i >= text.size()) return true;
      const size_t keyStart = i;
      while (i < text.size() && !isBlank(text[i]) && text[i] != '=') ++i;
      const std::string_view key = text.substr(keyStart, i - keyStart);
      std::string_view value;
      if (i < text.size() && text[i] == '=') {
        ++i;
        if (i < text.size() && text[i] == '"') {
          const size_t close = text.find('"', i + 1);
          if (close == std::string_view::npos) return false;
          value = text.substr(i + 1, close - i - 1);
          i = close + 1;
        } else {
          const size_t valueStart = i;
          while (i < text.size() && !isBlank(text[i])) ++i;
          value = text.substr(valueStart, i - valueStart);
        }
      }
      pairs_.emplace_back(key, value);
    }
  }

  std::string_view tag() const { return tag_; }

  // With a repeated key the first pair wins. A key that is present but empty gives an empty view,
  // not nullopt.
  std::optional<std::string_view> text(std::string_view key) const {
    for (const auto& [name, value] : pairs_) {
      if (name == key) return value;
    }
    return std::nullopt;
  }

  // The value as a whole integer within [low, high], or nothing.
  std::optional<int> integer(std::string_view key, int low, int high) const {
    const auto value = text(key);
    if (!value) return std::nullopt;
    int number = 0;
    const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), number);
    // Requiring the parse to reach the end of the value refuses "12px" as well as "px"; a number
    // too big for int comes back as an error.
    if (error != std::errc() || end != value->data() + value->size() || number < low || number > high) {
      return std::nullopt;
    }
    return number;
  }

 private:
  std::string_view tag_;
  std::vector<std::pair<std::string_view, std::string_view>> pairs_;
};

}  // namespace

// Fills the font it is given while it reads, so after a failure the font is half filled and
// createWithDescription releases it. The first bad line ends the parse.
class BitmapFont::Parser {
 public:
  Parser(BitmapFont& font, std::string_view source) : font_(font), source_(source) {}

  bool parse(std::string_view description) {
    if (description.size() > kMaxBytes)
      return fail("it is %zu bytes, more than the %zu allowed", description.size(), kMaxBytes);
    size_t lineNumber = 0;
    while (!description.empty()) {
      const size_t end = description.find('\n');
      // Without a newline, end is npos and substr takes all that remains, so a last line needs no
      // line break.
      const std::string_view text = description.substr(0, end);
      description.remove_prefix(end == std::string_view::npos ? description.size() : end + 1);
      ++lineNumber;
      if (!line_.parse(text)) return fail("line %zu has an unterminated quote", lineNumber);
      if (!parseLine())
        return fail("line %zu (%.*s) is not valid", lineNumber, static_cast<int>(line_.tag().size()),
                    line_.tag().data());
    }
    return finish();
  }

  // Returns false so that callers can log and leave in one statement. The format argument counts
  // as the second one because of the implicit this; reasons longer than the buffer are cut off.
  [[gnu::format(printf, 2, 3)]] bool fail(const char* format, ...) {
    char reason[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(reason, sizeof reason, format, arguments);
    va_end(arguments);
    log(LogLevel::Error, "BitmapFont: %.*s is not a usable font: %s", static_cast<int>(source_.size()), source_.data(),
        reason);
    return false;
  }

 private:
  bool parseLine() {
    const std::string_view tag = line_.tag();
    if (tag == "info") return parseInfo();
    if (tag == "common") return parseCommon();
    if (tag == "page") return haveCommon_ && parsePage();
    if (tag == "chars") return parseCount(declaredChars_, kMaxChars);
    if (tag == "char") return haveCommon_ && parseChar();
    if (tag == "kernings") return parseCount(declaredKernings_, kMaxKernings);
    if (tag == "kerning") return parseKerning();
    // Blank lines end here too, with an empty tag.
    return true;  // tags we do not use
  }

  bool parseInfo() {
    if (auto face = line_.text("face")) font_.face_ = std::string(*face);
    // The size is optional, but one that is present and malformed fails the line.
    if (line_.text("size")) {
      const auto number = line_.integer("size", -kMaxMetric, kMaxMetric);
      if (!number) return false;
      font_.size_ = *number;
    }
    return true;
  }

  bool parseCommon() {
    // A second common line could change the sizes that earlier glyphs were checked against, so it
    // is refused.
    if (haveCommon_) return false;
    const auto lineHeight = line_.integer("lineHeight", 1, kMaxMetric);
    const auto base = line_.integer("base", 0, kMaxMetric);
    const auto scaleW = line_.integer("scaleW", 1, kMaxPageSide);
    const auto scaleH = line_.integer("scaleH", 1, kMaxPageSide);
    const auto pages = line_.integer("pages", 1, kMaxPages);
    if (!lineHeight || !base || !scaleW || !scaleH || !pages) return false;
    font_.lineHeight_ = *lineHeight;
    font_.base_ = *base;
    font_.scaleW_ = *scaleW;
    font_.scaleH_ = *scaleH;
    // One empty name per page: an empty entry marks a page not yet named, which parsePage and
    // finish rely on.
    font_.pageFiles_.assign(static_cast<size_t>(*pages), std::string());
    haveCommon_ = true;
    return true;
  }

  bool parsePage() {
    const auto id = line_.integer("id", 0, static_cast<int>(font_.pageFiles_.size()) - 1);
    const auto file = line_.text("file");
    // The file comes from a downloaded pack: it has to stay beside the .fnt.
    if (!id || !file || !FileUtils::isSafeRelativePath(*file) || !font_.pageFiles_[*id].empty()) return false;
    // The name cannot be empty, since isSafeRelativePath refuses that, so the slot now counts as
    // taken and a second page line with this id fails.
    font_.pageFiles_[*id] = std::string(*file);
    return true;
  }

  bool parseCount(std::optional<size_t>& count, size_t limit) {
    const auto declared = line_.integer("count", 0, static_cast<int>(limit));
    // A count that is already set means a repeated line, which is refused.
    if (!declared || count) return false;
    count = static_cast<size_t>(*declared);
    return true;
  }

  bool parseChar() {
    // Counts lines rather than distinct ids, so repeated ids cannot get past the limit.
    if (++charLines_ > kMaxChars) return false;
    const auto id = line_.integer("id", 0, static_cast<int>(kMaxCodePoint));
    const auto x = line_.integer("x", 0, font_.scaleW_);
    const auto y = line_.integer("y", 0, font_.scaleH_);
    const auto width = line_.integer("width", 0, font_.scaleW_);
    const auto height = line_.integer("height", 0, font_.scaleH_);
    const auto xOffset = line_.integer("xoffset", -kMaxMetric, kMaxMetric);
    const auto yOffset = line_.integer("yoffset", -kMaxMetric, kMaxMetric);
    const auto xAdvance = line_.integer("xadvance", -kMaxMetric, kMaxMetric);
    // A missing page means page 0, while a page that is present but out of range or not a number
    // fails the line.
    const auto page = line_.text("page") ? line_.integer("page", 0, static_cast<int>(font_.pageFiles_.size()) - 1)
                                         : std::optional<int>(0);
    if (!id || !x || !y || !width || !height || !xOffset || !yOffset || !xAdvance || !page) return false;
    // Each value was checked alone; the sum keeps the glyph inside its page. With scaleW 256 and x
    // 250, a width of 6 fits and 7 is refused.
    if (*x + *width > font_.scaleW_ || *y + *height > font_.scaleH_) return false;
    // A repeated id overwrites the earlier glyph, yet both lines count towards the declared total.
    font_.chars_[static_cast<uint32_t>(*id)] = Char{*x, *y, *width, *height, *xOffset, *yOffset, *xAdvance, *page};
    return true;
  }

  bool parseKerning() {
    if (++kerningLines_ > kMaxKernings) return false;
    const auto first = line_.integer("first", 0, static_cast<int>(kMaxCodePoint));
    const auto second = line_.integer("second", 0, static_cast<int>(kMaxCodePoint));
    const auto amount = line_.integer("amount", -kMaxMetric, kMaxMetric);
    if (!first || !second || !amount) return false;
    font_.kernings_[kerningKey(static_cast<uint32_t>(*first), static_cast<uint32_t>(*second))] = *amount;
    return true;
  }

  bool finish() {
    if (!haveCommon_) return fail("it has no common line");
    for (size_t page = 0; page < font_.pageFiles_.size(); ++page) {
      if (font_.pageFiles_[page].empty()) return fail("page %zu is not named", page);
    }
    if (charLines_ == 0) return fail("it has no glyphs");
    // The count is optional, and it is compared with the lines read, not with chars_.size(), which
    // is smaller when ids repeat.
    if (declaredChars_ && *declaredChars_ != charLines_) {
      return fail("it declares %zu glyphs and holds %zu", *declaredChars_, charLines_);
    }
    // An undeclared count falls back to the lines read and so passes; the dereference below is
    // reached only when a count was declared.
    if (declaredKernings_.value_or(kerningLines_) != kerningLines_) {
      return fail("it declares %zu kerning pairs and holds %zu", *declaredKernings_, kerningLines_);
    }
    return true;
  }

  BitmapFont& font_;
  std::string_view source_;
  Line line_;
  bool haveCommon_ = false;
  size_t charLines_ = 0;
  size_t kerningLines_ = 0;
  std::optional<size_t> declaredChars_;
  std::optional<size_t> declaredKernings_;
};

BitmapFont* BitmapFont::createWithDescription(std::string_view description, std::string_view source) {
  auto* font = new BitmapFont();
  if (!Parser(*font, source).parse(description)) {
    font->release();
    return nullptr;
  }
  // Runs once parsing is over, since direct_ keeps pointers to entries of chars_. Growth of an
  // unordered_map leaves such pointers valid, but erasing or replacing entries would not.
  font->indexForLayout();
  font->autorelease();
  return font;
}

void BitmapFont::indexForLayout() {
  for (const auto& [codePoint, glyph] : chars_) {
    if (codePoint < kDirect) direct_[codePoint] = &glyph;
  }
  for (const auto& [key, amount] : kernings_) {
    // Undoes kerningKey: for the pair 65, 86 the key is 65 << 32 | 86, and the shift gives back
    // 65.
    const uint64_t first = key >> 32;
    if (first < kDirect) startsPair_.set(first);
  }
}

BitmapFont* BitmapFont::createWithFile(const std::string& fullPath, const FileUtils& files, TextureCache& textures) {
  std::string description;
  if (!files.readFile(fullPath, description, kMaxBytes)) return nullptr;
  BitmapFont* font = createWithDescription(description, fullPath);
  if (!font) return nullptr;
  // "fonts/a.fnt" gives "fonts/". With no slash, npos + 1 wraps to 0 and the folder is empty.
  const std::string folder = fullPath.substr(0, fullPath.rfind('/') + 1);
  for (const std::string& file : font->pageFiles_) {
    Texture2D* texture = textures.addImage(folder + file);
    if (!texture) {
      log(LogLevel::Error, "BitmapFont: the page \"%s\" of \"%s\" does not load", file.c_str(), fullPath.c_str());
      // No release here: createWithDescription has already autoreleased the font.
      return nullptr;
    }
    // Added in the order of pageFiles_, so a glyph's page number indexes both vectors.
    font->pages_.emplace_back(texture);
  }
  return font;
}

const BitmapFont::Char* BitmapFont::findChar(uint32_t codePoint) const {
  // Below kDirect the table is the whole answer: a null entry means that the font lacks the
  // letter.
  if (codePoint < kDirect) return direct_[codePoint];
  const auto found = chars_.find(codePoint);
  return found == chars_.end() ? nullptr : &found->second;
}

bool BitmapFont::getGlyph(uint32_t codePoint, GlyphInfo& glyph) const {
  const Char* found = findChar(codePoint);
  // On a miss the caller's glyph is left as it was.
  if (!found) return false;
  glyph.advance = static_cast<float>(found->xAdvance);
  glyph.xOffset = static_cast<float>(found->xOffset);
  glyph.yOffset = static_cast<float>(found->yOffset);
  glyph.width = static_cast<float>(found->width);
  glyph.height = static_cast<float>(found->height);
  glyph.page = found->page;
  glyph.textureX = found->x;
  glyph.textureY = found->y;
  return true;
}

float BitmapFont::getKerning(uint32_t first, uint32_t second) const {
  // startsPair_ knows only first letters below kDirect; higher ones go on to the map. Pairs that
  // are not listed give 0.
  if (kernings_.empty() || (first < kDirect && !startsPair_.test(first))) return 0;
  const auto found = kernings_.find(kerningKey(first, second));
  return found == kernings_.end() ? 0.0f : static_cast<float>(found->second);
}

Texture2D* BitmapFont::getPageTexture(int page) const {
  // pages_ is empty in a font made by createWithDescription alone, so each page is null there.
  return page >= 0 && static_cast<size_t>(page) < pages_.size() ? pages_[static_cast<size_t>(page)].get() : nullptr;
}

}  // namespace engine
