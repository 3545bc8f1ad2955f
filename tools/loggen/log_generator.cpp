// SPDX-License-Identifier: GPL-3.0-or-later
#include "loggen/log_generator.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <utility>

namespace oribi2::loggen {
namespace {

constexpr std::string_view kBeaconDestination = "CQ";
constexpr std::string_view kStationDestination = "APRS";
constexpr std::uint8_t kControlUi = 0x03;
constexpr std::uint8_t kPidNoLayer3 = 0xF0;
constexpr std::uint8_t kBeaconType = 0x01;
constexpr std::int64_t kOrbitMs = 5'700'000;  // ~95 min low Earth orbit
// PassBuilder hands its buffer to the sink once it holds at least 65536 bytes, so every chunk
// except the last is at least that large.
constexpr std::size_t kFlushBytes = 1 << 16;

constexpr std::uint64_t kProfileSalt = 0x70726F66696C65ULL;
constexpr std::uint64_t kBeaconSalt = 0x626561636F6EULL;
constexpr std::uint64_t kEventSalt = 0x6576656E7473ULL;

// SplitMix64 step: adds the golden-ratio increment, then mixes with xor-shifts and multiplies so
// that nearby inputs give unrelated outputs.
std::uint64_t SplitMix(std::uint64_t z) {
  z += 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Nearby seeds must not give correlated mt19937 streams.
std::uint32_t StreamSeed(std::uint32_t seed, std::uint64_t salt) {
  return static_cast<std::uint32_t>(SplitMix(seed ^ salt) >> 32);
}

// Per-beacon noise. Seeding an mt19937 for every beacon would dominate the
// time of a million-beacon pass; a counter-based SplitMix64 stream keeps
// random access and is just as portable.
class NoiseStream {
 public:
  // The state depends on both the seed and the beacon index, so beacon n's noise is the same
  // whether or not earlier beacons were generated.
  NoiseStream(std::uint32_t seed, std::int64_t index)
      : state_(SplitMix(SplitMix(seed ^ kBeaconSalt) ^ static_cast<std::uint64_t>(index))) {}

  // Advances the state by a fixed odd step and returns the high half of its mix: one 32-bit draw
  // per call, as Uniform expects.
  std::uint32_t operator()() {
    state_ += 0x9E3779B97F4A7C15ULL;
    return static_cast<std::uint32_t>(SplitMix(state_) >> 32);
  }

 private:
  std::uint64_t state_;
};

// Multiply-shift instead of std::uniform_int_distribution, whose output
// differs between standard libraries. Span must fit in 32 bits.
template <typename Rng>
std::int64_t Uniform(Rng& rng, std::int64_t lo, std::int64_t hi) {
  // The range is inclusive, because a draw below 2^32 makes (draw*span)>>32 smaller than span. For
  // example, lo 0, hi 3 and draw 0x80000000 give span 4 and 0x200000000>>32 = 2. A span of at most
  // 2^32 keeps draw*span within 64 bits.
  const auto span = static_cast<std::uint64_t>(hi - lo) + 1;
  const auto draw = static_cast<std::uint64_t>(rng()) & 0xFFFFFFFFULL;
  return lo + static_cast<std::int64_t>((draw * span) >> 32);
}

// Sine of an angle in 1/65536 turn, scaled to +-32767. Fixed point Taylor
// series, so no libm differences can change a raw value.
std::int32_t Sin16(std::int64_t angle) {
  // Masking to 16 bits wraps any angle, negative ones included. For example, -0x4000 becomes
  // 0xC000, in the lower half-turn, and yields -32767.
  auto a = static_cast<std::int64_t>(static_cast<std::uint64_t>(angle) & 0xFFFF);
  std::int64_t sign = 1;
  if (a >= 0x8000) {
    sign = -1;
    a -= 0x8000;
  }
  // Folds the second quarter onto the first, so 0x6000 becomes 0x2000, leaving a in [0, 0x4000].
  if (a > 0x4000) a = 0x8000 - a;
  constexpr std::int64_t kOne = 1 << 16;
  const std::int64_t x = (a * 411775) >> 16;  // radians, Q16 (2 pi * 65536)
  const std::int64_t x2 = (x * x) >> 16;
  // Horner form of x(1 - x^2/6(1 - x^2/20(1 - x^2/42))), the series through x^7, evaluated in Q16
  // from the innermost term outward.
  std::int64_t t = kOne - x2 / 42;
  t = kOne - ((x2 * t) >> 16) / 20;
  t = kOne - ((x2 * t) >> 16) / 6;
  // At a quarter turn x is 102943, about pi/2 in Q16, and the result lands at or near full scale;
  // the min stops rounding from going past 32767.
  const std::int64_t s = (((x * t) >> 16) * 32767) >> 16;
  return static_cast<std::int32_t>(sign * std::min<std::int64_t>(s, 32767));
}

std::int32_t Cos16(std::int64_t angle) { return Sin16(angle + 0x4000); }

// amplitude * sin(angle), integer.
std::int64_t Wave(std::int64_t amplitude, std::int64_t angle) {
  return amplitude * Sin16(angle) / 32767;
}

// The spacecraft sends raw = (offset - value) / slope; everything here is in
// millionths of the unit so the rounding is exact.
std::uint16_t Raw(std::int64_t value, std::int64_t offset, std::int64_t slope) {
  // Rounds half away from zero, and a larger value gives a smaller raw. Battery example: 3'700'000
  // with offset 9'779'749 and slope 10'101 gives num 6'079'749, and (6'079'749 + 5'050) / 10'101 =
  // 602.
  const std::int64_t num = offset - value;
  const std::int64_t raw = num >= 0 ? (num + slope / 2) / slope : -((-num + slope / 2) / slope);
  // Results outside 16 bits saturate at 0 or 65535 instead of wrapping.
  return static_cast<std::uint16_t>(std::clamp<std::int64_t>(raw, 0, 0xFFFF));
}

std::uint16_t ArrayXyVoltage(std::int64_t micro_volts) {
  return Raw(micro_volts, 34'878'716, 35'843);
}
std::uint16_t ArrayXyCurrent(std::int64_t micro_ma) { return Raw(micro_ma, 695'416'728, 543'156); }
std::uint16_t ArrayZVoltage(std::int64_t micro_volts) { return Raw(micro_volts, 8'723'841, 9'124); }
std::uint16_t ArrayZCurrent(std::int64_t micro_ma) { return Raw(micro_ma, 528'509'296, 543'119); }

std::int16_t S16(std::int64_t v) {
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767));
}

void PutU8(std::vector<std::uint8_t>& f, std::uint8_t v) { f.push_back(v); }
void PutU16(std::vector<std::uint8_t>& f, std::uint16_t v) {
  f.push_back(static_cast<std::uint8_t>(v >> 8));
  f.push_back(static_cast<std::uint8_t>(v));
}
void PutU32(std::vector<std::uint8_t>& f, std::uint32_t v) {
  PutU16(f, static_cast<std::uint16_t>(v >> 16));
  PutU16(f, static_cast<std::uint16_t>(v));
}
void PutS16(std::vector<std::uint8_t>& f, std::int16_t v) {
  PutU16(f, static_cast<std::uint16_t>(v));
}

// Writes one 7-byte address: six call characters, cut at six and padded with spaces, each shifted
// left one bit, then the SSID byte.
void PutAddress(std::vector<std::uint8_t>& f, std::string_view call, int ssid, bool last) {
  for (std::size_t i = 0; i < 6; ++i) {
    const char c = i < call.size() ? call[i] : ' ';
    f.push_back(static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) << 1));
  }
  // The SSID goes in bits 1-4 over the 0x60 base, and bit 0 marks the last address. For example,
  // SSID 10 as the last address gives 0x60|0x14|0x01 = 0x75.
  f.push_back(static_cast<std::uint8_t>(0x60 | ((ssid & 0x0F) << 1) | (last ? 0x01 : 0x00)));
}

// Reserves a full beacon, since beacon frames are exactly kBeaconFrameSize: this 17-byte header
// plus a 69-byte payload.
std::vector<std::uint8_t> UiHeader(std::uint8_t command, std::string_view destination,
                                   std::string_view source, int ssid) {
  std::vector<std::uint8_t> f;
  f.reserve(kBeaconFrameSize);
  f.push_back(command);
  PutAddress(f, destination, 0, false);
  PutAddress(f, source, ssid, true);
  f.push_back(kControlUi);
  f.push_back(kPidNoLayer3);
  return f;
}

struct Station {
  std::string_view call;
  int ssid;
};

constexpr std::array<Station, 5> kStations = {{
    {"DL0ABC", 0},
    {"OZ9XYZ", 1},
    {"PA3ZZZ", 10},
    {"G4XYZ", 0},
    {"VK2ABC", 7},
}};

constexpr std::array<std::string_view, 6> kStationTexts = {
    "!5130.12N/00725.40E-PHG2360 Ground station",
    ">Oribi-2 heard, 9k6 GMSK",
    ":ORIBI2   :rx ok{01",
    "=4807.38N/01131.42E# digi",
    "!4843.50N/00221.80E_180/005g010t054r000p000P000h67b10150 WX station, "
    "running since 2011",
    ">QRV 145.825 / 435.300",
};

enum class Awkward {
  kNone,
  kSharedFend,
  kFendRun,
  kBadEscape,
  kNeedsEscaping,
  kResponseBit,
  kShort,
  kOverLong,
  kCutOff,
};

// One awkward case per beacon slot, spread over the pass; the cut-off beacon
// must be the last thing in the file.
class AwkwardPlan {
 public:
  // With 4 beacons, kCutOff goes to slot 3, kFendRun to 1 and kNeedsEscaping to 2; every other
  // case falls on slot 0 or on a taken slot and is left out. With 300 beacons the middle cases
  // land on 37, 75, 112, 150, 187, 225 and 262, and the cut-off on 299.
  AwkwardPlan(std::int64_t beacons, bool enabled) {
    if (!enabled || beacons <= 0) return;
    Add(beacons - 1, Awkward::kCutOff);
    constexpr std::array kMiddle = {
        Awkward::kSharedFend,  Awkward::kFendRun, Awkward::kBadEscape, Awkward::kNeedsEscaping,
        Awkward::kResponseBit, Awkward::kShort,   Awkward::kOverLong};
    const auto parts = static_cast<std::int64_t>(kMiddle.size()) + 1;
    for (std::size_t c = 0; c < kMiddle.size(); ++c) {
      // Slot 0 follows the leading junk, which needs the opening FEND.
      const std::int64_t slot = static_cast<std::int64_t>(c + 1) * beacons / parts;
      // A taken slot is skipped, so no two cases share one; at most eight entries are added (one
      // plus seven), which fits slots_.
      if (slot >= 1 && For(slot) == Awkward::kNone) Add(slot, kMiddle[c]);
    }
  }

  // Linear scan over at most eight entries, run once per written slot.
  Awkward For(std::int64_t slot) const {
    for (std::size_t i = 0; i < size_; ++i) {
      if (slots_[i].first == slot) return slots_[i].second;
    }
    return Awkward::kNone;
  }

 private:
  void Add(std::int64_t slot, Awkward kind) { slots_[size_++] = {slot, kind}; }

  std::array<std::pair<std::int64_t, Awkward>, 8> slots_{};
  std::size_t size_ = 0;
};

// KISS escaping turns FEND into FESC TFEND and FESC into FESC TFESC, and passes every other byte
// through; it adds no FENDs of its own.
void AppendEscaped(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> frame) {
  for (const std::uint8_t b : frame) {
    if (b == kFend) {
      out.push_back(kFesc);
      out.push_back(kTfend);
    } else if (b == kFesc) {
      out.push_back(kFesc);
      out.push_back(kTfesc);
    } else {
      out.push_back(b);
    }
  }
}

enum class FrameKind { kBeacon, kBadBeacon, kStation, kTimestamp, kJunk };

// Writes a pass slot by slot into a buffer handed to `sink` in chunks, and
// keeps count of what a KISS reader will make of it.
template <typename Sink>
class PassBuilder {
 public:
  // options_ is held by reference, and BuildPass keeps the builder only for the length of its
  // call. The profile is drawn once and shared by every slot.
  PassBuilder(const PassOptions& options, Sink& sink)
      : options_(options),
        sink_(sink),
        profile_(MakePassProfile(options.seed, options.interval_ms)),
        events_(StreamSeed(options.seed, kEventSalt)),
        plan_(options.beacons, options.awkward) {}

  // Writes the junk, then each kept slot in order, then flushes the rest even when the buffer is
  // empty. The returned counts describe what a KISS reader will see.
  PassSummary Run() {
    if (options_.awkward && options_.beacons > 0) {
      // Serial port noise before the first FEND; the reader sees it as a frame.
      constexpr std::string_view kJunk = "\r\nRX>";
      for (const char c : kJunk) buffer_.push_back(static_cast<std::uint8_t>(c));
      // The junk counts as a frame because the opening FEND of slot 0 ends it.
      Count(FrameKind::kJunk);
    }
    for (std::int64_t slot = 0; slot < options_.beacons; ++slot) {
      // Dropped slots write nothing and take no event draws, and an awkward case planned on one is
      // not written.
      if (options_.drop_every > 0 && slot % options_.drop_every == 0) continue;
      WriteSlot(slot);
      if (buffer_.size() >= kFlushBytes) Flush();
    }
    Flush();
    return summary_;
  }

 private:
  // Order within a slot: an optional FEND run, the timestamp, the beacon, then possibly one
  // station frame with its own timestamp.
  void WriteSlot(std::int64_t slot) {
    const Awkward awkward = plan_.For(slot);
    const std::int64_t slot_ms = options_.start_unix_millis + slot * options_.interval_ms;
    // kSharedFend clears open_first_, so the first frame written for this slot (the timestamp,
    // when enabled) uses the previous closing FEND as its opener.
    open_first_ = awkward != Awkward::kSharedFend;
    // The three extra FENDs make empty runs, which are not counted as frames.
    if (awkward == Awkward::kFendRun) buffer_.insert(buffer_.end(), 3, kFend);

    BeaconFields fields = PlausibleBeacon(profile_, slot);
    if (awkward == Awkward::kNeedsEscaping) {
      // Puts FEND and FESC bytes into the payload so that both escape forms appear; gyro_x adds a
      // second FEND.
      fields.heap_free = 0x0000C0DB;
      fields.gyro_x = 0x00C0;
    }
    std::vector<std::uint8_t> frame = awkward == Awkward::kResponseBit
                                          ? BeaconFrame(fields, kSpacecraftCall, 1)
                                          : BeaconFrame(fields);
    // Byte 14 ends the source address (command byte plus two 7-byte addresses) and holds its SSID;
    // bit 7 there is the command/response bit.
    if (awkward == Awkward::kResponseBit) frame[14] |= 0x80;
    // 40 bytes is below kBeaconFrameSize, so this beacon is counted as written but not accepted.
    if (awkward == Awkward::kShort) frame.resize(40);
    if (awkward == Awkward::kOverLong) {
      // Pads to 600 bytes with printable filler cycling through 0x20..0x7E; the frame still counts
      // as accepted.
      for (std::size_t i = frame.size(); i < 600; ++i) {
        frame.push_back(static_cast<std::uint8_t>(0x20 + i % 0x5F));
      }
    }

    // Reception lags the beacon time a little, always before any station frame.
    const std::int64_t jitter =
        Uniform(events_, options_.interval_ms / 50, options_.interval_ms / 25);
    // The jitter is drawn whether or not timestamps are on, so later event draws stay the same
    // either way. At 10 s intervals it is 200 to 400 ms, below the station offset's 1000 ms
    // minimum.
    if (options_.timestamps) Emit(TimestampFrame(slot_ms + jitter), FrameKind::kTimestamp);
    ++summary_.beacons_written;
    // The cut-off beacon is opened and escaped but never closed and never counted as a frame.
    // Returning here also keeps a station frame from following it.
    if (awkward == Awkward::kCutOff) {
      OpenFrame();
      AppendEscaped(buffer_, frame);
      return;
    }
    // Inserts FESC followed by 'A', which is neither TFEND nor TFESC, after the first 40 bytes,
    // then closes the frame as usual.
    if (awkward == Awkward::kBadEscape) {
      OpenFrame();
      AppendEscaped(buffer_, std::span(frame).first(40));
      buffer_.push_back(kFesc);
      buffer_.push_back('A');
      AppendEscaped(buffer_, std::span(frame).subspan(40));
      buffer_.push_back(kFend);
      Count(FrameKind::kBadBeacon);
    } else {
      Emit(frame, awkward == Awkward::kShort ? FrameKind::kBadBeacon : FrameKind::kBeacon);
    }

    // Other stations share the channel now and then.
    if (options_.other_stations && Uniform(events_, 0, 3) == 0) {
      const Station& station =
          kStations[static_cast<std::size_t>(Uniform(events_, 0, kStations.size() - 1))];
      const std::string_view text =
          kStationTexts[static_cast<std::size_t>(Uniform(events_, 0, kStationTexts.size() - 1))];
      const std::int64_t offset =
          Uniform(events_, options_.interval_ms / 10, options_.interval_ms * 9 / 10);
      if (options_.timestamps) Emit(TimestampFrame(slot_ms + offset), FrameKind::kTimestamp);
      Emit(StationFrame(station.call, station.ssid, text), FrameKind::kStation);
    }
  }

  // Writes the opening FEND unless the slot asked to share the previous one; frames after it open
  // normally.
  void OpenFrame() {
    if (open_first_) buffer_.push_back(kFend);
    open_first_ = true;
  }

  void Emit(std::span<const std::uint8_t> frame, FrameKind kind) {
    OpenFrame();
    AppendEscaped(buffer_, frame);
    buffer_.push_back(kFend);
    Count(kind);
  }

  void Count(FrameKind kind) {
    ++summary_.frames;
    switch (kind) {
      case FrameKind::kBeacon:
        ++summary_.beacons_accepted;
        break;
      case FrameKind::kBadBeacon:
        break;
      case FrameKind::kStation:
        ++summary_.station_frames;
        break;
      case FrameKind::kTimestamp:
        ++summary_.timestamp_frames;
        break;
      case FrameKind::kJunk:
        ++summary_.junk_frames;
        break;
    }
  }

  // Adds the chunk to bytes before handing it on, so bytes equals everything the sink received.
  void Flush() {
    summary_.bytes += buffer_.size();
    sink_(std::span<const std::uint8_t>(buffer_));
    buffer_.clear();
  }

  const PassOptions& options_;
  Sink& sink_;
  PassProfile profile_;
  std::mt19937 events_;
  AwkwardPlan plan_;
  std::vector<std::uint8_t> buffer_;
  PassSummary summary_;
  bool open_first_ = true;
};

template <typename Sink>
PassSummary BuildPass(const PassOptions& options, Sink& sink) {
  return PassBuilder<Sink>(options, sink).Run();
}

}  // namespace

PassProfile MakePassProfile(std::uint32_t seed, std::int64_t interval_ms) {
  std::mt19937 rng(StreamSeed(seed, kProfileSalt));
  PassProfile p;
  p.seed = seed;
  p.interval_ms = interval_ms;
  // Boot tick count between one hour and 40 days; the span stays below 2^32, as Uniform needs.
  p.boot_ticks_ms = static_cast<std::uint64_t>(Uniform(rng, 3'600'000, 3'456'000'000));
  p.mode = static_cast<std::uint8_t>(Uniform(rng, 1, 3));
  p.low_voltage_count = static_cast<std::uint16_t>(Uniform(rng, 0, 4));
  p.seq_base = static_cast<std::uint32_t>(Uniform(rng, 100, 20'000));
  p.spin_mdeg_per_s = static_cast<std::int32_t>(Uniform(rng, 500, 1500));
  // One profile in four spins the other way.
  if (Uniform(rng, 0, 3) == 0) p.spin_mdeg_per_s = -p.spin_mdeg_per_s;
  p.spin_phase = static_cast<std::uint16_t>(Uniform(rng, 0, 0xFFFF));
  p.orbit_phase = static_cast<std::uint16_t>(Uniform(rng, 0, 0xFFFF));
  p.heap_base = static_cast<std::uint32_t>(Uniform(rng, 46'000, 52'000));
  return p;
}

BeaconFields PlausibleBeacon(std::uint32_t seed, std::int64_t index) {
  return PlausibleBeacon(MakePassProfile(seed), index);
}

BeaconFields PlausibleBeacon(const PassProfile& p, std::int64_t index) {
  NoiseStream rng(p.seed, index);
  auto noise = [&rng](std::int64_t amplitude) { return Uniform(rng, -amplitude, amplitude); };

  // Time comes from the index alone. At the default 10 s interval, index 570 gives 5'700'000 ms,
  // one full orbit, and the orbit angle returns to orbit_phase. In sunlit, -14746 is about 0.45 of
  // full scale, so shadow is where the orbit's sine falls below that.
  const std::int64_t t_ms = index * p.interval_ms;
  const std::uint64_t ticks = p.boot_ticks_ms + static_cast<std::uint64_t>(t_ms);
  const std::int64_t orbit = p.orbit_phase + (t_ms % kOrbitMs) * 65536 / kOrbitMs;
  // Milliseconds times mdeg/s gives millionths of a degree, so 360'000'000 is one turn. For
  // example, 1000 mdeg/s over 10'000 ms is 10 degrees, which is 1820 units of 1/65536 turn. A
  // negative spin gives a negative angle, which Sin16 wraps.
  const std::int64_t spin_mdeg = (t_ms * p.spin_mdeg_per_s) % 360'000'000;
  const std::int64_t spin = p.spin_phase + spin_mdeg * 65536 / 360'000'000;
  // About a third of the orbit is in the Earth's shadow.
  const bool sunlit = Sin16(orbit) > -14746;

  BeaconFields f;
  f.tickcount_hi = static_cast<std::uint32_t>(ticks >> 32);
  f.tickcount_low = static_cast<std::uint32_t>(ticks);
  f.current_mode = p.mode;
  f.heap_free = static_cast<std::uint32_t>(p.heap_base + Wave(1500, 3 * orbit) + noise(256));
  f.low_voltage_count = p.low_voltage_count;
  // Charges in sunlight; the voltage trails the sun a little.
  f.battery_voltage =
      Raw(3'700'000 + Wave(80'000, orbit - 0x1000) + noise(3000), 9'779'749, 10'101);

  // The sun is fixed while the body spins about Z: side panels see it in
  // turn, Z+ at a constant slant. In shadow the currents are noise around 0.
  auto side = [&](std::int64_t panel_angle) -> std::int64_t {
    // Cosine of the angle between the sun and the panel, clipped at zero for panels facing away
    // and scaled by 30146/32767, about 0.92.
    return sunlit ? std::max<std::int64_t>(0, Cos16(-spin - panel_angle)) * 30146 / 32767 : 0;
  };
  // Full illumination (32767) gives 165'000'000, plus up to 4'000'000 of noise either way.
  auto current = [&](std::int64_t illum) { return illum * 165'000'000 / 32767 + noise(4'000'000); };
  auto voltage = [&](std::int64_t illum) {
    // Saturates once 4*illum reaches 32767, about a quarter of full light. So the constant Z+
    // illumination of 12780 gives 4'900'000 plus noise.
    return 150'000 + std::min<std::int64_t>(32767, 4 * illum) * 4'750'000 / 32767 + noise(20'000);
  };
  const std::int64_t x_plus = side(0), y_plus = side(0x4000);
  const std::int64_t x_minus = side(0x8000), y_minus = side(0xC000);
  const std::int64_t z_plus = sunlit ? 12780 : 0;
  f.array_x_voltage = ArrayXyVoltage(voltage(std::max(x_plus, x_minus)));
  f.array_x_plus_current = ArrayXyCurrent(current(x_plus));
  f.array_x_minus_current = ArrayXyCurrent(current(x_minus));
  f.array_y_voltage = ArrayXyVoltage(voltage(std::max(y_plus, y_minus)));
  f.array_y_plus_current = ArrayXyCurrent(current(y_plus));
  f.array_y_minus_current = ArrayXyCurrent(current(y_minus));
  f.array_z_voltage = ArrayZVoltage(voltage(z_plus));
  f.array_z_plus_current = ArrayZCurrent(current(z_plus));
  // This model has no light on Z-, so its current is noise alone.
  f.array_z_minus_current = ArrayZCurrent(current(0));
  f.bus_3v3_current = Raw(118'000'000 + noise(6'000'000), 4'636'008'505, 5'431'053);
  f.bus_5v_current = Raw(42'000'000 + noise(4'000'000), 5'285'092'963, 5'431'194);

  f.battery_temp = S16(1800 + Wave(400, orbit - 0x2000) + noise(8));
  f.radio_temp = S16(2600 + Wave(500, orbit - 0x1800) + noise(10));
  f.imu_temp = S16(1500 + Wave(600, orbit - 0x1000) + noise(10));

  f.last_seen_seq = p.seq_base + static_cast<std::uint32_t>(index / 6);
  f.next_beacon_enabled = 1;
  f.antenna_status = 0x0F;  // all four deployed

  // Field strength swings twice per orbit; its direction in the body turns
  // with the spin, so the heading sweeps the full circle.
  const std::int64_t field_nt = 32'000 + Wave(13'000, 2 * orbit + 0x4000);
  // Field strength runs from 19'000 to 45'000 nT; 82% of it is horizontal and 57% vertical.
  // Dividing by 10 gives the 10 nT units of mag_x to mag_z.
  const std::int64_t horizontal = field_nt * 82 / 100;
  const std::int64_t heading = orbit - spin;
  f.mag_x = S16(horizontal * Cos16(heading) / 32767 / 10 + noise(6));
  f.mag_y = S16(horizontal * Sin16(heading) / 32767 / 10 + noise(6));
  f.mag_z = S16(field_nt * 57 / 100 * Sin16(orbit) / 32767 / 10 + noise(6));

  f.gyro_x = S16(Wave(25, 7 * orbit) + noise(30));
  f.gyro_y = S16(Wave(25, 7 * orbit + 0x4000) + noise(30));
  f.gyro_z = S16(p.spin_mdeg_per_s + noise(12));
  return f;
}

// Fixed field order, all big-endian: a 1-byte type, 2 spare bytes, then the fields, 69 payload
// bytes in all. With the header this is exactly kBeaconFrameSize.
std::vector<std::uint8_t> BeaconFrame(const BeaconFields& b, std::string_view source_call, int ssid,
                                      std::uint8_t command) {
  std::vector<std::uint8_t> f = UiHeader(command, kBeaconDestination, source_call, ssid);
  PutU8(f, kBeaconType);
  PutU16(f, 0);  // spare
  PutU32(f, b.tickcount_hi);
  PutU32(f, b.tickcount_low);
  PutU8(f, b.current_mode);
  PutU32(f, b.heap_free);
  PutU16(f, b.low_voltage_count);
  PutU16(f, b.battery_voltage);
  PutU16(f, b.array_x_voltage);
  PutU16(f, b.array_x_plus_current);
  PutU16(f, b.array_x_minus_current);
  PutU16(f, b.array_y_voltage);
  PutU16(f, b.array_y_plus_current);
  PutU16(f, b.array_y_minus_current);
  PutU16(f, b.array_z_voltage);
  PutU16(f, b.array_z_plus_current);
  PutU16(f, b.array_z_minus_current);
  PutU16(f, b.bus_3v3_current);
  PutU16(f, b.bus_5v_current);
  PutS16(f, b.battery_temp);
  PutS16(f, b.radio_temp);
  PutU32(f, b.last_seen_seq);
  PutU32(f, b.next_beacon_enabled);
  PutU8(f, b.antenna_status);
  PutS16(f, b.mag_x);
  PutS16(f, b.mag_y);
  PutS16(f, b.mag_z);
  PutS16(f, b.gyro_x);
  PutS16(f, b.gyro_y);
  PutS16(f, b.gyro_z);
  PutS16(f, b.imu_temp);
  return f;
}

std::vector<std::uint8_t> StationFrame(std::string_view source_call, int ssid,
                                       std::string_view info, std::uint8_t command) {
  std::vector<std::uint8_t> f = UiHeader(command, kStationDestination, source_call, ssid);
  f.insert(f.end(), info.begin(), info.end());
  return f;
}

// KISS command byte, then the time as 8 big-endian bytes: 9 bytes in all.
std::vector<std::uint8_t> TimestampFrame(std::int64_t unix_millis) {
  std::vector<std::uint8_t> f;
  f.reserve(9);
  f.push_back(kTimestampCommand);
  const auto v = static_cast<std::uint64_t>(unix_millis);
  for (int shift = 56; shift >= 0; shift -= 8) f.push_back(static_cast<std::uint8_t>(v >> shift));
  return f;
}

void AppendKissFrame(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> frame) {
  out.push_back(kFend);
  AppendEscaped(out, frame);
  out.push_back(kFend);
}

std::vector<std::uint8_t> GeneratePass(const PassOptions& options, PassSummary* summary) {
  std::vector<std::uint8_t> out;
  auto sink = [&out](std::span<const std::uint8_t> chunk) {
    out.insert(out.end(), chunk.begin(), chunk.end());
  };
  const PassSummary s = BuildPass(options, sink);
  if (summary != nullptr) *summary = s;
  return out;
}

// Writes each chunk as it arrives, so memory stays near the flush size whatever the beacon count.
PassSummary WritePass(const PassOptions& options, std::ostream& out) {
  auto sink = [&out](std::span<const std::uint8_t> chunk) {
    out.write(reinterpret_cast<const char*>(chunk.data()),
              static_cast<std::streamsize>(chunk.size()));
  };
  return BuildPass(options, sink);
}

namespace {

// The longest line gen_packets reads back whole, with a margin: it cuts one of 400 characters.
constexpr std::size_t kMonitorLineLimit = 390;
constexpr std::size_t kAddressSize = 7;
constexpr std::size_t kInfoStart = 1 + 2 * kAddressSize + 2;  // command, addresses, control, PID

// Reads a 7-byte address: each call byte shifted right one bit, padding spaces dropped, then -SSID
// if the SSID is nonzero. SSIDs 10 to 15 print as '1' plus the last digit, so PA3ZZZ with SSID 10
// gives PA3ZZZ-10.
std::string CallOf(std::span<const std::uint8_t> address) {
  std::string call;
  for (std::size_t i = 0; i < 6; ++i) {
    const char c = static_cast<char>(address[i] >> 1);
    if (c != ' ') call += c;
  }
  const int ssid = (address[6] >> 1) & 0x0F;
  if (ssid != 0) {
    call += '-';
    if (ssid >= 10) call += '1';
    call += static_cast<char>('0' + ssid % 10);
  }
  return call;
}

}  // namespace

// A frame shorter than the header, any '<' in the information field, or a line over
// kMonitorLineLimit gives an empty result.
std::string MonitorLine(std::span<const std::uint8_t> frame) {
  if (frame.size() < kInfoStart) return "";
  std::string info;
  for (const std::uint8_t b : frame.subspan(kInfoStart)) {
    if (b == '<') return "";
    if (b >= 0x20 && b < 0x7F) {
      info += static_cast<char>(b);
    } else {
      constexpr std::string_view kHex = "0123456789abcdef";
      // A non-printable byte takes six characters, so 66 of them alone pass the 390 limit.
      info += "<0x";
      info += kHex[b >> 4];
      info += kHex[b & 0x0F];
      info += '>';
    }
  }
  // The source is the second address and the destination the first, as monitor form expects.
  std::string line = CallOf(frame.subspan(1 + kAddressSize, kAddressSize)) + '>' +
                     CallOf(frame.subspan(1, kAddressSize)) + ':' + info;
  if (line.size() > kMonitorLineLimit) return "";
  return line + '\n';
}

// Uses the same profile and drop rule as WritePass, so the beacon values match that pass. Each
// beacon is rebuilt unescaped, with the default call and no awkward framing.
MonitorTextSummary WriteMonitorText(const PassOptions& options, std::ostream& out) {
  MonitorTextSummary summary;
  const PassProfile profile = MakePassProfile(options.seed, options.interval_ms);
  for (std::int64_t slot = 0; slot < options.beacons; ++slot) {
    if (options.drop_every > 0 && slot % options.drop_every == 0) continue;
    const std::string line = MonitorLine(BeaconFrame(PlausibleBeacon(profile, slot)));
    if (line.empty()) {
      ++summary.beacons_left_out;
      continue;
    }
    out << line;
    ++summary.beacons_written;
  }
  return summary;
}

}  // namespace oribi2::loggen
