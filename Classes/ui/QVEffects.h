#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"

namespace engine {
class Label;
class ParticleSystem;
class Scene;
class Sprite;
}  // namespace engine

class QVSnackbarConfig;
class ShadowLayer;

// The effects overlay of the running scene, above everything else in it: the coin shower, the big
// win with its counting amount, the snackbar (a coloured strip sliding in from a screen edge, with
// fixed text, text that changes every frame, or a countdown) and the spotlight. Every node is made
// on first use and reused; the layer lives as long as its scene.
class QVEffects : public engine::Layer {
 public:
  static constexpr int kZOrder = 9999999;
  static constexpr int kTag = 185372;
  static constexpr int kShadowZOrder = 10;

  using TextProvider = std::function<std::string(float elapsed)>;

  // The running scene's layer, made and added the first time it is asked for; null with no scene.
  static QVEffects* getInstance();
  // A layer not yet in any scene (addToScene puts it there); getInstance is the usual way in.
  static QVEffects* create();

  bool init() override;
  void addToScene(engine::Scene* scene);

  // Coins thrown up from anywhere along the bottom edge.
  void coins(float duration, float speed, int count);
  // The title grows for a second, the amount counts up for a second, and all of it goes at 4.5 s.
  void bigwin(unsigned long long amount);

  void snackbar(const QVSnackbarConfig& config, const std::string& text);
  // The text is provider(seconds the label has shown), refreshed every frame while it shows.
  void snackbar(const QVSnackbarConfig& config, TextProvider provider);
  // `format` takes one integer conversion: the whole seconds left of the config's duration.
  void snackbarCountdown(const QVSnackbarConfig& config, const std::string& format);
  void hideSnackbar();

  // Glides the lit spot to `position` and `size` (design units) in `duration` seconds; a negative
  // duration moves it at once.
  void spotlight(const engine::Vec2& position, float size, float duration);
  void clearSpotlight();

  void update(float dt) override;

  // What is on screen, for callers that follow an effect and for tests.
  engine::ParticleSystem* getCoinEmitter() const { return emitter_.get(); }
  engine::Sprite* getBigWinBand() const { return bigWinBand_.get(); }
  engine::Sprite* getBigWinTitle() const { return bigWinTitle_.get(); }
  engine::Label* getBigWinAmount() const { return bigWinAmount_.get(); }
  engine::Sprite* getSnackbarBackground() const { return snackbarBackground_.get(); }
  engine::Label* getSnackbarSmallLabel() const { return snackbarSmall_.get(); }
  engine::Label* getSnackbarLargeLabel() const { return snackbarLarge_.get(); }
  ShadowLayer* getShadowLayer() const { return shadow_.get(); }

 private:
  void internalSnackbar(const QVSnackbarConfig& config, const std::string& text, TextProvider provider);
  engine::Label* snackbarLabel(bool small);
  bool buildBigWin();
  void refreshSnackbar(float dt);
  void glideSpotlight(float dt);
  void countUp(float dt);

  engine::Size window_;

  engine::RefPtr<engine::Sprite> bigWinBand_;
  engine::RefPtr<engine::Sprite> bigWinTitle_;
  engine::RefPtr<engine::Label> bigWinAmount_;
  unsigned long long bigWinAmountValue_ = 0;
  float countUpClock_ = 0;
  float countUpLength_ = 0;

  engine::RefPtr<engine::Sprite> snackbarBackground_;
  engine::RefPtr<engine::Label> snackbarSmall_;
  engine::RefPtr<engine::Label> snackbarLarge_;
  TextProvider provider_;
  float refreshClock_ = 0;
  float refreshLength_ = 0;

  engine::RefPtr<engine::ParticleSystem> emitter_;

  engine::RefPtr<ShadowLayer> shadow_;
  engine::Vec2 lightStart_;
  engine::Vec2 lightTarget_;
  float lightStartSize_ = 0;
  float lightTargetSize_ = 0;
  float lightProgress_ = 1;
  float lightSpeed_ = -1;
};
