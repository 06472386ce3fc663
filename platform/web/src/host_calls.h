// The calls into the page's Module.host (platform/web/page/host.js describes it).
#pragma once

#include <cstdint>

extern "C" {

// Resolves at the browser's next animation frame.
void web_wait_frame();
// Resolves after about ms milliseconds; 0 just hands over the event loop.
void web_sleep(double ms);

// Whether the page is paused (the pause key, a hidden tab): the clock stops
// and the sound with it.
int web_paused();
// The machine's refresh of that number has begun.
void web_refreshed(double refresh);

// The next key the user pressed, or -1: a Unicode character, or
// kWebKeyBase + a WebKey.
int web_next_key();

// Shows a picture of width x height palette indices with its 256 RGBA
// colours.
void web_present_indexed(const std::uint8_t* indices, const std::uint8_t* palette, int width,
                         int height);
// Shows a picture of width x height RGBA pixels; only rows first..last-1
// changed since the last picture of that size.
void web_present(const std::uint8_t* rgba, int width, int height, int first, int last);

void web_audio_open(int rate, int channels, int bits);
// Queues samples in the opened format.
void web_audio_write(const std::uint8_t* data, int bytes);
void web_audio_close();
// The sample frame heard now, counted from the first one written since the
// open; -1 while nothing plays (no sound output, or not started).
double web_audio_heard();
// The frames the output may have taken from the queue by now (those heard
// and those on their way); samples are made that far ahead and more.
double web_audio_due();

// The program ended; its last picture stays on the page.
void web_finished();

// Checks: one checksum line; whether the host takes them (the real-time
// frontend reports its frames only then); the samples, when the host takes
// them.
void web_check_line(const char* line);
int web_takes_lines();
int web_takes_samples();
void web_samples(const std::uint8_t* data, int bytes);
}

namespace machine::web {

// Keys without a character, as web_next_key reports them (in the order of
// kSpecialKeys in page/host.js).
inline constexpr int kPageKeyBase = 0x10000;
enum PageKey {
  kPageEscape = 1,
  kPageEnter,
  kPageBackspace,
  kPageTab,
  kPageArrowUp,
  kPageArrowDown,
  kPageArrowLeft,
  kPageArrowRight,
  kPageHome,
  kPageEnd,
  kPagePageUp,
  kPagePageDown,
  kPageInsert,
  kPageDelete,
};

}  // namespace machine::web
