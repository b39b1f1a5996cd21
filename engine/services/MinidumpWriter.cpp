/*
 * Turns the state of the crashed process into a minidump, written through a file descriptor.
 * write() first scans the memory map, which fills the module records and finds the mappings
 * holding the stack and instruction pointers. It then emits registers, memory and streams in
 * sequence through Output, whose running offset supplies the file positions that the streams refer
 * to. Header and directory go in last, into space reserved at the start, because they need those
 * positions. The scan fills buffers allocated by the constructor and starts them afresh on each
 * call.
 */
#include "engine/services/MinidumpWriter.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/uio.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "engine/services/MinidumpFormat.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace engine {
namespace {

namespace md = minidump;

// Shared by all module paths: with kMaxModules at 1024 this averages 256 bytes a path. A module
// whose path no longer fits is left out.
constexpr size_t kNamePoolSize = 256 * 1024;
constexpr size_t kLineBufferSize = 8192;
constexpr size_t kCodeBytesAround = 256;
constexpr size_t kRedZone = 128;
constexpr uint32_t kStreamCount = 6;

// Reads our own memory through the kernel, so that an unmapped address fails instead of faulting.
bool readOwnMemory(void* into, uint64_t address, size_t size) {
  iovec local{into, size};
  iovec remote{reinterpret_cast<void*>(address), size};
  // Anything short of the full size counts as failure, so callers must treat the buffer as
  // unfilled even if some bytes arrived.
  return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

// Reads lowercase hex digits and leaves p on the first other character: "1a-" gives 26 with p at
// the dash. False when there was no digit at all.
bool parseHex(const char*& p, const char* end, uint64_t& value) {
  value = 0;
  const char* start = p;
  for (; p < end; ++p) {
    const char c = *p;
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      break;
    }
    value = value * 16 + static_cast<uint64_t>(digit);
  }
  return p > start;
}

// Moves past the current field and the run of spaces after it, stopping at end if the line has no
// further field.
const char* skipField(const char* p, const char* end) {
  while (p < end && *p != ' ') ++p;
  while (p < end && *p == ' ') ++p;
  return p;
}

// Has no end pointer, so the text must be terminated by a non-digit such as the closing NUL.
// Without digits the result is 0 and p stays put.
uint32_t parseDecimalPrefix(const char*& p) {
  uint32_t value = 0;
  while (*p >= '0' && *p <= '9') value = value * 10 + static_cast<uint32_t>(*p++ - '0');
  return value;
}

}  // namespace

// Sequential writer over a small fixed buffer; remembers whether any write failed.
struct MinidumpWriter::Output {
  int fd;
  // Counts bytes accepted by put(), not bytes that reached the file. It equals the file position
  // because fd starts at 0, and it keeps advancing after a failed write.
  uint32_t offset = 0;
  bool ok = true;
  size_t used = 0;
  char buffer[4096];

  explicit Output(int file) : fd(file) {}

  void flush() {
    const char* data = buffer;
    size_t left = used;
    while (left > 0 && ok) {
      const ssize_t written = ::write(fd, data, left);
      if (written < 0 && errno == EINTR) continue;
      // A result of 0 is treated as an error too, otherwise the loop could spin forever. Once ok
      // is false, later flushes just discard the buffer.
      if (written <= 0) {
        ok = false;
        break;
      }
      data += written;
      left -= static_cast<size_t>(written);
    }
    used = 0;
  }

  void put(const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    offset += static_cast<uint32_t>(size);
    while (size > 0) {
      // Flushes when the buffer is full and more data is waiting, so the last bytes stay buffered
      // until someone calls flush() explicitly.
      if (used == sizeof buffer) flush();
      const size_t chunk = size < sizeof buffer - used ? size : sizeof buffer - used;
      std::memcpy(buffer + used, bytes, chunk);
      used += chunk;
      bytes += chunk;
      size -= chunk;
    }
  }

  void zeros(size_t size) {
    static constexpr char kZeros[256] = {};
    while (size > 0) {
      const size_t chunk = size < sizeof kZeros ? size : sizeof kZeros;
      put(kZeros, chunk);
      size -= chunk;
    }
  }

  void align(size_t alignment) {
    // At offset 421 with alignment 8 the remainder is 5, so 3 zeros bring the offset to 424; an
    // aligned offset adds nothing.
    if (offset % alignment) zeros(alignment - offset % alignment);
  }

