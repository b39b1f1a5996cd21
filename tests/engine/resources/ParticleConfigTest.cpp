/*
 * Checks how ParticleConfig is filled from a property list, either from a file or from a ready
 * value map. One table pairs each float key with its field; it drives both the generated document
 * and the comparison, so the two cannot drift apart. The other tests cover defaults, clamped
 * counts, and files that must be refused as a whole.
 */
#include "engine/resources/ParticleConfig.h"

#include <gtest/gtest.h>

#include "ResourceTestSupport.h"
#include "engine/resources/FileUtils.h"

namespace engine {
namespace {

using testing::LogCapture;
using testing::TempDir;

// Every float key of the format with the field it fills.
const std::pair<const char*, float ParticleConfig::*> kFloatKeys[] = {
    {"duration", &ParticleConfig::duration},
    {"angle", &ParticleConfig::angle},
    {"angleVariance", &ParticleConfig::angleVariance},
    {"speed", &ParticleConfig::speed},
    {"speedVariance", &ParticleConfig::speedVariance},
    {"gravityx", &ParticleConfig::gravityx},
    {"gravityy", &ParticleConfig::gravityy},
    {"radialAcceleration", &ParticleConfig::radialAcceleration},
    {"radialAccelVariance", &ParticleConfig::radialAccelVariance},
    {"tangentialAcceleration", &ParticleConfig::tangentialAcceleration},
    {"tangentialAccelVariance", &ParticleConfig::tangentialAccelVariance},
    {"particleLifespan", &ParticleConfig::particleLifespan},
    {"particleLifespanVariance", &ParticleConfig::particleLifespanVariance},
    {"startParticleSize", &ParticleConfig::startParticleSize},
    {"startParticleSizeVariance", &ParticleConfig::startParticleSizeVariance},
    {"finishParticleSize", &ParticleConfig::finishParticleSize},
    {"finishParticleSizeVariance", &ParticleConfig::finishParticleSizeVariance},
    {"rotationStart", &ParticleConfig::rotationStart},
    {"rotationStartVariance", &ParticleConfig::rotationStartVariance},
    {"rotationEnd", &ParticleConfig::rotationEnd},
    {"rotationEndVariance", &ParticleConfig::rotationEndVariance},
    {"sourcePositionVariancex", &ParticleConfig::sourcePositionVariancex},
    {"sourcePositionVariancey", &ParticleConfig::sourcePositionVariancey},
    {"startColorRed", &ParticleConfig::startColorRed},
    {"startColorGreen", &ParticleConfig::startColorGreen},
    {"startColorBlue", &ParticleConfig::startColorBlue},
    {"startColorAlpha", &ParticleConfig::startColorAlpha},
    {"startColorVarianceRed", &ParticleConfig::startColorVarianceRed},
    {"startColorVarianceGreen", &ParticleConfig::startColorVarianceGreen},
    {"startColorVarianceBlue", &ParticleConfig::startColorVarianceBlue},
    {"startColorVarianceAlpha", &ParticleConfig::startColorVarianceAlpha},
    {"finishColorRed", &ParticleConfig::finishColorRed},
    {"finishColorGreen", &ParticleConfig::finishColorGreen},
    {"finishColorBlue", &ParticleConfig::finishColorBlue},
    {"finishColorAlpha", &ParticleConfig::finishColorAlpha},
    {"finishColorVarianceRed", &ParticleConfig::finishColorVarianceRed},
    {"finishColorVarianceGreen", &ParticleConfig::finishColorVarianceGreen},
    {"finishColorVarianceBlue", &ParticleConfig::finishColorVarianceBlue},
    {"finishColorVarianceAlpha", &ParticleConfig::finishColorVarianceAlpha},
    {"maxRadius", &ParticleConfig::maxRadius},
    {"maxRadiusVariance", &ParticleConfig::maxRadiusVariance},
    {"minRadius", &ParticleConfig::minRadius},
    {"minRadiusVariance", &ParticleConfig::minRadiusVariance},
    {"rotatePerSecond", &ParticleConfig::rotatePerSecond},
    {"rotatePerSecondVariance", &ParticleConfig::rotatePerSecondVariance},
};

// Builds a document with a different value for each float key: 0.5 for the first, 1.5 for the
// second, 2.5 for the third and so on. Two keys stored in each other's fields would therefore be
// noticed. Extra keys are inserted as raw XML before the dictionary closes, so the caller must
// pass complete key and value pairs.
std::string particlePlist(const std::string& extraKeys) {
  std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>";
  // Halves are exact in binary and survive the six decimals of to_string, so no rounding enters
  // the comparison.
  float value = 0.5f;
  for (const auto& [key, field] : kFloatKeys) {
    xml += std::string("<key>") + key + "</key><real>" + std::to_string(value) + "</real>";
    value += 1;
  }
  return xml + extraKeys + "</dict></plist>";
}

TEST(ParticleConfigTest, ReadsEveryKeyOfTheFormat) {
  TempDir root;
  FileUtils files;
  files.setDefaultResourceRootPath(root.path());
  // The file lies in a subfolder so that the texture path can be seen to follow the plist's folder
  // and not the resource root.
  root.write("effects/coins.plist",
             particlePlist("<key>maxParticles</key><integer>120</integer><key>emitterType</key><integer>1</integer>"
                           "<key>blendFuncSource</key><integer>770</integer>"
                           "<key>blendFuncDestination</key><integer>771</integer>"
                           "<key>textureFileName</key><string>coin.png</string>"));
  ParticleConfig config;
  ASSERT_TRUE(ParticleConfig::readFromFile("effects/coins.plist", files, config));
  // Must start and step exactly as in particlePlist, since the expected value depends on the
  // position in the table alone.
  float expected = 0.5f;
  for (const auto& [key, field] : kFloatKeys) {
    // The table holds pointers to members, so the same entry selects the field in whichever config
    // is at hand. The key is printed because a bare number would not tell which field is wrong.
    EXPECT_FLOAT_EQ(config.*field, expected) << key;
    expected += 1;
  }
  EXPECT_EQ(config.maxParticles, 120);
  EXPECT_EQ(config.emitterType, ParticleConfig::EmitterType::Radial);
  EXPECT_EQ(config.blendFuncSource, 770);
  EXPECT_EQ(config.blendFuncDestination, 771);
  // The name is kept as written, while the resolved location goes into a separate field.
  EXPECT_EQ(config.textureFileName, "coin.png");
  EXPECT_EQ(config.texturePath, root.path() + "effects/coin.png");
}

TEST(ParticleConfigTest, AbsentKeysKeepDefaultsAndCountsStayBounded) {
  // The count is given as text on purpose: a value of string type must still be read as a number
  // before it is limited.
  ValueMap map{{"maxParticles", Value("100000000")}, {"speed", Value(3)}, {"emitterType", Value(7)}};
  ParticleConfig config;
  ASSERT_TRUE(ParticleConfig::readFromValueMap(map, config));
  // A count above the maximum is lowered to it instead of failing the read, so a file cannot ask
  // for 100000000 particles.
  EXPECT_EQ(config.maxParticles, ParticleConfig::kMaxParticles);
  EXPECT_FLOAT_EQ(config.speed, 3);
  // The map has no duration, so the field shows its default of -1. The blend values below are
  // defaults in the same way.
  EXPECT_FLOAT_EQ(config.duration, -1);
  // 7 is not a known emitter type; it falls back to Gravity and the read still succeeds.
  EXPECT_EQ(config.emitterType, ParticleConfig::EmitterType::Gravity);
  EXPECT_EQ(config.blendFuncSource, 1);
  EXPECT_EQ(config.blendFuncDestination, 771);
  map["maxParticles"] = Value(-5);
  ASSERT_TRUE(ParticleConfig::readFromValueMap(map, config));
  // A negative count is raised to 0, so code that sizes storage from it does not get a negative
  // number.
  EXPECT_EQ(config.maxParticles, 0);
}

// The three files fail at different stages: finding the file, parsing it, and checking the texture
// name of an otherwise readable config. The caller sees the same result each time: false, a log
// entry and a reset config.
TEST(ParticleConfigTest, MissingBrokenOrEscapingFilesFail) {
  TempDir root;
  FileUtils files;
  files.setDefaultResourceRootPath(root.path());
  // The key has no value after it, which breaks the pairing inside a dictionary.
  root.write("broken.plist", "<plist><dict><key>speed</key></dict></plist>");
  // The document itself is valid, with speed set to 3.5 as the fourth entry of the table. Just the
  // texture name, which climbs out of the folder, makes it fail.
  root.write("escaping.plist", particlePlist("<key>textureFileName</key><string>../../etc/x.png</string>"));
  for (const char* name : {"missing.plist", "broken.plist", "escaping.plist"}) {
    SCOPED_TRACE(name);
    LogCapture log;
    ParticleConfig config;
    // A marker that differs from the default, to show whether the config was touched.
    config.speed = 99;
    EXPECT_FALSE(ParticleConfig::readFromFile(name, files, config));
    // Neither the marker 99 nor the 3.5 from the escaping file may remain. A failed read goes back
    // to the default, so a half-read config does not reach the caller.
    EXPECT_FLOAT_EQ(config.speed, 0);
    EXPECT_FALSE(log.lines().empty());
  }
}

}  // namespace
}  // namespace engine
