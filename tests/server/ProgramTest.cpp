#include "ServerTestSupport.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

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
      std::string data = (dir.path() / "data").string();
      execl(QUORVIN_TEST_SERVER_BINARY, QUORVIN_TEST_SERVER_BINARY, "--port", "0", "--data-dir", data.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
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
    EXPECT_TRUE(WIFEXITED(status)) << signal;
    EXPECT_EQ(WEXITSTATUS(status), 0) << signal;
    std::fclose(stream);
  }
}

}  // namespace
}  // namespace quorvin::server::test