  // Copies process memory; what cannot be read is written as zeros so that the sizes stay true.
  void putMemory(uint64_t address, size_t size) {
    char chunk[1024];
    while (size > 0) {
      const size_t n = size < sizeof chunk ? size : sizeof chunk;
      // A chunk is zeroed as a whole, so one unreadable page costs at most the 1024-byte chunks
      // that touch it.
      if (!readOwnMemory(chunk, address, n)) std::memset(chunk, 0, n);
      put(chunk, n);
      address += n;
      size -= n;
    }
  }

  // A minidump string: byte length, UTF-16 code units, terminator. Bytes above 0x7f pass through
  // unchanged as single units.
  void putString(const char* text, size_t length) {
    // The length excludes the terminator: four characters store 8 but occupy 4 + 8 + 2 = 14 bytes.
    // writeModuleList() predicts name positions with the same sum, so both must change together.
    const uint32_t bytes = static_cast<uint32_t>(length * 2);
    put(&bytes, sizeof bytes);
    for (size_t i = 0; i < length; ++i) {
      const uint16_t unit = static_cast<unsigned char>(text[i]);
      put(&unit, sizeof unit);
    }
    const uint16_t terminator = 0;
    put(&terminator, sizeof terminator);
  }
};

bool MinidumpWriter::isSupported() {
#if defined(__x86_64__)
  return true;
#else
  return false;
#endif
}

MinidumpWriter::MinidumpWriter()
    : modules_(new ModuleRecord[kMaxModules]),
      namePool_(new char[kNamePoolSize]),
      lineBuffer_(new char[kLineBufferSize]) {
  utsname names{};
  if (uname(&names) == 0) {
    size_t used = 0;
    for (const char* part : {names.sysname, names.release, names.version, names.machine}) {
      const size_t length = std::strlen(part);
      // Leaves room for a separating space and the final NUL. The array starts zeroed, so the text
      // is terminated wherever the loop stops.
      if (used + length + 2 > sizeof systemDescription_) break;
      if (used) systemDescription_[used++] = ' ';
      std::memcpy(systemDescription_ + used, part, length);
      used += length;
    }
    const char* release = names.release;
    // A release of "5.15.0-91" gives 5, 15 and 0; parsing of the build number ends at the dash.
    osMajor_ = parseDecimalPrefix(release);
    if (*release == '.') ++release;
    osMinor_ = parseDecimalPrefix(release);
    if (*release == '.') ++release;
    osBuild_ = parseDecimalPrefix(release);
  }
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  // The field is one byte: 300 processors are stored as 255, and sysconf's -1 on failure becomes
  // 1.
  processorCount_ = static_cast<uint8_t>(processors > 255 ? 255 : (processors < 1 ? 1 : processors));
#if defined(__x86_64__)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
    // CPUID leaf 0 returns the vendor text in the order EBX, EDX, ECX, hence the swapped
    // registers.
    cpuVendor_[0] = ebx;
    cpuVendor_[1] = edx;
    cpuVendor_[2] = ecx;
  }
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
    cpuVersion_ = eax;
    cpuFeatures_ = edx;
    // Family and model are split into base and extended bits. For eax 0x906EA the family is 6, the
    // model 0xE + (9 << 4) = 0x9E and the stepping 0xA, so the revision becomes 0x9E0A.
    uint32_t family = (eax >> 8) & 0xf;
    uint32_t model = (eax >> 4) & 0xf;
    if (family == 0xf) family += (eax >> 20) & 0xff;
    if (family >= 6) model += ((eax >> 16) & 0xf) << 4;
    processorLevel_ = static_cast<uint16_t>(family);
    processorRevision_ = static_cast<uint16_t>((model << 8) | (eax & 0xf));
  }
#endif
}

MinidumpWriter::~MinidumpWriter() = default;

