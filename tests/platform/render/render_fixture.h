/*
 * Shared support for the render tests: an engine with the render module and a fixed screen,
 * helpers that build cameras and cubes in it, a vector comparison, and a scratch directory for
 * asset files. Tests derive from the fixture and use its engine and module directly.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_module.h"

namespace vel {

// A tolerance of 0 demands equal components. The text in what is added to a failure on any axis.
inline void ExpectNear(const Vector3& a, const Vector3& b, float tolerance, const std::string& what = {}) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// An engine with the render module and an 800 x 600 screen.
class RenderTest : public testing::Test {
protected:
  RenderTest() {
    // The module must be registered before it can be looked up on the next line.
    RegisterRender(engine);
    module = engine.GetModule<RenderModule>();
    module->screen.SetResolution(800, 600, true);
  }

  Camera& MakeCamera(Vector3 position, Quaternion rotation = Quaternion::identity, std::string tag = "MainCamera") {
    GameObject& go = engine.CreateGameObject("Camera");
    go.SetTag(std::move(tag));
    go.transform().SetPositionAndRotation(position, rotation);
    return go.AddComponent<Camera>();
  }
  MeshRenderer& MakeCube(Vector3 position, std::string name = "Cube") {
    GameObject& go = CreatePrimitive(engine, PrimitiveType::Cube, std::move(name));
    go.transform().SetPosition(position);
    return *go.GetComponent<MeshRenderer>();
  }

  Engine engine;
  RenderModule* module = nullptr;
};

// A scratch asset root under the temp directory, removed afterwards.
class ScratchAssets {
public:
  // The path is built from the running test's suite and name, so different tests get different
  // directories. It must therefore be created while a test is running. Leftovers of an earlier run
  // that did not finish are cleared first.
  ScratchAssets() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::filesystem::temp_directory_path() /
            (std::string("veldarra-render-") + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  ~ScratchAssets() { std::filesystem::remove_all(root_); }
  const std::filesystem::path& root() const { return root_; }
  void Write(const std::string& relative, const std::string& text) const {
    const auto path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be loaded right after.
    std::ofstream(path, std::ios::binary) << text;
  }

private:
  std::filesystem::path root_;
};

}  // namespace vel
