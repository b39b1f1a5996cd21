/*
 * Implements the device services on a Linux desktop with xdg-open, SDL, uname and the locale
 * variables.
 */
#include "engine/services/DesktopDevice.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>

#include <cstdlib>
#include <thread>

#include "engine/base/Log.h"

extern char** environ;

namespace engine {

bool DesktopDevice::openUrl(const std::string& url) {
  if (!isOpenableUrl(url)) {
    log(LogLevel::Warning, "open URL refused: not an address");
    return false;
  }
  log(LogLevel::Info, "open URL %s", url.c_str());
  // Recorded before any launch, so the list also holds addresses whose launch failed or was
  // switched off; with launching off the call returns true.
  openedUrls_.push_back(url);
  return !options_.launchUrls || launch(url);
}

// The address goes to xdg-open as one argument, with no shell in between.
bool DesktopDevice::launch(const std::string& url) const {
  std::string program = "xdg-open";
  std::string argument = url;
  // posix_spawnp takes non-const strings, hence the local copies.
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  const int error = posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ);
  if (error != 0) {
    log(LogLevel::Warning, "open URL: cannot start xdg-open (error %d)", error);
    return false;
  }
  // Waits for the child so it doesn't stay a zombie, without blocking the caller. Its exit status
  // is not looked at: true means that xdg-open started.
  std::thread([child] { waitpid(child, nullptr, 0); }).detach();
  return true;
}

void DesktopDevice::setKeepScreenOn(bool on) {
  keepScreenOn_ = on;
  // Without SDL video the wish is only stored.
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    if (on) {
      SDL_DisableScreenSaver();
    } else {
      SDL_EnableScreenSaver();
    }
  }
}

std::string DesktopDevice::systemInfo() const {
  utsname names{};
  if (uname(&names) != 0) return "Linux";
  return std::string(names.sysname) + " " + names.release + " " + names.machine;
}

std::string DesktopDevice::languageOfLocale(const std::string& locale) {
  // "de_AT@euro" is cut at index 2 and gives "de"; a name without a separator is taken whole, so
  // "C" and "POSIX" fail the length check below.
  const std::string language = locale.substr(0, locale.find_first_of("_.@"));
  if (language.size() < 2 || language.size() > 3) return "en";
  std::string code;
  for (const char c : language) {
    if (c >= 'A' && c <= 'Z') {
      code += static_cast<char>(c - 'A' + 'a');
    } else if (c >= 'a' && c <= 'z') {
      code += c;
    } else {
      return "en";
    }
  }
  return code;
}

std::string DesktopDevice::languageCode() const {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // An empty variable counts as unset. The first one with a value decides: LC_ALL=C gives "en"
    // even when LANG is de_DE.
    if (value && *value) return languageOfLocale(value);
  }
  return "en";
}

}  // namespace engine
