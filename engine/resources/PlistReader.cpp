/*
 * Parses an XML property list into a Value tree in two stages: pugixml builds the document, then
 * Converter walks it recursively from the first element under <plist>. Containers call back into
 * convert for their children, one level deeper each time. The first error is logged where it is
 * found and travels up as false, ending the walk. The tree is built in local values and moved into
 * the caller's root only when all of it has converted.
 */
#include "engine/resources/PlistReader.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <pugixml.hpp>
#include <string>

#include "engine/base/Log.h"

namespace engine {
namespace {

std::string_view trimmed(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Accepts the text only if the number fills it apart from surrounding whitespace, so "12px" fails,
// as does a value out of the type's range. from_chars ignores the locale but takes no leading
// plus, hence the strip: "+5" reads as 5, while "+-5" keeps its plus and is rejected.
template <typename Number>
bool parseWholeNumber(std::string_view text, Number& number) {
  text = trimmed(text);
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

class Converter {
 public:
  explicit Converter(std::string_view source) : source_(source) {}

  bool convert(const pugi::xml_node& node, Value& out, int depth) {
    // Bounds the recursion, and with it the stack a hostile or broken document can use. The top
    // element is depth 0, so depth 64 still passes and 65 fails, whatever the element is.
    if (depth > PlistReader::kMaxDepth) return fail("nested deeper than %d levels", PlistReader::kMaxDepth);
    const char* name = node.name();
    if (std::strcmp(name, "dict") == 0) return convertDict(node, out, depth);
    if (std::strcmp(name, "array") == 0) return convertArray(node, out, depth);
    if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0 || std::strcmp(name, "data") == 0) {
      out = Value(std::string(node.text().get()));
      return true;
    }
    if (std::strcmp(name, "integer") == 0) {
      int64_t number = 0;
      if (!parseWholeNumber(node.text().get(), number)) return fail("\"%s\" is not an integer", node.text().get());
      out = Value(number);
      return true;
    }
    if (std::strcmp(name, "real") == 0) {
      double number = 0;
      if (!parseWholeNumber(node.text().get(), number)) return fail("\"%s\" is not a real", node.text().get());
      out = Value(number);
      return true;
    }
    if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
      out = Value(name[0] == 't');
      return true;
    }
    return fail("unknown element <%s>", name);
  }

 private:
  bool convertDict(const pugi::xml_node& node, Value& out, int depth) {
    ValueMap map;
    for (pugi::xml_node key = node.first_child(); key; key = key.next_sibling()) {
      // Stray text between the elements is a node too; it is skipped here and again in the search
      // for the value.
      if (key.type() != pugi::node_element) continue;
      if (std::strcmp(key.name(), "key") != 0) return fail("<%s> in a dict where a <key> belongs", key.name());
      pugi::xml_node value = key.next_sibling();
      while (value && value.type() != pugi::node_element) value = value.next_sibling();
      if (!value) return fail("the key \"%s\" has no value", key.text().get());
      // The value is converted straight into its map slot. The reference stays good during the
      // recursion because nested containers fill maps and vectors of their own. A repeated key
      // reaches the same slot, so the last value wins.
      if (!convert(value, map[key.text().get()], depth + 1)) return false;
      // Moves on to the value, so that the loop's own step lands on the next key.
      key = value;
    }
    out = Value(std::move(map));
    return true;
  }

  bool convertArray(const pugi::xml_node& node, Value& out, int depth) {
    ValueVector vector;
    for (pugi::xml_node item = node.first_child(); item; item = item.next_sibling()) {
      if (item.type() != pugi::node_element) continue;
      vector.emplace_back();
      if (!convert(item, vector.back(), depth + 1)) return false;
    }
    out = Value(std::move(vector));
    return true;
  }

  // Returns false so that callers can report and leave in one statement. The format is argument 2
  // for the attribute because the implicit this counts as the first. Reasons longer than 255
  // characters are cut.
  [[gnu::format(printf, 2, 3)]] bool fail(const char* format, ...) {
    char reason[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(reason, sizeof reason, format, arguments);
    va_end(arguments);
    log(LogLevel::Error, "PlistReader: %.*s is not a property list: %s", static_cast<int>(source_.size()),
        source_.data(), reason);
    return false;
  }

  // A view, not a copy: the name must outlive the converter. It may lack a terminating NUL, so it
  // is logged with an explicit length.
  std::string_view source_;
};

}  // namespace

bool PlistReader::parse(std::string_view document, Value& root, std::string_view source) {
  root = Value();
  Converter converter(source);
  if (document.size() > kMaxBytes) {
    log(LogLevel::Error, "PlistReader: %.*s is %zu bytes, more than the %zu allowed", static_cast<int>(source.size()),
        source.data(), document.size(), kMaxBytes);
    return false;
  }
  // Owns the nodes that every xml_node below merely points to, so it has to live until the
  // conversion is done.
  pugi::xml_document xml;
  const pugi::xml_parse_result result =
      xml.load_buffer(document.data(), document.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!result) {
    log(LogLevel::Error, "PlistReader: %.*s is not XML: %s at offset %td", static_cast<int>(source.size()),
        source.data(), result.description(), result.offset);
    return false;
  }
  const pugi::xml_node plist = xml.document_element();
  if (std::strcmp(plist.name(), "plist") != 0) {
    log(LogLevel::Error, "PlistReader: %.*s is not a property list: the root element is <%s>",
        static_cast<int>(source.size()), source.data(), plist.name());
    return false;
  }
  const pugi::xml_node top =
      plist.find_child([](const pugi::xml_node& node) { return node.type() == pugi::node_element; });
  if (!top) {
    log(LogLevel::Error, "PlistReader: %.*s is an empty property list", static_cast<int>(source.size()), source.data());
    return false;
  }
  Value value;
  if (!converter.convert(top, value, 0)) return false;
  root = std::move(value);
  return true;
}

}  // namespace engine