// Handles one line of the form "start-stop perms offset device inode path". It may record the
// stack or code mapping, extend the last module or begin a new one; a line whose numbers don't
// parse is ignored.
void MinidumpWriter::parseMapsLine(const char* line, size_t length, uint64_t stackPointer,
                                   uint64_t instructionPointer) {
  const char* p = line;
  const char* end = line + length;
  uint64_t start = 0, stop = 0, offset = 0;
  if (!parseHex(p, end, start) || p >= end || *p++ != '-' || !parseHex(p, end, stop)) return;
  while (p < end && *p == ' ') ++p;
  const bool readable = p < end && *p == 'r';
  const bool executable = p + 2 < end && p[2] == 'x';
  p = skipField(p, end);  // permissions
  if (!parseHex(p, end, offset)) return;
  p = skipField(p, end);  // offset
  p = skipField(p, end);  // device
  p = skipField(p, end);  // inode
  // The path is the rest of the line, so spaces inside it are kept.
  const char* path = p;
  const size_t pathLength = static_cast<size_t>(end - p);

  // Ranges are half-open: an address equal to stop belongs to the next mapping. This test comes
  // before the path check because stacks and generated code have no file path.
  if (readable && stackPointer >= start && stackPointer < stop) stackMapping_ = {start, stop};
  if (readable && instructionPointer >= start && instructionPointer < stop) codeMapping_ = {start, stop};
  if (pathLength == 0 || path[0] != '/') return;

  if (moduleCount_ > 0) {
    ModuleRecord& last = modules_[moduleCount_ - 1];
    // A further segment of the same file widens the last record: 1000-2000 at offset 0 followed by
    // 2000-5000 at offset 1000 becomes 1000-5000. The executable flag accumulates, since the first
    // segment is often read-only with the code in a later one.
    if (last.nameLength == pathLength && std::memcmp(namePool_.get() + last.nameOffset, path, pathLength) == 0 &&
        offset != 0) {
      if (stop > last.end) last.end = stop;
      last.executable = last.executable || executable;
      return;
    }
  }
  // A module begins with the mapping of file offset 0, where readBuildId() expects the ELF header.
  // When the table or name pool is full the module is skipped and the dump goes on.
  if (offset != 0 || moduleCount_ == kMaxModules || namePoolUsed_ + pathLength > kNamePoolSize) return;
  ModuleRecord& module = modules_[moduleCount_++];
  // The array is allocated uninitialized, and buildIdSize must be 0 for modules where
  // readBuildId() gives up early.
  module = {};
  module.start = start;
  module.end = stop;
  module.nameOffset = static_cast<uint32_t>(namePoolUsed_);
  module.nameLength = static_cast<uint32_t>(pathLength);
  module.executable = executable;
  std::memcpy(namePool_.get() + namePoolUsed_, path, pathLength);
  namePoolUsed_ += pathLength;
}

void MinidumpWriter::scanMaps(uint64_t stackPointer, uint64_t instructionPointer) {
  // Resetting first means that a failed open leaves no modules and empty mappings, and write()
  // then produces a dump without stack or code memory.
  moduleCount_ = 0;
  namePoolUsed_ = 0;
  stackMapping_ = {};
  codeMapping_ = {};
  const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char* line = lineBuffer_.get();
  size_t lineLength = 0;
  bool overlong = false;
  char chunk[1024];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      // A line may span several reads, so it is collected in the line buffer until its newline.
      // One longer than the buffer is dropped whole rather than parsed with a truncated path.
      if (chunk[i] == '\n') {
        if (!overlong) parseMapsLine(line, lineLength, stackPointer, instructionPointer);
        lineLength = 0;
        overlong = false;
      } else if (lineLength < kLineBufferSize) {
        line[lineLength++] = chunk[i];
      } else {
        overlong = true;
      }
    }
  }
  ::close(fd);
  // Files mapped only as data (fonts, locale archives) are not modules.
  size_t kept = 0;
  // Compacts in place: kept never exceeds i, so no record is overwritten before it has been
  // examined.
  for (size_t i = 0; i < moduleCount_; ++i) {
    if (modules_[i].executable) modules_[kept++] = modules_[i];
  }
  moduleCount_ = kept;
  for (size_t i = 0; i < moduleCount_; ++i) readBuildId(modules_[i]);
}

