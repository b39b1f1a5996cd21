#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/support/OffscreenFrame.h"
#include "core/Analytics.h"
#include "core/GameServices.h"
#include "core/User.h"
#include "core/resource_manager.h"
#include "engine/resources/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "engine/services/MemoryUserDefault.h"
#include "engine/services/RecordingDevice.h"
#include "engine/services/RecordingDialogs.h"
#include "engine/services/RecordingHttpClient.h"
#include "lobby/MainMenuLayer.h"
#include "lobby/OBCardNode.h"
#include "tests/platform/desktop/ServerProcess.h"

namespace {

std::filesystem::path freshDirectory(const char* name) {
  const auto path = std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path;
}

// The main lobby with every card of the server's content, scrolled a few units every frame from one
// end to the other and back, drawn at 1024 x 768 on the offscreen context and waited for.
void lobbyScroll(benchmark::State& state) {
  const auto frame = OffscreenFrame::start(state);
  if (!frame) return;
  engine::Director* director = engine::Director::getInstance();

  // The lobby comes from a fresh file cache, as for a returning player.
  const auto writable = freshDirectory("quorvin-bench-lobby");
  engine::FileUtils::getInstance()->setWritablePath(writable.string());
  std::filesystem::create_directories(writable / "protodata");
  std::filesystem::copy_file(std::string(QUORVIN_BENCH_SERVER_ASSETS) + "/lobby/slots.pb",
                             writable / "protodata" / "slots.pbuf");
  engine::MemoryUserDefault store;
  store.setIntegerForKey("quorvin_userid", 1);
  store.setStringForKey("quorvin_secret", "bench");
  store.setDoubleForKey("quorvin_x_coins", 50000);
  store.setDoubleForKey("data_slots_ts", director->now());
  store.setIntegerForKey("last_daily_bonus", static_cast<int>(director->now() / 86400));
  engine::RecordingHttpClient http;
  engine::RecordingDialogs dialogs;
  engine::RecordingDevice device;
  GameServices::Set services;
  services.userDefault = &store;
  services.http = &http;
  services.dialogs = &dialogs;
  services.device = &device;
  GameServices::install(std::move(services));

  resource_manager::setupInitial();
  engine::Scene* scene = engine::Scene::create();
  MainMenuLayer* lobby = MainMenuLayer::create({});
  scene->addChild(lobby);
  director->runWithScene(scene);
  for (int i = 0; i < 120; ++i) director->stepFrame(1.0f / 60);  // the cards have faded in
  engine::ScrollView* view = lobby->getScrollView();
  const float end = view->minContainerOffset().x;
  float step = -12;
  frame->finish();
  for (auto _ : state) {
    float x = view->getContentOffset().x + step;
    if (x < end || x > 0) step = -step, x = std::clamp(x, end, 0.0f);
    view->setContentOffset(engine::Vec2(x, 0));
    frame->step();
  }
  frame->report(state);
  state.counters["cards"] = static_cast<double>(lobby->getCards().size());
  director->reset();
  User::destroyInstance();
  quorvin::Analytics::destroyInstance();
  GameServices::uninstall();
  std::filesystem::remove_all(writable);
}

// Runs the program with no display; its output is read until a line holds `marker`. Returns the
// seconds from the start to that line, or a negative number when the program ends first.
double secondsToLine(const std::string& arguments, const char* marker) {
  int out[2];
  if (pipe(out) != 0) return -1;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const std::string command = std::string(QUORVIN_PROGRAM) + " " + arguments;
    execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  FILE* stream = fdopen(out[0], "r");
  double seconds = -1;
  char line[4096];
  while (stream && std::fgets(line, sizeof line, stream)) {
    if (std::strstr(line, marker)) {
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      break;
    }
  }
  if (pid > 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  if (stream) std::fclose(stream);
  return seconds;
}

// From process start to the frame in which the lobby lays out its cards: headless, real-time frames,
// against quorvin-server, with an account (and the lobby's cache) stored by an earlier run.
void startToLobby(benchmark::State& state) {
  const auto dir = freshDirectory("quorvin-bench-start");
  ServerProcess server((dir / "server").string());
  if (server.port() <= 0) {
    state.SkipWithError("quorvin-server does not start");
    return;
  }
  const std::string flags = "--headless --data-dir " + (dir / "data").string() + " --api-host " + server.url() +
                            " --asset-host " + server.url();
  std::ofstream(dir / "login.txt") << "wait 0.3\ntap 512 55\nwait 2\n";
  if (secondsToLine(flags + " --script " + (dir / "login.txt").string(), "MainMenuLayer::load") < 0) {
    state.SkipWithError("the guest login does not reach the lobby");
    return;
  }
  for (auto _ : state) {
    const double seconds = secondsToLine(flags + " --quit-after 5", "layoutCards");
    if (seconds < 0) {
      state.SkipWithError("the lobby never drew its cards");
      break;
    }
    state.SetIterationTime(seconds);
  }
  std::filesystem::remove_all(dir);
}

BENCHMARK(lobbyScroll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(startToLobby)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
