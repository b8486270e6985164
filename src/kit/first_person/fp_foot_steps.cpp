#include "kit/first_person/fp_foot_steps.h"

#include <utility>

#include "kit/first_person/fp_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/math/random.h"

namespace vel {

std::optional<int> FP_FootSteps::ChooseStep(int count, Random& random) {
  if (count <= 0) return std::nullopt;
  // With one clip the range past slot 0 is empty: that clip is the step.
  if (count == 1) return 0;
  return random.Range(1, count);
}

std::string FP_FootSteps::SurfaceTag() const {
  const FP_Controller* controller = GetComponent<FP_Controller>();
  return controller ? controller->SurfaceTag() : std::string("Untagged");
}

void FP_FootSteps::PlayFootstepSounds(AudioSource& source) {
  const std::string tag = SurfaceTag();
  for (Footsteps& list : footsteps) {
    if (list.SurfaceTag != tag) continue;
    const std::optional<int> step = ChooseStep(static_cast<int>(list.stepSounds.size()), engine().random());
    if (!step) continue;
    randomStep = *step;
    source.clip = list.stepSounds[randomStep];
    source.Play();
    // The clip just played moves to slot 0, out of the next choice.
    std::swap(list.stepSounds[randomStep], list.stepSounds[0]);
  }
}

void FP_FootSteps::ResetFootstepSounds(AudioSource& source) {
  const std::string tag = SurfaceTag();
  for (const Footsteps& list : footsteps) {
    if (list.SurfaceTag != tag || list.stepSounds.empty()) continue;
    source.clip = list.stepSounds[0];
    source.Play();
  }
}

}  // namespace vel
