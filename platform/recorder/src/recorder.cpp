#include "platform/recorder.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "output_file.h"
#include "platform/render.h"
#include "png_file.h"
#include "task_pool.h"
#include "wav_file.h"

namespace machine {

namespace {

constexpr std::int64_t kSecondNs = 1'000'000'000;

std::string FrameStem(std::int64_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "%06" PRId64, frame);
  return name;
}

// Writes one frame's images from a copy of the screen.
void WriteGraphicsFrame(const std::filesystem::path& stem, const std::vector<std::uint8_t>& pixels,
                        const Dac& dac) {
  const Palette palette = ExpandDac(dac);
  std::uint8_t plte[256 * 3];
  for (int i = 0; i < 256; ++i) {
    plte[i * 3] = palette[i].r;
    plte[i * 3 + 1] = palette[i].g;
    plte[i * 3 + 2] = palette[i].b;
  }
  recorder::WriteIndexedPng(stem.string() + ".png", kScreenWidth, kScreenHeight, pixels, plte);
}

void WriteTextFrame(const std::filesystem::path& stem, const std::vector<std::uint8_t>& cells,
                    int cursor_column, int cursor_row, bool blink_on) {
  const std::string cells_path = stem.string() + ".cells";
  std::FILE* file = std::fopen(cells_path.c_str(), "wb");
  if (file == nullptr)
    throw std::runtime_error("cannot write " + cells_path + ": " + std::strerror(errno));
  const bool written = std::fwrite(cells.data(), 1, cells.size(), file) == cells.size();
  if (std::fclose(file) != 0 || !written)
    throw std::runtime_error("cannot write " + cells_path + ": " + std::strerror(errno));
  std::vector<std::uint8_t> rgb(kTextRgbBytes);
  RenderText({cells.data(), cursor_column, cursor_row, blink_on}, VgaFont(), rgb);
  recorder::WriteRgbPng(stem.string() + ".png", kTextPixelWidth, kTextPixelHeight, rgb);
}

}  // namespace

// The files of one recording; every failure is kept as the first error.
class RecorderFrontend::Output {
 public:
  explicit Output(const RecorderOptions& options)
      : pool_(options.image_threads), wav_path_(options.wav_path) {
    if (!options.checksums_path.empty())
      checksums_ = std::make_unique<recorder::OutputFile>(options.checksums_path);
    const std::filesystem::path& dir = options.out_dir;
    std::error_code ec;
    if (!dir.empty() && !std::filesystem::create_directories(dir, ec) && ec)
      throw std::runtime_error("cannot create " + dir.string() + ": " + ec.message());
    if (!wav_path_.empty()) wav_ = std::make_unique<recorder::WavFile>(wav_path_);
    if (!dir.empty()) {
      const std::filesystem::path manifest = dir / "frames.tsv";
      manifest_ = std::fopen(manifest.c_str(), "w");
      if (manifest_ == nullptr)
        throw std::runtime_error("cannot write " + manifest.string() + ": " + std::strerror(errno));
    }
  }

  ~Output() {
    if (manifest_ != nullptr) std::fclose(manifest_);
  }

  std::FILE* manifest() { return manifest_; }
  recorder::TaskPool& pool() { return pool_; }
  recorder::WavFile* wav() { return wav_.get(); }
  recorder::OutputFile* checksums() { return checksums_.get(); }

  void Fail(const std::string& message) {
    if (error_.empty()) error_ = message;
  }
  void FailWav() { Fail("cannot write " + wav_path_.string()); }
  // The first failure of this thread or of the image threads.
  const std::string& Error() {
    if (error_.empty()) error_ = pool_.FirstError();
    return error_;
  }

  // Completes every file; returns the first error of the whole recording.
  const std::string& Close() {
    pool_.Drain();
    if (manifest_ != nullptr) {
      if (std::ferror(manifest_) != 0 || std::fclose(manifest_) != 0)
        Fail("cannot write frames.tsv: " + std::string(std::strerror(errno)));
      manifest_ = nullptr;
    }
    if (wav_ != nullptr && !wav_->Close()) FailWav();
    if (checksums_ != nullptr) {
      checksums_->Write(std::string(kChecksumsDone) + "\n");
      if (error_.empty()) Fail(checksums_->Commit());
    }
    return Error();
  }

