#pragma once

#include <signal.h>
#include <sys/types.h>
#include <ucontext.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace engine {

// Writes a minidump of the running process from inside a signal handler: header, system
// information, the exception, the crashing thread with its registers and stack, the module list
// and the memory map from /proc/self/maps, and the memory around the stack and instruction
// pointers. Everything it needs is gathered or allocated by the constructor; write() allocates
// nothing, uses no stdio and calls only async-signal-safe system calls. x86-64 only.
class MinidumpWriter {
 public:
  static constexpr size_t kMaxModules = 1024;
  static constexpr size_t kMaxStackBytes = 64 * 1024;

  MinidumpWriter();
  ~MinidumpWriter();
  MinidumpWriter(const MinidumpWriter&) = delete;
  MinidumpWriter& operator=(const MinidumpWriter&) = delete;

  static bool isSupported();

  // Writes the dump to fd (positioned at 0). False when any write failed.
  bool write(int fd, int signalNumber, const siginfo_t& info, const ucontext_t& context, pid_t threadId);

 private:
  struct Mapping {
    uint64_t start = 0;
    uint64_t end = 0;
  };
  struct ModuleRecord {
    uint64_t start;
    uint64_t end;
    uint32_t nameOffset;
    uint32_t nameLength;
    uint32_t buildIdSize;
    bool executable;
    uint8_t buildId[32];
  };
  struct Output;

  void scanMaps(uint64_t stackPointer, uint64_t instructionPointer);
  void parseMapsLine(const char* line, size_t length, uint64_t stackPointer, uint64_t instructionPointer);
  void readBuildId(ModuleRecord& module);
  void writeModuleList(Output& out, uint32_t& rva, uint32_t& size);
  void copyMaps(Output& out, uint32_t& rva, uint32_t& size);

  // Gathered once, when the handler is installed.
  char systemDescription_[512] = {};
  uint32_t osMajor_ = 0, osMinor_ = 0, osBuild_ = 0;
  uint8_t processorCount_ = 0;
  uint16_t processorLevel_ = 0, processorRevision_ = 0;
  uint32_t cpuVendor_[3] = {};
  uint32_t cpuVersion_ = 0, cpuFeatures_ = 0;

  // Filled at crash time, in storage reserved here.
  std::unique_ptr<ModuleRecord[]> modules_;
  size_t moduleCount_ = 0;
  std::unique_ptr<char[]> namePool_;
  size_t namePoolUsed_ = 0;
  std::unique_ptr<char[]> lineBuffer_;
  Mapping stackMapping_;
  Mapping codeMapping_;
};

}  // namespace engine
