/*
 * Carries one session from start-up to its exit status. run() prepares the files and parses the
 * script, chooses a window, an offscreen context or no drawing at all, gives the Director its
 * renderer and view, and launches the game or the gallery. A full pass of the loop takes input,
 * steps the Director, captures a picture if one is due, swaps and sleeps. Window and script input
 * end in the same view and the same background and foreground handlers. Once a launch has been
 * tried, finish() has to run before the locals are destroyed.
 */
#include "platform/desktop/DesktopSession.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/OffscreenGLContext.h"
#include "engine/resources/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/scene/Scene.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/DesktopDialogs.h"
#include "engine/services/SilentAudioEngine.h"
#include "core/Analytics.h"
#include "core/AppDelegate.h"
#include "core/User.h"
#include "platform/desktop/DesktopApplication.h"
#include "platform/desktop/DesktopServices.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/DialogPresenter.h"
#include "platform/desktop/FrameStats.h"
#include "platform/desktop/Gallery.h"
#include "platform/desktop/ScriptPlayer.h"

namespace {

constexpr double kFrameInterval = 1.0 / 60;
// After a stall of 3 s, the scene and the session clock both advance by only 0.25 s.
constexpr float kLongestFrame = 0.25f;  // a stall is not played back as one huge step

// Expects lower-case names, which is how DesktopWindow::pumpEvents delivers them; a script's key
// names are compared as they come.
bool isQuitKey(const std::string& key) {
  return key == "escape" || key == "back" || key == "ac back";
}

// The GL_RENDERER string of the current context, for the frame statistics.
std::string rendererName(void* (*procAddress)(const char*)) {
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(procAddress("glGetString"));
  // Stays null when the entry point cannot be found, and glGetString itself returns null without a
  // current context.
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "unknown renderer";
}

// The format must hold exactly one %s. Paths and other outside text belong in detail, where a
// percent sign is printed as it is instead of being read as a conversion.
void fail(const char* format, const std::string& detail) {
  std::fprintf(stderr, "quorvin: ");
  std::fprintf(stderr, format, detail.c_str());
  std::fprintf(stderr, "\n");
}

}  // namespace

