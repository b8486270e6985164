/*
 * Turns a terrain's scene fields into a height grid and answers height queries from it. Build
 * picks the source and reports failure without touching the current data; LoadData passes that
 * failure to its caller, while Rebuild logs it and falls back to flat ground. Awake builds only
 * when nothing has supplied data yet. OnEnable and OnDisable then register the terrain with the
 * physics world and take it out again, if there is one.
 */
#include "platform/physics/terrain.h"

#include <fstream>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/json/json_value.h"
#include "platform/log/format.h"
#include "platform/log/log.h"
#include "platform/physics/physics_world.h"

namespace vel {

namespace {

// error is written without a null check, so callers must pass a real string.
std::optional<TerrainData> LoadFile(Engine& engine, const std::string& file, Vector3 size, std::string* error) {
  const std::filesystem::path relative(file);
  // Joining an absolute path to the root would discard the root, hence the second test. The first
  // refuses two dots anywhere, even in a plain name such as "a..b.raw".
  if (file.find("..") != std::string::npos || relative.is_absolute()) {
    *error = "heights file '" + file + "' is not a store path";
    return std::nullopt;
  }
  if (relative.extension() == ".json") {
    std::string readError;
    auto json = engine.resources().ReadJson(relative, &readError);
    if (!json) {
      *error = readError.empty() ? "cannot read " + file : readError;
      return std::nullopt;
    }
    std::string dataError;
    auto data = TerrainData::FromJson(*json, size, &dataError);
    if (!data) *error = (engine.resources().root() / relative).string() + ": " + dataError;
    return data;
  }
  const std::filesystem::path full = engine.resources().root() / relative;
  std::error_code sizeError;
  const auto bytesOnDisk = std::filesystem::file_size(full, sizeError);
  // Two bytes a sample, so 2 * 4097 * 4097 = 33570818 bytes. The size is checked before reading so
  // that an oversized file is not pulled into memory. If the size cannot be had, opening the file
  // below decides.
  const auto maxBytes = 2ull * TerrainData::kMaxResolution * TerrainData::kMaxResolution;
  if (!sizeError && bytesOnDisk > maxBytes) {
    *error = full.string() + ": " + std::to_string(bytesOnDisk) + " bytes is more than the largest grid";
    return std::nullopt;
  }
  std::ifstream in(full, std::ios::binary);
  if (!in) {
    *error = full.string() + ": cannot be read";
    return std::nullopt;
  }
  std::ostringstream bytes;
  // An empty file leaves an empty string here, which FromRaw16 refuses.
  bytes << in.rdbuf();
  std::string dataError;
  auto data = TerrainData::FromRaw16(bytes.str(), size, &dataError);
  if (!data) *error = full.string() + ": " + dataError;
  return data;
}

}  // namespace

void Terrain::SetTerrainData(std::shared_ptr<TerrainData> data) {
  // Null means a flat grid from the scene fields, so data_ is set either way. The grid is shared:
  // later edits by the caller show up here.
  data_ = data ? std::move(data) : std::make_shared<TerrainData>(dataResolution, dataSize);
}

std::optional<TerrainData> Terrain::Build(std::string* error) const {
  // Both resolution fields are checked first, even when a heights file will bring its own
  // resolution. After that a file wins over a generator, and with neither the grid is flat.
  if (dataResolution < 2 || dataResolution > TerrainData::kMaxResolution) {
    *error = Format("heightmapResolution {0} is outside 2..{1}", dataResolution, TerrainData::kMaxResolution);
    return std::nullopt;
  }
  if (dataDetailResolution < 0 || dataDetailResolution > TerrainData::kMaxDetailResolution) {
    *error = Format("detailResolution {0} is outside 0..{1}", dataDetailResolution, TerrainData::kMaxDetailResolution);
    return std::nullopt;
  }
  std::optional<TerrainData> built;
  if (!heightsFile.empty()) {
    built = LoadFile(engine(), heightsFile, dataSize, error);
  } else if (!generator.empty()) {
    const PhysicsWorld* world = engine().GetModule<PhysicsWorld>();
    const TerrainGenerator* make = world ? world->FindTerrainGenerator(generator) : nullptr;
    if (!make) {
      *error = "no terrain generator named \"" + generator + "\"";
    } else {
      built = (*make)(TerrainRequest{dataSize, dataResolution, dataDetailResolution, seed}, error);
      // A generator may fail without a reason; this fills one in, which works because callers
      // start with an empty error.
      if (!built && error->empty()) *error = "generator \"" + generator + "\" failed";
    }
  } else {
    built = TerrainData(dataResolution, dataSize);
    // Sets the size of the detail grid but makes no layers.
    if (dataDetailResolution > 0) built->SetDetailResolution(dataDetailResolution, 0);
  }
  return built;
}

bool Terrain::LoadData(std::string* error) {
  std::optional<TerrainData> built = Build(error);
  // data_ keeps its old value on failure, unlike in Rebuild.
  if (!built) return false;
  data_ = std::make_shared<TerrainData>(std::move(*built));
  return true;
}

bool Terrain::Rebuild() {
  std::string error;
  std::optional<TerrainData> built = Build(&error);
  if (!built) {
    Debug::LogError("Terrain \"{0}\": {1}; using a flat ground", gameObject().name(), error);
    // The resolution may be the very value Build refused; the constructor clamps it, so 1 becomes
    // 2.
    data_ = std::make_shared<TerrainData>(dataResolution, dataSize);
    return false;
  }
  data_ = std::make_shared<TerrainData>(std::move(*built));
  return true;
}

Vector3 Terrain::position() const { return transform().position(); }

float Terrain::SampleHeight(const Vector3& worldPosition) const {
  if (!data_) return 0;
  const Vector3 base = position();
  const Vector3 s = data_->size();
  // World x to a 0..1 share of the width: with the base at 100 and a width of 512, x = 356 gives
  // 0.5. A zero width gives 0 instead of a division by zero, and points outside the area are
  // clamped by TerrainData.
  const float u = s.x != 0 ? (worldPosition.x - base.x) / s.x : 0;
  const float v = s.z != 0 ? (worldPosition.z - base.z) / s.z : 0;
  return data_->GetInterpolatedHeight(u, v);
}

float Terrain::GetInterpolatedHeight(float u, float v) const { return data_ ? data_->GetInterpolatedHeight(u, v) : 0; }

Vector3 Terrain::GetInterpolatedNormal(float u, float v) const {
  return data_ ? data_->GetInterpolatedNormal(u, v) : Vector3::up;
}

void Terrain::Visit(FieldVisitor& v) {
  v("size", dataSize);
  v("heightmapResolution", dataResolution);
  v("detailResolution", dataDetailResolution);
  v("heights", heightsFile);
  v("generator", generator);
  v("seed", seed);
  v("detailObjectDistance", detailObjectDistance);
  v("detailObjectDensity", detailObjectDensity);
}

void Terrain::Awake() {
  // Data from LoadData or SetTerrainData is kept; rebuilding would throw it away.
  if (!data_) Rebuild();
}

void Terrain::OnEnable() {
  if (auto* world = engine().GetModule<PhysicsWorld>()) world->AddTerrain(*this);
}

void Terrain::OnDisable() {
  if (auto* world = engine().GetModule<PhysicsWorld>()) world->RemoveTerrain(*this);
}

}  // namespace vel
