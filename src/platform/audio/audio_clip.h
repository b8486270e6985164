#pragma once

#include <string>
#include <vector>

namespace vel {

// A named sound. Headless runs need only its length; a windowed mixer may also get samples.
struct AudioClip {
  std::string name;
  float length = 0;  // seconds at pitch 1
  int frequency = 44100;
  int channels = 1;
  std::vector<float> samples;  // optional, interleaved
};

}  // namespace vel
