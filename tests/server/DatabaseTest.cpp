#include "ServerTestSupport.h"

#include "server/db/Database.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace quorvin::server::test {
namespace {

// Back-to-back writes, each under the writers' lock as the stores make them, with a pause between
// them like a request's reading and answering: the log must be checkpointed and rewound while they
// go on, not only grow.
TEST(DatabaseTest, TheLogStaysBoundedUnderSustainedWrites) {
  TempDir dir;
  const auto path = dir.path() / "db.sqlite";
  auto db = Database::open(path.string());
  ASSERT_TRUE(db);
  ASSERT_TRUE(
      db->exec("CREATE TABLE rows (id INTEGER PRIMARY KEY, value BLOB NOT NULL);"
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 64)"
               " INSERT INTO rows SELECT i, zeroblob(3000) FROM n;"));
  auto update = db->prepare("UPDATE rows SET value = randomblob(3000) WHERE id = ?1");
  const auto wal = path.string() + "-wal";
  uintmax_t largest = 0;
  for (int64_t i = 0; i < 5000; ++i) {
    {
      std::lock_guard lock(db->mutex());
      ASSERT_TRUE(update.bind(1, i % 64 + 1).run());
    }
    std::error_code error;
    largest = std::max(largest, std::filesystem::file_size(wal, error));
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  // About 40 MB of frames were written; the checkpointer restarts the log once it passes 4 MB.
  EXPECT_GT(largest, 0u);
  EXPECT_LT(largest, 2u * WalCheckpointer::kRestartFrames * (4096 + 24));
}

// The files hold secret digests and push tokens: readable by the owner only, even those an
// earlier version left world-readable (here with its log still open in another connection).
TEST(DatabaseTest, TheDatabaseAndItsLogAreOwnerOnly) {
  TempDir dir;
  const auto path = (dir.path() / "db.sqlite").string();
  sqlite3* earlier = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &earlier), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(earlier, "PRAGMA journal_mode=WAL; CREATE TABLE t (x); INSERT INTO t VALUES (1);", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  for (const std::string& file : {path, path + "-wal", path + "-shm"}) {
    std::filesystem::permissions(file, std::filesystem::perms(0644));
  }
  auto db = Database::open(path);
  ASSERT_TRUE(db);
  ASSERT_TRUE(db->exec("INSERT INTO t VALUES (2);"));
  for (const std::string& file : {path, path + "-wal", path + "-shm"}) {
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0) << file;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
  }
  sqlite3_close(earlier);
}

}  // namespace
}  // namespace quorvin::server::test
