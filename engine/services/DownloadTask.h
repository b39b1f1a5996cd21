#pragma once

#include <string>

namespace engine {

// One file download as the downloader's callbacks name it.
struct DownloadTask {
  std::string requestURL;
  std::string storagePath;
  std::string identifier;
};

}  // namespace engine
