// The one room type: members with actor numbers, the master client, player properties,
// remote calls relayed with the sender stamped here, networked objects cached for late
// joiners, and kicks re-checked against the current master. A room keeps no state shared
// with other rooms; it is deleted when its last member leaves.
"use strict";

const { Room } = require("@colyseus/core");
const limits = require("./limits");
const closeCodes = require("./close_codes");
const settings = require("./settings");
const { RateLimiter } = require("./rate_limiter");

const log = (message) => console.log(`rooms: ${message}`);

class GameRoom extends Room {
  onCreate(options) {
    this.autoDispose = true;
    this.roomOptions = {
      name: options.roomName,
      maxPlayers: options.maxPlayers,
      isOpen: options.isOpen,
      isVisible: options.isVisible,
    };
    // The matchmaker checks fullness itself; Colyseus' own cap only backs it up.
    this.maxClients = options.maxPlayers > 0 ? options.maxPlayers : 100000;
    this.nextActor = 1;
    this.master = 0;
    this.members = new Map(); // actor -> { client, player, lastHeard, limiter }
    this.cache = []; // networked creations in creation order, replayed to joiners
    this.setMetadata({ cluster: options.cluster, ...this.roomOptions });
    if (!options.isVisible) this.setPrivate(true);

    const handlers = {
      props: this.onProperties,
      nick: this.onNickname,
      rpc: this.onRemoteCall,
      inst: this.onInstantiate,
      destroy: this.onDestroy,
    };
    for (const [type, handler] of Object.entries(handlers)) {
      this.onMessage(type, (client, message) => this.guarded(client, message, handler.bind(this), true));
    }
    this.onMessage("close", (client, message) => this.guarded(client, message, this.onCloseConnection.bind(this)));
    this.onMessage("hb", (client) => this.heard(client));
    // A round trip through this member's stream: everything it sent before is handled.
    this.onMessage("sync", (client, message) => {
      this.heard(client);
      client.send("sync", { n: Number.isInteger(message?.n) ? message.n : 0 });
    });
    this.onMessage("*", (client, type) => {
      this.heard(client);
      this.refuse(client, "InvalidArgument", `unknown message "${String(type).slice(0, 32)}"`);
    });
    this.clock.setInterval(() => this.beat(), settings.heartbeatMs);
  }

  // Reserving a seat fixes the actor number, so that the creator is actor 1 even when a
  // later joiner's connection arrives first.
  async _reserveSeat(sessionId, joinOptions, ...rest) {
    const reserved = await super._reserveSeat(sessionId, joinOptions, ...rest);
    if (reserved && joinOptions && typeof joinOptions === "object") joinOptions.actor = this.nextActor++;
    return reserved;
  }

  onJoin(client, options) {
    const actor = options.actor;
    const player = {
      actor,
      nickname: options.nickname,
      userId: options.userId,
      properties: options.properties,
    };
    client.userData = { actor };
    // The first member in is the master: normally the creator, who holds actor 1.
    if (this.master === 0) this.master = actor;
    this.members.set(actor, {
      client,
      player,
      lastHeard: Date.now(),
      limiter: new RateLimiter(settings.messagesPerSecond, settings.floodFactor),
    });
    client.send("joined", {
      room: { ...this.roomOptions, master: this.master },
      actor,
      created: Boolean(options.created),
      players: [...this.members.values()].map((m) => m.player).sort((a, b) => a.actor - b.actor),
      cache: this.cache,
    });
    this.broadcast("entered", { player }, { except: client });
  }

  // A member departs (leave, time-out, kick, lost connection): the others hear of it,
  // then of a new master, then lose the departed member's objects.
  onLeave(client) {
    const actor = client.userData?.actor;
    if (actor === undefined || !this.members.delete(actor)) return;
    this.broadcast("left", { actor });
    if (this.master === actor && this.members.size > 0) {
      this.master = Math.min(...this.members.keys());
      this.broadcast("master", { actor: this.master });
    }
    const kept = [];
    for (const object of this.cache) {
      if (object.owner === actor) this.broadcast("destroy", { view: object.view });
      else kept.push(object);
    }
    this.cache = kept;
  }

  // --- helpers --------------------------------------------------------------------------

  memberOf(client) {
    const actor = client.userData?.actor;
    return actor === undefined ? undefined : this.members.get(actor);
  }

  heard(client) {
    const member = this.memberOf(client);
    if (member) member.lastHeard = Date.now();
    return member;
  }

  refuse(client, code, message) {
    client.send("refused", { code, message });
  }

  // Runs a handler with the member's own actor; checks the budget for game messages and
  // turns a failed value check into a refusal.
  guarded(client, message, handler, counted = false) {
    const member = this.heard(client);
    if (!member) return;
    if (counted) {
      const verdict = member.limiter.take(Date.now());
      if (verdict === "flood") {
        log(`player ${member.player.actor} floods room "${this.roomOptions.name}"; disconnecting it`);
        this.drop(member, closeCodes.flooding);
        return;
      }
      if (verdict === "drop") return;
      if (verdict === "first-drop") {
        log(`player ${member.player.actor} sends more than ${settings.messagesPerSecond} messages a second; dropping`);
        this.refuse(client, "RateLimited", "too many messages; some were dropped");
        return;
      }
    }
    try {
      handler(member, message ?? {});
    } catch (e) {
      if (e instanceof limits.LimitError) this.refuse(client, e.code, e.message);
      else throw e;
    }
  }

