/*
 * Reads the lobbies and the chat phrase book into memory and answers lookups from there. load
 * hands over a catalog only after each check has passed, so its caller never gets a half-filled
 * one. Messages are parsed just to check them: the parsed form is dropped and the raw bytes are
 * kept, with a version computed from them.
 */
#include "server/api/ContentCatalog.h"

#include "com/quorvinlabs/chat.pb.h"
#include "com/quorvinlabs/lobby2.pb.h"
#include "server/base/Crypto.h"
#include "server/base/ServerLog.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace quorvin::server {
namespace {

constexpr uintmax_t kMaxContentBytes = 4 * 1024 * 1024;

std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::error_code error;
  // A missing file ends here too, because file_size then sets error. A file of exactly
  // kMaxContentBytes still passes.
  uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kMaxContentBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool isLobbyName(const std::string& name) {
  if (name.empty() || name.size() > 32) return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

}  // namespace

// Reads the first four digest bytes as a big-endian number and clears the top bit, so that the
// result is never negative: ff 00 00 01 gives 0xff000001, then 0x7f000001.
int32_t ContentCatalog::versionOf(const std::string& bytes) {
  std::string digest = crypto::sha256(bytes);
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(digest[i]);
  value &= 0x7fffffff;
  // The device's cache starts at version 0; a real version never equals it.
  return value == 0 ? 1 : static_cast<int32_t>(value);
}

std::optional<ContentCatalog> ContentCatalog::load(const std::string& directory) {
  namespace fs = std::filesystem;
  ContentCatalog catalog;
  std::error_code error;
  fs::directory_iterator it(fs::path(directory) / "lobby", error);
  if (error) {
    serverLog("content: cannot read %s/lobby: %s", directory.c_str(), error.message().c_str());
    return std::nullopt;
  }
  for (const auto& entry : it) {
    if (entry.path().extension() != ".pb") continue;
    std::string name = entry.path().stem().string();
    auto bytes = readFile(entry.path());
    com::quorvinlabs::LobbyPacket2 lobby;
    // bytes must be tested before it is dereferenced. Parsing partially leaves missing required
    // fields to IsInitialized. One bad .pb file refuses the whole catalog.
    if (!isLobbyName(name) || !bytes || !lobby.ParsePartialFromString(*bytes) || !lobby.IsInitialized()) {
      serverLog("content: %s is not a complete lobby", entry.path().c_str());
      return std::nullopt;
    }
    catalog.lobbies_[name] = {*bytes, versionOf(*bytes)};
  }
  auto chatPath = fs::path(directory) / "chat" / "phrases.pb";
  auto chat = readFile(chatPath);
  com::quorvinlabs::ChatDatabase database;
  if (!chat || !database.ParsePartialFromString(*chat) || !database.IsInitialized() || database.message_size() == 0) {
    serverLog("content: %s is not a complete phrase book", chatPath.c_str());
    return std::nullopt;
  }
  catalog.chat_ = {*chat, versionOf(*chat)};
  if (catalog.lobbies_.count("slots") == 0) {
    serverLog("content: the main lobby slots is missing from %s/lobby", directory.c_str());
    return std::nullopt;
  }
  return catalog;
}

const ContentCatalog::Item* ContentCatalog::lobby(const std::string& name) const {
  auto it = lobbies_.find(name);
  return it == lobbies_.end() ? nullptr : &it->second;
}

}  // namespace quorvin::server
