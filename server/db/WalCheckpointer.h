#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace quorvin::server {

// Checkpoints a WAL database from a thread and connection of its own, so that the fsyncs of a
// checkpoint rarely hold up a request. A passive checkpoint runs once a second and never blocks
// the writer. But SQLite only rewinds the log when a write begins on a fully checkpointed log,
// which back-to-back writes never allow; so once the log passes kRestartFrames the thread takes
// the writers' lock for a restart checkpoint, after which the next write starts the log again
// from its beginning.
class WalCheckpointer {
 public:
  // About 4 MB of log at the default page size.
  static constexpr int kRestartFrames = 1024;

  // writers is the lock every write of the database is made under.
  WalCheckpointer(const std::string& path, std::mutex& writers);
  ~WalCheckpointer();
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

  bool running() const { return db_ != nullptr; }
  // Told after every commit how many frames the log holds.
  void logGrew(int frames);

 private:
  void run();
  void checkpoint(int mode);

  sqlite3* db_ = nullptr;
  std::mutex& writers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool restartWanted_ = false;
  std::thread thread_;
};

}  // namespace quorvin::server
