/*
 * Keeps the process's one crash handler and, when it reports a dump, prints the dump's path and
 * writes a small text file next to it. install() also records the time from which the uptime is
 * counted. The callback and its helpers work with fixed stack buffers and direct system calls, and
 * must stay free of heap allocation, locks and stdio.
 */
#include "core/CrashReporter.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "engine/services/CrashHandler.h"

namespace {

std::unique_ptr<engine::CrashHandler>& handler() {
  static std::unique_ptr<engine::CrashHandler> instance;
  return instance;
}

time_t installedAt = 0;

time_t wallSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}

// Appends text, then a signed decimal, without the C library's formatting (not signal-safe).
size_t appendLine(char* out, size_t at, size_t capacity, const char* label, long long value) {
  for (const char* c = label; *c && at < capacity; ++c) out[at++] = *c;
  char digits[24];
  size_t count = 0;
  // Negated as unsigned, so even the smallest long long has a magnitude.
  unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value) : value;
  // Digits come out lowest first, 120 as '0', '2', '1', and are copied back from the end. The do
  // loop makes zero print as "0".
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0 && at < capacity) out[at++] = '-';
  while (count > 0 && at < capacity) out[at++] = digits[--count];
  if (at < capacity) out[at++] = '\n';
  return at;
}

void writeAll(int fd, const char* data, size_t size) {
  // A short write continues with the remainder; an error or a zero result abandons it.
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written <= 0) return;
    data += written;
    size -= static_cast<size_t>(written);
  }
}

}  // namespace

bool CrashReporter::install(const std::string& dumpDirectory) {
  // The old handler goes first, so two are never installed by this class together. If the new one
  // fails, none remains.
  handler().reset();
  installedAt = wallSeconds();
  auto fresh = std::make_unique<engine::CrashHandler>(dumpDirectory, &CrashReporter::dumpWritten, nullptr);
  if (!fresh->install()) return false;
  handler() = std::move(fresh);
  return true;
}

void CrashReporter::uninstall() {
  handler().reset();
}

bool CrashReporter::isInstalled() {
  return handler() && handler()->isInstalled();
}

bool CrashReporter::dumpWritten(const char* dumpPath, void*, bool succeeded) {
  // "Dump path: %s\n" straight to standard error: the logger takes a lock the crashed thread may hold.
  const size_t pathLength = strlen(dumpPath);
  writeAll(STDERR_FILENO, "Dump path: ", 11);
  writeAll(STDERR_FILENO, dumpPath, pathLength);
  writeAll(STDERR_FILENO, "\n", 1);

  char extraPath[4096];
  constexpr char kSuffix[] = ".extra";
  // The suffix takes 7 bytes with its terminator, so paths of up to 4089 bytes fit; a longer one
  // gets no extra file.
  if (pathLength + sizeof kSuffix > sizeof extraPath) return succeeded;
  memcpy(extraPath, dumpPath, pathLength);
  memcpy(extraPath + pathLength, kSuffix, sizeof kSuffix);
  // An existing file is emptied, a symbolic link in its place is refused, and a new file is
  // readable by its owner alone.
  const int fd = open(extraPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return succeeded;
  const time_t now = wallSeconds();
  char text[96];
  // The two lines need at most 27 and 28 bytes, sign and newline included, well within 96.
  size_t length = appendLine(text, 0, sizeof text, "extra=", static_cast<long long>(now));
  length = appendLine(text, length, sizeof text, "uptime=", static_cast<long long>(now - installedAt));
  writeAll(fd, text, length);
  close(fd);
  return succeeded;
}
