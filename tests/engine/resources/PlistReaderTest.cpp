/*
 * Tests the path from property list text to a tree of Value objects, first through PlistReader and
 * then through the FileUtils calls built on it. Good input is checked for both contents and value
 * types. Bad input must give false, a null root and a single log line naming the source. Nesting
 * is tested on both sides of its limit.
 */
#include "engine/resources/PlistReader.h"

#include <gtest/gtest.h>

#include "ResourceTestSupport.h"
#include "engine/resources/FileUtils.h"

namespace engine {
namespace {

using testing::LogCapture;
using testing::TempDir;

// Wraps a body in the usual prolog and root element, so each case spells out just the part it is
// about. The body is not escaped or checked, which lets cases pass broken XML.
std::string plist(std::string_view body) {
  return std::string(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
             "<plist version=\"1.0\">") +
         std::string(body) + "</plist>\n";
}

// Produces balanced tags, so a refusal can come from the depth and not from bad syntax. A depth of
// 2 gives one array inside another, and 0 gives an empty string.
std::string nestedArrays(int depth) {
  std::string nested;
  for (int i = 0; i < depth; ++i) nested += "<array>";
  for (int i = 0; i < depth; ++i) nested += "</array>";
  return nested;
}

TEST(PlistReaderTest, ReadsEveryElementIntoTheValueTree) {
  const std::string document = plist(R"(<dict>
    <key>name</key><string>Classic &amp; Gold</string>
    <key>count</key><integer> -12 </integer>
    <key>big</key><integer>5000000000</integer>
    <key>ratio</key><real>0.25</real>
    <key>exponent</key><real>1e3</real>
    <key>yes</key><true/>
    <key>no</key><false/>
    <key>when</key><date>2024-01-02T03:04:05Z</date>
    <key>blob</key><data>aGVsbG8=</data>
    <key>empty</key><string/>
    <key>symbols</key><array>
      <dict><key>name</key><string>bonus_bag</string><key>counts</key><string>1,2,3,4,5</string></dict>
      <integer>7</integer>
      <array/>
    </array>
  </dict>)");
  Value root;
  ASSERT_TRUE(PlistReader::parse(document, root));
  const ValueMap& map = root.asValueMap();
  EXPECT_EQ(map.at("name").asString(), "Classic & Gold");
  EXPECT_EQ(map.at("count").getType(), Value::Type::Integer);
  // The spaces around -12 in the document are ignored.
  EXPECT_EQ(map.at("count").asInt(), -12);
  // Above 2147483647, so it would not survive a 32-bit integer on the way.
  EXPECT_EQ(map.at("big").asInt64(), 5000000000);
  EXPECT_EQ(map.at("ratio").getType(), Value::Type::Double);
  EXPECT_DOUBLE_EQ(map.at("ratio").asDouble(), 0.25);
  EXPECT_DOUBLE_EQ(map.at("exponent").asDouble(), 1000.0);
  EXPECT_EQ(map.at("yes"), Value(true));
  EXPECT_EQ(map.at("no"), Value(false));
  // Dates and data are kept as their text. The base64 in the next check is not decoded, so a
  // caller that needs the bytes must do that itself.
  EXPECT_EQ(map.at("when").asString(), "2024-01-02T03:04:05Z");
  EXPECT_EQ(map.at("blob").asString(), "aGVsbG8=");
  // An empty element is an empty string and not a null value, so the key still counts as present
  // with a type.
  EXPECT_EQ(map.at("empty"), Value(""));
  const ValueVector& symbols = map.at("symbols").asValueVector();
  ASSERT_EQ(symbols.size(), 3u);
  EXPECT_EQ(symbols[0].asValueMap().at("counts").asString(), "1,2,3,4,5");
  EXPECT_EQ(symbols[1].asInt(), 7);
  // An empty array likewise keeps its type.
  EXPECT_EQ(symbols[2].getType(), Value::Type::Vector);
}

TEST(PlistReaderTest, AnythingThatIsNotAPlistFailsWithALogAndANullRoot) {
  const std::pair<const char*, std::string> cases[] = {
      {"empty input", ""},
      {"not XML", "hello world"},
      {"PNG bytes", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
      {"unclosed", plist("<dict><key>a</key><string>b</string>").substr(0, 150)},
      {"other root", "<?xml version=\"1.0\"?><html><dict/></html>"},
      {"empty plist", plist("")},
      {"unknown element", plist("<dict><key>a</key><float>1</float></dict>")},
      {"key without value", plist("<dict><key>a</key></dict>")},
      {"value without key", plist("<dict><string>a</string></dict>")},
      {"bad integer", plist("<array><integer>12abc</integer></array>")},
      {"real as integer", plist("<array><integer>1.5</integer></array>")},
      {"empty integer", plist("<array><integer/></array>")},
      {"bad real", plist("<array><real>one</real></array>")},
      {"integer out of range", plist("<array><integer>99999999999999999999</integer></array>")},
      {"too deep", plist(nestedArrays(PlistReader::kMaxDepth + 2))},
  };
  // The length given for the PNG bytes keeps the zeros inside that input. The number cases show
  // that the whole text must be a number of the right kind: "12abc" and "1.5" are refused as
  // integers rather than cut to 12 and 1. The twenty-digit value exceeds 64 bits.
  for (const auto& [name, document] : cases) {
    SCOPED_TRACE(name);
    LogCapture log;
    // Starts with old contents, so the null check proves that a failure clears the root and does
    // not merely leave it alone.
    Value root(ValueMap{{"stale", Value(1)}});
    EXPECT_FALSE(PlistReader::parse(document, root, "fixture.plist"));
    EXPECT_TRUE(root.isNull());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("fixture.plist"), std::string::npos) << log.lines()[0];
  }
}

TEST(PlistReaderTest, NestingUpToTheLimitIsRead) {
  Value root;
  // One array more than kMaxDepth is still read, and the case above shows that two more are
  // refused. Both tests must move together if the way depth is counted changes.
  EXPECT_TRUE(PlistReader::parse(plist(nestedArrays(PlistReader::kMaxDepth + 1)), root));
}

TEST(PlistReaderTest, FileUtilsReadsMapsAndVectorsAndRejectsTheOtherRoot) {
  TempDir dir;
  FileUtils files;
  files.setDefaultResourceRootPath(dir.path());
  dir.write("slots/classic/meta.plist", plist("<dict><key>name</key><string>Classic</string></dict>"));
  dir.write("list.plist", plist("<array><string>a</string></array>"));
  EXPECT_EQ(files.getValueMapFromFile("slots/classic/meta.plist").at("name").asString(), "Classic");
  EXPECT_EQ(files.getValueVectorFromFile("list.plist").size(), 1u);

  LogCapture log;
  // Asking for a map when the root is an array gives an empty map, not a partial or converted one.
  // An empty result is thus also what a missing file gives, and the log is what tells them apart.
  EXPECT_TRUE(files.getValueMapFromFile("list.plist").empty());
  EXPECT_TRUE(files.getValueVectorFromFile("slots/classic/meta.plist").empty());
  EXPECT_TRUE(files.getValueMapFromFile("missing.plist").empty());
  // One line for each of the three failed calls, so a problem is not reported twice on its way up.
  EXPECT_EQ(log.lines().size(), 3u);
}

}  // namespace
}  // namespace engine
