/*
 * Synthesises short sounds and music loops from a recipe name and its parameters. A recipe sizes
 * the sample buffer, then usually layers decaying tones and filtered noise into it by addition.
 * One normalising pass at the end sets the loudness, so gains within a recipe only matter relative
 * to each other. Noise starts from seeds fixed in the code, which makes the synthesised recipes
 * repeatable; a spoken voice depends on the external speech program instead.
 */
#include "tools/assetgen/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace assetgen {
namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
constexpr float kRate = float(Synth::kSampleRate);

class Noise {
 public:
  // Xorshift would stay at zero forever from a zero state, so the lowest bit is forced on. Seeds
  // 30 and 31 therefore give the same noise.
  explicit Noise(uint32_t seed) : state_(seed | 1) {}
  float next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Maps the low 24 bits to about -1..1: 0 gives -1 and 0xffffff gives 1.
    return (state_ & 0xffffff) / float(0x7fffff) - 1.0f;
  }

 private:
  uint32_t state_;
};

float midiToHz(float note) {
  // Note 69 is 440 Hz and 12 semitones double the frequency, so 81 gives 880.
  return 440.0f * std::pow(2.0f, (note - 69) / 12.0f);
}

std::vector<float> silence(float seconds) {
  return std::vector<float>(size_t(seconds * kRate), 0.0f);
}

// A decaying sine with a little second harmonic: bells, ticks and notes.
void addTone(std::vector<float>& out, float start, float hz, float seconds, float gain, float decay) {
  const size_t from = size_t(start * kRate), count = size_t(seconds * kRate);
  // Grows the buffer when a tone runs past its end and never shortens it; music() relies on this
  // to keep the overhang it folds back.
  if (out.size() < from + count) out.resize(from + count, 0.0f);
  for (size_t i = 0; i < count; ++i) {
    const float t = float(i) / kRate;
    // Reaches full level after 1/400 s = 2.5 ms, since an abrupt start would be heard as a click.
    const float attack = std::min(1.0f, t * 400);
    // The last factor fades the final 200 samples linearly, so a tone that has not decayed yet
    // still ends near zero.
    const float envelope = attack * std::exp(-t * decay) * std::min(1.0f, float(count - i) / 200.0f);
    out[from + i] += gain * envelope * (std::sin(kTwoPi * hz * t) + 0.3f * std::sin(kTwoPi * 2 * hz * t));
  }
}

// A band of noise shaped by two one-pole filters: clicks, clacks and swishes.
void addNoise(std::vector<float>& out, float start, float seconds, float gain, float decay, float low, float high,
              uint32_t seed) {
  Noise noise(seed);
  const size_t from = size_t(start * kRate), count = size_t(seconds * kRate);
  if (out.size() < from + count) out.resize(from + count, 0.0f);
  // The names follow the filters, not the arguments: aLow smooths away what lies above `high`, and
  // aHigh tracks what lies below `low`. Subtracting the second from the first leaves the band
  // between.
  const float aLow = 1 - std::exp(-kTwoPi * high / kRate), aHigh = 1 - std::exp(-kTwoPi * low / kRate);
  float lowPassed = 0, floor = 0;
  for (size_t i = 0; i < count; ++i) {
    const float t = float(i) / kRate;
    lowPassed += aLow * (noise.next() - lowPassed);
    floor += aHigh * (lowPassed - floor);
    const float envelope = std::min(1.0f, t * 2000) * std::exp(-t * decay);
    out[from + i] += gain * envelope * (lowPassed - floor);
  }
}

void normalise(std::vector<float>& samples, float peak = 0.85f) {
  float loudest = 0;
  for (float s : samples) loudest = std::max(loudest, std::abs(s));
  // Silence has no peak to scale by, and dividing by it would fail. Otherwise a loudest sample of
  // 1.7 with a peak of 0.85 halves everything.
  if (loudest <= 0) return;
  for (float& s : samples) s *= peak / loudest;
}

