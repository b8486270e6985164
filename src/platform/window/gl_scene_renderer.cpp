/*
 * Draws the engine's last recorded frame with OpenGL 3.3. Views into render textures are drawn
 * first, then the views on the screen, so that water can show a reflection made in the same frame.
 * Each view is cleared, then gets its lights, ground, grass, opaque objects, shadow patches,
 * see-through objects, lines and particles, in that order. Meshes are turned into GPU buffers on
 * first use and kept by source address, with a stamp that tells when to build them again. The GL
 * context must be current from creation to destruction.
 */
#include "platform/window/gl_scene_renderer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_module.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/render/texture.h"
#include "platform/window/detail_geometry.h"

namespace vel {

// ---------------------------------------------------------------- classification

namespace {

// Matches in any letter case by lowering a copy first. The cast to unsigned char is needed because
// tolower is undefined for negative values, which a plain char can hold for bytes above 127.
bool ContainsWater(std::string_view s) {
  std::string lower(s);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("water") != std::string::npos;
}

Color HashTint(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  auto channel = [&](int shift) { return 0.55f + 0.45f * static_cast<float>((h >> shift) & 0xff) / 255.0f; };
  return {channel(0), channel(8), channel(16), 1};
}

}  // namespace

// The object's own name decides first, then the material's shader and name. A renderer without a
// material can still be water by its object name.
bool IsWater(const Renderer& renderer) {
  if (ContainsWater(renderer.gameObject().name())) return true;
  const std::shared_ptr<Material> m = renderer.sharedMaterial();
  return m && (ContainsWater(m->shader) || ContainsWater(m->name));
}

// One flat colour stands for the whole material, since the shaders here sample no surface
// textures. A texture with readable pixels contributes their average, one without contributes a
// tint from its name, and either is multiplied into the material's colour. The average includes
// alpha, so a texture that is half clear makes the result see-through and DrawView sorts it with
// the blended objects. No material gives light grey.
Color MaterialColor(const Material* material) {
  if (!material) return {0.8f, 0.8f, 0.8f, 1};
  Color c = material->color();
  if (const std::shared_ptr<const Texture> t = material->mainTexture()) {
    Color tint = HashTint(t->name);
    if (auto* t2 = dynamic_cast<const Texture2D*>(t.get()); t2 && t2->hasPixels()) {
      Color sum{0, 0, 0, 0};
      for (const Color& p : t2->pixels()) sum = sum + p;
      const float n = static_cast<float>(t2->pixels().size());
      tint = {sum.r / n, sum.g / n, sum.b / n, sum.a / n};
    }
    c = c * tint;
  }
  return c;
}

// ---------------------------------------------------------------- GPU objects

namespace {

// The attribute locations must match the order in which GpuMesh::Upload lays out its floats:
// position, normal, colour. The normal is not brought to unit length here; the fragment stage does
// that after interpolation.
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = uNormalMat * aNormal;
  vColor = aColor;
  gl_Position = uViewProj * w;
}
)";

// Shared by the lit and the point programs: fog and the murk under the water surface.
const char* kFogFunctions = R"(
uniform vec3 uCameraPos;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uFogStart;
uniform float uFogEnd;
uniform int uWater;
uniform float uWaterY;
uniform vec4 uWaterRect;
uniform vec3 uWaterFogColor;
vec3 applyFog(vec3 c, vec3 world) {
  if (uWater == 1 && world.y < uWaterY && world.x >= uWaterRect.x && world.x <= uWaterRect.z &&
      world.z >= uWaterRect.y && world.z <= uWaterRect.w) {
    float k = 1.0 - exp(-(uWaterY - world.y) * 0.35);
    c = mix(c, uWaterFogColor, clamp(k, 0.0, 0.9));
  }
  float d = length(uCameraPos - world);
  float f = 0.0;
  if (uFogMode == 1) f = clamp((d - uFogStart) / max(uFogEnd - uFogStart, 0.001), 0.0, 1.0);
  else if (uFogMode == 2) f = 1.0 - exp(-uFogDensity * d);
  else if (uFogMode == 3) f = 1.0 - exp(-(uFogDensity * d) * (uFogDensity * d));
  return mix(c, uFogColor, f);
}
)";

// Has no version line of its own, because Create puts the header and the fog functions in front of
// it. The light arrays hold four entries, the same limit DrawView uses when it fills them. Point
// lights fade with the square of a linear falloff: at half the range att is 0.5, so a quarter of
// the light is left.
const char* kLitFragmentMain = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
uniform vec4 uColor;
uniform int uUnlit;
uniform vec3 uAmbient;
uniform int uDirCount;
uniform vec3 uDirDir[4];
uniform vec3 uDirColor[4];
uniform int uPointCount;
uniform vec3 uPointPos[4];
uniform vec3 uPointColor[4];
uniform float uPointRange[4];
uniform float uSpecular;
uniform int uReflect;
uniform sampler2D uReflection;
uniform vec4 uViewport;
out vec4 fragColor;
void main() {
  vec4 base = vColor * uColor;
  vec3 c = base.rgb;
  vec3 toCam = normalize(uCameraPos - vWorld);
  if (uUnlit == 0) {
    vec3 n = normalize(vNormal);
    if (dot(n, toCam) < 0.0) n = -n;  // whichever side faces the camera
    vec3 light = uAmbient * (0.75 + 0.25 * n.y);
    vec3 specularSum = vec3(0.0);
    for (int i = 0; i < uDirCount; ++i) {
      vec3 l = -uDirDir[i];
      light += uDirColor[i] * max(dot(n, l), 0.0);
      specularSum += uDirColor[i] * pow(max(dot(reflect(-l, n), toCam), 0.0), 40.0);
    }
    for (int i = 0; i < uPointCount; ++i) {
      vec3 l = uPointPos[i] - vWorld;
      float d = length(l);
      float att = clamp(1.0 - d / max(uPointRange[i], 0.001), 0.0, 1.0);
      light += uPointColor[i] * max(dot(n, l / max(d, 0.0001)), 0.0) * att * att;
    }
    c = c * light + specularSum * uSpecular;
  }
  if (uReflect == 1) {
    // The mirrored view was drawn with this view's projection: the pixel's own screen place
    // reads it. Grazing views see more of it, as on real water.
    vec2 uv = (gl_FragCoord.xy - uViewport.xy) / uViewport.zw;
    vec3 mirrored = texture(uReflection, uv).rgb;
    float k = mix(0.45, 0.85, pow(1.0 - abs(toCam.y), 3.0));
    c = mix(c, mirrored, k);
    base.a = mix(base.a, 1.0, k * 0.5);
  }
  fragColor = vec4(applyFog(c, vWorld), base.a);
}
)";

