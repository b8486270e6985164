// WebSocket close codes the rooms server ends a member's connection with. The game client
// maps them back to its disconnect causes.
"use strict";

module.exports = {
  kicked: 4305, // the room's master client closed this connection
  serverTimeout: 4304, // the server heard nothing from the client for too long
  flooding: 4311, // the client sent far more than its message budget
  // Colyseus closes every room with 4201 when the server shuts down.
};
