/*
 * Checks that a shader program is built from two source files, keeps its uniforms by name under a
 * version number, and changes how a layer is drawn. The fixture writes both source files in its
 * constructor, so they exist before a test body builds a program from them. ShadedLayer loads the
 * same two files in its init, which ties it to this fixture.
 */
#include "engine/scene/ShaderProgram.h"

#include <gtest/gtest.h>

#include <string>

#include "NodeTestSupport.h"
#include "engine/base/Create.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

using testing::NodeTest;
using Kind = testing::RecordingRenderer::Kind;

// A dark layer drawn through its own program, as the spotlight is.
class ShadedLayer : public LayerColor {
 public:
  using LayerColor::init;
  // A source that cannot be loaded makes init return false, so the layer does not go on without
  // its program and draw as a plain fill.
  bool init() override {
    if (!LayerColor::init(Color4B(0, 0, 0, 180))) return false;
    ShaderProgram* program = ShaderProgram::createWithFilenames("shaders/spot.vert", "shaders/spot.frag");
    if (!program) return false;
    program->setUniformVec2("position", Vec2(512, 384));
    program->setUniformFloat("lightSize", 150);
    setShaderProgram(program);
    return true;
  }
};

class ShaderProgramTest : public NodeTest {
 protected:
  ShaderProgramTest() {
    write("shaders/spot.vert", "void main() { gl_Position = vec4(0.0); }\n");
    write("shaders/spot.frag", "uniform vec2 position;\nuniform float lightSize;\nvoid main() {}\n");
  }
};

TEST_F(ShaderProgramTest, SourcesFromThePackageAndUniformsByName) {
  ShaderProgram* program = ShaderProgram::createWithFilenames("shaders/spot.vert", "shaders/spot.frag");
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(program->getFragmentSource(), "uniform vec2 position;\nuniform float lightSize;\nvoid main() {}\n");
  // The source declares this uniform, yet it stays unknown until a value has been set for it.
  EXPECT_EQ(program->getUniform("position"), nullptr);

  program->setUniformVec2("position", Vec2(10, 20));
  program->setUniformFloat("lightSize", 0);
  program->setUniformVec4("tint", Color4F(0.1f, 0.2f, 0.3f, 0.4f));
  const uint64_t version = program->getUniformsVersion();
  // The three calls above each count once. Setting lightSize to 0 counts too, because the name had
  // no value before.
  EXPECT_EQ(version, 3u);
  const ShaderProgram::Uniform* position = program->getUniform("position");
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(position->type, ShaderProgram::Uniform::Type::Vec2);
  EXPECT_EQ(position->values[0], 10);
  EXPECT_EQ(position->values[1], 20);
  // The colour fills the four values in the order r, g, b, a, so index 3 holds the alpha of 0.4.
  EXPECT_EQ(program->getUniform("tint")->values[3], 0.4f);

  program->setUniformFloat("lightSize", 0);  // unchanged: nothing to upload again
  EXPECT_EQ(program->getUniformsVersion(), version);
  program->setUniformFloat("lightSize", 75);
  EXPECT_EQ(program->getUniformsVersion(), version + 1);
}

TEST_F(ShaderProgramTest, MissingOrEmptySourcesGiveNull) {
  EXPECT_EQ(ShaderProgram::createWithFilenames("shaders/none.vert", "shaders/spot.frag"), nullptr);
  write("shaders/empty.frag", "");
  // The fragment file exists here but has no content, which is refused like a missing file.
  EXPECT_EQ(ShaderProgram::createWithFilenames("shaders/spot.vert", "shaders/empty.frag"), nullptr);
}

TEST_F(ShaderProgramTest, ANodeDrawsThroughItsProgram) {
  Scene* scene = director_.runEmptyScene();
  ShadedLayer* layer = engine::create<ShadedLayer>();
  ASSERT_NE(layer, nullptr);
  scene->addChild(layer);
  renderer_.render(*scene);
  // This must stop the test on failure, because the next lines index the first call.
  ASSERT_EQ(renderer_.kinds(), std::vector<Kind>{Kind::ShadedRect});
  EXPECT_EQ(renderer_.calls[0].program, layer->getShaderProgram());
  EXPECT_EQ(renderer_.calls[0].program->getUniform("lightSize")->values[0], 150);

  // Without its program the layer is a plain fill again.
  layer->setShaderProgram(nullptr);
  // Cleared so that the comparison below sees the calls of the second frame alone.
  renderer_.calls.clear();
  renderer_.render(*scene);
  EXPECT_EQ(renderer_.kinds(), std::vector<Kind>{Kind::SolidRect});
}

}  // namespace
}  // namespace engine
