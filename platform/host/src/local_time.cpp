/*
 * Splits a moment into local hours, minutes, seconds and hundredths, with the time zone left to
 * the host.
 */
#include "platform/local_time.h"

#include <ctime>

#include "platform/host_io.h"

namespace machine {

TimeOfDay LocalTimeOfDay(std::chrono::system_clock::time_point moment) {
  // Rounding down keeps the remainder positive before 1970 too: -0.25 s becomes -1 s and 75
  // hundredths.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(moment);
  const std::time_t t = std::chrono::system_clock::to_time_t(seconds);
  const std::tm local = host::LocalTime(t);
  const auto hundredths =
      std::chrono::duration_cast<std::chrono::milliseconds>(moment - seconds) / 10;
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(hundredths.count())};
}

}  // namespace machine
