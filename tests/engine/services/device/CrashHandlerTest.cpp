/*
 * Crashes child processes on purpose and checks the minidumps the crash handler leaves, using
 * external reader tools. crashChild forks, installs the handler in the child and runs the crash
 * there, while the callback sends a success flag and the dump path back through a pipe. The parent
 * reads the pipe to its end, collects the wait status and hands both to the test. The tools are
 * installed once, before the first test of the fixture, and each of its tests fails early without
 * them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "ZipFixture.h"
#include "engine/services/CrashHandler.h"

namespace {

namespace fs = std::filesystem;
using testing_zip::TempDir;

// Breakpad's minidump_stackwalk and minidump_dump, as the npm package "minidump" ships them for
// Linux. Installed into the build folder on first use; its install script only builds what the
// package already holds, so scripts are skipped.
fs::path minidumpTools() {
  const fs::path root = QUORVIN_MINIDUMP_READER_DIR;
  const fs::path bin = root / "node_modules/minidump/bin/linux-x64";
  fs::create_directories(root);
  // Test processes may run at the same time, so a file lock lets one install while the others
  // wait. Closing on exec matters because a descriptor inherited by npm could keep the lock held.
  const int lock = open((root / ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
  flock(lock, LOCK_EX);
  // Looked up only once the lock is held, so a process that waited finds the finished installation
  // and skips its own.
  if (!fs::exists(bin / "minidump_stackwalk")) {
    const std::string command = "npm install --prefix '" + root.string() +
                                "' --ignore-scripts --no-audit --no-fund --loglevel=error minidump@0.26.0 >&2";
    std::system(command.c_str());
  }
  flock(lock, LOCK_UN);
  close(lock);
  return bin;
}

struct ToolRun {
  // Stays -1 when the command could not be started, so a check for 0 fails then too.
  int status = -1;
  std::string output;
};

ToolRun run(const std::string& command) {
  ToolRun result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer;
  // Reads until the command closes its output, since a command facing a full pipe would block and
  // never finish.
  for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) result.output.append(buffer.data(), n);
  // This is a wait status, not a plain exit code. 0 still means a normal exit with code 0.
  result.status = pclose(pipe);
  return result;
}

// Reaches the callback as its untyped context. The handled member is the answer the callback gives
// to the handler.
struct Report {
  int reportFd;
  bool handled;
};

// Runs in the signal handler: only write(2).
bool reportDump(const char* path, void* context, bool succeeded) {
  const auto* report = static_cast<const Report*>(context);
  // The flag is one byte in front of the path, so the parent can split the message without a
  // separator: "1/tmp/a.dmp" is a success with the path /tmp/a.dmp.
  const char flag = succeeded ? '1' : '0';
  (void)!write(report->reportFd, &flag, 1);
  (void)!write(report->reportFd, path, strlen(path));
  // False lets the crash go on to the handler that was there before.
  return report->handled;
}

// The address comes through a volatile so that the compiler cannot see the fault coming.
volatile uintptr_t faultAddress = 0x10;
// Kept out of line so that the function has a frame of its own, which the symbolized stack walk
// looks for by name.
[[gnu::noinline]] void crashByNullWrite() {
  *reinterpret_cast<volatile int*>(faultAddress) = 1;
}

// Each call uses more than 4096 bytes, so a stack of 8 MiB is gone after about 2000 calls, far
// below the depth limit. Using the frame after the inner call keeps the compiler from turning the
// recursion into a loop.
[[gnu::noinline]] int recurseForever(int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  if (depth > 1'000'000'000) return 0;
  return recurseForever(depth + 1) + frame[0];
}

// Exit code 42 tells this ending apart from death by a signal and from the codes crashChild uses.
void previousHandler(int) {
  _exit(42);
}

// When the callback never reports, succeeded stays false and dumpPath stays empty.
struct Crash {
  int status = 0;
  bool succeeded = false;
  std::string dumpPath;
};

// Forks a child that installs the handler and then runs crash(); returns how it ended and what the
// callback reported.
template <typename CrashFunction>
Crash crashChild(const fs::path& dumpDirectory, CrashFunction crash, bool handled = true,
                 bool withPreviousHandler = false) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    // Has to come before install, so that the crash handler finds it as the previous one.
    if (withPreviousHandler) std::signal(SIGSEGV, previousHandler);
    Report report{fds[1], handled};
    engine::CrashHandler handler(dumpDirectory.string(), reportDump, &report);
    // Code 3 means the handler was not installed, code 4 below that the crash did not end the
    // process. _exit skips the exit handlers and buffered output copied from the parent.
    if (!handler.install()) _exit(3);
    crash();
    _exit(4);
  }
  // The parent must give up its own write end, or the read loop would never see the end of the
  // pipe.
  close(fds[1]);
  std::string reported;
  char buffer[512];
  // Ends when the child is gone and its write end is closed. Reading before waitpid also keeps the
  // child from blocking on a full pipe.
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) reported.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  Crash result;
  waitpid(child, &result.status, 0);
  if (!reported.empty()) {
    result.succeeded = reported[0] == '1';
    result.dumpPath = reported.substr(1);
  }
  return result;
}

// The signal number is meaningful only if a signal ended the process, so that is tested first.
bool endedBy(int status, int signalNumber) {
  return WIFSIGNALED(status) && WTERMSIG(status) == signalNumber;
}

class CrashHandlerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tools_ = minidumpTools(); }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running.
    if (!fs::exists(tools_ / "minidump_stackwalk")) GTEST_FAIL() << "the minidump reader could not be installed";
  }
  ToolRun stackwalk(const std::string& dump) {
    return run("'" + (tools_ / "minidump_stackwalk").string() + "' '" + dump + "'");
  }
  ToolRun dump(const std::string& dump) { return run("'" + (tools_ / "minidump_dump").string() + "' '" + dump + "'"); }

  static fs::path tools_;
  TempDir dir_;
};

fs::path CrashHandlerTest::tools_;

TEST_F(CrashHandlerTest, ASegfaultLeavesADumpTheStandardReaderWalks) {
  const Crash crash = crashChild(dir_.path() / "dumps", crashByNullWrite);

  EXPECT_TRUE(endedBy(crash.status, SIGSEGV)) << "status " << crash.status;
  ASSERT_TRUE(crash.succeeded);
  ASSERT_EQ(fs::path(crash.dumpPath).parent_path(), dir_.path() / "dumps");
  struct stat info {};
  ASSERT_EQ(stat(crash.dumpPath.c_str(), &info), 0);
  // A dump contains memory of the process, so only its owner may read or write it.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  const ToolRun walked = stackwalk(crash.dumpPath);
  EXPECT_EQ(walked.status, 0) << walked.output;
  EXPECT_NE(walked.output.find("Operating system: Linux"), std::string::npos) << walked.output;
  EXPECT_NE(walked.output.find("CPU: amd64"), std::string::npos) << walked.output;
  EXPECT_NE(walked.output.find("Crash reason:  SIGSEGV"), std::string::npos) << walked.output;
  // The same address as faultAddress.
  EXPECT_NE(walked.output.find("Crash address: 0x10"), std::string::npos) << walked.output;
  EXPECT_NE(walked.output.find("Thread 0 (crashed)"), std::string::npos) << walked.output;
  EXPECT_NE(walked.output.find("libc.so"), std::string::npos) << walked.output;

  // With this program's symbols, found through the build id in the module list, the reader names
  // the crashing function from the saved registers and walks on from it through the saved stack.
  const fs::path symbols = dir_.path() / "symbols";
  // The link is resolved here because inside the tool /proc/self/exe would name the tool itself.
  const ToolRun symbolFile =
      run("'" + (tools_ / "dump_syms").string() + "' '" + fs::read_symlink("/proc/self/exe").string() +
          "' 2>/dev/null > '" + (dir_.path() / "self.sym").string() + "'");
  ASSERT_EQ(symbolFile.status, 0) << symbolFile.output;
  std::istringstream header(testing_zip::readFile(dir_.path() / "self.sym"));
  std::string module, os, arch, id, name;
  // The symbol file starts with a line of five words: MODULE, system, architecture, build id and
  // module name.
  header >> module >> os >> arch >> id >> name;
  ASSERT_EQ(module, "MODULE");
  // The stack walker looks for symbols under name/id/name.sym, so the file is moved to that place.
  fs::create_directories(symbols / name / id);
  fs::rename(dir_.path() / "self.sym", symbols / name / id / (name + ".sym"));
  const ToolRun symbolized = run("'" + (tools_ / "minidump_stackwalk").string() + "' '" + crash.dumpPath + "' '" +
                                 symbols.string() + "' 2>/dev/null");
  // GCC's debug information names the function bare, clang's with its namespace and parameters.
  EXPECT_THAT(symbolized.output,
              ::testing::ContainsRegex(" 0  engine_services_device_tests!(\\(anonymous namespace\\)::)?"
                                       "crashByNullWrite(\\(\\))? \\[CrashHandlerTest\\.cpp"));
  // The forked child carries the parent's stack, so a walk that gets past the crashing function
  // must reach this test's own body.
  EXPECT_NE(symbolized.output.find("CrashHandlerTest_ASegfaultLeavesADumpTheStandardReaderWalks_Test::TestBody()"),
            std::string::npos)
      << symbolized.output;

  const ToolRun dumped = dump(crash.dumpPath);
  // The dumper complains about the Windows-only streams it looks for; nothing else may fail.
  std::istringstream lines(dumped.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("ERROR") == std::string::npos) continue;
    EXPECT_TRUE(line.find("GetMiscInfo() failed") != std::string::npos ||
                line.find("GetMemoryInfoList() failed") != std::string::npos)
        << line;
  }
  EXPECT_NE(dumped.output.find("MDRawSystemInfo"), std::string::npos);
  EXPECT_NE(dumped.output.find("MDException"), std::string::npos);
  EXPECT_NE(dumped.output.find("MinidumpMemoryList"), std::string::npos);
  EXPECT_NE(dumped.output.find("Stream MD_LINUX_MAPS:"), std::string::npos);
}

TEST_F(CrashHandlerTest, AbortBreakpointAndStackOverflowAreDumpedToo) {
  // A breakpoint trap resumes after the instruction, so only sending the signal again ends the process.
  const Crash trapped = crashChild(dir_.path() / "trap", [] { asm volatile("int3"); });
  EXPECT_TRUE(endedBy(trapped.status, SIGTRAP)) << "status " << trapped.status;
  EXPECT_TRUE(trapped.succeeded);

  const Crash aborted = crashChild(dir_.path() / "abort", [] { std::abort(); });
  EXPECT_TRUE(endedBy(aborted.status, SIGABRT)) << "status " << aborted.status;
  ASSERT_TRUE(aborted.succeeded);
  const ToolRun walkedAbort = stackwalk(aborted.dumpPath);
  EXPECT_NE(walkedAbort.output.find("Crash reason:  SIGABRT"), std::string::npos) << walkedAbort.output;

  // Only the alternate signal stack lets the handler run once the thread's own stack is gone.
  const Crash overflowed = crashChild(dir_.path() / "overflow", [] { recurseForever(0); });
  // Running off the end of the stack touches memory that is not mapped, which arrives as a
  // segmentation fault.
  EXPECT_TRUE(endedBy(overflowed.status, SIGSEGV)) << "status " << overflowed.status;
  ASSERT_TRUE(overflowed.succeeded);
  const ToolRun walkedOverflow = stackwalk(overflowed.dumpPath);
  EXPECT_EQ(walkedOverflow.status, 0) << walkedOverflow.output;
  EXPECT_NE(walkedOverflow.output.find("Crash reason:  SIGSEGV"), std::string::npos) << walkedOverflow.output;
}

TEST_F(CrashHandlerTest, ThreadsCrashingTogetherLeaveOneWholeDump) {
  const Crash crash = crashChild(dir_.path() / "dumps", [] {
    // Two new threads and the child's own thread count themselves in and spin until all three are
    // there, so that they fault at nearly the same moment.
    std::atomic<int> ready{0};
    const auto crasher = [&] {
      ready.fetch_add(1);
      while (ready.load() < 3) {
      }
      crashByNullWrite();
    };
    // The threads are never joined: crasher() does not return, so their destructors are not
    // reached.
    std::thread first(crasher), second(crasher);
    crasher();
  });
  EXPECT_TRUE(endedBy(crash.status, SIGSEGV)) << "status " << crash.status;
  ASSERT_TRUE(crash.succeeded);
  // Counts directory entries, so a second or half-written file beside the dump would fail this
  // too.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path() / "dumps"), fs::directory_iterator()), 1);
  const ToolRun walked = stackwalk(crash.dumpPath);
  EXPECT_NE(walked.output.find("Crash reason:  SIGSEGV"), std::string::npos) << walked.output;
}

TEST_F(CrashHandlerTest, AnUnhandledCrashGoesOnToThePreviousHandler) {
  const Crash crash = crashChild(dir_.path() / "dumps", crashByNullWrite, /*handled=*/false,
                                 /*withPreviousHandler=*/true);
  EXPECT_TRUE(crash.succeeded);
  // The callback answered false, so the process ends through previousHandler with a normal exit
  // instead of by the signal.
  EXPECT_TRUE(WIFEXITED(crash.status) && WEXITSTATUS(crash.status) == 42) << "status " << crash.status;
}

TEST_F(CrashHandlerTest, AnUnwritableDirectoryIsReportedAsAFailedDump) {
  // The directory exists when the handler is installed and is gone when the crash comes.
  const fs::path doomed = dir_.path() / "doomed";
  const Crash crash = crashChild(doomed, [&] {
    fs::remove_all(doomed);
    crashByNullWrite();
  });
  EXPECT_TRUE(endedBy(crash.status, SIGSEGV));
  EXPECT_FALSE(crash.succeeded);
  // The path is reported even though no dump could be written there.
  EXPECT_FALSE(crash.dumpPath.empty());
}

TEST(CrashHandler, OnlyOneHandlerIsInstalledAtATime) {
  TempDir dir;
  engine::CrashHandler first(dir.path().string(), nullptr, nullptr);
  engine::CrashHandler second(dir.path().string(), nullptr, nullptr);
  ASSERT_TRUE(first.install());
  EXPECT_FALSE(second.install());
  // Uninstalling the first handler makes room for the second.
  first.uninstall();
  EXPECT_TRUE(second.install());
}

}  // namespace