 private:
  recorder::TaskPool pool_;
  std::filesystem::path wav_path_;
  std::unique_ptr<recorder::WavFile> wav_;
  std::unique_ptr<recorder::OutputFile> checksums_;
  std::FILE* manifest_ = nullptr;  // opened last: nothing after it can throw
  std::string error_;
};

RecorderFrontend::RecorderFrontend(RecorderOptions options)
    : VirtualFrontend(options.start),
      options_(std::move(options)),
      output_(std::make_unique<Output>(options_)),
      report_(std::make_shared<RecorderReport>()) {}

RecorderFrontend::~RecorderFrontend() { Finish(); }

void RecorderFrontend::CheckFailure() {
  const std::string& error = output_->Error();
  if (error.empty() || failure_reported_) return;
  failure_reported_ = true;
  report_->error = error;
  std::fprintf(stderr, "%s\n", error.c_str());
  Exit(1);
}

void RecorderFrontend::OnRefresh(WaitCause cause, bool frame_end) {
  CheckFailure();
  if (selector_.AtRefresh(frame_end)) Record(cause);
}

void RecorderFrontend::Record(WaitCause cause) {
  const std::int64_t frame = report_->frames = selector_.frames();
  const std::int64_t ms = NowNs() / 1'000'000;
  const bool graphics = VideoMode() == kModeGraphics;
  if (std::FILE* manifest = output_->manifest()) {
    std::fprintf(manifest, "%" PRId64 "\t%" PRId64 "\t%s\t%s\n", frame, ms, ModeName(),
                 WaitCauseName(cause));
  }
  if (recorder::OutputFile* checksums = output_->checksums()) {
    if (!checksums->Write(ChecksumLine(frame, ms) + "\n")) output_->Fail(checksums->Close());
  }
  if (options_.out_dir.empty() || frame < options_.first_image || frame > options_.last_image)
    return;
  const std::filesystem::path stem = options_.out_dir / FrameStem(frame);
  if (graphics) {
    std::vector<std::uint8_t> pixels(GraphicsMemory(), GraphicsMemory() + kGraphicsBytes);
    output_->pool().Submit([stem, pixels = std::move(pixels), dac = DacState()] {
      WriteGraphicsFrame(stem, pixels, dac);
    });
  } else {
    std::vector<std::uint8_t> cells(TextMemory(), TextMemory() + kTextBytes);
    output_->pool().Submit(
        [stem, cells = std::move(cells), column = CursorColumn(), row = CursorRow(),
         blink = BlinkOn(RefreshCount())] { WriteTextFrame(stem, cells, column, row, blink); });
  }
}

void RecorderFrontend::OpenAudio(const AudioFormat& format, AudioSource source) {
  VirtualFrontend::OpenAudio(format, std::move(source));
  recorder::WavFile* wav = output_->wav();
  if (wav == nullptr || format.rate <= 0) return;
  if (!wav->SetFormat(format)) {
    if (wav_usable_)
      std::fprintf(stderr, "audio reopened in another format: the WAV keeps the first one\n");
    wav_usable_ = false;
    return;
  }
  wav_usable_ = true;
  // Silence up to now keeps the samples in step with the frames.
  const std::int64_t due = NowNs() * format.rate / kSecondNs;
  if (!wav->AppendSilence(due - wav->Frames())) output_->FailWav();
}

void RecorderFrontend::OnAudio(std::span<const std::uint8_t> samples) {
  recorder::WavFile* wav = output_->wav();
  if (wav == nullptr || !wav_usable_) return;
  if (!wav->Append(samples)) output_->FailWav();
  CheckFailure();
}

void RecorderFrontend::Finish() {
  if (finished_) return;
  finished_ = true;
  if (selector_.AtExit()) Record(WaitCause::kExit);
  const std::string& error = output_->Close();
  if (!error.empty() && !failure_reported_) {
    failure_reported_ = true;
    report_->error = error;
    std::fprintf(stderr, "%s\n", error.c_str());
  }
}

}  // namespace machine
