/*
 * Tests the translation of SDL events into the input module's own events. Mouse and Finger build
 * raw SDL events, the translator turns them into queue entries, and Take empties the queue for
 * comparison. The translator keeps state between calls, such as the window sizes, the fingers that
 * are down and the relative mouse mode, so the order of events within a test matters. The last
 * test feeds the engine's own queue and reads the result as a game would.
 */
#include "platform/window/sdl_events.h"

#include <SDL2/SDL.h>

#include <cstring>

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/input/input_module.h"

namespace vel {
namespace {

// Some cases sit where SDL's numbering breaks: its keypad 0 comes after keypad 9, and F13 does not
// follow F12, so a plain offset from the first key of a run would fail. A key with no counterpart
// gives nullopt.
TEST(SdlKeysTest, LayoutKeysMapToTheGamesKeys) {
  struct Case {
    SDL_Keycode sdl;
    std::optional<KeyCode> key;
  } cases[] = {
      {SDLK_w, KeyCode::W},
      {SDLK_a, KeyCode::A},
      {SDLK_z, KeyCode::Z},
      {SDLK_x, KeyCode::X},
      {SDLK_0, KeyCode::Alpha0},
      {SDLK_9, KeyCode::Alpha9},
      {SDLK_KP_0, KeyCode::Keypad0},
      {SDLK_KP_5, KeyCode::Keypad5},
      {SDLK_F1, KeyCode::F1},
      {SDLK_F12, KeyCode::F12},
      {SDLK_F13, KeyCode::F13},
      {SDLK_UP, KeyCode::UpArrow},
      {SDLK_LEFT, KeyCode::LeftArrow},
      {SDLK_SPACE, KeyCode::Space},
      {SDLK_RETURN, KeyCode::Return},
      {SDLK_ESCAPE, KeyCode::Escape},
      {SDLK_LSHIFT, KeyCode::LeftShift},
      {SDLK_RCTRL, KeyCode::RightControl},
      {SDLK_LGUI, KeyCode::LeftCommand},
      {SDLK_KP_ENTER, KeyCode::KeypadEnter},
      {SDLK_BACKQUOTE, KeyCode::BackQuote},
      {SDLK_VOLUMEUP, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyFromSdl(c.sdl), c.key) << SDL_GetKeyName(c.sdl);
}

// Motion and button data share storage in the SDL_Event union, so only the part that belongs to
// the type is filled. Every motion carries the same relative step of (3, 4), whatever its
// position.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = 3;
    e.motion.yrel = 4;
  } else {
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
  }
  return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1 from the top left, not as points.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

class SdlTranslatorTest : public testing::Test {
protected:
  // Mouse positions come in the first size and leave in the second, so they are doubled here.
  SdlTranslatorTest() { t.SetSizes({640, 360}, {1280, 720}); }  // a high-density display
  std::vector<InputEvent> Take() { return queue.Take(); }
  SdlEventTranslator t;
  InputQueue queue;
};

TEST_F(SdlTranslatorTest, MousePositionsArePixelsFromTheBottomLeft) {
  EXPECT_TRUE(t.Translate(Mouse(SDL_MOUSEMOTION, 100, 50), queue));
  const auto e = Take();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].kind, InputEvent::Kind::MouseMove);
  // x is 100 * 2 = 200, and y is flipped after scaling: 720 - 50 * 2 = 620.
  EXPECT_EQ(e[0].position, Vector2(200, 620));
}

TEST_F(SdlTranslatorTest, TheLeftButtonIsAlsoAFinger) {
  // A left press queues the button event and then a touch, and motion while it is down moves that
  // touch. The right button queues no touch.
  t.Translate(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10), queue);
  t.Translate(Mouse(SDL_MOUSEMOTION, 20, 10), queue);
  t.Translate(Mouse(SDL_MOUSEBUTTONUP, 20, 10), queue);
  t.Translate(Mouse(SDL_MOUSEMOTION, 30, 10), queue);  // no finger once released
  t.Translate(Mouse(SDL_MOUSEBUTTONDOWN, 30, 10, SDL_BUTTON_RIGHT), queue);
  using K = InputEvent::Kind;
  // Mouse moves are left out, and button events, which have no phase of their own, carry
  // Stationary as a filler.
  std::vector<std::pair<K, TouchPhase>> got;
  for (const InputEvent& e : Take())
    if (e.kind == K::Touch || e.kind == K::MouseButton)
      got.emplace_back(e.kind, e.kind == K::Touch ? e.phase : TouchPhase::Stationary);
  const std::vector<std::pair<K, TouchPhase>> want = {{K::MouseButton, TouchPhase::Stationary},
                                                      {K::Touch, TouchPhase::Began},
                                                      {K::Touch, TouchPhase::Moved},
                                                      {K::MouseButton, TouchPhase::Stationary},
                                                      {K::Touch, TouchPhase::Ended},
                                                      {K::MouseButton, TouchPhase::Stationary}};
  EXPECT_EQ(got, want);

  // Mouse events the window system makes up from fingers are not doubled.
  SDL_Event fake = Mouse(SDL_MOUSEBUTTONDOWN, 5, 5);
  // SDL marks such events with this device id. The call still returns true, as the event is dealt
  // with although nothing is queued.
  fake.button.which = SDL_TOUCH_MOUSEID;
  EXPECT_TRUE(t.Translate(fake, queue));
  EXPECT_TRUE(queue.empty());
}

