/*
 * Checks how many particles live as time is stepped, how a system restarts with settings made in
 * code, and how particle files are read. Each test merges its own values into a base set, writes
 * them as a plist in the temporary package and creates a system from that file. Systems under test
 * over time are children of the running scene, so advancing the director moves them. Random values
 * come from one shared engine, which is seeded so that results repeat.
 */
#include "engine/scene/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "NodeTestSupport.h"
#include "engine/base/Random.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

using testing::NodeTest;

class ParticleSystemTest : public NodeTest {
 protected:
  // The texture is written first, since the particle files built below refer to it.
  ParticleSystemTest() {
    writeSolidPng("effects/spark.png", 8, 8);
    scene_ = director_.runEmptyScene();
    seedRandomEngine(7);
  }

  // A particle file with these values over a plain base: 50 particles living exactly 1 s, shot
  // straight up at 100 units a second without gravity.
  std::string plist(const std::map<std::string, double>& values) const {
    std::map<std::string, double> keys = {{"maxParticles", 50},
                                          {"duration", -1},
                                          {"emitterType", 0},
                                          {"angle", 90},
                                          {"speed", 100},
                                          {"particleLifespan", 1},
                                          {"startParticleSize", 10},
                                          {"finishParticleSize", 2},
                                          {"startColorRed", 1},
                                          {"startColorAlpha", 1},
                                          {"finishColorAlpha", 0},
                                          {"blendFuncSource", 1},
                                          {"blendFuncDestination", 771}};
    // Replaces a base value or adds a new key: duration 2 takes the place of -1, while maxRadius
    // is simply added.
    for (const auto& [key, value] : values) keys[key] = value;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
    // to_string writes six decimals, so a count of 50 appears as 50.000000 and the loader has to
    // accept reals for whole numbers.
    for (const auto& [key, value] : keys) xml += "<key>" + key + "</key><real>" + std::to_string(value) + "</real>";
    // Named without its folder although it lies in effects/, so it must be found relative to the
    // plist.
    return xml + "<key>textureFileName</key><string>spark.png</string></dict></plist>\n";
  }
  // Rewrites the same file on each call and attaches the system to the scene. If loading fails it
  // returns null and attaches nothing, which leaves the check to the test.
  ParticleSystem* emitter(const std::map<std::string, double>& values = {}) {
    write("effects/test.plist", plist(values));
    ParticleSystem* system = ParticleSystem::create("effects/test.plist");
    if (system) scene_->addChild(system);
    return system;
  }

  Scene* scene_ = nullptr;
};

TEST_F(ParticleSystemTest, CountsOverSteppedTime) {
  ParticleSystem* system = emitter({{"duration", 2}});
  ASSERT_NE(system, nullptr);
  EXPECT_TRUE(system->isActive());
  // 50 particles, each living 1 s, make 50 births a second.
  EXPECT_FLOAT_EQ(system->getEmissionRate(), 50);
  struct Checkpoint {
    float until;  // seconds since the start
    // Inclusive bounds, with some slack for births and deaths that fall on either side of a frame.
    // At 2.5 s the survivors were born between 1.5 s and 2 s, which is 0.5 × 50 = 25.
    size_t low, high;
  };
  const Checkpoint checkpoints[] = {
      {0.5f, 24, 26},  // 50 a second
      {1.5f, 48, 50},  // each lives 1 s: births and deaths balance below the total
      {2.5f, 23, 27},  // emission ended at 2 s; the last second's particles run out
      {3.1f, 0, 0},
  };
  float now = 0;
  for (const Checkpoint& c : checkpoints) {
    SCOPED_TRACE(c.until);
    // Checkpoints are absolute but advance() takes a difference, so the steps are 0.5, 1, 1 and
    // 0.6 s.
    director_.advance(c.until - now);
    now = c.until;
    EXPECT_GE(system->getParticleCount(), c.low);
    EXPECT_LE(system->getParticleCount(), c.high);
  }
  EXPECT_FALSE(system->isActive());
  EXPECT_TRUE(system->isFinished());
}