// Sizes are given in world units and divided by clip-space w, so points shrink with distance in a
// perspective view. The clamp keeps far points at one pixel at least and near ones at 256 at most.
const char* kPointVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in float aSize;
uniform mat4 uViewProj;
uniform float uPointScale;
out vec4 vColor;
out vec3 vWorld;
void main() {
  gl_Position = uViewProj * vec4(aPos, 1.0);
  gl_PointSize = clamp(aSize * uPointScale / max(gl_Position.w, 0.01), 1.0, 256.0);
  vColor = aColor;
  vWorld = aPos;
}
)";

// Cuts the square point down to a disc: r is the squared distance from the centre, 0 in the middle
// and 1 at the rim. Alpha falls from full in the middle to 0.4 of it at the rim.
const char* kPointFragmentMain = R"(
in vec4 vColor;
in vec3 vWorld;
out vec4 fragColor;
void main() {
  vec2 d = gl_PointCoord * 2.0 - 1.0;
  float r = dot(d, d);
  if (r > 1.0) discard;
  fragColor = vec4(applyFog(vColor.rgb, vWorld), vColor.a * (1.0 - 0.6 * r));
}
)";

// One oversized triangle made from the vertex number alone: (-1, -1), (3, -1) and (-1, 3). It
// covers the whole clip square, so no vertex buffer is needed.
const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Takes the pixel back to world space at the near and at the far plane; the line between the two
// points is the view ray. Below the horizon the ground colour is reached quickly: at dir.y of
// -0.25 the mix is already complete.
const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
  vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  vec3 c = dir.y > 0.0 ? mix(uHorizon, uZenith, pow(dir.y, 0.6)) : mix(uHorizon, uGround, clamp(-dir.y * 4.0, 0.0, 1.0));
  fragColor = vec4(c, 1.0);
}
)";

// Whether a shader or program was built; if not, `what` and its log go to *error and it is deleted.
template <class GetStatus, class GetLog, class Delete>
bool Built(GLuint object, GLenum status, GetStatus getStatus, GetLog getLog, Delete remove, const char* what,
           std::string* error) {
  // Starts at 0, so a status query that writes nothing counts as a failure. The log is cut to the
  // 2048 bytes of the buffer.
  GLint ok = 0;
  getStatus(object, status, &ok);
  if (ok) return true;
  char log[2048] = {};
  getLog(object, sizeof log, nullptr, log);
  if (error) *error = std::string(what) + log;
  remove(object);
  return false;
}

// Gives 0 on failure, with the shader object already deleted by Built, so the caller has nothing
// to clean up.
GLuint Compile(GLenum type, const std::string& source, std::string* error) {
  const GLuint s = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  return Built(s, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, glDeleteShader, "shader: ", error) ? s : 0;
}

// Compiles both stages and links them, giving 0 when any step fails. Each early exit deletes what
// was made before it.
GLuint Link(const std::string& vertex, const std::string& fragment, std::string* error) {
  const GLuint v = Compile(GL_VERTEX_SHADER, vertex, error);
  if (!v) return 0;
  const GLuint f = Compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Shaders that are still attached are only marked for deletion here; GL frees them together with
  // the program, so they need no further tracking.
  glDeleteShader(v);
  glDeleteShader(f);
  return Built(p, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, glDeleteProgram, "program: ", error) ? p : 0;
}

// Interleaved float attributes 0, 1, 2, ... of the bound vertex buffer, of `sizes` floats each.
void FloatAttributes(std::initializer_list<GLint> sizes) {
  // The stride must be known before the first attribute is set, hence two passes. Sizes 3, 3, 4
  // give a stride of 40 bytes and offsets of 0, 12 and 24. The settings are stored in the vertex
  // array bound at the time of the call, so that must be bound as well as the buffer.
  GLint floats = 0;
  for (GLint n : sizes) floats += n;
  const auto stride = static_cast<GLsizei>(floats * sizeof(float));
  GLuint index = 0;
  std::size_t offset = 0;
  for (GLint n : sizes) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset * sizeof(float)));
    ++index;
    offset += static_cast<std::size_t>(n);
  }
}

