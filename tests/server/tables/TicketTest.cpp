/*
 * Covers a player's way to a seat: the ticket that promises it, the address that carries the
 * ticket and the name shown at the table. A TicketBook issues a ticket, redeems it when the player
 * connects and revokes it when the seat is given up, and it is handed the time on each call, so
 * the tests jump through minutes without waiting. The book keeps its tickets in a journal on an
 * in-memory database, which makes a restart nothing more than a second book opened on the same
 * journal. The address and text tests are tables of inputs with their expected results and need no
 * database.
 */
#include "server/base/Crypto.h"
#include "server/core/TableAccounts.h"
#include "server/db/Schema.h"
#include "server/tables/JoinAddress.h"
#include "server/tables/PlayerText.h"
#include "server/tables/TicketBook.h"

#include <gtest/gtest.h>

namespace quorvin::server::tables {
namespace {

using Check = TicketBook::Check;

// A book on the server's real journal, in a database of its own.
class TicketBookTest : public ::testing::Test {
 protected:
  // Seconds that players who were seated get to come back after the book is started again.
  static constexpr int64_t kGrace = 60;

  TicketBookTest() : db_(Database::open(":memory:")) {
    // The tables must exist before the journal is built on the database and a book reads from it.
    db_->exec(kSchema);
    journal_ = std::make_unique<TableAccounts>(*db_, ServerConfig{});
  }
  // A book started afresh on the journal, as after a restart.
  TicketBook reopen(int64_t now) { return TicketBook(*journal_, now, kGrace); }

