/*
 * Worker threads take jobs from the front of one queue, while a single mutex and condition
 * variable carry every signal: room in the queue, work to do, and idleness. Submit blocks while
 * the queue is full, and Drain waits until it is empty with no job running. A std::exception
 * thrown by a job is kept for FirstError.
 */
#include "task_pool.h"

#include <exception>

namespace machine::recorder {

TaskPool::TaskPool(int threads)
    : capacity_(threads > 0 ? 2 * static_cast<std::size_t>(threads) : 0) {
  // Three threads allow six waiting jobs. threads_ is declared last, so the members Work uses
  // exist before a worker starts.
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

TaskPool::~TaskPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void TaskPool::Run(const Job& job) {
  try {
    job.run();
  } catch (const std::exception& e) {
    std::lock_guard lock(mutex_);
    if (error_.message.empty() || job.order < error_.order) error_ = {e.what(), job.order};
  }
}

void TaskPool::Submit(std::function<void()> job, std::int64_t order) {
  if (threads_.empty()) {
    Run({std::move(job), order});
    return;
  }
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.size() < capacity_; });
  queue_.push_back({std::move(job), order});
  lock.unlock();
  changed_.notify_all();
}

void TaskPool::Drain() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.empty() && busy_ == 0; });
}

TaskPool::Failure TaskPool::FirstError() {
  std::lock_guard lock(mutex_);
  return error_;
}

void TaskPool::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, nothing left
    Job job = std::move(queue_.front());
    queue_.pop_front();
    // Counted under the lock that emptied its place, or Drain could return with this job
    // unfinished.
    ++busy_;
    lock.unlock();
    changed_.notify_all();
    Run(job);
    lock.lock();
    --busy_;
    changed_.notify_all();
  }
}

}  // namespace machine::recorder
