#pragma once

#include <memory>
#include <string>

namespace quorvin::server::tables {

// A player's connection as a table sees it. Called on the table's executor; an implementation
// hands the work to its own connection and returns at once.
class TablePeer {
 public:
  virtual ~TablePeer() = default;
  // One serialised MessagePacket, shared by every seat a broadcast goes to.
  virtual void deliver(std::shared_ptr<const std::string> bytes) = 0;
  // Ends the connection once what was delivered before has gone out.
  virtual void close() = 0;
};

}  // namespace quorvin::server::tables
