// Tunables, from the environment so that tests can shorten the time-outs.
"use strict";

function number(name, fallback) {
  const raw = process.env[name];
  if (raw === undefined || raw === "") return fallback;
  const value = Number(raw);
  if (!Number.isFinite(value) || value < 0) throw new Error(`${name} must be a non-negative number`);
  return value;
}

module.exports = {
  port: number("VELDARRA_ROOMS_PORT", 54340),
  host: process.env.VELDARRA_ROOMS_HOST || "127.0.0.1",
  // The address clients reach this process at (several processes: each its own).
  publicAddress: process.env.VELDARRA_ROOMS_PUBLIC_ADDRESS || "",
  redisUrl: process.env.VELDARRA_ROOMS_REDIS_URL || "",
  // A member silent this long is dropped; the server sends a heartbeat at every interval.
  timeoutMs: number("VELDARRA_ROOMS_TIMEOUT_MS", 10000),
  heartbeatMs: number("VELDARRA_ROOMS_HEARTBEAT_MS", 2000),
  // Game messages a member may send per second; beyond it they are dropped, and a member
  // sending more than `floodFactor` times the budget is disconnected.
  messagesPerSecond: number("VELDARRA_ROOMS_RATE", 30),
  floodFactor: number("VELDARRA_ROOMS_FLOOD_FACTOR", 4),
  maxPayloadBytes: number("VELDARRA_ROOMS_MAX_PAYLOAD", 4096),
};
