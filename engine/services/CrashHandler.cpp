/*
 * Catches fatal signals, writes a minidump and then lets the process die or passes the signal on.
 * install makes the writer, the path buffer and the stack before it sets the signal actions,
 * because the handler must not allocate. The first crashing thread writes the dump, lets the
 * callback decide which actions to put in place and sets crashHandled; threads that crash
 * meanwhile wait for that flag. activeHandler leads the static signal function to the installed
 * object.
 */
#include "engine/services/CrashHandler.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/services/MinidumpWriter.h"

namespace engine {
namespace {

// previousActions_ in the header has one slot per entry, in this order, so a new signal needs a
// larger array there.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr size_t kAlternateStackSize = 256 * 1024;
// Room for what follows the directory: a slash, "crash-", two numbers of up to 20 digits, a dash
// and ".dmp" with its terminator, 1 + 6 + 20 + 1 + 20 + 5 = 53.
constexpr size_t kDumpNameCapacity = 64;

std::atomic<CrashHandler*> activeHandler{nullptr};
std::atomic<bool> handlingCrash{false};
std::atomic<bool> crashHandled{false};

char* appendDecimal(char* out, uint64_t value) {
  char digits[20];
  // Digits come out lowest first and are copied back in reverse: 405 is stored as 5, 0, 4. Twenty
  // places hold the largest uint64_t, and the do loop gives 0 its one digit. No terminator is
  // written.
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  while (count) *out++ = digits[--count];
  return out;
}

void setDefaultAction(int signalNumber) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signalNumber, &action, nullptr);
}

pid_t currentThreadId() {
  return static_cast<pid_t>(syscall(SYS_gettid));
}

// A signal sent by a process (kill, raise, abort) or a breakpoint trap does not come back by
// returning from the handler, unlike a fault, so it is sent again to reach the action now in place.
void resendIfNotAFault(int signalNumber, const siginfo_t* info) {
  // si_code is zero or negative for signals sent by a process. The signal is blocked while its
  // handler runs, so the copy sent here arrives once the handler returns.
  if (info->si_code <= 0 || signalNumber == SIGABRT || signalNumber == SIGTRAP) {
    syscall(SYS_tgkill, getpid(), currentThreadId(), signalNumber);
  }
}

}  // namespace

CrashHandler::CrashHandler(std::string dumpDirectory, DumpCallback callback, void* context)
    : dumpDirectory_(std::move(dumpDirectory)), callback_(callback), context_(context) {}

CrashHandler::~CrashHandler() {
  uninstall();
}

bool CrashHandler::install() {
  if (installed_) return true;
  if (!MinidumpWriter::isSupported()) {
    log(LogLevel::Warning, "crash handler: minidumps are not supported on this processor");
    return false;
  }
  std::error_code error;
  std::filesystem::create_directories(dumpDirectory_, error);
  if (!std::filesystem::is_directory(dumpDirectory_, error)) {
    log(LogLevel::Error, "crash handler: no dump directory %s", dumpDirectory_.c_str());
    return false;
  }
  // Claimed before the stack and the actions are set up, so a refused second handler has neither
  // to undo.
  CrashHandler* expected = nullptr;
  if (!activeHandler.compare_exchange_strong(expected, this)) {
    log(LogLevel::Error, "crash handler: another handler is installed");
    return false;
  }

  writer_ = std::make_unique<MinidumpWriter>();
  dumpPathCapacity_ = dumpDirectory_.size() + kDumpNameCapacity;
  dumpPath_.reset(new char[dumpPathCapacity_]);

  void* stack = mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (stack != MAP_FAILED) {
    alternateStack_ = stack;
    alternateStackSize_ = kAlternateStackSize;
    stack_t ours{};
    ours.ss_sp = stack;
    ours.ss_size = kAlternateStackSize;
    sigaltstack(&ours, &previousStack_);
  } else {
    log(LogLevel::Warning, "crash handler: no alternate signal stack; stack overflows will not be caught");
  }

  struct sigaction action {};
  action.sa_sigaction = &CrashHandler::handleSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : kSignals) sigaddset(&action.sa_mask, signalNumber);
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &previousActions_[i]);
  installed_ = true;
  log(LogLevel::Info, "crash handler: dumps go to %s", dumpDirectory_.c_str());
  return true;
}

void CrashHandler::uninstall() {
  if (!installed_) return;
  // The old actions come back before the stack is unmapped, so no new signal is sent to our
  // handler on freed memory.
  restoreHandlers();
  if (alternateStack_) {
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == alternateStack_) {
      sigaltstack(&previousStack_, nullptr);
    }
    munmap(alternateStack_, alternateStackSize_);
    alternateStack_ = nullptr;
  }
  installed_ = false;
  activeHandler.store(nullptr);
}

void CrashHandler::restoreHandlers() {
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previousActions_[i], nullptr);
}

// "<directory>/crash-<unix seconds>-<pid>.dmp", built without any library formatting.
void CrashHandler::nameDump() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  char* out = dumpPath_.get();
  std::memcpy(out, dumpDirectory_.data(), dumpDirectory_.size());
  out += dumpDirectory_.size();
  if (dumpDirectory_.empty() || dumpDirectory_.back() != '/') *out++ = '/';
  std::memcpy(out, "crash-", 6);
  out = appendDecimal(out + 6, static_cast<uint64_t>(now.tv_sec));
  *out++ = '-';
  out = appendDecimal(out, static_cast<uint64_t>(getpid()));
  std::memcpy(out, ".dmp", 5);
}

bool CrashHandler::writeDump(int signalNumber, const siginfo_t& info, const void* context) {
  nameDump();
  // Dumps hold raw process memory, so only the owner may read them.
  const int fd = ::open(dumpPath_.get(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  bool succeeded = false;
  // O_EXCL makes open fail if the name exists, so no earlier dump is overwritten; a callback still
  // runs then, with succeeded false.
  if (fd >= 0) {
    succeeded = writer_->write(fd, signalNumber, info, *static_cast<const ucontext_t*>(context), currentThreadId());
    if (::close(fd) != 0) succeeded = false;
  }
  return callback_ ? callback_(dumpPath_.get(), context_, succeeded) : succeeded;
}

void CrashHandler::handleSignal(int signalNumber, siginfo_t* info, void* context) {
  CrashHandler* handler = activeHandler.load();
  if (!handler) {
    setDefaultAction(signalNumber);
    resendIfNotAFault(signalNumber, info);
    return;
  }
  if (handlingCrash.exchange(true)) {
    // Another thread crashed first: wait until its dump is written and the handlers are settled,
    // then meet whatever action is in place. (A crash inside the dump itself cannot come here:
    // our signals are blocked while it is written, so the kernel ends the process.)
    const timespec pause{0, 1'000'000};
    while (!crashHandled.load()) nanosleep(&pause, nullptr);
    resendIfNotAFault(signalNumber, info);
    return;
  }
  const bool handled = handler->writeDump(signalNumber, *info, context);
  if (handled) {
    // Every handled signal gets the default action, since a waiting thread may have crashed with a
    // different one.
    for (int each : kSignals) setDefaultAction(each);
  } else {
    handler->restoreHandlers();
  }
  // Set only after the actions are changed: a waiting thread released earlier would run into this
  // handler again.
  crashHandled.store(true);
  // A fault needs no resending: returning repeats the faulting instruction, which raises the
  // signal again under the new action.
  resendIfNotAFault(signalNumber, info);
}

}  // namespace engine