int DesktopSession::run() {
  std::optional<FrameStats> stats;
  if (!options_.frameStats.empty()) stats.emplace(std::chrono::steady_clock::now());
  // Done before any scene exists, so that start-up draws are covered. The game also receives the
  // seed through DesktopServices::settingsFrom.
  if (options_.seed) engine::seedRandomEngine(*options_.seed);
  engine::FileUtils* files = engine::FileUtils::getInstance();
  if (!options_.resources.empty()) files->setDefaultResourceRootPath(options_.resources);
  if (!files->isDirectoryExist(files->getDefaultResourceRootPath())) {
    fail("no application package at %s (build the assets, or give --resources)", files->getDefaultResourceRootPath());
    return 1;
  }
  if (!options_.dataDir.empty()) {
    if (!files->createDirectory(options_.dataDir)) {
      fail("cannot create the data directory %s", options_.dataDir);
      return 1;
    }
    // Has to precede DesktopServices::open, which places the settings store under the writable
    // path.
    files->setWritablePath(options_.dataDir);
  }

  std::optional<ScriptPlayer> player;
  if (!options_.script.empty()) {
    std::string text;
    if (!files->readFile(options_.script, text, SessionScript::kMaxBytes + 1)) {
      fail("cannot read the script %s", options_.script);
      return 1;
    }
    std::string error;
    std::optional<SessionScript> script = SessionScript::parse(text, error);
    if (!script) {
      fail("%s", options_.script + ": " + error);
      return 1;
    }
    // The hooks stay empty for now because the view and the application they call do not exist
    // yet. The player itself is needed already: whether its script takes pictures decides if a
    // headless run gets an OpenGL context.
    player.emplace(std::move(*script), ScriptPlayer::Hooks{});
  }

  engine::Director* director = engine::Director::getInstance();
  // Frame statistics time real drawing, so they want a renderer as pictures do.
  const bool wantsPictures = !options_.screenshot.empty() || (player && player->takesPictures()) || stats;
  std::unique_ptr<DesktopWindow> window;
  std::unique_ptr<engine::OffscreenGLContext> offscreen;
  engine::GLRenderer* gl = nullptr;
  engine::Size frame(static_cast<float>(options_.width), static_cast<float>(options_.height));
  if (!options_.headless) {
    window = DesktopWindow::open("Casino", options_.width, options_.height);
    if (!window) {
      fail("%s", "cannot open a window here; --headless runs without one");
      return 1;
    }
    // On a high-DPI display the drawable can have more pixels than the size asked for, and the
    // render target and the view need the real count.
    frame = window->drawableSize();
  } else if (wantsPictures) {
    offscreen = engine::OffscreenGLContext::create(options_.width, options_.height);
    if (!offscreen) {
      fail("%s", "no offscreen OpenGL context for the pictures");
      return 1;
    }
  }
  if (window || offscreen) {
    auto renderer =
        engine::GLRenderer::create(window ? &DesktopWindow::procAddress : &engine::OffscreenGLContext::procAddress);
    if (!renderer) {
      fail("%s", "the OpenGL renderer does not start on this context");
      return 1;
    }
    // Framebuffer 0 is the window's own; an offscreen context brings its own framebuffer.
    renderer->setTarget(offscreen ? offscreen->framebuffer() : 0, static_cast<int>(frame.width),
                        static_cast<int>(frame.height));
    // The Director takes ownership on the next line and gl remains a borrowed pointer. Null means
    // a NullRenderer is in use, so pictures fail and no draw calls are counted.
    gl = renderer.get();
    director->setRenderer(std::move(renderer));
  } else {
    director->setRenderer(std::make_unique<engine::NullRenderer>());
  }
  director->setView(engine::View::createWithFrameSize("Casino", frame));
  engine::View* view = director->getView();

  std::unique_ptr<engine::AudioEngine> audio;
  if (options_.headless) {
    audio = std::make_unique<engine::SilentAudioEngine>();
  } else {
    audio = engine::AudioEngine::create([files](const std::string& name) { return files->fullPathForFilename(name); });
  }
  DialogPresenter presenter;
  engine::DesktopDialogs dialogs(director->getMainThreadQueue(), options_.drawsDialogs() ? &presenter : nullptr);
  for (int choice : options_.dialogAnswers.value_or(std::vector<int>{})) dialogs.scriptChoice(choice);

  // The game, or with --gallery the developer gallery.
  std::unique_ptr<DesktopServices> services;
  // Declared after the services, dialogs and audio, so it is destroyed before them. Likewise the
  // services go before the audio and dialogs they were lent.
  std::unique_ptr<engine::Application> application;
  if (options_.gallery.empty()) {
    std::string error;
    services = DesktopServices::open(options_, error);
    if (!services) {
      fail("%s", error);
      return 1;
    }
    // The services are in place before AppDelegate is even constructed, so its start-up code can
    // rely on GameServices.
    services->install(audio.get(), &dialogs);
    application = std::make_unique<AppDelegate>();
  } else {
    application = std::make_unique<DesktopApplication>(options_.gallery == "index" ? "" : options_.gallery, audio.get());
    Gallery::setAudio(audio.get());
    Gallery::setDialogs(&dialogs);
  }
  // Focus loss and minimising may both report the same trip to the background.
  bool inBackground = false;
  const auto enterBackground = [&] {
    if (inBackground) return;
    inBackground = true;
    // Touches are cancelled first, so the application does not go to the background with a finger
    // still down.
    view->cancelAllTouches();
    application->enterBackground();
  };
  const auto enterForeground = [&] {
    if (!inBackground) return;
    inBackground = false;
    application->enterForeground();
  };
  const auto finish = [&] {
    director->reset();  // the scene goes while the GL context still exists
    User::destroyInstance();
    quorvin::Analytics::destroyInstance();
    Gallery::setAudio(nullptr);
    Gallery::setDialogs(nullptr);
  };

  // False both when there is no OpenGL renderer and when the file cannot be written.
  const auto takePicture = [&](const std::string& file) { return gl && gl->captureFrame().writePng(file); };
  const auto onKey = [&](const std::string& key) {
    if (isQuitKey(key)) director->end();
  };
  if (player) {
    ScriptPlayer::Hooks hooks;
    // Script points go to the view unchanged, so they are in design units. The window's points
    // further down are pixels and pass through pixelToDesign first.
    hooks.touchBegan = [view](const engine::Vec2& p) { view->handleTouchBegan(0, p); };
    hooks.touchMoved = [view](const engine::Vec2& p) { view->handleTouchMoved(0, p); };
    hooks.touchEnded = [view](const engine::Vec2& p) { view->handleTouchEnded(0, p); };
    hooks.key = onKey;
    hooks.background = enterBackground;
    hooks.foreground = enterForeground;
    hooks.shot = takePicture;
    hooks.scene = [director]() -> engine::Node* { return director->getRunningScene(); };
    player->setHooks(std::move(hooks));
  }
  DesktopWindow::Handlers windowHandlers;
  windowHandlers.touchBegan = [view](const engine::Vec2& p) { view->handleTouchBegan(0, view->pixelToDesign(p)); };
  windowHandlers.touchMoved = [view](const engine::Vec2& p) { view->handleTouchMoved(0, view->pixelToDesign(p)); };
  windowHandlers.touchEnded = [view](const engine::Vec2& p) { view->handleTouchEnded(0, view->pixelToDesign(p)); };
  windowHandlers.key = onKey;
  windowHandlers.resized = [view, &gl](int width, int height) {
    view->setFrameSize(engine::Size(static_cast<float>(width), static_cast<float>(height)));
    // Only a window reports a resize, so the target is always framebuffer 0 here.
    if (gl) gl->setTarget(0, width, height);
  };
  windowHandlers.background = enterBackground;
  windowHandlers.foreground = enterForeground;

  if (!application->launch() || !director->getRunningScene()) {
    fail("%s", "the first screen does not start (see the log)");
    finish();
    return 1;
  }

  // No screenshot asked for counts as already taken, which lets the end test in the loop use one
  // flag for both cases.
  bool screenshotTaken = options_.screenshot.empty();
  bool pictureFailed = false;
  double sessionTime = 0;
  auto last = std::chrono::steady_clock::now();
  auto next = last;
  while (!director->isEnded()) {
    if (window && !window->pumpEvents(windowHandlers)) break;
    if (view->shouldClose()) break;
    // A seeded session steps exact frames too, so that what the draws depend on replays alike.
    float dt = static_cast<float>(kFrameInterval);
    // With --fast or a seed, dt stays at 1/60 s whatever the clock says. Otherwise it is the time
    // since the previous pass, and close to zero on the first.
    if (!options_.fast && !options_.seed) {
      const auto now = std::chrono::steady_clock::now();
      dt = std::min(std::chrono::duration<float>(now - last).count(), kLongestFrame);
      last = now;
    }
    // Script input goes in before the step, so this frame already reacts to it.
    if (player) player->beforeFrame(dt);
    const auto frameStart = std::chrono::steady_clock::now();
    director->stepFrame(dt);
    if (stats) {
      const auto stepEnd = std::chrono::steady_clock::now();
      // The step time was taken just above, before finish(), so it covers stepFrame alone, while
      // the frame time also includes the wait in finish().
      if (gl) gl->finish();
      const auto frameEnd = std::chrono::steady_clock::now();
      const auto ms = [](auto from, auto to) { return std::chrono::duration<float, std::milli>(to - from).count(); };
      stats->record(FrameStats::screenName(director->getRunningScene()), ms(frameStart, frameEnd),
                    ms(frameStart, stepEnd), gl ? gl->lastFrameStats().drawCalls : 0, frameEnd);
    }
    sessionTime += dt;
    if (player) player->afterFrame();
    // The tolerance absorbs rounding in the summed steps. At 1/60 s per step, a screenshot set for
    // 1 s is taken after the 60th frame; one set for 0 is taken after the first.
    if (!screenshotTaken && sessionTime + 1e-9 >= options_.screenshotAfter) {
      screenshotTaken = true;
      // Captured before the swap, since the back buffer's contents are undefined afterwards.
      pictureFailed = !takePicture(options_.screenshot);
    }
    if (window) window->swap();

    const bool scriptDone = !player || player->finished();
    if (player && player->failed()) break;
    if (pictureFailed) break;
    // A script or a screenshot gives the session a natural end, but both have to be done: a script
    // that finishes at 2 s still waits for a screenshot due at 5 s. With neither, the session runs
    // on.
    if ((player || !options_.screenshot.empty()) && scriptDone && screenshotTaken) break;
    if (options_.quitAfter > 0 && sessionTime >= options_.quitAfter) break;
    // Paced even with a window: a driver without vertical sync would otherwise spin, and a
    // minimised window draws nothing.
    if (!options_.fast) {
      // Sleeping until a running deadline keeps small oversleeps from adding up. A late frame
      // moves the deadline to now: after a 50 ms frame the next one starts at once, and the missed
      // intervals are not made up in a burst.
      next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(kFrameInterval));
      const auto now = std::chrono::steady_clock::now();
      if (next < now) next = now;
      std::this_thread::sleep_until(next);
    }
  }
  int status = 0;
  if (stats) {
    // Queried before finish() and while the context is still current, as glGetString needs one.
    const std::string renderer =
        gl ? rendererName(window ? &DesktopWindow::procAddress : &engine::OffscreenGLContext::procAddress)
           : "no renderer";
    if (!files->writeStringToFile(
            stats->report(renderer, static_cast<int>(frame.width), static_cast<int>(frame.height)),
            options_.frameStats)) {
      fail("cannot write the frame statistics %s", options_.frameStats);
      status = 1;
    }
  }
  // These checks do not exclude each other, so one run can print several messages and still exits
  // with 1.
  if (player && player->failed()) {
    fail("%s", options_.script + ": " + player->failure());
    status = 1;
  }
  if (pictureFailed) {
    fail("cannot write the screenshot %s", options_.screenshot);
    status = 1;
  }
  finish();
  return status;
}
