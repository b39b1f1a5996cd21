/*
 * Fills a ParticleConfig from a property list. Reading from a file resolves the name, has
 * FileUtils parse the list, passes the map to readFromValueMap, and then works out where the
 * texture lies. Both entry points start from a default config, so nothing of an earlier load
 * survives, and each key found overwrites one default. The texture's full path is set only by the
 * file route, because a bare map has no folder to place it in.
 */
#include "engine/resources/ParticleConfig.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"

namespace engine {
namespace {

// The type of the target picks this overload or the int one below. An absent key leaves the target
// untouched, which is how the defaults in the struct survive.
void read(const ValueMap& map, const char* key, float& target) {
  const auto found = map.find(key);
  if (found != map.end()) target = found->second.asFloat();
}

void read(const ValueMap& map, const char* key, int& target) {
  const auto found = map.find(key);
  if (found != map.end()) target = found->second.asInt();
}

}  // namespace

// Only an empty map is refused, which is also what a missing or unparsable file yields. A map with
// none of the known keys succeeds and leaves the defaults.
bool ParticleConfig::readFromValueMap(const ValueMap& map, ParticleConfig& config) {
  config = ParticleConfig();
  if (map.empty()) return false;
  ParticleConfig& c = config;
  read(map, "maxParticles", c.maxParticles);
  // Clamped at once, so that no reader of the config sees a count out of range: -5 becomes 0 and
  // 25000 becomes 10000.
  c.maxParticles = std::clamp(c.maxParticles, 0, kMaxParticles);
  read(map, "duration", c.duration);
  int emitterType = 0;
  read(map, "emitterType", emitterType);
  // Read into an int first, since the enum cannot be a target of read(). Any value but 1, or no
  // key at all, means Gravity.
  c.emitterType = emitterType == 1 ? EmitterType::Radial : EmitterType::Gravity;
  read(map, "angle", c.angle);
  read(map, "angleVariance", c.angleVariance);
  read(map, "speed", c.speed);
  read(map, "speedVariance", c.speedVariance);
  read(map, "gravityx", c.gravityx);
  read(map, "gravityy", c.gravityy);
  read(map, "radialAcceleration", c.radialAcceleration);
  read(map, "radialAccelVariance", c.radialAccelVariance);
  read(map, "tangentialAcceleration", c.tangentialAcceleration);
  read(map, "tangentialAccelVariance", c.tangentialAccelVariance);
  read(map, "particleLifespan", c.particleLifespan);
  read(map, "particleLifespanVariance", c.particleLifespanVariance);
  read(map, "startParticleSize", c.startParticleSize);
  read(map, "startParticleSizeVariance", c.startParticleSizeVariance);
  read(map, "finishParticleSize", c.finishParticleSize);
  read(map, "finishParticleSizeVariance", c.finishParticleSizeVariance);
  read(map, "rotationStart", c.rotationStart);
  read(map, "rotationStartVariance", c.rotationStartVariance);
  read(map, "rotationEnd", c.rotationEnd);
  read(map, "rotationEndVariance", c.rotationEndVariance);
  read(map, "sourcePositionVariancex", c.sourcePositionVariancex);
  read(map, "sourcePositionVariancey", c.sourcePositionVariancey);
  read(map, "startColorRed", c.startColorRed);
  read(map, "startColorGreen", c.startColorGreen);
  read(map, "startColorBlue", c.startColorBlue);
  read(map, "startColorAlpha", c.startColorAlpha);
  read(map, "startColorVarianceRed", c.startColorVarianceRed);
  read(map, "startColorVarianceGreen", c.startColorVarianceGreen);
  read(map, "startColorVarianceBlue", c.startColorVarianceBlue);
  read(map, "startColorVarianceAlpha", c.startColorVarianceAlpha);
  read(map, "finishColorRed", c.finishColorRed);
  read(map, "finishColorGreen", c.finishColorGreen);
  read(map, "finishColorBlue", c.finishColorBlue);
  read(map, "finishColorAlpha", c.finishColorAlpha);
  read(map, "finishColorVarianceRed", c.finishColorVarianceRed);
  read(map, "finishColorVarianceGreen", c.finishColorVarianceGreen);
  read(map, "finishColorVarianceBlue", c.finishColorVarianceBlue);
  read(map, "finishColorVarianceAlpha", c.finishColorVarianceAlpha);
  read(map, "maxRadius", c.maxRadius);
  read(map, "maxRadiusVariance", c.maxRadiusVariance);
  read(map, "minRadius", c.minRadius);
  read(map, "minRadiusVariance", c.minRadiusVariance);
  read(map, "rotatePerSecond", c.rotatePerSecond);
  read(map, "rotatePerSecondVariance", c.rotatePerSecondVariance);
  read(map, "blendFuncSource", c.blendFuncSource);
  read(map, "blendFuncDestination", c.blendFuncDestination);
  if (const auto found = map.find("textureFileName"); found != map.end()) {
    c.textureFileName = found->second.asString();
  }
  return true;
}

bool ParticleConfig::readFromFile(const std::string& plist, const FileUtils& files, ParticleConfig& config) {
  config = ParticleConfig();
  // Resolved here rather than left to the read below, so that a missing file gets its own message
  // and the folder is known for the texture path.
  const std::string path = files.fullPathForFilename(plist);
  if (path.empty()) {
    log(LogLevel::Error, "ParticleConfig: \"%s\" is not found", plist.c_str());
    return false;
  }
  if (!readFromValueMap(files.getValueMapFromFile(path), config)) {
    log(LogLevel::Error, "ParticleConfig: \"%s\" holds no particle system", path.c_str());
    return false;
  }
  // A system without a texture is valid; texturePath then stays empty.
  if (config.textureFileName.empty()) return true;
  // The name comes from a downloaded pack: the picture has to lie beside the plist.
  if (!FileUtils::isSafeRelativePath(config.textureFileName)) {
    log(LogLevel::Error, "ParticleConfig: \"%s\" names the texture \"%s\" outside its folder", path.c_str(),
        config.textureFileName.c_str());
    // The map has already been read into config, so it is cleared again: on failure the caller
    // gets defaults, never a half-accepted system.
    config = ParticleConfig();
    return false;
  }
  // Keeps everything up to and including the last slash: "/app/fx/fire.plist" with "spark.png"
  // gives "/app/fx/spark.png". Without a slash, rfind returns npos, npos + 1 wraps to 0 and the
  // name stands alone. Whether the picture exists is not checked here.
  config.texturePath = path.substr(0, path.rfind('/') + 1) + config.textureFileName;
  return true;
}

}  // namespace engine