TEST_F(ParticleSystemTest, StopResetAndSettingsFromCode) {
  ParticleSystem* system = emitter();
  // Stopped before the first step, so a single particle later would mean that emission went on.
  system->stopSystem();
  director_.advance(0.5f);
  EXPECT_EQ(system->getParticleCount(), 0u);

  // As the coin shower sets it up: count, speed, variance, duration, position variance.
  system->setTotalParticles(10);
  system->setSpeed(800);
  system->setSpeedVar(0);
  system->setDuration(4);
  system->setPosVar(Vec2(512, 0));
  system->resetSystem();
  EXPECT_TRUE(system->isActive());
  // 0.95 s at 10 a second is 9.5 intervals, half an interval away from the 9th and the 10th birth,
  // so rounding cannot change the count. No particle has reached its 1 s life yet.
  director_.advance(0.95f);
  EXPECT_EQ(system->getParticleCount(), 9u);  // 10 a second now
  bool spread = false;
  for (const ParticleSystem::Particle& p : system->getParticles()) {
    // Without gravity or speed variance the velocity keeps its starting length.
    EXPECT_NEAR(p.direction.length(), 800, 1e-2f);
    EXPECT_LE(std::fabs(p.position.x), 512);
    // The bound above would also hold if every particle started at 0. Particles fly straight up,
    // so a large x can come only from the position variance.
    spread = spread || std::fabs(p.position.x) > 100;
  }
  EXPECT_TRUE(spread);
  // Two triangles a particle, so 54 vertices for 9.
  EXPECT_EQ(system->getVertices().size(), 9u * 6);
  director_.advance(1);
  EXPECT_LE(system->getParticleCount(), 10u);

  system->resetSystem();  // drops the living particles at once
  EXPECT_EQ(system->getParticleCount(), 0u);
  system->setTotalParticles(ParticleConfig::kMaxParticles + 5);
  EXPECT_EQ(system->getTotalParticles(), ParticleConfig::kMaxParticles);
}

TEST_F(ParticleSystemTest, SeededRunsRepeat) {
  // Seeds the engine itself, so both runs draw the same sequence whatever was drawn earlier.
  const auto run = [this] {
    seedRandomEngine(99);
    ParticleSystem* system = emitter({{"angleVariance", 180}, {"speedVariance", 50}, {"sourcePositionVariancex", 70}});
    director_.advance(0.5f);
    std::vector<Vec2> positions;
    for (const ParticleSystem::Particle& p : system->getParticles()) positions.push_back(p.position);
    // Removed so that it draws no random numbers during the second run. The positions were copied
    // out beforehand.
    system->removeFromParent();
    return positions;
  };
  const std::vector<Vec2> first = run();
  // Two empty lists would compare equal and prove nothing.
  EXPECT_FALSE(first.empty());
  // Compared exactly: equal seeds and equal steps must give identical floats.
  EXPECT_EQ(first, run());
}

TEST_F(ParticleSystemTest, RadialModeCirclesTheOrigin) {
  ParticleSystem* system =
      emitter({{"emitterType", 1}, {"maxRadius", 100}, {"minRadius", 40}, {"rotatePerSecond", 90}});
  director_.advance(0.5f);
  ASSERT_GT(system->getParticleCount(), 0u);
  // With 0.5 s left to live the radius is 100 - 60 × 0.5 = 70. Rotation changes the angle alone,
  // so the distance from the origin does not depend on it.
  for (const ParticleSystem::Particle& p : system->getParticles()) {
    // From radius 100 to 40 over the 1 s life.
    EXPECT_NEAR(p.position.length(), 100 - 60 * (1 - p.timeToLive), 0.5f);
  }
}

TEST_F(ParticleSystemTest, FileStatesAndBadFiles) {
  EXPECT_FALSE(emitter({{"duration", 0}})->isActive());
  EXPECT_EQ(ParticleSystem::create("effects/none.plist"), nullptr);
  // This file exists but cannot be parsed, unlike the missing one above; both give null.
  write("effects/bad.plist", "not a plist");
  EXPECT_EQ(ParticleSystem::create("effects/bad.plist"), nullptr);
  ParticleSystem* additive = emitter({{"blendFuncSource", 770}, {"blendFuncDestination", 1}});
  EXPECT_EQ(additive->getBlendFunc(), (BlendFunc{770, 1}));
  EXPECT_NE(additive->getTexture(), nullptr);
}

}  // namespace
}  // namespace engine
