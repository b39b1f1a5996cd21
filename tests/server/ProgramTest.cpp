/*
 * Runs the built server binary as a child process and talks to it over its real port. Each test
 * forks, sends the child's standard output into a pipe, and waits for the port number on the first
 * line before making requests. One test then checks the exit after a polite signal; the other
 * kills the process outright and reads its database file.
 */
#include "ServerTestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>

namespace quorvin::server::test {
namespace {

// The real program: it prints its port first, serves, and exits cleanly on SIGTERM and SIGINT.
TEST(ProgramTest, PrintsItsPortServesAndStopsCleanlyOnEachSignal) {
  for (int signal : {SIGTERM, SIGINT}) {
    TempDir dir;
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      // The directory does not exist yet, so the program has to create it.
      std::string data = (dir.path() / "data").string();
      execl(QUORVIN_TEST_SERVER_BINARY, QUORVIN_TEST_SERVER_BINARY, "--port", "0", "--data-dir", data.c_str(),
            static_cast<char*>(nullptr));
      // Reached only if the program could not be started. It leaves at once, without running the
      // exit handlers inherited from the test process.
      _exit(127);
    }
    // The parent must drop its copy of the write end; otherwise fgets below would wait forever if
    // the child died before printing a line.
    close(out[1]);
    FILE* stream = fdopen(out[0], "r");
    char line[32] = {};
    ASSERT_TRUE(std::fgets(line, sizeof line, stream));
    int port = std::atoi(line);
    ASSERT_GT(port, 0) << line;

    auto answer = httpRequest(static_cast<uint16_t>(port), "GET", "/chat/version");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(httpRequest(static_cast<uint16_t>(port), "POST", "/users/guest2", kCommonFields).status, 200);

    kill(pid, signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // False if the signal itself ended the process, so a handler must turn it into a normal exit.
    EXPECT_TRUE(WIFEXITED(status)) << signal;
    EXPECT_EQ(WEXITSTATUS(status), 0) << signal;
    // Closed only after the child has ended, so output written during its shutdown still has an
    // open pipe.
    std::fclose(stream);
  }
}

// Syncs answered while the log restarts again and again are all in the database after a SIGKILL,
// and the log stayed within its bound meanwhile.
TEST(ProgramTest, AnsweredWritesSurviveAKillWhileTheLogRestarts) {
  TempDir dir;
  const std::string data = (dir.path() / "data").string();
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDERR_FILENO);  // a log line per request
    execl(QUORVIN_TEST_SERVER_BINARY, QUORVIN_TEST_SERVER_BINARY, "--port", "0", "--data-dir", data.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  FILE* stream = fdopen(out[0], "r");
  char line[32] = {};
  ASSERT_TRUE(std::fgets(line, sizeof line, stream));
  const auto port = static_cast<uint16_t>(std::atoi(line));

  auto login = parseJson(httpRequest(port, "POST", "/users/guest2", kCommonFields).body);
  ASSERT_TRUE(login.IsObject());
  const int64_t userId = login["userid"].GetInt64();
  const std::string auth = "userid=" + std::to_string(userId) + "&secret=" + login["secret"].GetString();
  int64_t txn = login["money"]["txn_id"].GetInt64();
  int64_t expected = login["money"]["coins"].GetInt64();
  const auto wal = std::filesystem::path(data) / "quorvin-server.sqlite-wal";
  uintmax_t largest = 0;
  for (int i = 0; i < 2000; ++i) {
    // Each sync must carry the transaction id from the previous answer, so the requests form a
    // chain and cannot be sent in parallel.
    auto answer = httpRequest(port, "POST", "/users/sync", auth + "&txn_id=" + std::to_string(txn) + "&coins=3");
    ASSERT_EQ(answer.status, 200) << i;
    txn = parseJson(answer.body)["txn_id"].GetInt64();
    expected += 3;
    std::error_code error;
    // If the size cannot be read, the call gives the largest possible number, which then fails the
    // bound below.
    largest = std::max(largest, std::filesystem::file_size(wal, error));
  }
  // This signal cannot be handled, so the server gets no chance to tidy up its log.
  kill(pid, SIGKILL);
  // The process must be gone before its database is opened here.
  waitpid(pid, nullptr, 0);
  std::fclose(stream);
  EXPECT_LT(largest, 16u << 20) << "about 50 MB of log were written";

  // Opening the database lets SQLite recover the log left behind. The balance must then be the
  // starting coins plus 2000 times 3.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((std::filesystem::path(data) / "quorvin-server.sqlite").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT coins FROM accounts WHERE id = ?1", -1, &select, nullptr);
  sqlite3_bind_int64(select, 1, userId);
  ASSERT_EQ(sqlite3_step(select), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int64(select, 0), expected);
  sqlite3_finalize(select);
  sqlite3_close(db);
}

}  // namespace
}  // namespace quorvin::server::test