// The GNU build id from the module's program headers, read from memory where the loader put it.
void MinidumpWriter::readBuildId(ModuleRecord& module) {
  Elf64_Ehdr header;
  if (!readOwnMemory(&header, module.start, sizeof header)) return;
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return;
  // The table is read as an array of Elf64_Phdr, so the entry size must match, and the count must
  // fit the fixed array below.
  if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum > 128) return;
  Elf64_Phdr headers[128];
  const size_t count = header.e_phnum;
  if (!readOwnMemory(headers, module.start + header.e_phoff, count * sizeof(Elf64_Phdr))) return;
  uint64_t firstLoad = 0;
  for (size_t i = 0; i < count; ++i) {
    if (headers[i].p_type == PT_LOAD) {
      // The link-time address of file offset 0. A library linked at 0 gets a bias equal to its
      // start; an executable linked and loaded at 0x400000 gets a bias of 0.
      firstLoad = headers[i].p_vaddr - headers[i].p_offset;
      break;
    }
  }
  const uint64_t bias = module.start - firstLoad;
  for (size_t i = 0; i < count; ++i) {
    if (headers[i].p_type != PT_NOTE) continue;
    uint64_t note = bias + headers[i].p_vaddr;
    const uint64_t notesEnd = note + headers[i].p_memsz;
    while (note + sizeof(Elf64_Nhdr) <= notesEnd) {
      Elf64_Nhdr nhdr;
      if (!readOwnMemory(&nhdr, note, sizeof nhdr)) return;
      const uint64_t name = note + sizeof nhdr;
      // Name and descriptor are each padded to 4 bytes: a 5-byte name occupies 8. A note with a
      // 4-byte name and a 20-byte id spans 12 + 4 + 20 = 36 bytes.
      const uint64_t desc = name + ((nhdr.n_namesz + 3) & ~3u);
      char owner[4];
      // Note types are defined per owner, so the name must be "GNU" including its NUL. The size
      // test keeps the id within buildId; if copying it fails, buildIdSize stays 0.
      if (nhdr.n_type == NT_GNU_BUILD_ID && nhdr.n_namesz == 4 && readOwnMemory(owner, name, 4) &&
          std::memcmp(owner, "GNU", 4) == 0 && nhdr.n_descsz <= sizeof module.buildId) {
        if (readOwnMemory(module.buildId, desc, nhdr.n_descsz)) module.buildIdSize = nhdr.n_descsz;
        return;
      }
      note = desc + ((nhdr.n_descsz + 3) & ~3u);
    }
  }
}

// Emits count, table, names and CodeView records in that order. The returned rva and size cover
// just the count and table, which is what the directory entry describes.
void MinidumpWriter::writeModuleList(Output& out, uint32_t& rva, uint32_t& size) {
  out.align(8);
  rva = out.offset;
  const uint32_t count = static_cast<uint32_t>(moduleCount_);
  size = 4 + count * static_cast<uint32_t>(sizeof(md::Module));
  // Names, then CodeView records, follow the table; their places are known in advance.
  uint32_t next = rva + size;
  out.put(&count, sizeof count);
  for (size_t i = 0; i < moduleCount_; ++i) {
    const ModuleRecord& record = modules_[i];
    md::Module module{};
    module.baseOfImage = record.start;
    module.sizeOfImage = static_cast<uint32_t>(record.end - record.start);
    module.moduleNameRva = next;
    // A name of 10 characters takes 4 + 20 + 2 = 26 bytes, so the next name starts 26 bytes later.
    // The names must be written in table order for this to hold.
    next += 4 + record.nameLength * 2 + 2;
    out.put(&module, sizeof module);
  }
  for (size_t i = 0; i < moduleCount_; ++i) {
    out.putString(namePool_.get() + modules_[i].nameOffset, modules_[i].nameLength);
  }
  // The CodeView locations are patched in by a second pass over the table, now that names are out.
  uint32_t cvNext = out.offset;
  for (size_t i = 0; i < moduleCount_; ++i) {
    const ModuleRecord& record = modules_[i];
    // Without a build id the entry's cvRecord stays zero, meaning no record.
    if (record.buildIdSize == 0) continue;
    const uint32_t signature = md::kCvSignatureElf;
    out.put(&signature, sizeof signature);
    out.put(record.buildId, record.buildIdSize);
    // The size includes the 4-byte signature: a 20-byte build id gives a record of 24 bytes.
    const md::LocationDescriptor cv{4 + record.buildIdSize, cvNext};
    cvNext += cv.dataSize;
    const uint32_t fieldOffset =
        rva + 4 + static_cast<uint32_t>(i * sizeof(md::Module)) + offsetof(md::Module, cvRecord);
    // The table entry must already be in the file; if it were still buffered, a later flush would
    // overwrite the patch with zeros. pwrite leaves the file position alone, so sequential writing
    // continues at the end.
    out.flush();
    if (::pwrite(out.fd, &cv, sizeof cv, fieldOffset) != static_cast<ssize_t>(sizeof cv)) out.ok = false;
  }
}

