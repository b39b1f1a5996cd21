/*
 * Holds a pair of shader sources and the uniform values set by name, and raises a version number
 * when a value changes, so that a renderer can tell when to upload. Both ways of creating a
 * program end in createWithSources(), which refuses an empty source. The typed setters pad their
 * value to four floats with zeros and share setUniform().
 */
#include "engine/scene/ShaderProgram.h"

#include <new>

#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"

namespace engine {
namespace {

// The text in source counts only when this returns true; a file that reads well but is empty fails
// too.
bool readSource(const std::string& file, std::string& source) {
  if (!FileUtils::getInstance()->readFile(file, source, ShaderProgram::kMaxSourceBytes) || source.empty()) {
    log(LogLevel::Error, "ShaderProgram: no shader source \"%s\"", file.c_str());
    return false;
  }
  return true;
}

}  // namespace

ShaderProgram* ShaderProgram::createWithFilenames(const std::string& vertexFile, const std::string& fragmentFile) {
  std::string vertex, fragment;
  if (!readSource(vertexFile, vertex) || !readSource(fragmentFile, fragment)) return nullptr;
  return createWithSources(vertex, fragment);
}

ShaderProgram* ShaderProgram::createWithSources(const std::string& vertexSource, const std::string& fragmentSource) {
  if (vertexSource.empty() || fragmentSource.empty()) {
    log(LogLevel::Error, "ShaderProgram: a shader source is empty");
    return nullptr;
  }
  auto* program = new (std::nothrow) ShaderProgram();
  if (!program) return nullptr;
  program->vertexSource_ = vertexSource;
  program->fragmentSource_ = fragmentSource;
  program->autorelease();
  return program;
}

void ShaderProgram::setUniform(const std::string& name, Uniform::Type type, const std::array<float, 4>& values) {
  const auto [it, added] = uniforms_.try_emplace(name);
  Uniform& uniform = it->second;
  // Setting an equal value again leaves the version alone. A new name counts as a change even when
  // its value is all zeros and so equals the fresh entry's defaults.
  if (!added && uniform.type == type && uniform.values == values) return;
  uniform.type = type;
  uniform.values = values;
  ++uniformsVersion_;
}

void ShaderProgram::setUniformFloat(const std::string& name, float value) {
  setUniform(name, Uniform::Type::Float, {value, 0, 0, 0});
}

void ShaderProgram::setUniformVec2(const std::string& name, const Vec2& value) {
  setUniform(name, Uniform::Type::Vec2, {value.x, value.y, 0, 0});
}

void ShaderProgram::setUniformVec4(const std::string& name, const Color4F& value) {
  setUniform(name, Uniform::Type::Vec4, {value.r, value.g, value.b, value.a});
}

// The pointer leads into the map, whose entries stay in place as names are added, so later sets of
// the same name show through it.
const ShaderProgram::Uniform* ShaderProgram::getUniform(const std::string& name) const {
  const auto found = uniforms_.find(name);
  return found == uniforms_.end() ? nullptr : &found->second;
}

}  // namespace engine
