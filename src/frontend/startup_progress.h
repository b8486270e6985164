#pragma once
// What the menu waits for before it shows anything over the start-up screen: the screen's
// loading sequence. The start-up screen implements it; the menu walkthrough finds it by this
// type in the loaded scenes.

namespace vel {

class StartupProgress {
public:
  // True while the loading sequence runs.
  virtual bool IsLoading() const = 0;
  // True once the sequence has run to its end and revealed what follows it (the main menu or
  // the update-required panel). False before the screen's own start, unlike !IsLoading().
  virtual bool HasFinishedLoading() const = 0;

protected:
  ~StartupProgress() = default;
};

}  // namespace vel