void click(const Params& p, std::vector<float>& out) {
  const float hz = p.number("freq", 2200);
  out = silence(0.06f);
  addTone(out, 0, hz, 0.05f, 0.6f, 90);
  addNoise(out, 0, 0.03f, 0.8f, 200, 1500, 8000, 7);
}

void chips(const Params& p, std::vector<float>& out) {
  const int count = p.integer("count", 3);
  out = silence(0.1f + 0.07f * count);
  for (int i = 0; i < count; ++i) {
    // Odd chips come 12 ms per index later than an even spacing would put them: the first four
    // fall at 12, 74, 112 and 198 ms, an irregular clatter.
    const float t = 0.012f + i * (0.05f + 0.012f * (i % 2));
    addNoise(out, t, 0.06f, 1.0f - 0.08f * i, 110, 2500, 9000, uint32_t(31 + i));
    addTone(out, t, 3800.0f + 420.0f * float(i % 3), 0.08f, 0.35f, 70);
  }
}

void card(const Params& p, std::vector<float>& out) {
  const float seconds = p.number("duration", 0.22f);
  out = silence(seconds);
  // Dividing by the duration gives the same fade at any length: the envelope ends at exp(-14).
  addNoise(out, 0, seconds, 1.0f, 14 / seconds, 600, 5000, 13);
  addNoise(out, seconds * 0.6f, 0.05f, 0.6f, 120, 300, 2000, 17);
}

void tick(const Params& p, std::vector<float>& out) {
  out = silence(p.number("duration", 0.12f));
  addTone(out, 0, p.number("freq", 1200), 0.1f, 0.8f, 60);
}

// Notes as MIDI numbers, spaced by `step` seconds.
void jingle(const Params& p, std::vector<float>& out) {
  const std::vector<float> notes = p.numbers("notes");
  const float step = p.number("step", 0.12f), ring = p.number("ring", 0.5f);
  // The last note starts one step before the ring begins to count, so one spare step of silence
  // follows it. Three notes with the defaults make 0.86 s, and the last one ends at 0.74 s.
  out = silence(step * float(notes.size()) + ring);
  for (size_t i = 0; i < notes.size(); ++i) {
    addTone(out, step * float(i), midiToHz(notes[i]), ring, 0.5f, 6);
    addTone(out, step * float(i), midiToHz(notes[i] + 12), ring * 0.6f, 0.15f, 9);
  }
}

void whoosh(const Params& p, std::vector<float>& out) {
  const float seconds = p.number("duration", 1.0f);
  out = silence(seconds);
  Noise noise(5);
  float state = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = float(i) / float(out.size());
    // The filter opens from 300 Hz to 3300 Hz at the middle and closes again, while the same half
    // sine shapes the volume from zero and back.
    const float cutoff = 300 + 3000 * std::sin(std::numbers::pi_v<float> * t);
    state += (1 - std::exp(-kTwoPi * cutoff / kRate)) * (noise.next() - state);
    out[i] = state * std::sin(std::numbers::pi_v<float> * t);
  }
}

// Evenly spaced clicks slowing down (a wheel's pins) or steady (looping reels).
void ratchet(const Params& p, std::vector<float>& out) {
  const float seconds = p.number("duration", 2.0f), rate = p.number("rate", 14), slow = p.number("slow", 0);
  out = silence(seconds);
  float t = 0;
  for (int i = 0; t < seconds - 0.05f; ++i) {
    addNoise(out, t, 0.03f, 0.7f, 180, 1200, 7000, uint32_t(100 + i));
    addTone(out, t, 1700, 0.03f, 0.25f, 120);
    // The gap widens as t grows: at rate 14 and slow 0.5, the halfway rate is 14 * 0.75 = 10.5
    // clicks a second. A positive rate and a slow of at most 1 keep the gap positive, which the
    // loop needs to finish.
    t += 1.0f / (rate * (1 - slow * t / seconds));
  }
  out.resize(size_t(seconds * kRate));
}