// Owns one vertex array with its vertex and index buffers. It can be moved but not copied, since
// two owners would delete the same GL names twice.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei count = 0;
  std::uint64_t stamp = 0;
  long lastUsed = 0;

  GpuMesh() = default;
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;
  // The new object starts with zero names and swaps them into `o`, so the destructor of the
  // moved-from mesh deletes nothing.
  GpuMesh(GpuMesh&& o) noexcept { *this = std::move(o); }
  GpuMesh& operator=(GpuMesh&& o) noexcept {
    // Swapping, not overwriting, hands the names held before to `o`, whose destructor then deletes
    // them.
    std::swap(vao, o.vao);
    std::swap(vbo, o.vbo);
    std::swap(ebo, o.ebo);
    count = o.count;
    stamp = o.stamp;
    lastUsed = o.lastUsed;
    return *this;
  }
  ~GpuMesh() {
    if (ebo) glDeleteBuffers(1, &ebo);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
  }

  // Makes the GL objects on the first call and reuses them later, replacing just their contents. A
  // vertex without a normal gets straight up and one without a colour gets white, so shorter
  // normal or colour lists are allowed.
  void Upload(const MeshData& m, GLenum usage = GL_STATIC_DRAW) {
    if (!vao) {
      glGenVertexArrays(1, &vao);
      glGenBuffers(1, &vbo);
      glGenBuffers(1, &ebo);
      glBindVertexArray(vao);
      glBindBuffer(GL_ARRAY_BUFFER, vbo);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
      FloatAttributes({3, 3, 4});  // position, normal, colour
    }
    std::vector<float> data;
    // Ten floats per vertex: three for position, three for normal, four for colour. This has to
    // agree with the FloatAttributes call above.
    data.reserve(m.positions.size() * 10);
    for (size_t i = 0; i < m.positions.size(); ++i) {
      const Vector3 p = m.positions[i];
      const Vector3 n = i < m.normals.size() ? m.normals[i] : Vector3::up;
      const Color c = i < m.colors.size() ? m.colors[i] : Color::white;
      data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a});
    }
    // The index buffer binding belongs to the bound vertex array, so this must come first;
    // otherwise the index buffer would be attached to whichever array was bound before.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), usage);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(std::uint32_t)),
                 m.indices.data(), usage);
    count = static_cast<GLsizei>(m.indices.size());
  }

  // A cached mesh: built again by `build` when its source's stamp changed; marked used in `frame`.
  template <class Build>
  void Refresh(std::uint64_t sourceStamp, long frame, Build&& build) {
    // A count of 0 stands for not yet built. A source that yields no indices is therefore built
    // again on each call, even with the same stamp.
    if (count == 0 || stamp != sourceStamp) {
      Upload(build());
      stamp = sourceStamp;
    }
    lastUsed = frame;
  }
};

// Turns an engine mesh into the layout that Upload takes. Normals are used as they are when there
// is one per vertex; otherwise they are worked out on a copy, so the source mesh stays unchanged.
// No colours are set, so Upload makes the vertices white and the draw colour alone decides.
MeshData FromMesh(const Mesh& mesh) {
  MeshData d;
  d.positions = mesh.vertices;
  if (mesh.normals.size() == mesh.vertices.size()) {
    d.normals = mesh.normals;
  } else {
    Mesh copy = mesh;
    copy.RecalculateNormals();
    d.normals = copy.normals;
  }
  const auto n = static_cast<int>(mesh.vertices.size());
  // The i + 2 bound drops an incomplete triple at the end: seven indices give two triangles.
  for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
    const int a = mesh.triangles[i], b = mesh.triangles[i + 1], c = mesh.triangles[i + 2];
    // A triangle that names a vertex outside the list is left out whole, since the GPU would
    // otherwise read beyond the vertex buffer.
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
    d.indices.insert(d.indices.end(),
                     {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(c)});
  }
  return d;
}

// A hash over the bytes of vertices, triangles and normals, so edits made in place are noticed
// without the mesh having to report them. It reads the whole mesh on each call, which still spares
// the upload when nothing changed. The data that FromMesh reads must be covered here, or a change
// to it would leave an old copy on the GPU.
std::uint64_t Stamp(const Mesh& mesh) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  mix(mesh.vertices.data(), mesh.vertices.size() * sizeof(Vector3));
  mix(mesh.triangles.data(), mesh.triangles.size() * sizeof(int));
  mix(mesh.normals.data(), mesh.normals.size() * sizeof(Vector3));
  return h ^ mesh.vertices.size();
}

// Normals need the inverse transpose to stay at right angles to a surface that is scaled unevenly.
// With a scale of (2, 1, 1) the x part of a normal is halved, not doubled. The result is the upper
// 3x3 part, column by column as GL expects.
void NormalMatrix(const Matrix4x4& model, float out[9]) {
  const Matrix4x4 n = model.inverse().transpose();
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[c * 3 + r] = n.m[c * 4 + r];
}

// A render texture's GL side: a colour texture and a depth buffer behind a frame buffer.
struct GpuTarget {
  // An fbo of 0 means there is nothing to draw into, whatever width and height still say.
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;
  std::weak_ptr<const RenderTexture> source;  // the texture this stands for, while it lives
  // Stays 0 until a view has been drawn into the texture; readers check this before they use the
  // picture.
  long lastDrawn = 0;

  GpuTarget() = default;
  GpuTarget(const GpuTarget&) = delete;
  GpuTarget& operator=(const GpuTarget&) = delete;
  ~GpuTarget() { Release(); }

  // Sets the names back to 0, so it can be called again without deleting anything twice. Prepare
  // and the destructor both rely on that.
  void Release() {
    if (depth) glDeleteRenderbuffers(1, &depth);
    if (color) glDeleteTextures(1, &color);
    if (fbo) glDeleteFramebuffers(1, &fbo);
    fbo = color = depth = 0;
  }

  // (Re)made at this size; false when the driver refuses the frame buffer.
  bool Prepare(int w, int h) {
    // Release leaves width and height as they were, so the size alone would not prove that the
    // target exists.
    if (fbo && w == width && h == height) return true;
    Release();
    width = w;
    height = h;
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The texture has a single level. GL's default minifying filter expects mipmaps, and without
    // this line the texture would be incomplete and read as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Leaves the default frame buffer bound, so the caller must bind this target's fbo before it
    // draws.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // With the names cleared, the next call with the same size tries again from the start.
    if (!complete) Release();
    return complete;
  }
};

}  // namespace

// The GL objects of one renderer, shared by all the views it draws.
struct GlSceneRenderer::Gpu {
  GLuint lit = 0, points = 0, sky = 0;
  GLuint emptyVao = 0;
  GLuint pointVao = 0, pointVbo = 0;
  // Keyed by the mesh's address, or by the terrain's key in views with water. An address may come
  // to hold another mesh later; the stamp then differs and the entry is built again.
  std::unordered_map<const void*, GpuMesh> meshes;
  std::unordered_map<const void*, GpuMesh> dryGround;  // terrains in views without water
  std::unordered_map<const void*, GpuMesh> grass;      // per terrain, near the last eye
  // Keyed by address as well, with GpuTarget::source telling whether the texture at that address
  // is still the same one.
  std::unordered_map<const RenderTexture*, std::unique_ptr<GpuTarget>> targets;
  GpuMesh cube, capsule, sphere, lines;
  std::unordered_map<std::string, GLint> uniforms;  // "program:name"

