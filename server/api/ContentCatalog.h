#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace quorvin::server {

// The served messages: the lobbies (assets/lobby/<name>.pb, each a LobbyPacket2) and the chat phrase
// book (assets/chat/phrases.pb, a ChatDatabase), encoded at build time from their text format. They
// are read and checked once at start-up; a version is a digest of the bytes, so it changes exactly
// when the content does.
class ContentCatalog {
 public:
  struct Item {
    std::string bytes;
    int32_t version = 0;
  };

  // nullopt (with the reason logged) when a file is missing, unreadable or not a complete message.
  static std::optional<ContentCatalog> load(const std::string& directory);

  const Item* lobby(const std::string& name) const;
  const Item& chat() const { return chat_; }
  size_t lobbyCount() const { return lobbies_.size(); }

  static int32_t versionOf(const std::string& bytes);

 private:
  std::map<std::string, Item> lobbies_;
  Item chat_;
};

}  // namespace quorvin::server
