// The rooms server: Colyseus on its WebSocket transport, the matchmaking routes on the same
// HTTP server, and, when VELDARRA_ROOMS_REDIS_URL is set, Redis presence and driver so that
// several processes share one lobby and one set of rooms.
"use strict";

const http = require("http");
const { Server, LocalPresence, LocalDriver, matchMaker } = require("@colyseus/core");
const { WebSocketTransport } = require("@colyseus/ws-transport");
const settings = require("./settings");
const { GameRoom } = require("./game_room");
const { VeldarraLobby } = require("./lobby_room");
const matchmaking = require("./matchmaking");

function scaleOut() {
  if (!settings.redisUrl) return { presence: new LocalPresence(), driver: new LocalDriver() };
  const { RedisPresence } = require("@colyseus/redis-presence");
  const { RedisDriver } = require("@colyseus/redis-driver");
  return { presence: new RedisPresence(settings.redisUrl), driver: new RedisDriver(settings.redisUrl) };
}

async function main() {
  const httpServer = http.createServer();
  // Registered before Colyseus adds its own routes, which pass other paths on to this.
  httpServer.on("request", matchmaking.handleRequest);
  const { presence, driver } = scaleOut();
  const server = new Server({
    greet: false,
    gracefullyShutdown: false, // our own, below: quicker, and it says why
    presence,
    driver,
    publicAddress: settings.publicAddress || `${settings.host}:${settings.port}`,
    transport: new WebSocketTransport({
      server: httpServer,
      // Our own heartbeats carry the time-outs (with a cause); transport pings would cut
      // members off without one.
      pingInterval: 0,
      maxPayload: settings.maxPayloadBytes,
    }),
  });
  server.define(matchmaking.kRoomType, GameRoom).filterBy(["cluster", "roomName"]).enableRealtimeListing();
  server.define(matchmaking.kLobbyType, VeldarraLobby);

  // On SIGTERM or SIGINT every member's connection closes with 4201 (the client's
  // "ServerShutdown"); a member that does not answer within a second is cut off.
  let stopping = false;
  const stop = (signal) => {
    if (stopping) return;
    stopping = true;
    console.log(`rooms: ${signal}, shutting down`);
    setTimeout(() => process.exit(0), 1000).unref();
    Promise.allSettled(matchMaker.disconnectAll(4201))
      .then(() => server.transport.shutdown())
      .finally(() => setTimeout(() => process.exit(0), 50));
  };
  process.on("SIGTERM", () => stop("SIGTERM"));
  process.on("SIGINT", () => stop("SIGINT"));
  await server.listen(settings.port, settings.host);
  console.log(`rooms: listening on ${settings.host}:${settings.port}${settings.redisUrl ? " with Redis" : ""}`);
}

main().catch((e) => {
  console.error("rooms: could not start:", e);
  process.exit(1);
});
