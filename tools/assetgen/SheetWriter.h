#pragma once

#include <string>
#include <vector>

namespace assetgen {

struct SheetFrame {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
};

// Writes a sprite sheet's property list: one untrimmed, unrotated frame per picture, origin top-left.
class SheetWriter {
 public:
  static std::string render(const std::vector<SheetFrame>& frames, const std::string& textureFileName, int textureWidth,
                            int textureHeight);
};

}  // namespace assetgen