  // Deletes the names held directly; the meshes and targets free their own when the members are
  // destroyed after this body.
  ~Gpu() {
    if (pointVbo) glDeleteBuffers(1, &pointVbo);
    if (pointVao) glDeleteVertexArrays(1, &pointVao);
    if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
    for (GLuint p : {lit, points, sky})
      if (p) glDeleteProgram(p);
  }
  // Looks a uniform's location up once per program and name. A name that the program lacks is kept
  // as -1, which the glUniform calls ignore.
  GLint U(GLuint program, const char* name) {
    const std::string key = std::to_string(program) + ":" + name;
    auto it = uniforms.find(key);
    if (it == uniforms.end()) it = uniforms.emplace(key, glGetUniformLocation(program, name)).first;
    return it->second;
  }
};

// Makes no GL calls; Create does that work, since it can report a failure.
GlSceneRenderer::GlSceneRenderer() : gpu_(std::make_unique<Gpu>()) {}
// Defined here because deleting Gpu needs its full definition.
GlSceneRenderer::~GlSceneRenderer() { Debug::ForgetOnce(this); }

// Builds the three programs one after another and stops at the first that fails, so *error keeps
// that program's log. On failure the half-built renderer goes out of scope and frees what it had
// made.
std::unique_ptr<GlSceneRenderer> GlSceneRenderer::Create(std::string* error) {
  std::unique_ptr<GlSceneRenderer> r(new GlSceneRenderer());
  Gpu& g = *r->gpu_;
  const std::string header = "#version 330 core\n";
  g.lit = Link(kLitVertex, header + kFogFunctions + kLitFragmentMain, error);
  g.points = g.lit ? Link(kPointVertex, header + kFogFunctions + kPointFragmentMain, error) : 0;
  g.sky = g.points ? Link(kSkyVertex, kSkyFragment, error) : 0;
  if (!g.sky) return nullptr;
  // The core profile refuses to draw without a bound vertex array, even for the sky, which reads
  // no attributes.
  glGenVertexArrays(1, &g.emptyVao);
  glGenVertexArrays(1, &g.pointVao);
  glGenBuffers(1, &g.pointVbo);
  glBindVertexArray(g.pointVao);
  glBindBuffer(GL_ARRAY_BUFFER, g.pointVbo);
  FloatAttributes({3, 4, 1});  // position, colour, size
  glBindVertexArray(0);
  // These three shapes are uploaded once and never refreshed; they stand in for limbs, boxes and
  // shadow patches.
  g.cube.Upload(FromMesh(CreatePrimitiveMesh(PrimitiveType::Cube)));
  g.capsule.Upload(FromMesh(CreatePrimitiveMesh(PrimitiveType::Capsule)));
  g.sphere.Upload(FromMesh(CreatePrimitiveMesh(PrimitiveType::Sphere)));
  return r;
}

// Lists the render textures that are alive, have a name and have been drawn at least once. The GL
// names remain the renderer's own: a change of size or the texture's end deletes them, so a caller
// should not keep them.
std::vector<GlSceneRenderer::NamedTarget> GlSceneRenderer::NamedTargets() const {
  std::vector<NamedTarget> out;
  for (const auto& [key, target] : gpu_->targets) {
    const std::shared_ptr<const RenderTexture> source = target ? target->source.lock() : nullptr;
    if (source && !source->name.empty() && target->color && target->lastDrawn > 0)
      out.push_back({source->name, target->color, target->width, target->height});
  }
  return out;
}

// Clears the whole window even when there is nothing to draw, then draws the texture views, the
// screen views, and drops cached objects no longer in use. The caller must have the window's frame
// buffer bound for that first clear.
void GlSceneRenderer::Draw(Engine& engine, int width, int height) {
  ++frame_;
  triangles_ = 0;
  glViewport(0, 0, width, height);
  // A clear obeys both the scissor and the depth mask, so both are reset first; leftovers from
  // other drawing would otherwise keep part of the window from being cleared.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  RenderModule* render = engine.GetModule<RenderModule>();
  if (!render) return;
  // Picks out the renderers that still exist and are still enabled, as either may have changed
  // since the view was recorded.
  auto visible = [](const RenderedView& view) {
    std::vector<Renderer*> list;
    for (const Ref<Renderer>& r : view.renderers)
      if (r && r->isActiveAndEnabled()) list.push_back(r.get());
    return list;
  };
  // Views into textures first: the views on the screen read them (the water its reflection).
  for (const RenderedView& view : render->lastFrame()) {
    Camera* camera = view.camera.get();
    if (!camera || !camera->targetTexture) continue;
    const std::shared_ptr<RenderTexture>& texture = camera->targetTexture;
    std::unique_ptr<GpuTarget>& target = gpu_->targets[texture.get()];
    // A new texture can be given the address of one that is gone. The comparison with the live
    // source catches that and starts a fresh target instead of showing the old picture.
    if (!target || target->source.lock() != texture) {
      target = std::make_unique<GpuTarget>();
      target->source = texture;
    }
    // GL cannot make a usable frame buffer of size 0, so each side is at least one pixel.
    if (!target->Prepare(std::max(1, texture->width), std::max(1, texture->height))) {
      Debug::LogWarningOnce(this, "window:target",
                            "Window: a render texture's frame buffer could not be made; its camera is skipped");
      continue;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target->fbo);
    DrawView(engine, *render, *camera, visible(view));
    target->lastDrawn = frame_;
  }
  // Both Prepare and the loop above change the bound frame buffer; the views on the screen need
  // the default one.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  for (const RenderedView& view : render->lastFrame()) {
    Camera* camera = view.camera.get();
    if (!camera || camera->targetTexture) continue;
    if (view.manual) {
      // A camera rendered by hand draws into its texture; without one it has nowhere to go.
      Debug::LogOnce(LogLevel::Info, this, "window:manual-no-target",
                     "Window: a camera rendered by hand has no target texture; it is not drawn");
      continue;
    }
    DrawView(engine, *render, *camera, visible(view));
  }
  // Meshes nobody drew for a while go, and targets whose texture is gone.
  for (auto* cache : {&gpu_->meshes, &gpu_->dryGround, &gpu_->grass})
    std::erase_if(*cache, [&](const auto& kv) { return frame_ - kv.second.lastUsed > 120; });
  // The weak reference does not keep a texture alive, so its GL side goes at the end of the first
  // frame after its owners let go.
  std::erase_if(gpu_->targets, [](const auto& kv) { return !kv.second || kv.second->source.expired(); });
  // DrawView leaves its scissor on and its own viewport set, which would cut whatever is drawn
  // next.
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, width, height);
  glBindVertexArray(0);
  glUseProgram(0);
}

