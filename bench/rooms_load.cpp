// Load run of the networked rooms service (a tool, not a timed test): N clients in R rooms of a
// private server on loopback exchange remote calls for S seconds. Every call goes through the
// server to every member of the room, the sender included; each receiver checks that every
// sender's calls arrive once and in order, and the sender's own echo gives the round trip.
//   rooms_load [--clients 200] [--rooms 20] [--seconds 60] [--rate 5]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/rooms_server.h"
#include "platform/multiplayer/networked_rooms_client.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// One tally shared by all clients, so its totals cover the whole run. It has no lock: main drives
// all clients from its own thread.
struct Counts {
  long sent = 0, received = 0, lost = 0, reordered = 0, duplicated = 0;
  std::vector<double> roundTripsMs;
};

// One simulated player. It numbers its own calls from 1 and keeps, for each sender, the last
// number seen, so a gap or a repeat shows on arrival without the receivers comparing notes.
class LoadClient final : public vel::NetworkObjectCallbacks, public vel::MatchmakingCallbacks {
public:
  LoadClient(const vel::NetworkedRoomsOptions& options, Counts& counts) : client(options), counts_(counts) {
    client.AddCallbackTarget(*this);
  }
  // Members are destroyed after this body, with client last, so unregistering here keeps the
  // client from calling back into an object whose maps are already gone.
  ~LoadClient() override { client.RemoveCallbackTarget(*this); }

  void OnRemoteCall(const vel::RemoteCall& call) override {
    if (call.method != "Seq" || call.args.size() != 1) return;
    const int seq = std::get<std::int32_t>(call.args[0]);
    const int sender = call.info.senderActor;
    ++counts_.received;
    // A sender not seen before starts at 0, which makes its first call, number 1, count as in
    // order.
    int& last = lastSeen_[sender];
    if (seq == last + 1) {
      last = seq;
    } else if (seq <= last) {
      ++counts_.duplicated;
    } else {
      // A gap: calls lost, or this one ahead of its turn.
      counts_.lost += seq - last - 1;
      // With last at 3, an arriving 6 adds 2 to lost and 1 to reordered, and counting goes on from
      // 6, so one gap is not reported again for each later call.
      ++counts_.reordered;
      last = seq;
    }
    if (sender == client.localPlayer().actorNumber) {
      auto it = sentAt_.find(seq);
      if (it != sentAt_.end()) {
        counts_.roundTripsMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - it->second).count());
        // Erasing the entry keeps the map down to calls still under way, and a repeated echo adds
        // no second round trip.
        sentAt_.erase(it);
      }
    }
  }

  void SendNext() {
    const int seq = ++nextSeq_;
    // The time is stored before the call goes out, so the round trip includes the sending itself
    // and the echo finds its entry however soon it comes.
    sentAt_[seq] = Clock::now();
    if (client.Rpc(7, "Seq", vel::RpcTarget::AllViaServer, {std::int32_t{seq}})) ++counts_.sent;
  }

  vel::NetworkedRoomsClient client;
  Clock::time_point nextSend;

private:
  Counts& counts_;
  std::map<int, int> lastSeen_;  // sender actor -> last sequence number
  std::map<int, Clock::time_point> sentAt_;
  int nextSeq_ = 0;
};

// The key includes its colon, as in "VmRSS:". atol skips the blanks after it and stops at the
// unit. The result is -1 when the file or the key is not there, as after the process has ended.
long ReadStatusKb(int pid, const char* key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
  }
  return -1;
}

// Sorts its own copy, so the caller's samples keep their order. With four samples, 0.5 picks index
// 2, the upper of the middle two, and 1.0 gives index 4, which is clamped to 3, the maximum.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

void ServiceAll(std::vector<std::unique_ptr<LoadClient>>& clients) {
  for (auto& c : clients) {
    c->client.PollNetwork();
    c->client.Service();
  }
}

}  // namespace