TEST_F(SdlTranslatorTest, FingersGetSmallIdsThatAreReused) {
  // SDL's 9001 becomes 1 and 42 becomes 2. Lifting 9001 frees 1, which 77 then takes.
  t.Translate(Finger(SDL_FINGERDOWN, 9001, 0.5f, 0.25f), queue);
  t.Translate(Finger(SDL_FINGERDOWN, 42, 0, 0), queue);
  t.Translate(Finger(SDL_FINGERUP, 9001, 0.5f, 0.25f), queue);
  t.Translate(Finger(SDL_FINGERDOWN, 77, 1, 1), queue);
  t.Translate(Finger(SDL_FINGERMOTION, 5, 1, 1), queue);  // never went down: ignored
  const auto e = Take();
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].fingerId, 1);
  // Fractions go straight to pixels: 0.5 * 1280 = 640 and 720 - 0.25 * 720 = 540.
  EXPECT_EQ(e[0].position, Vector2(640, 540));
  EXPECT_EQ(e[1].fingerId, 2);
  EXPECT_EQ(e[2].fingerId, 1);
  EXPECT_EQ(e[2].phase, TouchPhase::Ended);
  EXPECT_EQ(e[3].fingerId, 1);
  EXPECT_EQ(e[3].position, Vector2(1280, 0));
}

TEST_F(SdlTranslatorTest, KeysTextWheelAndLockedMotion) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_w;
  t.Translate(key, queue);
  key.key.repeat = 1;  // held down: no new press
  t.Translate(key, queue);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "\xD0\xAF");  // Cyrillic capital ya
  t.Translate(text, queue);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.preciseY = 1;
  // The flipped direction means the reported sign is reversed, so 1 has to arrive as -1.
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  t.Translate(wheel, queue);
  // In this mode a motion is reported by its step and not by its position, so the (0, 0) below
  // plays no part.
  t.relativeMouse = true;
  t.Translate(Mouse(SDL_MOUSEMOTION, 0, 0), queue);
  const auto e = Take();
  // Five calls give four entries, as the repeated key press adds none.
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].key, KeyCode::W);
  EXPECT_TRUE(e[0].down);
  // Two UTF-8 bytes make up this one character and must arrive together.
  EXPECT_EQ(e[1].text, "\xD0\xAF");
  EXPECT_EQ(e[2].delta, Vector2(0, -1));
  EXPECT_EQ(e[3].kind, InputEvent::Kind::MouseDelta);
  EXPECT_EQ(e[3].delta, Vector2(6, -8));  // scaled to pixels, y up

  SDL_Event window{};
  window.type = SDL_WINDOWEVENT;
  // False tells the caller that the event was not taken as input.
  EXPECT_FALSE(t.Translate(window, queue));
}

TEST_F(SdlTranslatorTest, AClickReachesTheGameAsButtonAndTouch) {
  Engine engine;
  InputModule& input = RegisterInput(engine);
  t.Translate(Mouse(SDL_MOUSEBUTTONDOWN, 100, 100), input.queue());
  engine.Step(0.02f);
  // The reference is kept across both steps and shows the state of the latest frame each time.
  const Input& in = input.input();
  EXPECT_TRUE(in.GetMouseButtonDown(0));
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
  // 100 * 2 = 200 across and 720 - 100 * 2 = 520 up.
  EXPECT_EQ(in.GetTouch(0).position, Vector2(200, 520));
  t.Translate(Mouse(SDL_MOUSEBUTTONUP, 100, 100), input.queue());
  engine.Step(0.02f);
  EXPECT_TRUE(in.GetMouseButtonUp(0));
  // The finger is still listed in the frame of its release, so a game can see it end.
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
}

}  // namespace
}  // namespace vel