  // Declared before the journal that is built on it: members are destroyed in reverse order, so
  // the journal goes first.
  std::unique_ptr<Database> db_;
  std::unique_ptr<TableAccounts> journal_;
};

TEST_F(TicketBookTest, ATicketAdmitsItsAccountToItsTableUntilItsSeatIsGiven) {
  TicketBook book = reopen(1000);
  // Issued at 1000 for 120 seconds, so it can be used up to 1120.
  const std::string ticket = book.issue(7, "teenpatti/1", 1000, 120);
  ASSERT_EQ(64u, ticket.size());
  EXPECT_NE(ticket, book.issue(8, "teenpatti/1", 1000, 120));
  EXPECT_EQ(2, book.promised(1000).at("teenpatti/1"));
  struct Case {
    std::string ticket;
    int64_t user;
    std::string table;
    int64_t now;
    Check expected;
  };
  // Each row gets one thing wrong: the ticket, the user, the table number or the game. None of
  // these attempts may spend the ticket, which its owner redeems right after them.
  const Case refused[] = {{std::string(64, 'a'), 7, "teenpatti/1", 1000, Check::Unknown},
                          {ticket, 8, "teenpatti/1", 1000, Check::WrongUser},
                          {ticket, 7, "teenpatti/2", 1000, Check::WrongTable},
                          {ticket, 7, "rummy/1", 1000, Check::WrongTable}};
  for (const Case& c : refused) EXPECT_EQ(c.expected, book.redeem(c.ticket, c.user, c.table, c.now)) << c.user << " " << c.table;
  EXPECT_EQ(Check::Ok, book.redeem(ticket, 7, "teenpatti/1", 1100));
  // The one left is user 8's, still unused and good until 1120.
  EXPECT_EQ(1, book.promised(1100).at("teenpatti/1")) << "a used ticket holds a seat, not a promise";
  // Used, it stays good for reconnects however late, until the seat is given up.
  EXPECT_EQ(Check::Ok, book.redeem(ticket, 7, "teenpatti/1", 999999));
  // Takes the user and the table, not the ticket. Afterwards the ticket is Unknown even at 1100, a
  // time at which it had been accepted before.
  book.revoke(7, "teenpatti/1");
  EXPECT_EQ(Check::Unknown, book.redeem(ticket, 7, "teenpatti/1", 1100));
}

TEST_F(TicketBookTest, AnUnusedTicketExpiresAndANewSearchReplacesIt) {
  TicketBook book = reopen(1000);
  const std::string first = book.issue(7, "teenpatti/1", 1000, 120);
  // A user holds one promise at a time, even across tables, so this search makes the first ticket
  // Unknown long before its time is up.
  const std::string second = book.issue(7, "teenpatti/2", 1000, 120);
  EXPECT_EQ(Check::Unknown, book.redeem(first, 7, "teenpatti/1", 1000));
  // One second past 1000 + 120.
  EXPECT_EQ(Check::Expired, book.redeem(second, 7, "teenpatti/2", 1121));
  // Asked for 1000, when the ticket would still have counted, so the list is empty only because
  // the failed redeem removed the ticket for good.
  EXPECT_TRUE(book.promised(1000).empty());
}

TEST_F(TicketBookTest, ABookStartedAgainKeepsItsTicketsAndGivesTheSeatedTheGrace) {
  std::string seated, idle, waiting, late, gone;
  {
    // The inner scope ends the first book before the second opens, so whatever the second knows
    // has come through the journal.
    TicketBook book = reopen(1000);
    seated = book.issue(1, "roulette/1", 1000, 120);
    idle = book.issue(5, "roulette/1", 1000, 120);
    late = book.issue(3, "roulette/1", 1000, 120);
    gone = book.issue(4, "roulette/1", 1000, 120);
    // Issued 100 seconds after the others, so it lasts until 1220 and is still good at the
    // restart, while the unused ticket of user 3 ended at 1120.
    waiting = book.issue(2, "roulette/1", 1100, 120);
    for (auto [ticket, user] : {std::pair{seated, 1}, {idle, 5}, {gone, 4}}) {
      ASSERT_EQ(Check::Ok, book.redeem(ticket, user, "roulette/1", 1010));
    }
    book.revoke(4, "roulette/1");
  }
  // Started again at 1150: the seats that were taken wait for their players until 1210; an unused
  // ticket keeps its expiry.
  TicketBook book = reopen(1150);
  // Seats 1 and 5 and the unused ticket of user 2. User 4 gave his seat up and user 3's ticket had
  // run out, so neither counts.
  EXPECT_EQ(3, book.promised(1150).at("roulette/1")) << "two seats to come back to, one still to take";
  struct Case {
    std::string ticket;
    int64_t user;
    int64_t now;
    Check expected;
  };
  // Seated tickets get 1150 + 60 = 1210, and that second still counts: 1210 is Ok and 1211 is
  // Expired. A ticket that ran out before the restart is Unknown, not Expired, as the new book
  // does not take it over. The WrongUser row comes before the rightful owner's to show that it
  // costs him nothing.
  const Case cases[] = {{gone, 4, 1150, Check::Unknown},     {late, 3, 1150, Check::Unknown},
                        {seated, 2, 1150, Check::WrongUser}, {idle, 5, 1211, Check::Expired},
                        {seated, 1, 1210, Check::Ok},        {waiting, 2, 1215, Check::Ok}};
  for (const Case& c : cases) EXPECT_EQ(c.expected, book.redeem(c.ticket, c.user, "roulette/1", c.now)) << c.user;
  EXPECT_EQ(Check::Ok, book.redeem(seated, 1, "roulette/1", 99999)) << "used again, it holds the seat";

  // Only digests are stored: the ticket itself would take the seat.
  auto select = db_->prepare("SELECT digest FROM table_tickets ORDER BY user_id");
  std::vector<std::string> stored;
  while (select.step()) stored.push_back(select.blob(0));
  // In the order of user ids, 1 and then 2. The tickets of 3, 4 and 5 are gone from the journal
  // too: run out, revoked, and expired when redeemed.
  EXPECT_EQ((std::vector<std::string>{crypto::sha256(seated), crypto::sha256(waiting)}), stored);
}

TEST(JoinAddressTest, ReadsTheTableSearchAddressAndTheClientsPartOrNothing) {
  const std::string ticket(64, 'f');
  // The escapes are decoded after the query is split, so %26 ends up as an ampersand in the name
  // and does not start a new field.
  auto address = JoinAddress::parse("/tables/teenpatti/12/" + ticket + "/42?name=Ann%20%26%20Bob&avatar=guy_1.jpg");
  ASSERT_TRUE(address);
  EXPECT_EQ("teenpatti", address->game);
  EXPECT_EQ(12, address->tableId);
  EXPECT_EQ(ticket, address->ticket);
  EXPECT_EQ(42, address->userId);
  EXPECT_EQ("Ann & Bob", address->name);
  EXPECT_EQ("guy_1.jpg", address->avatar);
  // The same form of key that the book is given when it issues and redeems.
  EXPECT_EQ("teenpatti/12", address->tableKey());
  // The query is optional: without it the address still parses and the name is empty.
  EXPECT_EQ("", JoinAddress::parse("/tables/rummy/1/" + ticket + "/3")->name);
  // Each target strays from the accepted one in a single way. The user id of twenty nines does not
  // fit in 64 signed bits, G is not a hex digit, and the last name alone is as long as a whole
  // target may be, so the path before it puts it over.
  const std::string refused[] = {
      "/table/teenpatti/12/" + ticket + "/42",           // not the tables
      "/tables/teenpatti/12/" + ticket,                  // no user id
      "/tables/teenpatti/12/" + ticket + "/42/extra",    // more after it
      "/tables/teenpatti/12/" + ticket.substr(1) + "/42",  // a short ticket
      "/tables/teenpatti/12/" + std::string(64, 'G') + "/42",
      "/tables/teenpatti/012/" + ticket + "/42",         // numbers as written by the server only
      "/tables/teenpatti/12/" + ticket + "/-42",
      "/tables/teenpatti/12/" + ticket + "/99999999999999999999",
      "/tables/Teen/12/" + ticket + "/42",
      "/tables/teenpatti/12/" + ticket + "/42?name=%G1",  // a broken escape
      "/tables/teenpatti/12/" + ticket + "/42?name=%4",
      "/tables/teenpatti/12/" + ticket + "/42?name=" + std::string(JoinAddress::kMaxTargetBytes, 'a'),
  };
  for (const std::string& target : refused) EXPECT_FALSE(JoinAddress::parse(target)) << target;
}

TEST(PlayerTextTest, DropsControlBytesAndCutsOnlyBetweenLetters) {
  struct Case {
    std::string in;
    size_t max;
    std::string out;
  };
  // Limits count bytes, not letters. Two letters of 2 bytes under a limit of 3 leave one, and two
  // of 3 bytes under a limit of 5 leave one as well; the byte 7F is dropped like the control bytes
  // below the space.
  const Case cases[] = {{"plain", 10, "plain"},
                        {"a\tb\r\nc\x7f", 10, "abc"},
                        {"\xC3\xA9\xC3\xA9", 3, "\xC3\xA9"},
                        {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"},
                        {"abc", 0, ""}};
  for (const Case& c : cases) EXPECT_EQ(c.out, cleanPlayerText(c.in, c.max)) << c.in;
}

}  // namespace
}  // namespace quorvin::server::tables
