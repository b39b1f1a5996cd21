#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace quorvin::server {

// Checkpoints a WAL database from a thread and connection of its own, once a second, so that the
// fsync of a checkpoint never holds up a request. Passive checkpoints never block the writer.
class WalCheckpointer {
 public:
  explicit WalCheckpointer(const std::string& path);
  ~WalCheckpointer();
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

  bool running() const { return db_ != nullptr; }

 private:
  void run();

  sqlite3* db_ = nullptr;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace quorvin::server
