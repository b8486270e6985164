/*
 * Loads the scene named by gameSceneName through the engine's scene manager.
 */
#include "rooms/photon_connection_manager.h"

#include "platform/core/engine.h"

namespace vel {

void PhotonConnectionManager::LoadGameScene() { engine().sceneManager().LoadScene(gameSceneName); }

}  // namespace vel
