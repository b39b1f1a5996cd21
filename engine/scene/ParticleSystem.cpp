/*
 * Simulates a particle emitter and turns its living particles into textured triangles.
 * Initialisation stores the config, derives the emission rate and registers for the frame update.
 * That update emits, ages, moves and removes the entries of particles_, and drawing builds quads
 * afresh from the same vector. Births draw from the shared random engine while movement depends on
 * dt and stored values, so changing the number or order of draws alters a seeded run.
 */
#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/Texture2D.h"
#include "engine/resources/TextureCache.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/NodeRenderer.h"

namespace engine {
namespace {

constexpr float kRadiansPerDegree = static_cast<float>(M_PI / 180.0);

// Uniform in [-1, 1], from the shared engine so that seeded runs repeat exactly everywhere.
float randomMinus1To1() {
  // Scaled in double, because a float's 24 bits of precision cannot hold a full 32-bit draw: 0
  // gives -1 and 4294967295 gives 1.
  return static_cast<float>(static_cast<double>(randomEngine()()) / 4294967295.0 * 2.0 - 1.0);
}

float vary(float value, float variance) {
  return value + variance * randomMinus1To1();
}

// Clamps after the draw, so values past a limit pile up on it: 0.9 with variance 0.3 spans 0.6 to
// 1.2, and what lies above 1 becomes 1.
Color4F varyColor(float r, float g, float b, float a, float vr, float vg, float vb, float va) {
  const auto channel = [](float value, float variance) { return std::clamp(vary(value, variance), 0.0f, 1.0f); };
  // One draw per channel, in this order.
  const float red = channel(r, vr);
  const float green = channel(g, vg);
  const float blue = channel(b, vb);
  const float alpha = channel(a, va);
  return {red, green, blue, alpha};
}

// Clamps first so that the cast cannot wrap; 0.5 becomes 127.5 and rounds to 128.
uint8_t toByte(float channel) {
  return static_cast<uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255));
}

}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
  ParticleConfig config;
  if (!ParticleConfig::readFromFile(plistFile, *FileUtils::getInstance(), config)) {
    log(LogLevel::Error, "ParticleSystem: no particle file \"%s\"", plistFile.c_str());
    return nullptr;
  }
  return createWithConfig(config);
}

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config) {
  return engine::create<ParticleSystem>(config);
}

bool ParticleSystem::init() {
  return init(ParticleConfig());
}

// Calls Node::init by name, because this class's own init() forwards here and would recurse.
bool ParticleSystem::init(const ParticleConfig& config) {
  if (!Node::init()) return false;
  config_ = config;
  blend_ = BlendFunc{config.blendFuncSource, config.blendFuncDestination};
  if (!config.texturePath.empty()) {
    // A missing texture does not fail init: the particles are still simulated, but nothing is
    // drawn until setTexture supplies one.
    Texture2D* texture = TextureCache::getInstance()->addImage(config.texturePath);
    if (!texture) log(LogLevel::Warning, "ParticleSystem: no texture \"%s\"", config.texturePath.c_str());
    texture_ = texture;
  }
  // Comes after config_ is stored, since the emission rate is computed from its lifespan.
  setTotalParticles(config.maxParticles);
  active_ = config.duration != 0;
  scheduleUpdate();
  return true;
}

void ParticleSystem::onEnter() {
  Node::onEnter();
  // A cleanup (removal from an earlier parent) drops the update.
  if (!getScheduler()->isUpdateScheduled(this)) scheduleUpdate();
}

// 500 particles with a lifespan of 2 seconds give 250 a second; a lifespan of 0 or less gives 0,
// which emits nothing. Setting the total or the life runs this again and overwrites a rate given
// to setEmissionRate.
void ParticleSystem::updateEmissionRate() {
  emissionRate_ = config_.particleLifespan > 0 ? static_cast<float>(totalParticles_) / config_.particleLifespan : 0;
}

void ParticleSystem::setTotalParticles(int count) {
  totalParticles_ = std::clamp(count, 0, ParticleConfig::kMaxParticles);
  config_.maxParticles = totalParticles_;
  // Cuts from the tail, which is not an order of age, because update() fills gaps with the last
  // particle.
  if (particles_.size() > static_cast<size_t>(totalParticles_)) particles_.resize(static_cast<size_t>(totalParticles_));
  updateEmissionRate();
}

void ParticleSystem::setLife(float seconds) {
  config_.particleLifespan = seconds;
  updateEmissionRate();
}

