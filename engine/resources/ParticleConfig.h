#pragma once

#include <string>

#include "engine/base/Value.h"

namespace engine {

class FileUtils;

// A particle emitter as its property list describes it: every key of the format, with the same
// names. Angles in degrees, times in seconds, colours 0..1, blend factors as OpenGL enums.
struct ParticleConfig {
  enum class EmitterType { Gravity = 0, Radial = 1 };

  int maxParticles = 0;
  float duration = -1;  // -1: forever
  EmitterType emitterType = EmitterType::Gravity;
  float angle = 0, angleVariance = 0;
  float speed = 0, speedVariance = 0;
  float gravityx = 0, gravityy = 0;
  float radialAcceleration = 0, radialAccelVariance = 0;
  float tangentialAcceleration = 0, tangentialAccelVariance = 0;
  float particleLifespan = 0, particleLifespanVariance = 0;
  float startParticleSize = 0, startParticleSizeVariance = 0;
  float finishParticleSize = 0, finishParticleSizeVariance = 0;
  float rotationStart = 0, rotationStartVariance = 0;
  float rotationEnd = 0, rotationEndVariance = 0;
  float sourcePositionVariancex = 0, sourcePositionVariancey = 0;
  float startColorRed = 0, startColorGreen = 0, startColorBlue = 0, startColorAlpha = 0;
  float startColorVarianceRed = 0, startColorVarianceGreen = 0, startColorVarianceBlue = 0, startColorVarianceAlpha = 0;
  float finishColorRed = 0, finishColorGreen = 0, finishColorBlue = 0, finishColorAlpha = 0;
  float finishColorVarianceRed = 0, finishColorVarianceGreen = 0, finishColorVarianceBlue = 0,
        finishColorVarianceAlpha = 0;
  float maxRadius = 0, maxRadiusVariance = 0;
  float minRadius = 0, minRadiusVariance = 0;
  float rotatePerSecond = 0, rotatePerSecondVariance = 0;
  int blendFuncSource = 1;         // GL_ONE
  int blendFuncDestination = 771;  // GL_ONE_MINUS_SRC_ALPHA
  std::string textureFileName;     // as written in the file
  std::string texturePath;         // full path beside the plist; "" when there is none

  static constexpr int kMaxParticles = 10000;

  // Reads the file found through the search paths. False (logged) when it is missing or not a
  // property list, or when its texture name would leave the plist's folder. Keys that are absent
  // keep their defaults; maxParticles is kept within 0..kMaxParticles.
  static bool readFromFile(const std::string& plist, const FileUtils& files, ParticleConfig& config);
  static bool readFromValueMap(const ValueMap& map, ParticleConfig& config);
};

}  // namespace engine
