/*
 * Works out how balance and purchase changes made on this device combine with a database row that
 * may have changed elsewhere. UnsentChanges tracks three things: the confirmed row, the device's
 * state and the writes whose arrival is uncertain. Reconcile uses them to find which changes the
 * row already shows and adds the rest. OperationsBetween turns a difference of states into queue
 * entries, and SumOperations adds such entries up again. Sums are taken in 64 bits and narrowed
 * only after a range check or a clamp.
 */
#include "backend/balance_sync.h"

#include <algorithm>
#include <limits>

#include "backend/text_list.h"

namespace vel {

namespace {

// Sorting and dropping repeats turns a text list into a set, so order and duplicate names make no
// difference to SameList.
std::vector<std::string> Sorted(const std::string& text) {
  std::vector<std::string> names = SplitTextList(text);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Keeps a merged balance within 0 and the largest int. With 10 in the row and 30 still to be
// spent, the result is 0, not -20.
int ClampBalance(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, 0, std::numeric_limits<int>::max()));
}

}  // namespace

// Amounts are added or subtracted by the operation's type, so +10 and -10 cancel out. A purchase
// sync only sets the flag, its amount is not summed, and an unknown type is ignored.
OperationSums SumOperations(const std::deque<UpdateOperation>& operations) {
  OperationSums s;
  for (const UpdateOperation& op : operations) {
    if (op.type == update_type::kOroAdd)
      s.oro += op.amount;
    else if (op.type == update_type::kOroSpend)
      s.oro -= op.amount;
    else if (op.type == update_type::kSilverAdd)
      s.silver += op.amount;
    else if (op.type == update_type::kSilverSpend)
      s.silver -= op.amount;
    else if (op.type == update_type::kPurchaseSync)
      s.purchaseSync = true;
  }
  return s;
}

std::optional<int> CheckedAdd(int balance, int amount) {
  // One operand is widened before the addition, since int overflow would be undefined. 2147483647
  // + 1 gives nullopt; a negative sum that fits an int is returned as it is.
  const std::int64_t sum = static_cast<std::int64_t>(balance) + amount;
  if (sum > std::numeric_limits<int>::max() || sum < std::numeric_limits<int>::min()) return std::nullopt;
  return static_cast<int>(sum);
}

bool SameBalances(const RowState& a, const RowState& b) { return a.oro == b.oro && a.silver == b.silver; }

bool SameList(const RowState& a, const RowState& b) {
  // An unknown list equals nothing, not even another unknown one.
  if (!a.purchased_players || !b.purchased_players) return false;
  return Sorted(*a.purchased_players) == Sorted(*b.purchased_players);
}

bool UnsentChanges::pending() const {
  if (!SameBalances(device, confirmed)) return true;
  // An unknown device list is nothing to send; a known one counts as unsent while the confirmed
  // list is unknown or different.
  return device.purchased_players && !SameList(device, confirmed);
}

void UnsentChanges::NoteSent(const RowState& state) {
  sent.push_back(state);
  // Past kMaxSent the oldest write is forgotten, and Reconcile can then no longer recognise a row
  // that shows it.
  if (sent.size() > kMaxSent) sent.erase(sent.begin());
}

void UnsentChanges::NoteConfirmed(const RowState& state) {
  confirmed.oro = state.oro;
  confirmed.silver = state.silver;
  // A write without a list says nothing about the row's list, so the last confirmed one stays.
  if (state.purchased_players) confirmed.purchased_players = state.purchased_players;
  // Writes go out one at a time: whatever was sent before this one has arrived before it.
  sent.clear();
}

void UnsentChanges::NoteFailed(const RowState& state) {
  // Removes one entry, the newest that matches, because equal states may have been sent more than
  // once. Lists are compared as raw text here, so two unknown lists do match, unlike in SameList.
  for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
    if (SameBalances(*it, state) && it->purchased_players == state.purchased_players) {
      // A reverse iterator's base() is one element past the one it refers to, hence the step with
      // std::next. The erase invalidates the iterators, so the loop has to end here.
      sent.erase(std::next(it).base());
      return;
    }
  }
}

RowState Reconcile(const UnsentChanges& c, const RowState& row) {
  RowState target = row;

  // What of this device's changes the row already holds: the newest write that may have arrived
  // and whose state the row shows, else only what was confirmed. The rest goes on top, once.
  const RowState* base = &c.confirmed;
  for (auto it = c.sent.rbegin(); it != c.sent.rend(); ++it) {
    if (SameBalances(row, *it)) {
      base = &*it;
      break;
    }
  }
  // With 100 confirmed, 130 on the device and 150 in the row, the target is 150 + 130 - 100 = 180.
  // If a write of 130 was sent and the row shows 130, that write is the base and the target stays
  // 130.
  target.oro = ClampBalance(std::int64_t{row.oro} + c.device.oro - base->oro);
  target.silver = ClampBalance(std::int64_t{row.silver} + c.device.silver - base->silver);

  if (c.device.purchased_players && row.purchased_players) {
    // The list gets its own base, chosen apart from the balances, because the row may match one
    // write by its list and another by its balances.
    const RowState* listBase = &c.confirmed;
    for (auto it = c.sent.rbegin(); it != c.sent.rend(); ++it) {
      if (SameList(row, *it)) {
        listBase = &*it;
        break;
      }
    }
    // If the row's list is unchanged since the base, or already equals the device's, the device's
    // list can be taken whole. Otherwise both sides changed and are merged name by name.
    if (SameList(row, *listBase) || SameList(row, c.device)) {
      target.purchased_players = c.device.purchased_players;
    } else {
      const std::vector<std::string> device = SplitTextList(*c.device.purchased_players);
      const std::vector<std::string> before =
          listBase->purchased_players ? SplitTextList(*listBase->purchased_players) : std::vector<std::string>{};
      // Three-way merge: names this device removed since the base are dropped, and names it added
      // are appended. Base {A, B}, device {A, C} and row {A, B, D} give {A, D, C}. With an unknown
      // base nothing counts as removed, so the result is the union.
      std::vector<std::string> names;
      for (const std::string& n : SplitTextList(*row.purchased_players))
        if (!(Contains(before, n) && !Contains(device, n)) && !Contains(names, n)) names.push_back(n);
      for (const std::string& n : device)
        if (!Contains(before, n) && !Contains(names, n)) names.push_back(n);
      target.purchased_players = JoinTextList(names);
    }
  }
  return target;
}

std::deque<UpdateOperation> OperationsBetween(const RowState& from, const RowState& to, int purchasedCount,
                                              float timestamp) {
  std::deque<UpdateOperation> ops;
  // Amounts are always positive and the type carries the direction: 100 to 70 becomes one spend of
  // 30, and a zero difference adds no entry. Two ints can differ by more than an int holds, so the
  // amount is capped.
  auto add = [&](std::int64_t delta, const char* up, const char* down) {
    const std::int64_t limit = std::numeric_limits<int>::max();
    if (delta > 0) ops.emplace_back(up, static_cast<int>(std::min(delta, limit)), timestamp);
    if (delta < 0) ops.emplace_back(down, static_cast<int>(std::min(-delta, limit)), timestamp);
  };
  add(std::int64_t{to.oro} - from.oro, update_type::kOroAdd, update_type::kOroSpend);
  add(std::int64_t{to.silver} - from.silver, update_type::kSilverAdd, update_type::kSilverSpend);
  if (to.purchased_players && !SameList(from, to))
    ops.emplace_back(update_type::kPurchaseSync, purchasedCount, timestamp);
  return ops;
}

}  // namespace vel
