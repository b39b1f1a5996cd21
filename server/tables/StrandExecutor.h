#pragma once

#include "server/tables/TableExecutor.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <memory>
#include <unordered_map>

namespace quorvin::server::tables {

// A table's executor on an asio strand: tasks and timers of one table never overlap, while
// different tables run on every thread of the io_context.
class StrandExecutor : public TableExecutor, public std::enable_shared_from_this<StrandExecutor> {
 public:
  explicit StrandExecutor(boost::asio::io_context& io) : strand_(boost::asio::make_strand(io)) {}

  void post(std::function<void()> task) override;
  TimerId after(std::chrono::milliseconds delay, std::function<void()> task) override;
  void cancel(TimerId timer) override;
  std::chrono::milliseconds now() const override;

 private:
  boost::asio::strand<boost::asio::io_context::executor_type> strand_;
  // Touched only on the strand.
  std::unordered_map<TimerId, std::unique_ptr<boost::asio::steady_timer>> timers_;
  TimerId nextTimer_ = 1;
};

}  // namespace quorvin::server::tables