// Copies the map text unfiltered, including mappings that the module list leaves out. If the file
// can't be opened the stream has size 0.
void MinidumpWriter::copyMaps(Output& out, uint32_t& rva, uint32_t& size) {
  rva = out.offset;
  const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char chunk[1024];
    for (;;) {
      const ssize_t got = ::read(fd, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      out.put(chunk, static_cast<size_t>(got));
    }
    ::close(fd);
  }
  size = out.offset - rva;
}

bool MinidumpWriter::write(int fd, int signalNumber, const siginfo_t& info, const ucontext_t& context, pid_t threadId) {
#if defined(__x86_64__)
  const greg_t* gregs = context.uc_mcontext.gregs;
  const uint64_t sp = static_cast<uint64_t>(gregs[REG_RSP]);
  const uint64_t ip = static_cast<uint64_t>(gregs[REG_RIP]);
  // Must come first: the stack, code and module sections below all depend on what this scan finds.
  scanMaps(sp, ip);

  Output out(fd);
  md::Directory directory[kStreamCount]{};
  // Reserves the space that the header and directory fill at the end. Until then the file starts
  // with zeros and carries no signature.
  out.zeros(sizeof(md::Header) + sizeof directory);

  // The crashing thread's registers.
  md::ContextAmd64 registers{};
  registers.contextFlags =
      md::kContextAmd64Control | md::kContextAmd64Integer | md::kContextAmd64Segments | md::kContextAmd64FloatingPoint;
  registers.rax = gregs[REG_RAX], registers.rbx = gregs[REG_RBX], registers.rcx = gregs[REG_RCX];
  registers.rdx = gregs[REG_RDX], registers.rsi = gregs[REG_RSI], registers.rdi = gregs[REG_RDI];
  registers.rbp = gregs[REG_RBP], registers.rsp = gregs[REG_RSP];
  registers.r8 = gregs[REG_R8], registers.r9 = gregs[REG_R9], registers.r10 = gregs[REG_R10];
  registers.r11 = gregs[REG_R11], registers.r12 = gregs[REG_R12], registers.r13 = gregs[REG_R13];
  registers.r14 = gregs[REG_R14], registers.r15 = gregs[REG_R15];
  registers.rip = gregs[REG_RIP];
  registers.eflags = static_cast<uint32_t>(gregs[REG_EFL]);
  // One register slot packs 16-bit selectors: cs in the lowest bits, then gs, then fs. A value of
  // 0x33 means cs 0x33 with gs and fs 0.
  const uint64_t segments = static_cast<uint64_t>(gregs[REG_CSGSFS]);
  registers.cs = static_cast<uint16_t>(segments);
  registers.gs = static_cast<uint16_t>(segments >> 16);
  registers.fs = static_cast<uint16_t>(segments >> 32);
  // The pointer may be null when no floating-point state was saved; the fields then stay zero.
  if (context.uc_mcontext.fpregs) {
    static_assert(sizeof(*context.uc_mcontext.fpregs) == sizeof registers.fxsave);
    std::memcpy(registers.fxsave, context.uc_mcontext.fpregs, sizeof registers.fxsave);
    registers.mxCsr = context.uc_mcontext.fpregs->mxcsr;
  }
  out.align(16);
  // Both the exception and the thread entry point at this one copy of the registers.
  const md::LocationDescriptor contextLocation{sizeof registers, out.offset};
  out.put(&registers, sizeof registers);

  // The stack from just below the stack pointer (the red zone) upwards, within its mapping.
  md::MemoryDescriptor stack{};
  // A stack pointer outside every readable mapping, as after stack corruption, leaves the
  // descriptor empty, and the memory list then omits it.
  if (stackMapping_.end > stackMapping_.start) {
    // With sp at 0x20000 in a large mapping, the copy runs from 0x1ff80 to 0x2ff80: 128 bytes
    // below sp and 64 KiB in all. Either end is cut at the mapping's bounds.
    const uint64_t from = sp - kRedZone > stackMapping_.start ? sp - kRedZone : stackMapping_.start;
    const uint64_t to = from + kMaxStackBytes < stackMapping_.end ? from + kMaxStackBytes : stackMapping_.end;
    out.align(16);
    stack = {from, {static_cast<uint32_t>(to - from), out.offset}};
    out.putMemory(from, to - from);
  }
  md::MemoryDescriptor code{};
  if (codeMapping_.end > codeMapping_.start) {
    // At most 512 bytes, half before and half from the instruction pointer on. A jump to an
    // unmapped address leaves this range empty as well.
    const uint64_t from = ip - kCodeBytesAround > codeMapping_.start ? ip - kCodeBytesAround : codeMapping_.start;
    const uint64_t to = ip + kCodeBytesAround < codeMapping_.end ? ip + kCodeBytesAround : codeMapping_.end;
    out.align(16);
    code = {from, {static_cast<uint32_t>(to - from), out.offset}};
    out.putMemory(from, to - from);
  }

  out.align(8);
  const uint32_t descriptionRva = out.offset;
  out.putString(systemDescription_, std::strlen(systemDescription_));
  out.align(8);
  md::SystemInfo system{};
  system.processorArchitecture = md::kCpuArchitectureAmd64;
  system.processorLevel = processorLevel_;
  system.processorRevision = processorRevision_;
  system.numberOfProcessors = processorCount_;
  system.majorVersion = osMajor_;
  system.minorVersion = osMinor_;
  system.buildNumber = osBuild_;
  system.platformId = md::kOsLinux;
  system.csdVersionRva = descriptionRva;
  std::memcpy(system.vendorId, cpuVendor_, sizeof cpuVendor_);
  system.versionInformation = cpuVersion_;
  system.featureInformation = cpuFeatures_;
  directory[0] = {md::kSystemInfoStream, {sizeof system, out.offset}};
  out.put(&system, sizeof system);

  md::ExceptionStream exception{};
  exception.threadId = static_cast<uint32_t>(threadId);
  exception.exceptionRecord.exceptionCode = static_cast<uint32_t>(signalNumber);
  exception.exceptionRecord.exceptionFlags = static_cast<uint32_t>(info.si_code);
  // si_addr is meaningful for these signals. For others, such as SIGABRT, that part of siginfo
  // holds different data, so the instruction pointer is reported instead.
  const bool faultAddress = signalNumber == SIGSEGV || signalNumber == SIGBUS || signalNumber == SIGILL ||
                            signalNumber == SIGFPE || signalNumber == SIGTRAP;
  exception.exceptionRecord.exceptionAddress = faultAddress ? reinterpret_cast<uint64_t>(info.si_addr) : ip;
  exception.threadContext = contextLocation;
  directory[1] = {md::kExceptionStream, {sizeof exception, out.offset}};
  out.put(&exception, sizeof exception);

  const uint32_t threadCount = 1;
  md::Thread thread{};
  thread.threadId = static_cast<uint32_t>(threadId);
  thread.stack = stack;
  thread.threadContext = contextLocation;
  directory[2] = {md::kThreadListStream, {4 + sizeof thread, out.offset}};
  out.put(&threadCount, sizeof threadCount);
  out.put(&thread, sizeof thread);

  uint32_t rva = 0, size = 0;
  writeModuleList(out, rva, size);
  directory[3] = {md::kModuleListStream, {size, rva}};

  out.align(8);
  const md::MemoryDescriptor ranges[2] = {stack, code};
  // The count must agree with the filter in the loop below, since the stream size is derived from
  // it.
  const uint32_t rangeCount = (stack.memory.dataSize ? 1 : 0) + (code.memory.dataSize ? 1 : 0);
  directory[4] = {md::kMemoryListStream,
                  {4 + rangeCount * static_cast<uint32_t>(sizeof(md::MemoryDescriptor)), out.offset}};
  out.put(&rangeCount, sizeof rangeCount);
  for (const md::MemoryDescriptor& range : ranges) {
    if (range.memory.dataSize) out.put(&range, sizeof range);
  }

  copyMaps(out, rva, size);
  directory[5] = {md::kLinuxMapsStream, {size, rva}};
  // Pushes out the buffered tail before the header is written, so no reserved zeros can land on
  // top of it.
  out.flush();

  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  md::Header header{
      md::kSignature, md::kVersion, kStreamCount, sizeof(md::Header), 0, static_cast<uint32_t>(now.tv_sec), 0};
  char head[sizeof header + sizeof directory];
  std::memcpy(head, &header, sizeof header);
  std::memcpy(head + sizeof header, directory, sizeof directory);
  // Writes at offset 0 without seeking. Earlier failures don't stop the dump; they surface here
  // through ok.
  if (::pwrite(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head)) out.ok = false;
  return out.ok;
#else
  (void)fd, (void)signalNumber, (void)info, (void)context, (void)threadId;
  return false;
#endif
}

}  // namespace engine
