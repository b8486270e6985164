#pragma once
// Small pieces the rooms screens share: the engine's rooms client, the room size a screen asks
// for, and the made-up player name used when none was chosen.
#include <string>

namespace vel {

class Engine;
class Random;
class RoomsClient;

// The engine's rooms client, or null (with one error line) when the rooms module is missing.
RoomsClient* RoomsClientOf(Engine& engine, const void* who);

// The maximum number of players a room is created with. The service counts players in 8 bits;
// a larger request is held at 255 and a negative one means no limit (0), each with a warning,
// instead of wrapping round to a small or unlimited room.
int RoomMaxPlayers(int requested);

// "Player" followed by a whole number from 1000 to 9998.
std::string RandomPlayerName(Random& random);

}  // namespace vel
