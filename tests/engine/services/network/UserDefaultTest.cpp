/*
 * Checks the SQLite settings store, mostly by writing, letting the store go and opening the same
 * path again, so that what is read comes from the file. Further tests put a damaged file, a locked
 * database or loose permissions in the way of open. The crash test forks a writer that reports
 * each flush through a pipe, kills it, and compares the reopened store with the last report. The
 * in-memory store has one test, for a flush that fails.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <random>

#include "TempDirectory.h"
#include "engine/services/MemoryUserDefault.h"
#include "engine/services/SqliteUserDefault.h"

namespace {

using engine::SqliteUserDefault;

class SqliteUserDefaultTest : public ::testing::Test {
 protected:
  // Uses EXPECT because a gtest ASSERT cannot return from a function that yields a value. After a
  // failure the caller gets the null pointer.
  std::unique_ptr<SqliteUserDefault> open() {
    auto store = SqliteUserDefault::open(path_);
    EXPECT_TRUE(store);
    return store;
  }

  // Declared before path_, whose initializer uses it. It also deletes the database files when the
  // test ends.
  TempDirectory dir_;
  std::string path_ = dir_.file("settings.db");
};

TEST_F(SqliteUserDefaultTest, EveryTypeSurvivesFlushAndReopenExactly) {
  // 2^53, or 9007199254740992, is the end of the range in which a double holds every whole number
  // exactly. A store that kept fewer digits would change it or its neighbour -2^53 + 1.
  const double twoTo53 = std::ldexp(1.0, 53);
  const char awkwardBytes[] = "a\0b'; DROP TABLE settings;--\xe2\x82\xb9";
  // sizeof counts the literal's final zero, so one is taken off. The length is needed because the
  // text has a zero byte inside, and the quote and SQL text would break a statement built by
  // joining strings.
  const std::string awkward(awkwardBytes, sizeof awkwardBytes - 1);
  {
    auto store = open();
    store->setBoolForKey("flag", true);
    store->setIntegerForKey("min", INT32_MIN);
    store->setIntegerForKey("max", INT32_MAX);
    store->setDoubleForKey("coins", twoTo53);
    store->setDoubleForKey("debt", -twoTo53 + 1);
    store->setDoubleForKey("whole", 2'500'000'000'123.0);
    store->setStringForKey(awkward, awkward);
    store->setStringForKey("empty", "");
    ASSERT_TRUE(store->flush());
  }
  auto store = open();
  EXPECT_TRUE(store->getBoolForKey("flag"));
  EXPECT_EQ(store->getIntegerForKey("min"), INT32_MIN);
  EXPECT_EQ(store->getIntegerForKey("max"), INT32_MAX);
  EXPECT_EQ(store->getDoubleForKey("coins"), twoTo53);
  EXPECT_EQ(static_cast<int64_t>(store->getDoubleForKey("coins")), int64_t{1} << 53);
  EXPECT_EQ(store->getDoubleForKey("debt"), -twoTo53 + 1);
  EXPECT_EQ(store->getDoubleForKey("whole"), 2'500'000'000'123.0);
  EXPECT_EQ(store->getStringForKey(awkward), awkward);
  // The stored empty string must win over the default, which is only for missing keys.
  EXPECT_EQ(store->getStringForKey("empty", "default"), "");
}

TEST_F(SqliteUserDefaultTest, ASetReadsBackAtOnceButIsDurableOnlyAfterFlush) {
  {
    auto store = open();
    store->setDoubleForKey("quorvin_coins", 100);
    ASSERT_TRUE(store->flush());
    // These two changes are never flushed. The store goes out of scope with them, and the reads
    // after the reopening show 100 and no secret, so closing does not save.
    store->setDoubleForKey("quorvin_coins", 250);
    store->setStringForKey("quorvin_secret", "s3cret");
    EXPECT_EQ(store->getDoubleForKey("quorvin_coins"), 250);
    EXPECT_EQ(store->getStringForKey("quorvin_secret"), "s3cret");
    EXPECT_TRUE(store->hasPendingChanges());
  }
  auto store = open();
  EXPECT_EQ(store->getDoubleForKey("quorvin_coins"), 100);
  EXPECT_EQ(store->getStringForKey("quorvin_secret", "none"), "none");
  store->setDoubleForKey("quorvin_coins", 250);
  ASSERT_TRUE(store->flush());
  EXPECT_FALSE(store->hasPendingChanges());
  // Opens a second store while the first is still open, so the value must come from the file and
  // not from the first store's memory.
  EXPECT_EQ(open()->getDoubleForKey("quorvin_coins"), 250);
}

TEST_F(SqliteUserDefaultTest, ReadsConvertBetweenNumbersAndFallBackToTheDefault) {
  auto store = open();
  store->setDoubleForKey("amount", -7.9);
  store->setIntegerForKey("count", 3);
  store->setStringForKey("name", "12");
  store->setDoubleForKey("huge", 1e30);
  // Flushing and reopening makes the reads below work on values loaded from the file, with the
  // types they were stored as.
  ASSERT_TRUE(store->flush());
  store = open();
  // Converts by cutting off the fraction: -7.9 gives -7, where rounding down would give -8.
  EXPECT_EQ(store->getIntegerForKey("amount"), -7);
  EXPECT_EQ(store->getDoubleForKey("count"), 3.0);
  EXPECT_TRUE(store->getBoolForKey("count"));
  // The string "12" is not parsed as a number, and below the number 3 is not turned into text.
  // Both reads return their default.
  EXPECT_EQ(store->getIntegerForKey("name", -1), -1);
  EXPECT_EQ(store->getStringForKey("count", "x"), "x");
  // 1e30 does not fit an integer, so the read falls back to 5 instead of converting out of range.
  EXPECT_EQ(store->getIntegerForKey("huge", 5), 5);
  EXPECT_EQ(store->getIntegerForKey("missing", -1), -1);
  EXPECT_EQ(store->getStringForKey("missing", "Guest"), "Guest");
}

TEST_F(SqliteUserDefaultTest, TheStoreAndItsJournalAreOwnerOnly) {
  { std::ofstream(path_) << ""; }
  ::chmod(path_.c_str(), 0644);
  // The file already exists with mode 0644, so the checks below show that opening tightens an old
  // file too.
  auto store = open();
  store->setStringForKey("quorvin_secret", "s3cret");
  ASSERT_TRUE(store->flush());
  // The -wal and -shm files belong to SQLite's write-ahead log and normally vanish when the last
  // connection closes, so the store has to stay open during this loop.
  for (const std::string& file : {path_, path_ + "-wal", path_ + "-shm"}) {
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0) << file;
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
  }
}

TEST_F(SqliteUserDefaultTest, ACorruptFileIsMovedAsideAndAFreshStoreOpens) {
  { std::ofstream(path_, std::ios::binary) << std::string(8192, 'x'); }
  auto store = open();
  ASSERT_TRUE(store);
  // Nothing is carried over from the damaged file, so the default comes back.
  EXPECT_EQ(store->getIntegerForKey("anything", 9), 9);
  store->setIntegerForKey("anything", 1);
  EXPECT_TRUE(store->flush());
  EXPECT_TRUE(std::filesystem::exists(path_ + ".corrupt"));
  EXPECT_EQ(open()->getIntegerForKey("anything"), 1);
  // A missing parent folder is a different failure: there is no file to move aside, and open
  // returns null.
  EXPECT_FALSE(SqliteUserDefault::open(dir_.file("missing/settings.db")));
}

TEST_F(SqliteUserDefaultTest, ACorruptStoreIsSetAsideWithItsJournalFiles) {
  { std::ofstream(path_, std::ios::binary) << std::string(8192, 'x'); }
  { std::ofstream(path_ + "-wal", std::ios::binary) << "committed frames"; }
  ASSERT_TRUE(open());
  // The log has to move along with its database and keep its bytes. Left behind, it would sit next
  // to the fresh store under the name SQLite looks for.
  std::ifstream keptLog(path_ + ".corrupt-wal", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(keptLog), {}), "committed frames");
}

TEST_F(SqliteUserDefaultTest, AStoreHeldByAnotherProcessIsReportedAndLeftIntact) {
  {
    auto store = open();
    store->setStringForKey("quorvin_secret", "s3cret");
    ASSERT_TRUE(store->flush());
  }
  // A second raw connection in this process plays the other program. The exclusive transaction
  // keeps the store from getting in.
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_FALSE(SqliteUserDefault::open(path_));
  // A locked file is not a corrupt one. Moving it aside here would lose sight of good data.
  EXPECT_FALSE(std::filesystem::exists(path_ + ".corrupt"));
  sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
  // In exclusive locking mode the lock outlasts the commit, so closing the connection is what
  // frees the file.
  sqlite3_close(holder);
  EXPECT_EQ(open()->getStringForKey("quorvin_secret"), "s3cret");
}

TEST(MemoryUserDefault, AFailedFlushKeepsTheChangesForTheNextOne) {
  engine::MemoryUserDefault store;
  store.setIntegerForKey("xp", 10);
  store.setFailFlushes(true);
  EXPECT_FALSE(store.flush());
  EXPECT_TRUE(store.flushed().empty());
  store.setFailFlushes(false);
  EXPECT_TRUE(store.flush());
  EXPECT_EQ(std::get<int64_t>(store.flushed().at("xp")), 10);
  // The failed attempt is not counted, so one success after one failure gives 1.
  EXPECT_EQ(store.flushCount(), 1);
  EXPECT_TRUE(store.flush());  // nothing pending: nothing written
  EXPECT_EQ(store.flushCount(), 1);
}

// A child process flushes generations of related keys as fast as it can and reports each finished
// flush through a pipe; it is killed with SIGKILL at a random point. Whatever the moment, the file
// must reopen intact, with one whole generation no older than the last one reported.
[[noreturn]] void flushGenerations(const std::string& path, int reportFd) {
  auto store = SqliteUserDefault::open(path);
  // _exit skips the exit handlers and the stdio buffers copied from the parent. The codes 2, 3 and
  // 4 tell the parent which step failed.
  if (!store) ::_exit(2);
  // Continues after the generation left by the previous round. In an empty file the read gives 0,
  // so the first one is 1.
  for (int64_t generation = store->getDoubleForKey("generation") + 1;; ++generation) {
    store->setDoubleForKey("generation", static_cast<double>(generation));
    store->setDoubleForKey("coins", static_cast<double>(generation * 1000));
    // The length varies with the generation, so the record keeps changing size: generation 7 gives
    // seven g's and "7". The remainder keeps it below 5000 g's.
    store->setStringForKey("label",
                           std::string(static_cast<size_t>(generation % 5000), 'g') + std::to_string(generation));
    for (int key = 0; key < 20; ++key) store->setIntegerForKey("k" + std::to_string(key), static_cast<int>(generation));
    if (!store->flush()) ::_exit(3);
    // Written only after flush has returned, so each number in the pipe stands for a state that
    // must survive the kill.
    if (::write(reportFd, &generation, sizeof generation) != sizeof generation) ::_exit(4);
  }
}

bool fileIsIntact(const std::string& path) {
  sqlite3* db = nullptr;
  bool intact = false;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* check = nullptr;
    // integrity_check returns the single row "ok" for a sound database and descriptions of the
    // problems otherwise. If opening or preparing fails, intact stays false.
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW)
      intact = std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
  }
  // Needed after a failed open too, since SQLite usually hands out a connection even then.
  sqlite3_close_v2(db);
  return intact;
}

TEST_F(SqliteUserDefaultTest, KillingAWriterAtAnyMomentKeepsTheLastFlushedState) {
  std::mt19937 random(std::random_device{}());
  int64_t lastReported = 0;
  for (int round = 0; round < 8; ++round) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // No store is open in the parent at this point, because the last round's went out of scope. A
    // SQLite connection must not be carried across a fork.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      // Does not return, so the child never reaches the parent's checks below.
      flushGenerations(path_, pipeFds[1]);
    }
    ::close(pipeFds[1]);
    // The parent's write end is closed by now, so a child that exits early makes read return 0 and
    // fail the assertion instead of blocking forever.
    const int reportsBeforeKill = std::uniform_int_distribution<int>(1, 40)(random);
    for (int i = 0; i < reportsBeforeKill; ++i) {
      int64_t generation = 0;
      ASSERT_EQ(::read(pipeFds[0], &generation, sizeof generation), static_cast<ssize_t>(sizeof generation));
      lastReported = generation;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Ending by signal proves that the writer was still at work. A normal exit means one of its
    // own steps failed.
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer failed with exit code " << WEXITSTATUS(status);
    // Flushes finished after the last report read are still in the pipe.
    int64_t generation = 0;
    // The child is dead and no write end is left open, so this loop empties the pipe and then
    // stops at end of file.
    while (::read(pipeFds[0], &generation, sizeof generation) == static_cast<ssize_t>(sizeof generation))
      lastReported = generation;
    ::close(pipeFds[0]);

    ASSERT_TRUE(fileIsIntact(path_)) << "round " << round;
    auto store = open();
    ASSERT_TRUE(store);
    const auto stored = static_cast<int64_t>(store->getDoubleForKey("generation"));
    EXPECT_GE(stored, lastReported) << "round " << round;
    // The kill can land between a finished flush and its report. With 12 as the last report, the
    // file may hold 12 or 13, but neither 11 nor 14.
    EXPECT_LE(stored, lastReported + 1) << "round " << round;
    // All the values must come from one generation: with 13 stored, coins is 13000, the label ends
    // in 13 and k0 to k19 are 13. A mixture would mean that a flush had been applied in part.
    EXPECT_EQ(store->getDoubleForKey("coins"), static_cast<double>(stored * 1000));
    EXPECT_EQ(store->getStringForKey("label"),
              std::string(static_cast<size_t>(stored % 5000), 'g') + std::to_string(stored));
    for (int key = 0; key < 20; ++key) EXPECT_EQ(store->getIntegerForKey("k" + std::to_string(key)), stored);
    // Recovery must work on the file itself. Setting it aside as corrupt would mean that the
    // flushed state was lost.
    EXPECT_FALSE(std::filesystem::exists(path_ + ".corrupt"));
  }
}

}  // namespace
