/*
 * Measures text and paints 2D draw commands through one Dear ImGui context. Create makes that
 * context, loads up to four faces into its font atlas and starts the OpenGL renderer; when the
 * atlas or the renderer fails it returns null, and the state's destructor undoes what was started.
 * Advance and HasGlyph read the same faces that Draw paints with, so layout and painting work from
 * one set of glyphs. Draw runs a whole ImGui frame per call and adds the commands in list order,
 * so later ones cover earlier ones.
 */
#include "platform/window/imgui_layer.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "platform/log/log.h"
#include "platform/window/texture_cache.h"

namespace vel {

namespace {
// Basic Latin and Latin-1, Latin Extended-A/B, Greek, Cyrillic (with the supplement),
// punctuation, currency, arrows, maths, box drawing, shapes and a few symbols.
const ImWchar kRanges[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x052F, 0x2000, 0x206F, 0x20A0, 0x20CF, 0x2100,
                           0x21FF, 0x2200, 0x22FF, 0x2500, 0x25FF, 0x2600, 0x26FF, 0xFFFD, 0xFFFD, 0};
constexpr float kAtlasSize = 30;  // glyphs are rasterised once at this size and scaled

ImU32 ToImColor(const Color& c) {
  // Clamped first, so 1.2 gives 255 instead of spilling into the next channel; 0.5 gives 127.5,
  // which rounds to 128.
  auto b = [](float v) { return static_cast<ImU32>(std::lround(Mathf::Clamp01(v) * 255)); };
  return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}
}  // namespace

struct ImGuiLayer::State {
  ImGuiContext* context = nullptr;
  bool rendererReady = false;
  ImFont* faces[4] = {};  // regular, bold, italic, bold italic
  ~State() {
    if (!context) return;
    // The shutdown works on the current context, so ours is selected first, and the context must
    // outlive the renderer that keeps its data in it.
    ImGui::SetCurrentContext(context);
    if (rendererReady) ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(context);
  }
};

ImGuiLayer::ImGuiLayer() : state_(std::make_unique<State>()) {}
// Defined here because the unique_ptr can delete State only where the type is complete.
ImGuiLayer::~ImGuiLayer() = default;

std::unique_ptr<ImGuiLayer> ImGuiLayer::Create(const std::filesystem::path& fontDir, std::string* error) {
  std::unique_ptr<ImGuiLayer> layer(new ImGuiLayer());
  State& s = *layer->state_;
  s.context = ImGui::CreateContext();
  ImGui::SetCurrentContext(s.context);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no settings file next to the game
  io.LogFilename = nullptr;

  const char* files[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                          "DejaVuSans-BoldOblique.ttf"};
  for (int i = 0; i < 4; ++i) {
    const std::filesystem::path file = fontDir / files[i];
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) {
      ImFontConfig config;
      config.OversampleH = 2;
      config.OversampleV = 1;
      s.faces[i] = io.Fonts->AddFontFromFileTTF(file.c_str(), kAtlasSize, &config, kRanges);
    }
  }
  if (!s.faces[0]) {
    Debug::LogWarning("Window: no font in " + fontDir.string() + "; texts show in the built-in ASCII font");
    ImFontConfig config;
    config.SizePixels = 13;
    s.faces[0] = io.Fonts->AddFontDefault(&config);
  }
  // Going upward settles bold (1) before bold italic (3) falls back to it; bold and italic fall
  // back to regular. After this no face is null, which Advance and Draw rely on.
  for (int i = 1; i < 4; ++i)
    if (!s.faces[i]) s.faces[i] = s.faces[i == 3 ? 1 : 0] ? s.faces[i == 3 ? 1 : 0] : s.faces[0];
  if (!io.Fonts->Build()) {
    if (error) *error = "the font atlas could not be built";
    return nullptr;
  }
  if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
    if (error) *error = "the 2D renderer could not start on this OpenGL";
    return nullptr;
  }
  s.rendererReady = true;
  return layer;
}