// A seamless loop: a chord progression with a bass line and a soft pulse, `bars` bars of 4 beats.
void music(const Params& p, std::vector<float>& out) {
  const float bpm = p.number("bpm", 104), beat = 60 / bpm;
  const int bars = p.integer("bars", 8);
  const std::vector<float> roots = p.numbers("roots").empty() ? std::vector<float>{57, 53, 48, 55} : p.numbers("roots");
  // Four beats a bar: 8 bars at 104 bpm are 32 beats, about 18.5 s.
  const float total = beat * 4 * float(bars);
  out = silence(total);
  for (int bar = 0; bar < bars; ++bar) {
    // Roots repeat when there are more bars than roots, so the four defaults play twice in 8 bars.
    const float root = roots[size_t(bar) % roots.size()];
    // Chords on A and E are minor, the others major. Of the default roots, 57 % 12 = 9 is minor,
    // while 53, 48 and 55 leave 5, 0 and 7.
    const bool minor = int(root) % 12 == 9 || int(root) % 12 == 4;
    const float third = minor ? 3 : 4;
    for (int b = 0; b < 4; ++b) {
      const float t = (bar * 4 + b) * beat;
      addTone(out, t, midiToHz(root - 12), beat * 0.9f, 0.35f, 3);
      for (float interval : {0.0f, third, 7.0f})
        addTone(out, t + beat * 0.5f, midiToHz(root + 12 + interval), beat * 0.45f, 0.1f, 6);
      addNoise(out, t, 0.04f, 0.15f, 90, 4000, 9000, uint32_t(bar * 4 + b));
    }
    // The four notes are rotated by the bar number, so bar 0 opens on the root and bar 1 on the
    // fifth.
    const float melody[] = {0, 7, 12, third + 12};
    for (int n = 0; n < 4; ++n)
      addTone(out, (bar * 4 + n) * beat, midiToHz(root + 24 + melody[(n + bar) % 4]), beat, 0.12f, 2.5f);
  }
  // Notes ringing past the end wrap round to the start, so that the loop has no seam.
  const size_t length = size_t(total * kRate);
  for (size_t i = length; i < out.size(); ++i) out[i - length] += out[i];
  // Cutting has to follow the fold above, which still reads the tail.
  out.resize(length);
}

void voice(const Params& p, const std::string& scratch, std::vector<float>& out) {
  // Without usable speech a short jingle stands in, so the asset still gets a sound. jingle()
  // assigns a fresh buffer, dropping whatever a failed attempt left in `out`.
  if (speak(p.text("text"), scratch, out) && !out.empty()) return;
  Params tones;
  tones.set("notes", p.text("notes", "72,76,79"));
  tones.set("step", "0.14");
  jingle(tones, out);
}

}  // namespace

// An unknown recipe returns false before the samples are touched.
bool Synth::render(std::string_view recipe, const Params& params, const std::string& scratchPath,
                   std::vector<float>& samples) {
  if (recipe == "click")
    click(params, samples);
  else if (recipe == "chips")
    chips(params, samples);
  else if (recipe == "card")
    card(params, samples);
  else if (recipe == "tick")
    tick(params, samples);
  else if (recipe == "jingle")
    jingle(params, samples);
  else if (recipe == "whoosh")
    whoosh(params, samples);
  else if (recipe == "ratchet")
    ratchet(params, samples);
  else if (recipe == "music")
    music(params, samples);
  else if (recipe == "voice")
    voice(params, scratchPath, samples);
  else
    return false;
  // `gain` is the peak to reach, not a multiplier: 0.5 puts the loudest sample at 0.5 for any
  // recipe, speech included.
  normalise(samples, params.number("gain", 0.85f));
  return true;
}

std::vector<std::string> Synth::recipes() {
  // Kept by hand in step with the chain in render(), so a new recipe has to be added in both
  // places.
  return {"card", "chips", "click", "jingle", "music", "ratchet", "tick", "voice", "whoosh"};
}

}  // namespace assetgen
