// A per-member budget of game messages in one-second windows.
"use strict";

class RateLimiter {
  constructor(perSecond, floodFactor) {
    this.perSecond = perSecond;
    this.floodLimit = perSecond * floodFactor;
    this.windowStart = -Infinity;
    this.count = 0;
  }

  // "ok", "first-drop" (the first message over budget in this window), "drop", or "flood".
  take(nowMs) {
    if (this.perSecond <= 0) return "ok";
    if (nowMs - this.windowStart >= 1000) {
      this.windowStart = nowMs;
      this.count = 0;
    }
    this.count += 1;
    if (this.count <= this.perSecond) return "ok";
    if (this.floodLimit > 0 && this.count > this.floodLimit) return "flood";
    return this.count === this.perSecond + 1 ? "first-drop" : "drop";
  }
}

module.exports = { RateLimiter };
