#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "backend/user_data.h"

namespace vel {

// --- The queue.

// What a run of queued operations adds up to. 64-bit sums: they cannot wrap.
struct OperationSums {
  std::int64_t oro = 0;
  std::int64_t silver = 0;
  bool purchaseSync = false;  // a "purchase_sync" was among them
  bool changesRow() const { return oro != 0 || silver != 0 || purchaseSync; }
};
OperationSums SumOperations(const std::deque<UpdateOperation>& operations);

// balance + amount, or nullopt when it would not fit a 32-bit balance.
std::optional<int> CheckedAdd(int balance, int amount);

// --- Unsent changes of one account, kept on the device until its row confirms them.

// What a `users` row holds (or should hold): the balances and, when known, the unlocked list.
struct RowState {
  int oro = 0;
  int silver = 0;
  std::optional<std::string> purchased_players;  // text list; nullopt: not known

  template <class V>
  void Visit(V& v) {
    v("oro", oro);
    v("silver", silver);
    v("purchased_players", purchased_players);
  }
};
bool SameBalances(const RowState& a, const RowState& b);
// Both lists known and holding the same names (in any order).
bool SameList(const RowState& a, const RowState& b);

struct UnsentChanges {
  static constexpr size_t kMaxSent = 16;

  int accountId = 0;
  RowState confirmed;          // what the row is known to hold
  RowState device;             // what this device holds
  std::vector<RowState> sent;  // writes sent since `confirmed` that may have arrived

  // The device holds something the row is not known to have.
  bool pending() const;
  void NoteSent(const RowState& state);
  // A write arrived: the row holds `state`.
  void NoteConfirmed(const RowState& state);
  // A write is known not to have arrived (refused, or never reached the database): it is no
  // longer a state the row may show because of this device.
  void NoteFailed(const RowState& state);

  template <class V>
  void Visit(V& v) {
    v("accountId", accountId);
    v("confirmed", confirmed);
    v("device", device);
    v("sent", sent);
  }
};

// What the row must hold, given what it holds now: this device's changes that the row does not
// hold yet, applied once on top of it. The row holds them up to a write that may have arrived when
// it shows that write's state, else up to the confirmed state; a row that shows the device's
// state by another way (the same change made elsewhere) gets the change again. No change is
// counted twice and none is lost.
RowState Reconcile(const UnsentChanges& changes, const RowState& row);

// Queue entries that carry the difference between two row states (the list as one
// "purchase_sync" of `purchasedCount`).
std::deque<UpdateOperation> OperationsBetween(const RowState& from, const RowState& to, int purchasedCount,
                                              float timestamp);

}  // namespace vel
