/*
 * Forwards the program's calls to the page's Module.host object, with C++ pointers used as byte
 * offsets into HEAPU8. Waiting for a frame and sleeping suspend the program until the host's
 * promise resolves; the other calls run straight through.
 */
#include "host_calls.h"

#include <emscripten.h>

// The program's stack unwinds while these wait (they are ASYNCIFY_IMPORTS).
EM_JS(void, web_wait_frame, (),
      { return Asyncify.handleAsync(function() { return Module.host.waitFrame(); }); });
EM_JS(void, web_sleep, (double ms),
      { return Asyncify.handleAsync(function() { return Module.host.sleep(ms); }); });

EM_JS(int, web_paused, (), { return Module.host.paused ? 1 : 0; });
EM_JS(void, web_refreshed, (double refresh), { Module.host.refreshed(refresh); });

EM_JS(int, web_next_key, (), { return Module.host.nextKey(); });

// Both arrays are views of the program's memory, not copies, so the host has to use them before
// the program changes it. The palette's 1024 bytes are 256 colours of 4 bytes.
EM_JS(void, web_present_indexed,
      (const std::uint8_t* indices, const std::uint8_t* palette, int width, int height), {
        Module.host.presentIndexed(HEAPU8.subarray(indices, indices + width * height),
                                   HEAPU8.subarray(palette, palette + 1024), width, height);
      });
EM_JS(void, web_present, (const std::uint8_t* rgba, int width, int height, int first, int last), {
  Module.host.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, first, last);
});

EM_JS(void, web_audio_open, (int rate, int channels, int bits),
      { Module.host.audioOpen(rate, channels, bits); });
// slice copies the bytes, because the caller refills the same buffer for its next chunk while
// these may still be queued.
EM_JS(void, web_audio_write, (const std::uint8_t* data, int bytes),
      { Module.host.audioWrite(HEAPU8.slice(data, data + bytes)); });
EM_JS(void, web_audio_close, (), { Module.host.audioClose(); });
EM_JS(double, web_audio_heard, (), { return Module.host.audioHeard(); });
EM_JS(double, web_audio_due, (), { return Module.host.audioDue(); });

EM_JS(void, web_finished, (), { Module.host.finished(); });

EM_JS(void, web_check_line, (const char* line), { Module.host.checkLine(UTF8ToString(line)); });
EM_JS(int, web_takes_lines, (), { return Module.host.checkLine ? 1 : 0; });
// Ask this before calling web_samples, which throws when the host has no samples function.
EM_JS(int, web_takes_samples, (), { return Module.host.samples ? 1 : 0; });
EM_JS(void, web_samples, (const std::uint8_t* data, int bytes),
      { Module.host.samples(HEAPU8.subarray(data, data + bytes)); });