void ParticleSystem::setPosVar(const Vec2& variance) {
  config_.sourcePositionVariancex = variance.x;
  config_.sourcePositionVariancey = variance.y;
}

void ParticleSystem::setGravity(const Vec2& gravity) {
  config_.gravityx = gravity.x;
  config_.gravityy = gravity.y;
}

void ParticleSystem::setTexture(Texture2D* texture) {
  texture_ = texture;
}

void ParticleSystem::resetSystem() {
  active_ = true;
  elapsed_ = 0;
  emitCounter_ = 0;
  particles_.clear();
}

// Clearing active_ is what ends emission; particles_ is left alone so that update() can run the
// living ones out.
void ParticleSystem::stopSystem() {
  active_ = false;
  elapsed_ = config_.duration;
  emitCounter_ = 0;
}

// Draws start and finish values once and stores the change per second, so that advanceParticle
// needs no further random numbers: size 20 to 80 over 2 seconds gives a deltaSize of 30.
void ParticleSystem::addParticle() {
  const ParticleConfig& c = config_;
  Particle p;
  p.timeToLive = std::max(0.0f, vary(c.particleLifespan, c.particleLifespanVariance));
  p.position = Vec2(c.sourcePositionVariancex * randomMinus1To1(), c.sourcePositionVariancey * randomMinus1To1());
  p.color = varyColor(c.startColorRed, c.startColorGreen, c.startColorBlue, c.startColorAlpha, c.startColorVarianceRed,
                      c.startColorVarianceGreen, c.startColorVarianceBlue, c.startColorVarianceAlpha);
  const Color4F end =
      varyColor(c.finishColorRed, c.finishColorGreen, c.finishColorBlue, c.finishColorAlpha, c.finishColorVarianceRed,
                c.finishColorVarianceGreen, c.finishColorVarianceBlue, c.finishColorVarianceAlpha);
  const float life = p.timeToLive > 0 ? p.timeToLive : 1;
  p.deltaColor = Color4F((end.r - p.color.r) / life, (end.g - p.color.g) / life, (end.b - p.color.b) / life,
                         (end.a - p.color.a) / life);
  p.size = std::max(0.0f, vary(c.startParticleSize, c.startParticleSizeVariance));
  // A finish size of -1 keeps the start size.
  const float endSize =
      c.finishParticleSize == -1 ? p.size : std::max(0.0f, vary(c.finishParticleSize, c.finishParticleSizeVariance));
  p.deltaSize = (endSize - p.size) / life;
  p.rotation = vary(c.rotationStart, c.rotationStartVariance);
  p.deltaRotation = (vary(c.rotationEnd, c.rotationEndVariance) - p.rotation) / life;
  const float angle = vary(c.angle, c.angleVariance);
  if (c.emitterType == ParticleConfig::EmitterType::Gravity) {
    const float speed = vary(c.speed, c.speedVariance);
    p.direction = Vec2(std::cos(angle * kRadiansPerDegree), std::sin(angle * kRadiansPerDegree)) * speed;
    p.radialAcceleration = vary(c.radialAcceleration, c.radialAccelVariance);
    p.tangentialAcceleration = vary(c.tangentialAcceleration, c.tangentialAccelVariance);
  } else {
    const float startRadius = vary(c.maxRadius, c.maxRadiusVariance);
    const float endRadius = vary(c.minRadius, c.minRadiusVariance);
    p.radius = startRadius;
    p.deltaRadius = (endRadius - startRadius) / life;
    p.angle = angle;
    p.degreesPerSecond = vary(c.rotatePerSecond, c.rotatePerSecondVariance);
    // Replaces the position drawn above, as radial mode places particles by angle and radius. The
    // minus signs put angle 0 to the left of the origin.
    p.position = Vec2(-std::cos(angle * kRadiansPerDegree), -std::sin(angle * kRadiansPerDegree)) * p.radius;
  }
  particles_.push_back(p);
}

