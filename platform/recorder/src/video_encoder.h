// The video of a recording: frames at the video's rate, the sound beside.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/recorder.h"
#include "video_frame.h"
#include "wav_file.h"

namespace machine::recorder {

class TaskPool;

class VideoEncoder {
 public:
  // The encoder for the options' file type, its work done by the pool's
  // workers; throws std::runtime_error when it cannot be made.
  static std::unique_ptr<VideoEncoder> Create(const VideoOptions& options, TaskPool& pool);
  virtual ~VideoEncoder() = default;

  // The next frame, one 1/fps after the one before.
  virtual void Frame(const VideoFrame& frame) = 0;
  // Where the sound goes, from the start of the run, or null when the video
  // has none.
  virtual SampleSink* sound() { return nullptr; }
  // The video starts at this time of the run; sound before it is dropped.
  virtual void Start(std::int64_t ns) { (void)ns; }
  // Frames encoded so far; the encoding may lag behind the frames given.
  virtual std::int64_t FramesEncoded() = 0;
  // Called on the program's thread, about ten times a second, while it
  // waits for the encoding to catch up; when it returns false the video
  // fails ("interrupted") and the waiting ends.
  void OnWait(std::function<bool()> hook) { wait_hook_ = std::move(hook); }
  // The first failure so far, or empty; may be called at any time.
  virtual std::string Error() = 0;
  // No more frames: completes the video under a temporary name. Returns
  // the first failure, or empty.
  virtual std::string Finish() = 0;
  // Gives the video its name.
  virtual std::string Commit() = 0;

 protected:
  bool Waiting() { return !wait_hook_ || wait_hook_(); }

 private:
  std::function<bool()> wait_hook_;
};

// Gives what the heaps hold free back to the system, in a process prepared
// for video (PrepareProcessForVideo): an encoder calls it when a piece's
// encoder is gone.
void ReleaseFreedMemory();

std::unique_ptr<VideoEncoder> MakeMediaEncoder(const VideoOptions& options, TaskPool& pool);
std::unique_ptr<VideoEncoder> MakeGifEncoder(const VideoOptions& options);

}  // namespace machine::recorder
