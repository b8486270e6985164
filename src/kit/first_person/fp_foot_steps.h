#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kit/first_person/fp_settings.h"
#include "platform/core/component.h"

namespace vel {

class AudioSource;
class Random;

// The walker's step, jump and landing sounds; the step lists are chosen by the tag of the
// surface the controller last touched.
class FP_FootSteps : public Component {
public:
  Asset<AudioClip> jumpSound;
  Asset<AudioClip> landSound;
  std::vector<Footsteps> footsteps;
  int randomStep = 0;

  // A step from each list of the surface under the feet: never the one played last time.
  void PlayFootstepSounds(AudioSource& source);
  // The first step of each list of the surface (the step right after a landing).
  void ResetFootstepSounds(AudioSource& source);

  // The slot of a list of `count` clips to play next: a random one past slot 0 (which holds the
  // clip played last), the only one of a single-clip list, none of an empty list.
  static std::optional<int> ChooseStep(int count, Random& random);

  void Visit(FieldVisitor& v) override {
    v("jumpSound", jumpSound);
    v("landSound", landSound);
    v("footsteps", footsteps);
    v("randomStep", randomStep);
  }

private:
  std::string SurfaceTag() const;
};

}  // namespace vel
