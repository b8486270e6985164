#pragma once
// The four languages the game's screens are written in, and how the device's language maps
// onto them.
#include <string>

#include "platform/device/system_language.h"

namespace vel {

// Stored in scene data by number: English 0, Spanish 1, Russian 2, Portuguese 3.
enum class SupportedLanguage { English = 0, Spanish = 1, Russian = 2, Portuguese = 3 };

// "English", "Spanish", "Russian", "Portuguese"; a value outside the four gives its number.
std::string ToString(SupportedLanguage language);

// Portuguese, Russian and Spanish map to themselves; every other device language to English.
SupportedLanguage SupportedLanguageFor(SystemLanguage device);

// True for the device languages the screens are written in: English, Spanish, Russian, Portuguese.
bool IsSupportedDeviceLanguage(SystemLanguage device);

}  // namespace vel
