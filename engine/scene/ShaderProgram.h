#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "engine/base/Color4F.h"
#include "engine/base/Ref.h"
#include "engine/base/Vec2.h"

namespace engine {

// A shader program as the renderer will compile it: the GLSL sources, read from the package, and
// the uniform values by name that the node owning it sets. Nothing here needs GL; the renderer
// compiles the sources on first use and uploads the uniforms whenever getUniformsVersion() moves.
class ShaderProgram : public Ref {
 public:
  static constexpr size_t kMaxSourceBytes = size_t{256} << 10;

  struct Uniform {
    enum class Type { Float, Vec2, Vec4 };
    Type type = Type::Float;
    std::array<float, 4> values{};
  };

  // Null (logged) when a source file is missing, empty or too large.
  static ShaderProgram* createWithFilenames(const std::string& vertexFile, const std::string& fragmentFile);
  static ShaderProgram* createWithSources(const std::string& vertexSource, const std::string& fragmentSource);

  const std::string& getVertexSource() const { return vertexSource_; }
  const std::string& getFragmentSource() const { return fragmentSource_; }

  void setUniformFloat(const std::string& name, float value);
  void setUniformVec2(const std::string& name, const Vec2& value);
  void setUniformVec4(const std::string& name, const Color4F& value);
  // Null when never set.
  const Uniform* getUniform(const std::string& name) const;
  const std::map<std::string, Uniform>& getUniforms() const { return uniforms_; }
  uint64_t getUniformsVersion() const { return uniformsVersion_; }

 private:
  ShaderProgram() = default;
  void setUniform(const std::string& name, Uniform::Type type, const std::array<float, 4>& values);

  std::string vertexSource_;
  std::string fragmentSource_;
  std::map<std::string, Uniform> uniforms_;
  uint64_t uniformsVersion_ = 0;
};

}  // namespace engine