float ImGuiLayer::Advance(char32_t c, float size, bool bold, bool italic) const {
  const ImFont* f = state_->faces[(bold ? 1 : 0) + (italic ? 2 : 0)];
  // ImWchar has 16 bits by default, so a larger code point would be cut down to an unrelated
  // glyph; it gets the fallback width instead. Advances are scaled from the atlas size: 15 at 30
  // pixels becomes 6 at size 12.
  if (c > 0xFFFF) return f->FallbackAdvanceX * size / f->FontSize;
  const ImFontGlyph* g = f->FindGlyph(static_cast<ImWchar>(c));
  return (g ? g->AdvanceX : f->FallbackAdvanceX) * size / f->FontSize;
}

bool ImGuiLayer::HasGlyph(char32_t c) const {
  return c <= 0xFFFF && state_->faces[0]->FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr;
}

void ImGuiLayer::Draw(const DrawList2D& list, int width, int height, float dt, TextureCache& textures) {
  State& s = *state_;
  ImGui::SetCurrentContext(s.context);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  io.DisplayFramebufferScale = ImVec2(1, 1);
  // ImGui asserts that the time step is above zero after its first frame.
  io.DeltaTime = dt > 0 ? dt : 1.0f / 60;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
  for (const DrawCommand2D& c : list.commands) {
    // A clip of zero width and height means the whole frame; one with only a single zero side,
    // such as 0 x 5, is kept and skipped as empty below.
    const Rect clip = c.clip.width > 0 || c.clip.height > 0
                          ? c.clip
                          : Rect{0, 0, static_cast<float>(width), static_cast<float>(height)};
    if (clip.width <= 0 || clip.height <= 0) continue;
    dl->PushClipRect(ImVec2(clip.xMin(), clip.yMin()), ImVec2(clip.xMax(), clip.yMax()), true);
    if (c.kind == DrawCommand2D::Kind::Text) {
      const PlacedText& t = c.text;
      ImFont* f = s.faces[(t.bold ? 1 : 0) + (t.italic ? 2 : 0)];
      // The layout's line box is a little taller than the glyphs: centre them in it.
      const ImVec2 at(t.position.x, t.position.y + t.size * (LineHeight(1) - 1) * 0.5f);
      dl->AddText(f, t.size, at, ToImColor(t.color), t.text.data(), t.text.data() + t.text.size());
    } else if (!c.vertices.empty()) {
      const TextureCache::Entry* tex = c.texture.empty() ? nullptr : &textures.Get(c.texture);
      if (tex && tex->id == 0) tex = nullptr;
      Rect uv = c.uvRect;
      // A pixel rectangle overrides uvRect: x 16 and width 32 in a texture 64 wide become 0.25 and
      // 0.5.
      if (tex && c.pixelRect.width > 0 && c.pixelRect.height > 0 && tex->width > 0 && tex->height > 0)
        uv = {c.pixelRect.x / tex->width, c.pixelRect.y / tex->height, c.pixelRect.width / tex->width,
              c.pixelRect.height / tex->height};
      if (tex) dl->PushTextureID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex->id)));
      const int n = static_cast<int>(c.vertices.size());
      dl->PrimReserve(n, n);
      // Read after PrimReserve, which may restart the vertex numbering, and before the writes,
      // which advance it.
      const auto base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
      for (int i = 0; i < n; ++i) {
        const Vertex2D& v = c.vertices[static_cast<size_t>(i)];
        // Untextured shapes sample the atlas's white pixel, so their vertex colour comes out
        // unchanged.
        ImVec2 t = white;
        if (tex) {
          const float u = uv.x + v.uv.x * uv.width, w = uv.y + v.uv.y * uv.height;
          // Coordinates count from the bottom, so a texture stored top row first is mirrored: 0.25
          // becomes 0.75.
          t = ImVec2(u, tex->topDown ? 1 - w : w);
        }
        dl->PrimWriteVtx(ImVec2(v.position.x, v.position.y), t, ToImColor(v.color));
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
      }
      if (tex) dl->PopTextureID();
    }
    dl->PopClipRect();
  }
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace vel
