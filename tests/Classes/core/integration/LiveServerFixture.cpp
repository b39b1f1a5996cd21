/*
 * Starts a server on a temporary folder, connects the game's services to it and gives tests the
 * means to wait, count and look inside. Answers from the network come back through the Director's
 * main-thread queue, which runs only while a test pumps it, so client callbacks happen at known
 * points. The server's log sink serves two ends: it records each request, and it can block the
 * server's thread there to delay the answer. The log and the hold flag are shared between threads
 * and each has its own mutex; setup and teardown order matter, since services and sink point into
 * the fixture.
 */
#include "LiveServerFixture.h"

#include <sqlite3.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>

#include "core/Analytics.h"
#include "core/User.h"
#include "engine/resources/FileUtils.h"
#include "engine/runtime/EventCustom.h"
#include "engine/services/CurlDownloader.h"
#include "server/base/ServerLog.h"

namespace core_integration {

namespace {

// Only these events are counted; raised() gives 0 for any other name, even if it was dispatched.
const char* const kEvents[] = {"qv_money_changed", "qv_logged_in", "qv_login_failed", "qv_logged_out"};

}  // namespace

LiveServerFixture::LiveServerFixture() {
  // The server logs a request after handling it and before answering it.
  quorvin::server::setServerLogSink([this](std::string_view line) {
    {
      // This lock ends before the wait below, so a test can still count requests while answers are
      // held.
      std::lock_guard lock(serverLogMutex_);
      serverLog_.emplace_back(line);
    }
    std::unique_lock answers(answersMutex_);
    answersReleased_.wait(answers, [this] { return !answersHeld_; });
  });
  quorvin::server::ServerConfig config;
  config.dataDir = (serverDir_.path() / "data").string();
  config.assetsDir = QUORVIN_TEST_SERVER_ASSETS;
  config.packsDir = (serverDir_.path() / "packs").string();
  config.threads = 2;
  config.clock = [] { return static_cast<int64_t>(std::time(nullptr)); };  // the sandbox token's clock
  server_ = quorvin::server::Server::create(config);
  // ASSERT cannot be used in a constructor, so a failed start is only recorded and setup goes on;
  // baseUrl() copes with a missing server.
  EXPECT_TRUE(server_ && server_->start());

  engine::FileUtils::getInstance()->setWritablePath(writable_.pathWithSlash());
  engine::MainThreadQueue& queue = director_.director()->getMainThreadQueue();
  http_ = std::make_unique<engine::CurlHttpClient>(queue);
  plugins_.registerSandboxPlugins(queue, engine::SandboxSettings{});

  GameServices::Set services;
  services.userDefault = &store_;
  services.http = http_.get();
  services.dialogs = &dialogs_;
  services.device = &device_;
  services.plugins = &plugins_;
  services.makeDownloader = [&queue] { return std::make_unique<engine::CurlDownloader>(queue); };
  // The port is chosen when the server starts, so the address can be formed only after that.
  services.settings.apiHost = baseUrl();
  services.settings.assetHost = baseUrl();
  GameServices::install(std::move(services));

  for (const char* event : kEvents) {
    director_.director()->getEventDispatcher()->addCustomEventListener(
        event, [this](engine::EventCustom* e) { ++raised_[e->getEventName()]; });
  }
}

LiveServerFixture::~LiveServerFixture() {
  // Comes first, because a server thread waiting in the log sink would otherwise stay blocked
  // while the server is being stopped.
  releaseAnswers();
  // The singletons go while the services they use are still installed.
  quorvin::Analytics::destroyInstance();
  User::destroyInstance();
  http_.reset();
  GameServices::uninstall();
  if (server_) server_->stop();
  // The sink captures this fixture, so it is removed before the members it uses are destroyed, but
  // after the server has stopped logging.
  quorvin::server::setServerLogSink({});
}

std::string LiveServerFixture::baseUrl() const {
  return "http://127.0.0.1:" + std::to_string(server_ ? server_->port() : 0);
}

// Runs the queue before the first check, so work already waiting is done even if the condition
// holds from the start. The limit is real time; on a timeout the result is false and the caller
// has to assert it.
bool LiveServerFixture::pumpUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  engine::MainThreadQueue& queue = director_.director()->getMainThreadQueue();
  while (std::chrono::steady_clock::now() < deadline) {
    queue.runPending();
    if (done()) return true;
    std::this_thread::yield();
  }
  return done();
}

int LiveServerFixture::raised(const std::string& event) const {
  auto it = raised_.find(event);
  return it == raised_.end() ? 0 : it->second;
}

std::vector<std::vector<std::string>> LiveServerFixture::query(const std::string& sql) const {
  std::vector<std::vector<std::string>> rows;
  sqlite3* db = nullptr;
  const std::string path = (serverDir_.path() / "data" / "quorvin-server.sqlite").string();
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db);
    // SQLite usually hands out a handle even when opening fails, and it has to be closed as well;
    // the message must be read first.
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int column = 0; column < sqlite3_column_count(statement); ++column) {
        const unsigned char* text = sqlite3_column_text(statement, column);
        // SQL NULL comes back as a null pointer and becomes an empty string, so the two look the
        // same to a test.
        row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
      }
      rows.push_back(std::move(row));
    }
  } else {
    ADD_FAILURE() << sqlite3_errmsg(db);
  }
  // The statement must go before the connection, which sqlite3_close refuses to close while
  // statements are open. After a failed prepare the pointer is null and this does nothing.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

size_t LiveServerFixture::serverRequestsMatching(const std::string& text) const {
  // Server threads append to the log while the test reads it.
  std::lock_guard lock(serverLogMutex_);
  return static_cast<size_t>(std::count_if(serverLog_.begin(), serverLog_.end(), [&](const std::string& line) {
    return line.find(text) != std::string::npos;
  }));
}

void LiveServerFixture::writePack(int version, const std::string& pack,
                                  const std::vector<std::pair<std::string, std::string>>& entries) {
  // Packs lie in a folder per version: version 5 of teenpatti is packs/5/teenpatti.zip.
  const std::filesystem::path folder = serverDir_.path() / "packs" / std::to_string(version);
  std::filesystem::create_directories(folder);
  zipFile zip = zipOpen64((folder / (pack + ".zip")).c_str(), APPEND_STATUS_CREATE);
  ASSERT_TRUE(zip);
  for (const auto& [name, contents] : entries) {
    zip_fileinfo info{};
    // Entry names are written as given, so a test can also build a pack that reaches into another
    // folder.
    ASSERT_EQ(zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, contents.data(), static_cast<unsigned>(contents.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  // Closing writes the archive's central directory, without which the file is not a readable zip.
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

void LiveServerFixture::holdAnswers() {
  std::lock_guard answers(answersMutex_);
  answersHeld_ = true;
}

void LiveServerFixture::releaseAnswers() {
  {
    std::lock_guard answers(answersMutex_);
    answersHeld_ = false;
  }
  // More than one request may be waiting, so all of them are woken.
  answersReleased_.notify_all();
}

}  // namespace core_integration
