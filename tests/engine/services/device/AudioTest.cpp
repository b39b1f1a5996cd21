/*
 * Checks the audio engine that makes no sound, the one that plays through SDL, and the factory
 * that falls back to the first when no device opens. The silent engine is judged by its state and
 * its list of calls. The SDL engine plays a wave file generated here. SDL_AUDIODRIVER picks the
 * driver, so it is set before a device is opened and removed afterwards to keep it from reaching
 * other tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "ZipFixture.h"
#include "engine/services/SdlAudioEngine.h"
#include "engine/services/SilentAudioEngine.h"

namespace {

using engine::SilentAudioEngine;

TEST(SilentAudioEngine, FollowsTheMusicChannelAndRecordsEveryCall) {
  SilentAudioEngine audio;
  audio.pauseBackgroundMusic();
  audio.resumeBackgroundMusic();
  EXPECT_FALSE(audio.isBackgroundMusicPlaying()) << "resume with nothing paused must not start music";

  audio.playBackgroundMusic("music/lobby.mp3", true);
  audio.pauseBackgroundMusic();
  EXPECT_FALSE(audio.isBackgroundMusicPlaying());
  EXPECT_TRUE(audio.isBackgroundMusicPaused());
  audio.resumeBackgroundMusic();
  EXPECT_TRUE(audio.isBackgroundMusicPlaying());

  audio.playBackgroundMusic("music/table.mp3", false);
  EXPECT_EQ(audio.currentMusic(), "music/table.mp3");
  EXPECT_FALSE(audio.isMusicLooping());
  audio.stopBackgroundMusic();
  EXPECT_FALSE(audio.isBackgroundMusicPlaying());
  audio.resumeBackgroundMusic();
  EXPECT_FALSE(audio.isBackgroundMusicPlaying()) << "resume after stop";

  // The two plays may run in either order, but both log the same text, so the list below holds
  // either way.
  EXPECT_NE(audio.playEffect("sound/click_soft.mp3"), audio.playEffect("sound/click_soft.mp3"));
  audio.stopAllEffects();
  // Volumes are limited to the range 0 to 1, and the log shows the limited value: 2.0 becomes 1.00
  // and -0.5 becomes 0.00.
  audio.setEffectsVolume(2.0f);
  audio.setBackgroundMusicVolume(-0.5f);
  EXPECT_EQ(audio.getEffectsVolume(), 1.0f);
  EXPECT_EQ(audio.getBackgroundMusicVolume(), 0.0f);

  // Calls without effect, such as resuming after a stop, are listed as well, while the queries
  // made above leave no entry.
  const std::vector<std::string> expected = {
      "pauseBackgroundMusic",
      "resumeBackgroundMusic",
      "playBackgroundMusic music/lobby.mp3 loop",
      "pauseBackgroundMusic",
      "resumeBackgroundMusic",
      "playBackgroundMusic music/table.mp3 once",
      "stopBackgroundMusic",
      "resumeBackgroundMusic",
      "playEffect sound/click_soft.mp3",
      "playEffect sound/click_soft.mp3",
      "stopAllEffects",
      "setEffectsVolume 1.00",
      "setBackgroundMusicVolume 0.00",
  };
  EXPECT_EQ(audio.calls(), expected);
}

TEST(AudioEngine, PlaysSilentlyWhenNoDeviceOpens) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  const auto audio = engine::AudioEngine::create();
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_NE(dynamic_cast<SilentAudioEngine*>(audio.get()), nullptr);
}

// Half a second of a quiet tone as 16-bit mono PCM.
std::string waveFile() {
  // 11025 samples of two bytes give 22050 bytes of data.
  const uint32_t rate = 22050, samples = rate / 2, dataBytes = samples * 2;
  std::string wav = "RIFF";
  // Appends the bytes as they lie in memory. The WAV format is little-endian, so this relies on a
  // little-endian machine.
  const auto put32 = [&](uint32_t v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
  const auto put16 = [&](uint16_t v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
  // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining headers plus 22050 of
  // data.
  put32(36 + dataBytes);
  wav += "WAVEfmt ";
  // A format chunk of 16 bytes: PCM, one channel, the sample rate, 44100 bytes per second, 2 bytes
  // per frame, 16 bits per sample.
  put32(16), put16(1), put16(1), put32(rate), put32(rate * 2), put16(2), put16(16);
  wav += "data";
  put32(dataBytes);
  // A sawtooth from 0 to 49 * 40 = 1960 that repeats every 50 samples, which is 441 Hz.
  for (uint32_t i = 0; i < samples; ++i) put16(static_cast<uint16_t>((i % 50) * 40));
  return wav;
}

// SDL's dummy driver stands in for a sound card, so the mixer's real paths run.
class SdlAudioEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    testing_zip::writeFile(dir_.path() / "tone.wav", waveFile());
  }
  void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
  std::string resolve(const std::string& name) const { return (dir_.path() / name).string(); }

  testing_zip::TempDir dir_;
};

TEST_F(SdlAudioEngineTest, PlaysPausesResumesAndStopsTheMusic) {
  // The resolver refers to the fixture, which outlives this local engine.
  engine::SdlAudioEngine audio([this](const std::string& name) { return resolve(name); });
  ASSERT_TRUE(audio.open());
  audio.playBackgroundMusic("tone.wav", true);
  EXPECT_TRUE(audio.isBackgroundMusicPlaying());
  audio.pauseBackgroundMusic();
  EXPECT_FALSE(audio.isBackgroundMusicPlaying());
  audio.resumeBackgroundMusic();
  EXPECT_TRUE(audio.isBackgroundMusicPlaying());
  audio.playBackgroundMusic("missing.wav", true);
  EXPECT_FALSE(audio.isBackgroundMusicPlaying()) << "a track that cannot load still replaces the old one";
  audio.playBackgroundMusic("tone.wav", false);
  audio.stopBackgroundMusic();
  EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

TEST_F(SdlAudioEngineTest, PlaysEffectsOnFreeChannels) {
  engine::SdlAudioEngine audio([this](const std::string& name) { return resolve(name); });
  ASSERT_TRUE(audio.open());
  audio.setEffectsVolume(0.5f);
  const unsigned first = audio.playEffect("tone.wav");
  const unsigned second = audio.playEffect("tone.wav");
  EXPECT_NE(first, 0u);
  EXPECT_NE(second, 0u);
  EXPECT_NE(first, second);
  // 0 is the answer for an effect that could not be played, so real ids must differ from it.
  EXPECT_EQ(audio.playEffect("missing.wav"), 0u);
  audio.stopAllEffects();
  EXPECT_EQ(audio.getEffectsVolume(), 0.5f);
}

}  // namespace