  drop(member, code) {
    // Departure first (the others hear at once), then the close frame to the member.
    this._forciblyCloseClient(member.client, code);
  }

  beat() {
    const now = Date.now();
    for (const member of [...this.members.values()]) {
      if (now - member.lastHeard > settings.timeoutMs) {
        log(`player ${member.player.actor} in room "${this.roomOptions.name}" timed out`);
        this.drop(member, closeCodes.serverTimeout);
      }
    }
    this.broadcast("hb");
  }

  // --- in the room -------------------------------------------------------------------------

  onProperties(member, m) {
    const actor = member.player.actor;
    if (m.actor !== actor) {
      return this.refuse(
        member.client,
        "NotOwner",
        `player ${actor} may not change the properties of player ${String(m.actor).slice(0, 16)}`,
      );
    }
    const changes = limits.properties(m.changes);
    for (const [key, value] of Object.entries(changes)) {
      if (value[0] === "n") delete member.player.properties[key];
      else member.player.properties[key] = value;
    }
    this.broadcast("props", { actor, changes });
  }

  onNickname(member, m) {
    const nickname = limits.nickname(m.nickname);
    member.player.nickname = nickname;
    this.broadcast("nick", { actor: member.player.actor, nickname }, { except: member.client });
  }

  onRemoteCall(member, m) {
    const view = limits.integer(m.view, "view id");
    if (view === 0) throw new limits.LimitError("InvalidArgument", "remote call without a view id");
    const event = {
      view,
      method: limits.name(m.method, "method name"),
      args: limits.args(m.args),
      sender: member.player.actor, // whatever the client claimed
    };
    if (m.to !== undefined && m.to !== null) {
      const target = this.members.get(m.to);
      if (!target) throw new limits.LimitError("InvalidArgument", `player ${String(m.to).slice(0, 16)} is not in the room`);
      return target.client.send("rpc", event);
    }
    switch (m.target) {
      case "All": // the sender has run it already
      case "Others":
        return this.broadcast("rpc", event, { except: member.client });
      case "AllViaServer":
        return this.broadcast("rpc", event);
      case "MasterClient":
        return this.members.get(this.master)?.client.send("rpc", event);
      default:
        throw new limits.LimitError("InvalidArgument", "unknown call target");
    }
  }

  onInstantiate(member, m) {
    const actor = member.player.actor;
    const view = limits.integer(m.view, "view id");
    const object = {
      template: limits.name(m.template, "template name"),
      position: limits.vector(m.position, 3, "position"),
      rotation: limits.vector(m.rotation, 4, "rotation"),
      view,
      owner: actor, // whatever the client claimed
      data: limits.args(m.data ?? [], "creation data"),
    };
    if (Math.floor(view / limits.kViewIdsPerActor) !== actor || view % limits.kViewIdsPerActor === 0) {
      return this.refuse(member.client, "NotOwner", `view id ${view} is not one of player ${actor}`);
    }
    if (this.cache.some((o) => o.view === view)) {
      return this.refuse(member.client, "InvalidArgument", `view id ${view} is in use`);
    }
    this.cache.push(object);
    this.broadcast("inst", object, { except: member.client });
  }

  onDestroy(member, m) {
    const actor = member.player.actor;
    const view = limits.integer(m.view, "view id");
    if (view <= 0) return this.refuse(member.client, "InvalidArgument", `cannot destroy view ${view}`);
    if (view < limits.kViewIdsPerActor) {
      if (this.master !== actor)
        return this.refuse(member.client, "NotMasterClient", `only the master client may destroy view ${view}`);
      return this.broadcast("destroy", { view }, { except: member.client });
    }
    const index = this.cache.findIndex((o) => o.view === view);
    if (index < 0) return this.refuse(member.client, "InvalidArgument", `no networked object has view ${view}`);
    if (this.cache[index].owner !== actor) {
      return this.refuse(member.client, "NotOwner", `view ${view} belongs to player ${this.cache[index].owner}`);
    }
    this.cache.splice(index, 1);
    this.broadcast("destroy", { view }, { except: member.client });
  }

  // Re-checked here: only the room's current master may close another member's connection.
  onCloseConnection(member, m) {
    const actor = member.player.actor;
    if (this.master !== actor) {
      log(`player ${actor} tried to close a connection without being the master client`);
      return this.refuse(member.client, "NotMasterClient", "only the master client may close connections");
    }
    const target = this.members.get(m.actor);
    if (!target || m.actor === actor) {
      return this.refuse(member.client, "InvalidArgument", "that player is not another member of the room");
    }
    this.drop(target, closeCodes.kicked);
  }
}

module.exports = { GameRoom };
