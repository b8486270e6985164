// Matchmaking over HTTP: the client names a mode and a room; the answer is a seat in a room
// (to connect to over WebSocket) or a refusal with its reason. Requests are handled one at a
// time in this process, so a join-or-create race on one name has exactly one creator.
"use strict";

const crypto = require("crypto");
const { matchMaker } = require("@colyseus/core");
const limits = require("./limits");

const kRoomType = "game";
const kLobbyType = "lobby";

let queue = Promise.resolve();
function serialised(task) {
  const run = queue.then(task, task);
  queue = run.catch(() => {});
  return run;
}

class Refusal extends Error {
  constructor(code, message) {
    super(message);
    this.code = code;
  }
}

function clusterOf(body) {
  const c = body?.cluster ?? {};
  const appId = limits.id(c.appId, "app id");
  const appVersion = limits.id(c.appVersion, "app version");
  const region = limits.id(c.region, "region");
  // Clients in different clusters never see each other.
  return JSON.stringify([appId, appVersion, region]);
}

function seatOf(reservation, created) {
  const room = reservation.room;
  return {
    ok: true,
    created,
    sessionId: reservation.sessionId,
    roomId: room.roomId,
    processId: room.processId,
    address: room.publicAddress || "",
  };
}

const quoted = (name) => `"${name}"`;

async function join(body) {
  const cluster = clusterOf(body);
  const mode = body.mode;
  if (!["Create", "Join", "JoinRandom", "JoinOrCreate"].includes(mode)) throw new Refusal("InvalidArgument", "unknown mode");
  const name = mode === "JoinRandom" ? "" : limits.roomName(body.roomName);
  const options = body.options ?? {};
  const roomOptions = {
    cluster,
    roomName: name,
    maxPlayers: limits.maxPlayers(options.maxPlayers ?? 0),
    isOpen: options.isOpen !== false,
    isVisible: options.isVisible !== false,
  };
  const member = {
    nickname: limits.nickname(body.nickname ?? ""),
    userId: limits.id(body.userId ?? "", "user id"),
    properties: limits.properties(body.properties ?? {}),
  };

  return serialised(async () => {
    const rooms = (await matchMaker.query({ name: kRoomType, cluster })).filter((r) => r.metadata);
    const existing = rooms.find((r) => r.roomName === name);
    const refusal = (room) => {
      if (room.metadata.isOpen === false) return new Refusal("RoomClosed", `room ${quoted(room.roomName)} is closed`);
      if (room.metadata.maxPlayers > 0 && room.clients >= room.metadata.maxPlayers)
        return new Refusal("RoomFull", `room ${quoted(room.roomName)} is full`);
      return null;
    };
    const enter = async (room, created) => {
      try {
        return seatOf(await matchMaker.reserveSeatFor(room, { ...member, created }), created);
      } catch (e) {
        throw new Refusal("RoomFull", `room ${quoted(room.roomName)} is full`);
      }
    };
    const create = async () => enter(await matchMaker.createRoom(kRoomType, roomOptions), true);

    switch (mode) {
      case "Create":
        if (existing) throw new Refusal("RoomExists", `room ${quoted(name)} already exists`);
        return create();
      case "JoinOrCreate":
        if (!existing) return create();
      // falls through
      case "Join": {
        if (!existing) throw new Refusal("RoomNotFound", `room ${quoted(name)} does not exist`);
        const why = refusal(existing);
        if (why) throw why;
        return enter(existing, false);
      }
      case "JoinRandom": {
        const candidates = rooms.filter((r) => r.metadata.isVisible && !refusal(r));
        if (candidates.length === 0) throw new Refusal("NoMatch", "no open room to join");
        return enter(candidates[crypto.randomInt(candidates.length)], false);
      }
    }
    throw new Refusal("InvalidArgument", "unknown mode");
  });
}

// A seat in the lobby, which lists the visible rooms of the client's cluster.
async function lobby(body) {
  const cluster = clusterOf(body);
  const reservation = await matchMaker.joinOrCreate(kLobbyType, {
    filter: { name: kRoomType, metadata: { cluster } },
  });
  return seatOf(reservation, false);
}

// The session: the server names the user when the client does not.
function hello(body) {
  clusterOf(body);
  const userId = limits.id(body.userId ?? "", "user id") || `user-${crypto.randomBytes(6).toString("hex")}`;
  return { ok: true, userId };
}

// The routes, answered as JSON. A refusal is an answer ({ ok: false, code, message }); only
// a malformed request is an HTTP error.
function route(path) {
  switch (path) {
    case "/veldarra/hello":
      return hello;
    case "/veldarra/join":
      return join;
    case "/veldarra/lobby":
      return lobby;
    default:
      return undefined;
  }
}

const kMaxBody = 16 * 1024;

function handleRequest(req, res) {
  const url = new URL(req.url, "http://server");
  if (req.method === "GET" && url.pathname === "/veldarra/health") {
    // The process id lets `up` tell its own server from another one that holds the port.
    res.writeHead(200, { "Content-Type": "text/plain" });
    return res.end(`ok ${process.pid}\n`);
  }
  const handler = route(url.pathname);
  if (!handler || req.method !== "POST") {
    res.writeHead(404, { "Content-Type": "text/plain" });
    return res.end("not found\n");
  }
  const chunks = [];
  let size = 0;
  req.on("data", (chunk) => {
    size += chunk.length;
    if (size > kMaxBody) {
      res.writeHead(413, { "Content-Type": "text/plain" });
      res.end("too large\n");
      req.destroy();
    } else chunks.push(chunk);
  });
  req.on("end", async () => {
    if (res.writableEnded) return;
    let answer;
    try {
      const body = JSON.parse(Buffer.concat(chunks).toString("utf8") || "{}");
      answer = await handler(body);
    } catch (e) {
      if (e instanceof Refusal || e instanceof limits.LimitError) answer = { ok: false, code: e.code, message: e.message };
      else if (e instanceof SyntaxError) answer = { ok: false, code: "InvalidArgument", message: "not JSON" };
      else {
        console.error("rooms: matchmaking failed:", e);
        answer = { ok: false, code: "InvalidArgument", message: "the server could not handle the request" };
      }
    }
    res.writeHead(200, { "Content-Type": "application/json" });
    res.end(JSON.stringify(answer));
  });
}

module.exports = { handleRequest, kRoomType, kLobbyType };
