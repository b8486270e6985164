#pragma once

#include <chrono>

namespace vel {

// Where the engine reads real time from: the system clock in the game, a manual one in tests.
class Clock {
public:
  virtual ~Clock() = default;
  virtual double Now() = 0;  // seconds
};

class SteadyClock final : public Clock {
public:
  double Now() override { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }

private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

class ManualClock final : public Clock {
public:
  double Now() override { return now; }
  void Advance(double seconds) { now += seconds; }
  double now = 0;
};

}  // namespace vel
