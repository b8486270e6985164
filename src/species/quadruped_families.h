#pragma once
// What the four quadruped families share beyond the frame: the bone pass scheme, the shape of
// their sound rows and their forces. Each family's file completes its species from these.

#include <string_view>
#include <vector>

#include "species/species_groups.h"

namespace vel::quadruped {

// Forces of the states that walk forward, run, step backward and step sideways.
struct Forces {
  float walk, run, back, side;
};

// A sound row played by the voice source (0) or the body source (1); `needsTwo` only matters
// to the families that choose their clips in a second stage.
SoundRow Voice(std::string_view name, Range pitch, float volume, std::vector<std::string_view> clips);
SoundRow Body(std::string_view name, Range pitch, Range volume, ClipRule clip, bool marksDead = false);

// The bone pass: the spine bends by spineX, then `neck` (the family's neck chain and Head),
// then `tail`, the hips and front legs roll (unless `banks` is false), and the jaw opens by the
// hit counter.
void SetBends(SpeciesTable& t, std::vector<BendStep> neck, BendStep tail, bool banks = true);
// The rows the rearing, charging and tail-swinging families share: standing, dying, walking
// and stepping off (which pushes only up to 0.8 of its first cycle); grazing, sitting, sleeping.
std::vector<StateRow> Opening(const Forces& f);
std::vector<StateRow> Grazing();
void Append(std::vector<StateRow>& to, std::vector<StateRow> rows);

// The tail bend most quadrupeds share.
BendStep PlainTail(const SpeciesTable& t, std::string_view bones);

void CompleteRearing(SpeciesTable& t);
void CompleteCharging(SpeciesTable& t);
void CompleteTailSwinging(SpeciesTable& t);
void CompleteLongNecked(SpeciesTable& t);

}  // namespace vel::quadruped
