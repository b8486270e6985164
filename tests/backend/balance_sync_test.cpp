// The queue's sums and the reconciliation of a device's unsent changes with its account row.
#include <gtest/gtest.h>

#include <limits>

#include "backend/balance_sync.h"

namespace vel {
namespace {

// Queues the pairs in the order given, so a case reads like the changes a player made. The third
// constructor argument is 0 throughout because the sums checked here do not depend on it.
std::deque<UpdateOperation> Ops(std::initializer_list<std::pair<const char*, int>> list) {
  std::deque<UpdateOperation> ops;
  for (auto& [type, amount] : list) ops.emplace_back(type, amount, 0.f);
  return ops;
}

TEST(QueueSums, AddsAndSpendsPerCurrency) {
  struct Case {
    std::deque<UpdateOperation> ops;
    std::int64_t oro, silver;
    bool purchaseSync, changesRow;
  };
  // The last case is chosen for its exact total: kMax + kMax + 2 is 2^32, whose low 32 bits are
  // all zero. A 32-bit sum would end at 0 and changesRow() would report nothing to send, so the
  // expected sums are 64-bit too.
  const int kMax = std::numeric_limits<int>::max();
  const Case cases[] = {
      {Ops({}), 0, 0, false, false},
      {Ops({{"oro_add", 10}, {"oro_spend", 10}}), 0, 0, false, false},  // cancels: nothing to send
      {Ops({{"oro_add", 10}, {"silver_spend", 3}, {"silver_add", 1}}), 10, -2, false, true},
      {Ops({{"purchase_sync", 2}}), 0, 0, true, true},            // a list sync alone is sent
      {Ops({{"bogus", 50}, {"oro_add", 1}}), 1, 0, false, true},  // unknown types count nothing
      // Sums beyond 32 bits neither wrap nor cancel by accident.
      {Ops({{"oro_add", kMax}, {"oro_add", kMax}, {"oro_add", 2}}), 2 * std::int64_t{kMax} + 2, 0, false, true},
  };
  for (const Case& c : cases) {
    const OperationSums s = SumOperations(c.ops);
    EXPECT_EQ(s.oro, c.oro);
    EXPECT_EQ(s.silver, c.silver);
    EXPECT_EQ(s.purchaseSync, c.purchaseSync);
    EXPECT_EQ(s.changesRow(), c.changesRow);
  }
}

TEST(CheckedBalance, RefusesWhatWouldNotFit) {
  const int kMax = std::numeric_limits<int>::max();
  EXPECT_EQ(CheckedAdd(50, 10), std::optional<int>(60));
  // The largest int is still a valid balance; one more yields no value instead of a wrapped or
  // clamped one. Both operand orders are tried, since either side may be the large one.
  EXPECT_EQ(CheckedAdd(kMax - 1, 1), std::optional<int>(kMax));
  EXPECT_EQ(CheckedAdd(kMax, 1), std::nullopt);
  EXPECT_EQ(CheckedAdd(1, kMax), std::nullopt);
}

// Leaving out the list gives nullopt, meaning the list is not known, which Reconcile treats
// differently from a known list.
RowState Row(int oro, int silver, std::optional<std::string> list = std::nullopt) { return {oro, silver, list}; }

// `confirmed` is the last row state known to be stored, `device` the state now, and `sent` the
// states written without a known answer. The account id is arbitrary.
UnsentChanges Changes(RowState confirmed, RowState device, std::vector<RowState> sent = {}) {
  UnsentChanges c;
  c.accountId = 7;
  c.confirmed = confirmed;
  c.device = device;
  c.sent = sent;
  return c;
}

TEST(Reconcile, NothingCountedTwiceNothingLost) {
  struct Case {
    const char* what;
    UnsentChanges changes;
    RowState row;
    RowState expected;
  };
  // A row equal to `confirmed` or to a state in `sent` holds nothing foreign, so the device's
  // state replaces it whole. Otherwise the difference from `confirmed` to `device` goes on top:
  // 100/10 to 130/5 is +30/-5, turning 400/20 into 430/15. A row of 150 that matches the device
  // still gets its +50 when nothing was sent, because that 150 came from elsewhere. Silver 4 with
  // 10 spent stops at 0. For lists, A,C to A,B drops C and adds B, so A,C,D becomes A,D,B.
  const Case cases[] = {
      {"nothing arrived: the device's state", Changes(Row(100, 10), Row(130, 5)), Row(100, 10), Row(130, 5)},
      {"everything arrived: unchanged", Changes(Row(100, 10), Row(130, 5), {Row(130, 5)}), Row(130, 5), Row(130, 5)},
      {"the same change made elsewhere: ours on top", Changes(Row(100, 10), Row(150, 10)), Row(150, 10), Row(200, 10)},
      {"a later write failed, an earlier one arrived", Changes(Row(100, 10), Row(160, 10), {Row(130, 10)}),
       Row(130, 10), Row(160, 10)},
      {"an earlier write arrived: the device's state", Changes(Row(100, 10), Row(150, 5), {Row(130, 5), Row(140, 5)}),
       Row(130, 5), Row(150, 5)},
      {"changed elsewhere: the unsent difference on top", Changes(Row(100, 10), Row(130, 5)), Row(400, 20),
       Row(430, 15)},
      {"changed elsewhere below the spend: not negative", Changes(Row(100, 10), Row(100, 0)), Row(100, 4), Row(100, 0)},
      {"lists: the device's when the row shows ours", Changes(Row(1, 1, "A"), Row(1, 1, "A,B")), Row(1, 1, "A"),
       Row(1, 1, "A,B")},
      {"lists: merged when changed elsewhere", Changes(Row(1, 1, "A,C"), Row(1, 1, "A,B")), Row(1, 1, "A,C,D"),
       Row(1, 1, "A,D,B")},
      {"lists: order does not matter", Changes(Row(1, 1, "A,B"), Row(1, 1, "A,B,C")), Row(1, 1, "B,A"),
       Row(1, 1, "A,B,C")},
      {"list not known on the device: the row's", Changes(Row(1, 1, "A"), Row(2, 1)), Row(1, 1, "A"), Row(2, 1, "A")},
  };
  for (const Case& c : cases) {
    const RowState r = Reconcile(c.changes, c.row);
    EXPECT_EQ(r.oro, c.expected.oro) << c.what;
    EXPECT_EQ(r.silver, c.expected.silver) << c.what;
    EXPECT_EQ(r.purchased_players, c.expected.purchased_players) << c.what;
  }
}

TEST(UnsentChangesTest, PendingUntilConfirmed) {
  UnsentChanges c = Changes(Row(10, 10, "A"), Row(10, 10, "A"));
  EXPECT_FALSE(c.pending());
  c.device = Row(15, 10, "A");
  EXPECT_TRUE(c.pending());
  c.NoteSent(c.device);
  EXPECT_EQ(c.sent.size(), 1u);
  // Confirming moves the baseline up to the device's state and empties `sent`, so later
  // differences are counted from 15 and not from 10.
  c.NoteConfirmed(c.device);
  EXPECT_FALSE(c.pending());
  EXPECT_TRUE(c.sent.empty());
  c.device = Row(15, 10, "B,A");  // another list is a change
  EXPECT_TRUE(c.pending());
  // The history is bounded: the size stops at kMaxSent, and the newest state, 39, is still at the
  // back.
  for (int i = 0; i < 40; ++i) c.NoteSent(Row(i, 0));
  EXPECT_EQ(c.sent.size(), UnsentChanges::kMaxSent);
  EXPECT_EQ(c.sent.back().oro, 39);
}

TEST(UnsentChangesTest, AWriteKnownNotToHaveArrivedIsForgotten) {
  UnsentChanges c = Changes(Row(100, 0), Row(150, 0));
  c.NoteSent(Row(150, 0));
  // Were 150 left in `sent`, the row read below would pass for this device's own write and the
  // result would stay 150, losing one of the two additions of 50.
  c.NoteFailed(Row(150, 0));
  EXPECT_TRUE(c.sent.empty());
  EXPECT_TRUE(c.pending());
  // Meanwhile another device added 50: the next sign-in reads 150 and ends at 200.
  EXPECT_EQ(Reconcile(c, Row(150, 0)).oro, 200);
}

TEST(OperationsBetweenTest, CarryTheDifference) {
  // Amounts are positive and the type carries the sign: 100 to 90 is a spend of 10, 50 to 70 an
  // add of 20. The changed list adds a purchase_sync whose amount is the third argument.
  const std::deque<UpdateOperation> ops = OperationsBetween(Row(100, 50, "A"), Row(90, 70, "A,B"), 2, 1.5f);
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0].type, "oro_spend");
  EXPECT_EQ(ops[0].amount, 10);
  EXPECT_EQ(ops[1].type, "silver_add");
  EXPECT_EQ(ops[1].amount, 20);
  EXPECT_EQ(ops[2].type, "purchase_sync");
  EXPECT_EQ(ops[2].amount, 2);
  // Summing the operations gives back the signed differences, so a rebuilt queue sends the same
  // change.
  const OperationSums s = SumOperations(ops);
  EXPECT_EQ(s.oro, -10);
  EXPECT_EQ(s.silver, 20);
  EXPECT_TRUE(OperationsBetween(Row(1, 2, "A"), Row(1, 2, "A"), 1, 0).empty());
}

}  // namespace
}  // namespace vel
