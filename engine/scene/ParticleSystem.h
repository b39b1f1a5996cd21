#pragma once

#include <string>
#include <vector>

#include "engine/base/Color4F.h"
#include "engine/base/RefPtr.h"
#include "engine/resources/ParticleConfig.h"
#include "engine/scene/BlendFunc.h"
#include "engine/scene/Node.h"
#include "engine/scene/TexturedVertex.h"

namespace engine {

class Texture2D;

// A particle emitter as a particle file describes it, simulated on every frame update (headless
// too) with the shared random engine, so that a seeded run is repeatable.
//
// It emits totalParticles / particleLifespan particles a second, at most totalParticles alive at
// once, for `duration` seconds (−1: until stopped); then it stops emitting and the living particles
// run out. Particles live in the emitter's node space, born at the origin plus the position variance.
// Gravity mode: speed along the angle, gravity, radial and tangential acceleration. Radial mode:
// particles circle the origin from the start radius (maxRadius) to the end radius (minRadius) at
// rotatePerSecond degrees a second.
//
// A system made from a file emits at once, unless the file's duration is 0; stopSystem() right
// after create leaves it waiting for resetSystem().
class ParticleSystem : public Node {
 public:
  struct Particle {
    Vec2 position;
    Vec2 direction;  // gravity mode: velocity
    float radialAcceleration = 0;
    float tangentialAcceleration = 0;
    float angle = 0;  // radial mode, degrees
    float degreesPerSecond = 0;
    float radius = 0;
    float deltaRadius = 0;
    Color4F color;
    Color4F deltaColor;
    float size = 0;
    float deltaSize = 0;
    float rotation = 0;
    float deltaRotation = 0;
    float timeToLive = 0;
  };

  static ParticleSystem* create(const std::string& plistFile);
  static ParticleSystem* createWithConfig(const ParticleConfig& config);

  bool init() override;
  bool init(const ParticleConfig& config);

  // Starts emitting again from the beginning of the duration; the living particles are dropped.
  void resetSystem();
  // Stops emitting; living particles run out.
  void stopSystem();
  bool isActive() const { return active_; }
  // True once stopped with no particle left.
  bool isFinished() const { return !active_ && particles_.empty(); }
  void setAutoRemoveOnFinish(bool remove) { autoRemoveOnFinish_ = remove; }

  void setTotalParticles(int count);  // 0..ParticleConfig::kMaxParticles; the emission rate follows
  int getTotalParticles() const { return totalParticles_; }
  size_t getParticleCount() const { return particles_.size(); }
  const std::vector<Particle>& getParticles() const { return particles_; }
  float getEmissionRate() const { return emissionRate_; }
  void setEmissionRate(float rate) { emissionRate_ = rate > 0 ? rate : 0; }

  void setSpeed(float speed) { config_.speed = speed; }
  float getSpeed() const { return config_.speed; }
  void setSpeedVar(float variance) { config_.speedVariance = variance; }
  float getSpeedVar() const { return config_.speedVariance; }
  void setDuration(float seconds) { config_.duration = seconds; }
  float getDuration() const { return config_.duration; }
  void setPosVar(const Vec2& variance);
  Vec2 getPosVar() const { return {config_.sourcePositionVariancex, config_.sourcePositionVariancey}; }
  void setGravity(const Vec2& gravity);
  void setLife(float seconds);
  const ParticleConfig& getConfig() const { return config_; }

  void setTexture(Texture2D* texture);
  Texture2D* getTexture() const { return texture_.get(); }
  void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
  const BlendFunc& getBlendFunc() const { return blend_; }

  void onEnter() override;
  void update(float dt) override;
  // Quads of the living particles, two triangles each (empty without a texture).
  const std::vector<TexturedVertex>& getVertices() const;
  void draw(Renderer& renderer, const AffineTransform& transform) override;

 private:
  void addParticle();
  void advanceParticle(Particle& particle, float dt);
  void updateEmissionRate();

  ParticleConfig config_;
  RefPtr<Texture2D> texture_;
  BlendFunc blend_ = BlendFunc::premultiplied();
  std::vector<Particle> particles_;
  int totalParticles_ = 0;
  float emissionRate_ = 0;
  float emitCounter_ = 0;
  float elapsed_ = 0;
  bool active_ = true;
  bool autoRemoveOnFinish_ = false;
  mutable std::vector<TexturedVertex> vertices_;
};

}  // namespace engine
