// The camera wipe and the projected shadow on virtual time.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/engine/camera.h"
#include "platform/engine/render_targets.h"
#include "scene/camera_effects.h"
#include "support/virtual_world.h"

namespace harbor {
namespace {

using Wipe = CameraFilterPack_TV_WideScreenCircle;

class CameraEffectsTest : public ::testing::Test, public testing::VirtualWorld {
 protected:
  CameraEffectsTest() {
    engine::RenderCaps::imageEffectsSupported = true;
    engine::ImageCopies::clear();
  }
  ~CameraEffectsTest() override { engine::RenderCaps::imageEffectsSupported = true; }
  engine::Ref<engine::SceneObject> view = createObject("view");
  engine::Camera& camera = view->addComponent<engine::Camera>();
};

TEST_F(CameraEffectsTest, ASecondWipeReplacesTheFirst) {
  auto& wipe = view->addComponent<Wipe>();
  step();
  ASSERT_TRUE(wipe.FadeIn());
  EXPECT_TRUE(wipe.enabled());
  EXPECT_EQ(camera.viewport, (engine::Vec4{0, 0, 0.999f, 0.999f}));
  stepFor(0.6);
  EXPECT_GT(wipe.Size, 0);
  ASSERT_TRUE(wipe.FadeOut());
  EXPECT_EQ(wipe.Size, 0.555f);
  stepFor(0.6);  // past the first wipe's end: its completion must not end this one
  EXPECT_TRUE(wipe.enabled());
  EXPECT_LT(wipe.Size, 0.555f);
  EXPECT_GT(wipe.Size, 0);
  stepFor(0.6);
  EXPECT_FALSE(wipe.enabled());
  EXPECT_EQ(wipe.Size, 0);
  EXPECT_EQ(camera.viewport, (engine::Vec4{0, 0, 1, 1}));
}

TEST_F(CameraEffectsTest, ImagePassGoesThroughTheShaderOnceStarted) {
  auto& wipe = view->addComponent<Wipe>();
  engine::RenderImage source(640, 360, 0), destination(640, 360, 0);
  camera.renderImage(source, destination);  // before start: no shader
  EXPECT_EQ(wipe.material(), nullptr);
  step();
  wipe.FadeIn();
  stepFor(0.3);
  camera.renderImage(source, destination);
  const auto& copies = engine::ImageCopies::all();
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].shader, "");
  EXPECT_EQ(copies[1].shader, "CameraFilterPack/TV_WideScreenCircle");
  EXPECT_EQ(copies[1].source, &source);
  ASSERT_TRUE(wipe.SCMaterial);
  EXPECT_EQ(wipe.SCMaterial->getFloat("_Value"), wipe.Size);
  EXPECT_EQ(wipe.SCMaterial->getFloat("_Value2"), 0.05f);
  EXPECT_EQ(wipe.SCMaterial->getVector("_ScreenSize"), (engine::Vec4{640, 360, 0, 0}));

  wipe.toDisable();  // viewport back, surface destroyed
  EXPECT_FALSE(wipe.SCMaterial);
  EXPECT_EQ(camera.viewport, (engine::Vec4{0, 0, 1, 1}));
}

TEST_F(CameraEffectsTest, WithoutImageEffectsTheWipeStaysOff) {
  engine::RenderCaps::imageEffectsSupported = false;
  auto& wipe = view->addComponent<Wipe>();
  step();
  EXPECT_FALSE(wipe.enabled());
  wipe.Size = 0.2f;
  EXPECT_FALSE(wipe.FadeIn());
  EXPECT_FALSE(wipe.FadeOut());
  EXPECT_EQ(wipe.Size, 0.2f);
  EXPECT_FALSE(wipe.enabled());
  EXPECT_EQ(camera.viewport, (engine::Vec4{0, 0, 1, 1}));
}

TEST_F(CameraEffectsTest, ProjectedShadowRendersByHandAndGivesItsImageBack) {
  auto lamp = createObject("shadow camera");
  auto& shadowCamera = lamp->addComponent<engine::Camera>();
  lamp->transform().setPosition({0, 10, 0});
  auto& projector = createObject("projector")->addComponent<engine::ImageProjector>();
  const size_t before = engine::RenderTargets::liveCount();
  auto host = createObject("shadow");
  auto& shadow = host->addComponent<ProjectorShadow>();
  shadow.shadowSize = {512, 256};
  shadow.shadowCamera = &shadowCamera;
  shadow.projector = &projector;
  steps(3);
  ASSERT_TRUE(shadow.shadowTexture);
  EXPECT_EQ(engine::RenderTargets::liveCount(), before + 1);
  EXPECT_EQ(shadow.shadowTexture->width(), 512);
  EXPECT_EQ(shadow.shadowTexture->height(), 256);
  EXPECT_EQ(shadow.shadowTexture->depthBits(), 0);
  EXPECT_EQ(shadow.shadowTexture->name, "shadowmap_texture");
  EXPECT_TRUE(shadow.shadowTexture->powerOfTwo);
  EXPECT_TRUE(shadow.shadowTexture->notSaved);
  EXPECT_FALSE(shadowCamera.enabled());
  EXPECT_EQ(shadowCamera.targetImage, shadow.shadowTexture);
  EXPECT_EQ(shadowCamera.renderCount(), 3u);
  EXPECT_EQ(projector.surface->getImage("_ShadowTex"), shadow.shadowTexture);
  const engine::Mat4 expected =
      engine::deviceProjection(shadowCamera.projectionMatrix(), true) * shadowCamera.worldToCameraMatrix();
  EXPECT_EQ(projector.surface->getMatrix("ShadowMatrix").m, expected.m);
  EXPECT_EQ(engine::deviceProjection(shadowCamera.projectionMatrix(), true).at(1, 1),
            -shadowCamera.projectionMatrix().at(1, 1));

  engine::destroy(host);
  step();
  EXPECT_EQ(engine::RenderTargets::liveCount(), before);
}

TEST_F(CameraEffectsTest, AnUnusableShadowSizeTakesNothing) {
  for (engine::Vec2 size : {engine::Vec2{0, 512}, engine::Vec2{-1, -1},
                            engine::Vec2{std::numeric_limits<float>::quiet_NaN(), 512},
                            engine::Vec2{std::numeric_limits<float>::infinity(), 512}}) {
    SCOPED_TRACE(size.x);
    auto lamp = createObject("shadow camera");
    auto& shadowCamera = lamp->addComponent<engine::Camera>();
    auto host = createObject("shadow");
    auto& shadow = host->addComponent<ProjectorShadow>();
    shadow.shadowSize = size;
    shadow.shadowCamera = &shadowCamera;
    const size_t before = engine::RenderTargets::liveCount();
    steps(2);
    EXPECT_EQ(engine::RenderTargets::liveCount(), before);
    EXPECT_FALSE(shadow.shadowTexture);
    EXPECT_EQ(shadowCamera.renderCount(), 0u);
    EXPECT_TRUE(shadowCamera.enabled());
    engine::destroy(host);
    step();
  }
}

}  // namespace
}  // namespace harbor