// Draws one camera's view into the frame buffer bound by Draw. The lit program stays current from
// its setup until the particles switch to the point program, and the steps between them set
// uniforms on that understanding.
void GlSceneRenderer::DrawView(Engine& engine, RenderModule& render, Camera& camera,
                               const std::vector<Renderer*>& renderers) {
  Gpu& g = *gpu_;
  const Rect px = camera.pixelRect();
  const int vx = static_cast<int>(std::lround(px.x)), vy = static_cast<int>(std::lround(px.y));
  const int vw = std::max(1, static_cast<int>(std::lround(px.width))),
            vh = std::max(1, static_cast<int>(std::lround(px.height)));
  glViewport(vx, vy, vw, vh);
  // The viewport does not limit glClear, the scissor does. Without it, a camera covering part of
  // the window would wipe the views beside it.
  glScissor(vx, vy, vw, vh);
  glEnable(GL_SCISSOR_TEST);

  const Matrix4x4 proj = camera.projectionMatrix();
  const Matrix4x4 viewProj = proj * camera.worldToCameraMatrix();
  // Where the view is seen from: for a mirrored view the mirrored eye, not the camera's place.
  const Vector3 eye = camera.cameraToWorldMatrix().MultiplyPoint(Vector3::zero);
  // The sky's rays: a set projection may have its near plane tilted (an oblique clip), which
  // would bend the rays' depths; the rays need only the ordinary depth mapping.
  Matrix4x4 rays = proj;
  // Swaps the depth row alone for that of a plain projection, leaving any tilt or shift in the
  // other rows. The aspect of 1 does not matter here, as it affects just the first row.
  if (camera.hasCustomProjection() && !camera.orthographic) {
    const Matrix4x4 plain = Matrix4x4::Perspective(camera.fieldOfView, 1, camera.nearClipPlane, camera.farClipPlane);
    for (int c = 0; c < 4; ++c) rays(2, c) = plain(2, c);
  }
  const Matrix4x4 skyViewProj = rays * camera.worldToCameraMatrix();
  const RenderSettings& rs = render.renderSettings;

  // Water: the first water renderer in view gives the surface for the murk below it.
  const Renderer* water = nullptr;
  // Line renderers are left out because they are drawn as ribbons later on and have no surface to
  // take a water height from.
  for (Renderer* r : renderers)
    if (!water && !dynamic_cast<LineRenderer*>(r) && IsWater(*r)) water = r;
  Bounds waterBox;
  Color waterColor{0.16f, 0.42f, 0.52f, 1};
  float waterAlpha = 0.65f;
  if (water) {
    waterBox = water->bounds();
    if (const std::shared_ptr<Material> m = water->sharedMaterial()) {
      // The material's own water colour comes first. A material colour that is nearly white counts
      // as not set, and the default blue-green above stays.
      if (m->HasProperty("_Col"))
        waterColor = m->GetColor("_Col");
      else if (m->color().r < 0.99f || m->color().g < 0.99f || m->color().b < 0.99f)
        waterColor = m->color();
      if (m->HasProperty("_BaseAlpha")) waterAlpha = Mathf::Clamp(m->GetFloat("_BaseAlpha"), 0.3f, 0.9f);
    }
  }
  // Darkens the water colour, red most and blue least. The default (0.16, 0.42, 0.52) becomes
  // about (0.09, 0.29, 0.42).
  const Color murk{waterColor.r * 0.55f, waterColor.g * 0.7f, waterColor.b * 0.8f, 1};
  // The water's reflection: the texture its material was handed, once a view was drawn into it
  // (never the texture this view draws into).
  GLuint reflection = 0;
  if (const std::shared_ptr<Material> m = water ? water->sharedMaterial() : nullptr;
      m && m->HasProperty("_ReflectionRT")) {
    const auto* texture = dynamic_cast<const RenderTexture*>(m->GetTexture("_ReflectionRT").get());
    const auto it = texture ? g.targets.find(texture) : g.targets.end();
    if (it != g.targets.end() && it->second->lastDrawn > 0) {
      // Reading a texture while drawing into it is undefined in GL, so the view that makes the
      // reflection draws its water without one.
      if (texture != camera.targetTexture.get()) reflection = it->second->color;
    } else {
      Debug::LogOnce(LogLevel::Info, this, "window:no-reflection",
                     "Window: the water's reflection texture was never drawn; the water is drawn without it");
    }
  }
  // The surface height is the middle of the water's bounds, the same value that the shaders get as
  // uWaterY. The eye must also be within the water's edges, so standing in a dry hollow beside a
  // lake is not under water.
  const bool underwater = water && eye.y < waterBox.center.y && eye.x >= waterBox.min().x &&
                          eye.x <= waterBox.max().x && eye.z >= waterBox.min().z && eye.z <= waterBox.max().z;

  // Clear.
  const Color fogColor = underwater ? murk : rs.fogColor;
  glDepthMask(GL_TRUE);
  switch (camera.clearFlags) {
    case CameraClearFlags::Skybox:
      glClear(GL_DEPTH_BUFFER_BIT);
      if (underwater) {
        glClearColor(murk.r, murk.g, murk.b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
      } else {
        // With fog on, the horizon takes the fog colour, so distant objects fade into the sky
        // without a visible edge.
        const Color horizon = rs.fog ? rs.fogColor : Color(0.78f, 0.86f, 0.93f, 1);
        const Color zenith{0.32f, 0.52f, 0.82f, 1};
        const Color ground{horizon.r * 0.55f, horizon.g * 0.55f, horizon.b * 0.55f, 1};
        // Turning the depth test off also stops depth writes, so the sky leaves the cleared depth
        // as it is and everything drawn later lands in front of it.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glUseProgram(g.sky);
        glUniformMatrix4fv(g.U(g.sky, "uInvViewProj"), 1, GL_FALSE, skyViewProj.inverse().m);
        glUniform3f(g.U(g.sky, "uHorizon"), horizon.r, horizon.g, horizon.b);
        glUniform3f(g.U(g.sky, "uZenith"), zenith.r, zenith.g, zenith.b);
        glUniform3f(g.U(g.sky, "uGround"), ground.r, ground.g, ground.b);
        glBindVertexArray(g.emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
      }
      break;
    case CameraClearFlags::SolidColor: {
      const Color c = camera.backgroundColor;
      glClearColor(c.r, c.g, c.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    }
    case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
    case CameraClearFlags::Nothing: break;
  }

  // Shared uniforms of the lit and point programs.
  auto common = [&](GLuint p) {
    glUseProgram(p);
    glUniformMatrix4fv(g.U(p, "uViewProj"), 1, GL_FALSE, viewProj.m);
    glUniform3f(g.U(p, "uCameraPos"), eye.x, eye.y, eye.z);
    int mode = 0;
    float density = rs.fogDensity;
    if (underwater) {
      // Mode 3 is the squared exponential fog of the shader. At this density something 20 m away
      // is about 56 % fogged: 1 - exp(-0.9 * 0.9).
      mode = 3;
      density = 0.045f;
    } else if (rs.fog) {
      // The number goes to the shader as it is, so the enum's values must agree with the tests in
      // applyFog: 1 linear, 2 exponential, 3 squared exponential.
      mode = static_cast<int>(rs.fogMode);
    }
    glUniform1i(g.U(p, "uFogMode"), mode);
    glUniform3f(g.U(p, "uFogColor"), fogColor.r, fogColor.g, fogColor.b);
    glUniform1f(g.U(p, "uFogDensity"), density);
    glUniform1f(g.U(p, "uFogStart"), rs.fogStartDistance);
    glUniform1f(g.U(p, "uFogEnd"), rs.fogEndDistance);
    // Off when the eye is in the water, since the fog already has the murk's colour then and would
    // be laid on twice.
    glUniform1i(g.U(p, "uWater"), water && !underwater ? 1 : 0);
    glUniform1f(g.U(p, "uWaterY"), waterBox.center.y);
    // Packed as min x, min z, max x, max z, so the shader's y and w hold z values.
    glUniform4f(g.U(p, "uWaterRect"), waterBox.min().x, waterBox.min().z, waterBox.max().x, waterBox.max().z);
    glUniform3f(g.U(p, "uWaterFogColor"), murk.r, murk.g, murk.b);
  };

  common(g.lit);
  // Uniforms keep their values between draws and frames, so this starts each view with reflection
  // off.
  glUniform1i(g.U(g.lit, "uReflect"), 0);
  // Lights: the enabled ones in the scene, or a default sun.
  std::vector<Light*> lights = engine.FindObjectsOfType<Light>();
  // Three floats for each of four lights. The first four directional and the first four other
  // lights found are used; further ones fall through both branches below.
  float dirs[12] = {}, dirColors[12] = {}, points[12] = {}, pointColors[12] = {}, ranges[4] = {};
  int dirCount = 0, pointCount = 0;
  for (Light* l : lights) {
    const Color c = l->color * l->intensity;
    if (l->type == LightType::Directional && dirCount < 4) {
      const Vector3 d = l->transform().forward();
      // Copies x, y and z in one go, which relies on Vector3 beginning with those three floats in
      // order.
      std::memcpy(dirs + dirCount * 3, &d, sizeof(float) * 3);
      dirColors[dirCount * 3] = c.r, dirColors[dirCount * 3 + 1] = c.g, dirColors[dirCount * 3 + 2] = c.b;
      ++dirCount;
    } else if (l->type != LightType::Directional && pointCount < 4) {
      const Vector3 p = l->transform().position();
      std::memcpy(points + pointCount * 3, &p, sizeof(float) * 3);
      pointColors[pointCount * 3] = c.r, pointColors[pointCount * 3 + 1] = c.g, pointColors[pointCount * 3 + 2] = c.b;
      ranges[pointCount] = l->range;
      ++pointCount;
    }
  }
  // The default sun comes in just when no light was found at all; a scene with a single point
  // light is left as dark as its author set it.
  if (lights.empty()) {
    const Vector3 d = Vector3(-0.3f, -1, 0.5f).normalized();  // from above, behind a camera looking along +z
    std::memcpy(dirs, &d, sizeof(float) * 3);
    dirColors[0] = 1, dirColors[1] = 0.96f, dirColors[2] = 0.9f;
    dirCount = 1;
  }
  Color ambient = rs.ambientLight * rs.ambientIntensity;
  if (rs.ambientMode == AmbientMode::Skybox) {
    // A sky lights more than its flat colour says: lift it toward a pale blue.
    ambient = {std::max(ambient.r, 0.38f), std::max(ambient.g, 0.41f), std::max(ambient.b, 0.46f), 1};
  }
  glUniform3f(g.U(g.lit, "uAmbient"), ambient.r, ambient.g, ambient.b);
  glUniform1i(g.U(g.lit, "uDirCount"), dirCount);
  glUniform3fv(g.U(g.lit, "uDirDir"), 4, dirs);
  glUniform3fv(g.U(g.lit, "uDirColor"), 4, dirColors);
  glUniform1i(g.U(g.lit, "uPointCount"), pointCount);
  glUniform3fv(g.U(g.lit, "uPointPos"), 4, points);
  glUniform3fv(g.U(g.lit, "uPointColor"), 4, pointColors);
  glUniform1fv(g.U(g.lit, "uPointRange"), 4, ranges);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Both faces of a triangle are drawn; the fragment shader turns the normal toward the camera, so
  // the back is lit as well.
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);

  // Draws a mesh with the lit program, which must be current. It sets all the uniforms that differ
  // between objects, so nothing carries over from the draw before; uWater and uReflect are left to
  // the caller.
  auto draw = [&](GpuMesh& mesh, const Matrix4x4& model, Color color, bool unlit = false, float specular = 0.1f) {
    if (mesh.count == 0) return;
    float nm[9];
    NormalMatrix(model, nm);
    glUniformMatrix4fv(g.U(g.lit, "uModel"), 1, GL_FALSE, model.m);
    glUniformMatrix3fv(g.U(g.lit, "uNormalMat"), 1, GL_FALSE, nm);
    glUniform4f(g.U(g.lit, "uColor"), color.r, color.g, color.b, color.a);
    glUniform1i(g.U(g.lit, "uUnlit"), unlit ? 1 : 0);
    glUniform1f(g.U(g.lit, "uSpecular"), specular);
    glBindVertexArray(mesh.vao);
    glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
    triangles_ += mesh.count / 3;
  };
  // The reference stays valid while other meshes are added, because unordered_map does not move
  // its elements when it grows.
  auto meshFor = [&](const Mesh& mesh) -> GpuMesh& {
    GpuMesh& gm = g.meshes[&mesh];
    gm.Refresh(Stamp(mesh), frame_, [&] { return FromMesh(mesh); });
    return gm;
  };

  // Ground.
  for (const GroundView& ground : CollectGround(engine)) {
    if (!camera.DrawsLayer(ground.layer) || !ground.heights) continue;
    // The terrain mesh depends on the water line. With one shared entry, a wet and a dry view in
    // the same frame would have different stamps and make each other rebuild it twice a frame.
    GpuMesh& gm = water ? g.meshes[ground.key] : g.dryGround[ground.key];
    std::optional<float> waterY;
    if (water) waterY = waterBox.center.y;
    // Rebuilt when the heights, the place or the water line change.
    std::uint64_t stamp = ground.revision * 1099511628211ull + 1;
    for (float f : {ground.origin.x, ground.origin.y, ground.origin.z, ground.size.x, ground.size.y, ground.size.z,
                    waterY.value_or(-1e9f)}) {
      std::uint32_t bits = 0;
      // Hashes the float's exact bits, so the smallest change in place, size or water height
      // counts.
      std::memcpy(&bits, &f, sizeof bits);
      stamp = (stamp ^ bits) * 1099511628211ull;
    }
    gm.Refresh(stamp, frame_, [&] {
      return BuildTerrainMesh(*ground.heights, ground.resolution, ground.size, ground.origin, waterY);
    });
    // The identity matrix fits because the origin already went into the mesh when it was built.
    draw(gm, Matrix4x4::identity, Color::white, false, 0.02f);
    // Grass, as far and as thick as the terrain's detail settings say; built again when those
    // change or the eye has moved a few metres.
    if (ground.detailDistance <= 0 || ground.detailDensity <= 0) continue;
    GpuMesh& grass = g.grass[ground.key];
    // Starts from the terrain's stamp, so new heights or another water line rebuild the grass too.
    std::uint64_t grassStamp = stamp;
    // The eye counts by 4 m cells: moving from x = 5 to x = 7.9 stays in cell 1, while x = 8 is
    // cell 2 and builds the grass again. The eye's height plays no part.
    for (float f : {ground.detailDistance, ground.detailDensity, std::floor(eye.x / 4), std::floor(eye.z / 4)}) {
      std::uint32_t bits = 0;
      std::memcpy(&bits, &f, sizeof bits);
      grassStamp = (grassStamp ^ bits) * 1099511628211ull;
    }
    grass.Refresh(grassStamp, frame_, [&] {
      return BuildGrassMesh(*ground.heights, ground.resolution, ground.size, ground.origin, eye, ground.detailDistance,
                            ground.detailDensity, waterY);
    });
    draw(grass, Matrix4x4::identity, Color::white, false, 0.0f);
  }

  // Opaque renderers first, see-through ones (and water) after.
  struct Later {
    Renderer* renderer;
    // From the eye to the middle of the bounds, used for sorting.
    float distance;
  };
  std::vector<Later> later;
  std::vector<LineRenderer*> lines;
  std::vector<Bounds> casters;
  // Draws the mesh or skinned renderers and passes over other kinds. A skinned renderer shows its
  // shared mesh as stored, without bending it by the bones; lacking that, it is shown as a capsule
  // per limb, and lacking limbs as a box of its bounds.
  auto drawRenderer = [&](Renderer* r, Color color) {
    if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
      const MeshFilter* filter = mr->gameObject().GetComponent<MeshFilter>();
      const Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
      if (mesh && mesh->vertexCount() > 0) draw(meshFor(*mesh), mr->transform().localToWorldMatrix(), color);
    } else if (auto* sk = dynamic_cast<SkinnedMeshRenderer*>(r)) {
      const Bounds box = sk->bounds();
      const std::vector<BoneSegment> limbs = BoneSegments(sk->bones, box);
      if (sk->sharedMesh && sk->sharedMesh->vertexCount() > 0) {
        draw(meshFor(*sk->sharedMesh.get()), sk->transform().localToWorldMatrix(), color);
      } else if (!limbs.empty()) {
        for (const BoneSegment& s : limbs) {
          const Vector3 axis = s.to - s.from;
          const float length = axis.magnitude();
          // Too short to give a direction, and the division below would blow up, so a ball marks
          // the spot.
          if (length < 1e-4f) {
            draw(g.sphere, Matrix4x4::TRS(s.from, Quaternion::identity, Vector3::one * (s.radius * 2)), color);
            continue;
          }
          const Quaternion turn = Quaternion::FromToRotation(Vector3::up, axis / length);
          // The capsule is 2 m tall with 0.5 m caps: stretch its body to the limb, round the ends.
          const float d = s.radius * 2;
          // A limb of 0.4 m with radius 0.1 gives d = 0.2 and a height scale of 0.3. The 2 m
          // capsule becomes 0.6 m tall, which is the limb plus one radius beyond each end.
          draw(g.capsule, Matrix4x4::TRS((s.from + s.to) * 0.5f, turn, {d, (length + d) * 0.5f, d}), color);
        }
      } else if (box.size().sqrMagnitude() > 0) {
        draw(g.cube, Matrix4x4::TRS(box.center, Quaternion::identity, box.size()), color);
      }
    }
  };
  for (Renderer* r : renderers) {
    if (auto* line = dynamic_cast<LineRenderer*>(r)) {
      lines.push_back(line);
      continue;
    }
    const std::shared_ptr<Material> m = r->sharedMaterial();
    const Color color = MaterialColor(m.get());
    // The water surface, a colour clearly below full alpha, or a render queue of 3000 and up puts
    // an object in the blended pass. These objects cast no shadow patches, since `casters` is
    // filled further down.
    const bool seeThrough = r == water || color.a < 0.99f || (m && m->renderQueue >= 3000);
    if (seeThrough) {
      later.push_back({r, Vector3::Distance(eye, r->bounds().center)});
      continue;
    }
    drawRenderer(r, color);
    if (r != water) casters.push_back(r->bounds());
  }
  // Shadows as dark patches under the opaque objects, as the quality settings ask.
  const std::vector<ShadowBlob> blobs = ShadowBlobs(render.quality, eye, casters);
  if (!blobs.empty()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The patches are tested against the depth of the ground and objects drawn so far, but write
    // none, so overlapping patches darken each other instead of cutting each other off.
    glDepthMask(GL_FALSE);
    for (const ShadowBlob& b : blobs)
      draw(g.sphere, Matrix4x4::TRS(b.center, Quaternion::identity, b.size), {0, 0, 0, b.alpha}, true);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  // Farthest first, because blending mixes with what is already in the picture.
  std::sort(later.begin(), later.end(), [](const Later& a, const Later& b) { return a.distance > b.distance; });
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // See-through objects are still hidden by opaque ones but do not hide one another, whatever
  // their order.
  glDepthMask(GL_FALSE);
  for (const Later& l : later) {
    if (l.renderer == water) {
      Color c = waterColor;
      c.a = waterAlpha;
      glUniform1i(g.U(g.lit, "uWater"), 0);  // the surface itself is not under water
      // From below, the mirrored view would not fit what the eye sees, so the surface is drawn
      // plain.
      if (reflection && !underwater) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, reflection);
        glUniform1i(g.U(g.lit, "uReflection"), 0);
        glUniform4f(g.U(g.lit, "uViewport"), static_cast<float>(vx), static_cast<float>(vy), static_cast<float>(vw),
                    static_cast<float>(vh));
        glUniform1i(g.U(g.lit, "uReflect"), 1);
      }
      drawRenderer(l.renderer, c);
      // Puts back what the water changed, as the objects after it in the list use the same program
      // and must have the murk but no reflection.
      glUniform1i(g.U(g.lit, "uReflect"), 0);
      glBindTexture(GL_TEXTURE_2D, 0);
      glUniform1i(g.U(g.lit, "uWater"), water && !underwater ? 1 : 0);
    } else {
      drawRenderer(l.renderer, MaterialColor(l.renderer->sharedMaterial().get()));
    }
  }
  // Line ribbons, unlit in their own colours.
  for (LineRenderer* line : lines) {
    const MeshData ribbon = BuildLineRibbon(*line, eye);
    if (ribbon.indices.empty()) continue;
    // One buffer serves all the lines and is overwritten for each, so a ribbon has to be drawn
    // before the next is uploaded.
    g.lines.Upload(ribbon, GL_STREAM_DRAW);
    const Color tint = line->sharedMaterial() ? line->sharedMaterial()->color() : Color::white;
    draw(g.lines, Matrix4x4::identity, tint, true);
  }

  // Particles as round points.
  std::vector<float> pts;
  for (ParticleSystem* ps : engine.FindObjectsOfType<ParticleSystem>()) {
    if (!camera.DrawsLayer(ps->gameObject().layer())) continue;
    const bool local = ps->main.simulationSpace == ParticleSystemSimulationSpace::Local;
    const Matrix4x4 toWorld = ps->transform().localToWorldMatrix();
    for (const Particle& p : ps->particles()) {
      // Particles simulated in local space move with their object and need its matrix; the others
      // are already in world space.
      const Vector3 w = local ? toWorld.MultiplyPoint3x4(p.position) : p.position;
      Color c = p.startColor;
      // Fades a particle out over its last 0.3 seconds: with 0.15 left it has half its alpha.
      if (p.remainingLifetime < 0.3f) c.a *= std::max(0.0f, p.remainingLifetime / 0.3f);
      pts.insert(pts.end(), {w.x, w.y, w.z, c.r, c.g, c.b, c.a, p.startSize});
    }
  }
  if (!pts.empty()) {
    // From here on the point program is current, so `draw` can no longer be used in this view.
    // Blending is still on and depth writes are still off from the see-through pass.
    common(g.points);
    // Half the view's height times the projection's vertical scale turns a size at distance 1 into
    // pixels. With a 60 degree view 720 pixels high this is about 624, so a 0.2 m particle 10 m
    // away is about 12 pixels wide.
    glUniform1f(g.U(g.points, "uPointScale"), 0.5f * static_cast<float>(vh) * proj.m[5]);
    // Without this GL ignores the size that the vertex shader writes.
    glEnable(GL_PROGRAM_POINT_SIZE);
    glBindVertexArray(g.pointVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.pointVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pts.size() * sizeof(float)), pts.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(pts.size() / 8));
    glDisable(GL_PROGRAM_POINT_SIZE);
  }
  // The next view's depth clear has no effect while depth writes are off, so they are turned on
  // again here.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace vel
