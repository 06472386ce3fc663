// Reading the show's files: a picture into a page, a module whole, as the
// show does at each part's start.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/files.h"
#include "screen/picture.h"
#include "screen/screen.h"
#include "sound/file.h"

namespace {

// Has to run before a file is opened by its bare name, as the benchmarks below do.
void UseRunFolder() {
  machine::HostFolders folders;
  folders.data = BUMPSHOW_RUN_DIR;
  machine::SetHostFolders(folders);
}

void BM_LoadPicture(benchmark::State& state) {
  UseRunFolder();
  std::vector<std::uint8_t> page(screen::kPageBytes);
  for (auto _ : state) {
    screen::LoadPicture("image.vsp", page.data());
    // Makes the compiler assume the page is read, so its writes are not dropped.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LoadPicture);

void BM_ReadModule(benchmark::State& state) {
  UseRunFolder();
  std::vector<std::uint8_t> data;
  for (auto _ : state) {
    sound::File file;
    // Clearing keeps the capacity, so later iterations can reuse the first one's allocation.
    data.clear();
    if (file.Open("default.mod", sound::FileMode::kRead) != sound::kOk ||
        file.ReadToEnd(data, 1 << 24) != sound::kOk || file.Close() != sound::kOk)
      state.SkipWithError("cannot read default.mod");
    benchmark::DoNotOptimize(data.data());
  }
  // The size is that of the last read, taken as the same for every iteration: 10 reads of 100,000
  // bytes count as 1,000,000.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_ReadModule);

}  // namespace