int main(int argc, char** argv) {
  int clients = 200, rooms = 20, seconds = 60;
  double rate = 5;
  // Arguments are read in pairs: an unknown name is passed over together with its value, and a
  // last name without a value is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--clients")
      clients = std::atoi(argv[i + 1]);
    else if (a == "--rooms")
      rooms = std::atoi(argv[i + 1]);
    else if (a == "--seconds")
      seconds = std::atoi(argv[i + 1]);
    else if (a == "--rate")
      rate = std::atof(argv[i + 1]);
  }
  vel::test::PrivateRoomsServer server;
  if (!server.ok()) {
    std::fprintf(stderr, "rooms_load: %s\n", server.error().c_str());
    return 1;
  }
  const int pid = server.Pid();
  std::printf("server pid %d, memory at start %ld kB\n", pid, ReadStatusKb(pid, "VmRSS:"));

  // Declared before the clients, which hold a reference to it, and after the server, so that the
  // clients are destroyed first.
  Counts counts;
  std::vector<std::unique_ptr<LoadClient>> all;
  vel::ConnectSettings eu;
  eu.fixedRegion = "eu";
  for (int i = 0; i < clients; ++i) {
    all.push_back(std::make_unique<LoadClient>(server.ClientOptions(), counts));
    all.back()->client.SetNickname("Load" + std::to_string(i));
    all.back()->client.ConnectUsingSettings(eu);
  }
  // One deadline covers connecting, joining and learning the member lists together, not 60 s for
  // each.
  const auto joinDeadline = Clock::now() + 60s;
  auto ready = [&](auto pred) { return std::all_of(all.begin(), all.end(), [&](auto& c) { return pred(c->client); }); };
  while (!ready([](auto& c) { return c.isConnectedAndReady(); }) && Clock::now() < joinDeadline) ServiceAll(all);
  // Rooms are filled in turn: with 200 clients and 20 rooms, clients 0, 20, 40 up to 180 share
  // load0, ten to a room.
  for (int i = 0; i < clients; ++i) all[i]->client.JoinOrCreateRoom("load" + std::to_string(i % rooms), {});
  while (!ready([](auto& c) { return c.inRoom(); }) && Clock::now() < joinDeadline) ServiceAll(all);
  if (!ready([](auto& c) { return c.inRoom(); })) {
    std::fprintf(stderr, "rooms_load: not every client got into its room\n");
    return 1;
  }
  // Until every member of every room is known, a call could reach a room still filling.
  while (!ready([&](auto& c) { return c.playerList().size() >= static_cast<std::size_t>(clients / rooms); }) &&
         Clock::now() < joinDeadline)
    ServiceAll(all);
  std::printf("%d clients in %d rooms; %d s of calls at %.1f per client per second\n", clients, rooms, seconds, rate);

  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
  const auto start = Clock::now();
  // First calls are spread evenly over one period instead of going out in a burst: at 5 calls per
  // second and 200 clients the period is 200 ms, so neighbours start 1 ms apart.
  for (std::size_t i = 0; i < all.size(); ++i) all[i]->nextSend = start + period * i / all.size();
  long peakKb = 0;
  auto nextSample = start;
  while (Clock::now() - start < std::chrono::seconds(seconds)) {
    const auto now = Clock::now();
    for (auto& c : all) {
      if (now >= c->nextSend) {
        c->SendNext();
        // Stepping from the planned time rather than from now keeps the average rate after a slow
        // pass. A client that fell behind sends one call per pass until it has caught up.
        c->nextSend += period;
      }
    }
    ServiceAll(all);
    if (now >= nextSample) {
      peakKb = std::max(peakKb, ReadStatusKb(pid, "VmRSS:"));
      nextSample = now + 1s;
    }
    std::this_thread::sleep_for(200us);
  }
  // Let the last calls arrive.
  const long expected = counts.sent * (clients / rooms);
  const auto drain = Clock::now() + 10s;
  while (counts.received < expected && Clock::now() < drain) ServiceAll(all);

  std::printf("calls sent %ld, deliveries %ld of %ld, lost %ld, out of order %ld, duplicated %ld\n", counts.sent,
              counts.received, expected, counts.lost + (expected - counts.received), counts.reordered,
              counts.duplicated);
  std::printf("round trip (sender's own echo): median %.2f ms, p99 %.2f ms, max %.2f ms over %zu calls\n",
              Percentile(counts.roundTripsMs, 0.5), Percentile(counts.roundTripsMs, 0.99),
              Percentile(counts.roundTripsMs, 1.0), counts.roundTripsMs.size());
  // The sampled peak can miss a spike between two samples a second apart; VmHWM is the kernel's
  // own record of the highest resident size.
  std::printf("server memory: peak sampled %ld kB, high-water %ld kB, now %ld kB\n", peakKb,
              ReadStatusKb(pid, "VmHWM:"), ReadStatusKb(pid, "VmRSS:"));
  // Each test catches what the others can miss: a lost call and a repeated one cancel out in the
  // received count, while a sender's lost last call leaves no gap and shows only there.
  const bool clean = counts.received == expected && counts.lost == 0 && counts.reordered == 0 && counts.duplicated == 0;
  return clean ? 0 : 1;
}