// Moves one particle by dt; update() has already reduced its lifetime. Velocity changes before
// position, so the new velocity carries this step. Colour may stray outside 0 to 1 here, since
// getVertices clamps it.
void ParticleSystem::advanceParticle(Particle& p, float dt) {
  if (config_.emitterType == ParticleConfig::EmitterType::Gravity) {
    const float distance = p.position.length();
    const Vec2 radial = distance > 0 ? p.position / distance : Vec2::ZERO;
    // The outward direction turned 90 degrees counterclockwise: position (3, 4) gives radial (0.6,
    // 0.8) and tangential (-0.8, 0.6). At the origin both are zero and gravity alone acts.
    const Vec2 tangential(-radial.y, radial.x);
    const Vec2 acceleration = radial * p.radialAcceleration + tangential * p.tangentialAcceleration +
                              Vec2(config_.gravityx, config_.gravityy);
    p.direction += acceleration * dt;
    p.position += p.direction * dt;
  } else {
    p.angle += p.degreesPerSecond * dt;
    p.radius += p.deltaRadius * dt;
    p.position = Vec2(-std::cos(p.angle * kRadiansPerDegree), -std::sin(p.angle * kRadiansPerDegree)) * p.radius;
  }
  p.color = Color4F(p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt, p.color.b + p.deltaColor.b * dt,
                    p.color.a + p.deltaColor.a * dt);
  p.size = std::max(0.0f, p.size + p.deltaSize * dt);
  p.rotation += p.deltaRotation * dt;
}

// Emits first, then ages, so a particle born here also goes through the full dt below.
void ParticleSystem::update(float dt) {
  const size_t capacity = static_cast<size_t>(totalParticles_);
  if (active_ && emissionRate_ > 0) {
    const float interval = 1 / emissionRate_;
    // No time is added while the system is full. With room to spare, 250 particles a second make
    // the interval 0.004, so a dt of 0.0167 emits four and carries about 0.0007 over to the next
    // update.
    if (particles_.size() < capacity) emitCounter_ += dt;
    while (particles_.size() < capacity && emitCounter_ > interval) {
      addParticle();
      emitCounter_ -= interval;
    }
    elapsed_ += dt;
    // A negative duration skips this test, so emission goes on until stopSystem() is called.
    if (config_.duration >= 0 && elapsed_ > config_.duration) stopSystem();
  }
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.timeToLive -= dt;
    if (p.timeToLive > 0) {
      advanceParticle(p, dt);
      ++i;
    } else {
      // Fills the gap with the last particle instead of shifting the rest. The index stays put,
      // because the particle moved in has not had its step yet.
      particles_[i] = particles_.back();
      particles_.pop_back();
    }
  }
  // Stays last: the parent may hold the final reference, so no member may be touched after the
  // removal.
  if (autoRemoveOnFinish_ && isFinished()) removeFromParent();
}

// Refills one shared buffer on each call, so the returned contents last until the next call.
const std::vector<TexturedVertex>& ParticleSystem::getVertices() const {
  vertices_.clear();
  if (!texture_) return vertices_;
  const bool premultiplied = texture_->hasPremultipliedAlpha();
  const float opacity = getDisplayedOpacity() / 255.0f;
  vertices_.reserve(particles_.size() * 6);
  for (const Particle& p : particles_) {
    const float alpha = std::clamp(p.color.a * opacity, 0.0f, 1.0f);
    // A premultiplied texture needs colour already scaled by alpha: alpha 0.5 at opacity 128 gives
    // an alpha byte of 64, and full red becomes 64 instead of 255.
    const float scale = premultiplied ? alpha : 1;
    const Color4B color(toByte(p.color.r * scale), toByte(p.color.g * scale), toByte(p.color.b * scale), toByte(alpha));
    const float half = p.size / 2;
    const float radians = -p.rotation * kRadiansPerDegree;  // clockwise degrees
    const float cosine = std::cos(radians), sine = std::sin(radians);
    const auto corner = [&](float x, float y, float u, float v) {
      return TexturedVertex{p.position + Vec2(x * cosine - y * sine, x * sine + y * cosine), Vec2(u, v), color};
    };
    const TexturedVertex bottomLeft = corner(-half, -half, 0, 1);
    const TexturedVertex bottomRight = corner(half, -half, 1, 1);
    const TexturedVertex topLeft = corner(-half, half, 0, 0);
    const TexturedVertex topRight = corner(half, half, 1, 0);
    vertices_.insert(vertices_.end(), {bottomLeft, bottomRight, topLeft, topLeft, bottomRight, topRight});
  }
  return vertices_;
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& transform) {
  NodeRenderer* nodes = NodeRenderer::from(renderer);
  if (!nodes || particles_.empty() || !texture_) return;
  const std::vector<TexturedVertex>& vertices = getVertices();
  nodes->drawTriangles(transform, texture_.get(), vertices.data(), vertices.size(), blend_, nullptr);
}

}  // namespace engine
