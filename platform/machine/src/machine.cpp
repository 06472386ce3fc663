// Memory, video BIOS, ports, pacing and the program's lifecycle.
#include <atomic>
#include <cstring>

#include "platform/host_services.h"
#include "state.h"

namespace machine {
namespace detail {
namespace {

// Kept apart from State, so RequestQuit touches nothing but this atomic when the interrupt
// callback in run.cpp calls it.
std::atomic<bool> quit_requested{false};

// The vertical retrace pulse: two of the 449 lines of a 70 Hz frame.
constexpr std::int64_t kRetraceNs = 64'000;

}  // namespace

// The State is never destroyed, so it can still be used while static objects are torn down at
// process exit. A missing frontend is replaced here, which lets callers dereference the pointer
// unchecked.
State& S() {
  static State* state = new State;
  if (!state->frontend) state->frontend = std::make_unique<VirtualFrontend>();
  return *state;
}

void ClearText(std::uint8_t* text, std::uint8_t attribute) {
  for (int i = 0; i < kTextBytes; i += 2) {
    text[i] = ' ';
    text[i + 1] = attribute;
  }
}

// The throw unwinds to RunProgram. Once exiting is set it stays silent, so exit actions can still
// wait after a quit request without being cut short.
void CheckQuit() {
  if (quit_requested.load(std::memory_order_relaxed) && !S().exiting) throw ProgramExit{0};
}

}  // namespace detail

using detail::S;

std::uint8_t* GraphicsMemory() { return S().graphics; }
std::uint8_t* TextMemory() { return S().text; }

// Clears both screen memories whichever mode is chosen, and undoes palette changes. The DAC port
// indices and a half-written colour are left as they were.
void SetVideoMode(int mode) {
  auto& s = S();
  s.mode = mode;
  std::memset(s.graphics, 0, sizeof s.graphics);
  detail::ClearText(s.text, detail::State::kDefaultAttribute);
  s.dac = DefaultPalette();
  s.cursor_column = 0;
  s.cursor_row = 0;
}

int VideoMode() { return S().mode; }

void SetCursorPosition(int column, int row) {
  S().cursor_column = column;
  S().cursor_row = row;
}
int CursorColumn() { return S().cursor_column; }
int CursorRow() { return S().cursor_row; }

void OutPort(std::uint16_t port, std::uint8_t value) {
  auto& s = S();
  switch (port) {
    case kPortDacWriteIndex:
      s.dac_write_index = value;
      s.dac_write_component = 0;
      break;
    case kPortDacReadIndex:
      s.dac_read_index = value;
      s.dac_read_component = 0;
      break;
    case kPortDacData:
      s.dac_pending[s.dac_write_component++] = value & 0x3F;
      // A colour reaches the palette when its third component arrives, so a partly written one is
      // never shown. The index then moves on by itself and wraps from 255 to 0, which lets a
      // program send the whole palette after setting the index once.
      if (s.dac_write_component == 3) {
        std::memcpy(s.dac.rgb[s.dac_write_index], s.dac_pending, 3);
        s.dac_write_index = (s.dac_write_index + 1) & 0xFF;
        s.dac_write_component = 0;
      }
      break;
    default:
      break;
  }
}

std::uint8_t InPort(std::uint16_t port) {
  auto& s = S();
  if (port == kPortDacData) {
    // Reading has its own index and component, so it does not disturb a write in progress.
    std::uint8_t value = s.dac.rgb[s.dac_read_index][s.dac_read_component++];
    if (s.dac_read_component == 3) {
      s.dac_read_index = (s.dac_read_index + 1) & 0xFF;
      s.dac_read_component = 0;
    }
    return value;
  }
  if (port != kPortInputStatus) return 0xFF;
  // A poll that would see the same value again sleeps to the next edge.
  Frontend& fe = *s.frontend;
  std::int64_t last = fe.LastRefreshNs();
  // The pulse is the first 64,000 ns after a refresh. Polled at 10,000 ns, this reports retrace. A
  // second poll would report it again, so it waits until 64,000 ns and returns 0; a third waits
  // for the next refresh and returns retrace.
  int status = fe.NowNs() - last < detail::kRetraceNs ? kStatusRetrace : 0;
  // Programs poll this port in a tight loop. Without the waits below, such a loop would not end
  // under VirtualFrontend, whose clock moves only inside waits.
  if (status == s.last_status) {
    detail::CheckQuit();
    if (status == kStatusRetrace) {
      fe.WaitUntil(last + detail::kRetraceNs, WaitCause::kRetrace);
      status = 0;
    } else {
      fe.WaitNextRefresh(WaitCause::kRetrace);
      status = kStatusRetrace;
    }
  }
  s.last_status = status;
  return static_cast<std::uint8_t>(status);
}

const Dac& DacState() { return S().dac; }

void FrameEnd() {
  detail::CheckQuit();
  S().frontend->WaitNextRefresh(WaitCause::kFrame);
}

void WaitMilliseconds(int milliseconds) {
  detail::CheckQuit();
  if (milliseconds <= 0) return;
  Frontend& fe = *S().frontend;
  // Widened before multiplying: 3000 ms is 3,000,000,000 ns, too large for a 32-bit int.
  fe.WaitUntil(fe.NowNs() + std::int64_t{milliseconds} * 1'000'000, WaitCause::kWait);
  // A quit requested during the wait takes effect here rather than at the next wait point.
  detail::CheckQuit();
}

double ElapsedMilliseconds() { return static_cast<double>(S().frontend->NowNs()) / 1e6; }

TimeOfDay GetTimeOfDay() {
  Frontend& fe = *S().frontend;
  TimeOfDay start = fe.StartTimeOfDay();
  std::int64_t hundredths = ((start.hours * 60 + start.minutes) * 60 + start.seconds) * 100LL +
                            start.hundredths + fe.NowNs() / 10'000'000;
  // Wraps at midnight. A start of 23:59:59.50 is 8,639,950 hundredths; one second later the sum is
  // 8,640,050, which leaves 50, or 00:00:00.50.
  hundredths %= 24LL * 60 * 60 * 100;
  return {static_cast<int>(hundredths / 360000), static_cast<int>(hundredths / 6000 % 60),
          static_cast<int>(hundredths / 100 % 60), static_cast<int>(hundredths % 100)};
}

std::optional<std::string> GetEnvironment(std::string_view name) {
  auto& env = S().environment;
  // An override wins even when it holds no value, so an unset name hides both the host's variable
  // and the BLASTER default.
  if (auto it = env.find(name); it != env.end()) return it->second;
  if (std::optional<std::string> value = host_services::Environment(name)) return value;
  if (name == "BLASTER") return std::string("A220 I5 D1 H5 T6");
  return std::nullopt;
}

void SetEnvironment(std::string_view name, std::string_view value) {
  S().environment[std::string(name)] = std::string(value);
}
// Stores an empty entry instead of erasing, since erasing would let the host's value show through
// again.
void UnsetEnvironment(std::string_view name) { S().environment[std::string(name)] = std::nullopt; }

void SetNoSound(bool no_sound) { S().no_sound = no_sound; }
bool NoSound() { return S().no_sound; }

void OpenAudio(const AudioFormat& format, AudioSource source) {
  S().frontend->OpenAudio(format, std::move(source));
}
void LockAudio() { S().frontend->LockAudio(); }
void UnlockAudio() { S().frontend->UnlockAudio(); }
void CloseAudio() { S().frontend->CloseAudio(); }
void MusicStartsNow() { S().frontend->MusicStartsNow(); }

void Exit(int code) { throw ProgramExit{code}; }
// Actions run in reverse order of registration.
void AtExit(std::function<void()> action) { S().exit_actions.push_back(std::move(action)); }

void RequestQuit() { detail::quit_requested.store(true, std::memory_order_relaxed); }
bool QuitRequested() { return detail::quit_requested.load(std::memory_order_relaxed); }

void InstallFrontend(std::unique_ptr<Frontend> frontend) { S().frontend = std::move(frontend); }
Frontend& CurrentFrontend() { return *S().frontend; }

// The State is assigned in place, so pointers from GraphicsMemory and TextMemory stay valid while
// the contents return to power-on values.
void ResetMachine() {
  auto& s = S();
  s.frontend.reset();  // while the rest of the machine still stands
  s = detail::State();
  s.frontend = std::make_unique<VirtualFrontend>();
  host_services::Reset();
  detail::quit_requested.store(false);
}

// Hashes only what the current mode shows: pixels and palette, or text cells and cursor. Words are
// read in the host's byte order, so values are for comparison on one machine.
std::uint64_t ScreenFingerprint() {
  auto& s = S();
  auto mix = [](std::uint64_t h, const void* data, std::size_t bytes) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      h = (h ^ word) * 0x100000001B3ULL;
      // Multiplication carries changes upward only; the shift brings high bits back down so that
      // they affect the low ones too.
      h ^= h >> 29;
    }
    for (; i < bytes; ++i) h = (h ^ p[i]) * 0x100000001B3ULL;
    return h;
  };
  std::uint64_t h = 0xCBF29CE484222325ULL ^ static_cast<std::uint64_t>(s.mode);
  if (s.mode == kModeGraphics) {
    h = mix(h, s.graphics, sizeof s.graphics);
    h = mix(h, &s.dac, sizeof s.dac);
  } else {
    h = mix(h, s.text, sizeof s.text);
    int cursor[2] = {s.cursor_column, s.cursor_row};
    h = mix(h, cursor, sizeof cursor);
  }
  return h;
}

const char* WaitCauseName(WaitCause cause) {
  switch (cause) {
    case WaitCause::kFrame:
      return "frame";
    case WaitCause::kWait:
      return "wait";
    case WaitCause::kRetrace:
      return "retrace";
    case WaitCause::kKey:
      return "key";
    case WaitCause::kExit:
      return "exit";
  }
  return "?";
}

}  // namespace machine
