// The lobby: Colyseus' room listing, with the heartbeat and round trip every connection of
// this service answers, so a lobby client notices a lost server like a room member does.
"use strict";

const { LobbyRoom } = require("@colyseus/core");
const settings = require("./settings");
const closeCodes = require("./close_codes");

class VeldarraLobby extends LobbyRoom {
  async onCreate(options) {
    await super.onCreate(options);
    this.lastHeard = new Map();
    this.onMessage("hb", (client) => this.lastHeard.set(client.sessionId, Date.now()));
    this.onMessage("sync", (client, message) => {
      this.lastHeard.set(client.sessionId, Date.now());
      client.send("sync", { n: Number.isInteger(message?.n) ? message.n : 0 });
    });
    this.clock.setInterval(() => {
      const now = Date.now();
      for (const client of [...this.clients]) {
        if (now - (this.lastHeard.get(client.sessionId) ?? now) > settings.timeoutMs) {
          this._forciblyCloseClient(client, closeCodes.serverTimeout);
        }
      }
      this.broadcast("hb");
    }, settings.heartbeatMs);
  }

  onJoin(client, options) {
    this.lastHeard.set(client.sessionId, Date.now());
    super.onJoin(client, options);
  }

  onLeave(client) {
    this.lastHeard.delete(client.sessionId);
    super.onLeave(client);
  }
}

module.exports = { VeldarraLobby };
