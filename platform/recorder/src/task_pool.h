// A few worker threads running independent jobs from a bounded queue, so
// that a slow consumer holds back the producer instead of filling memory.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace machine::recorder {

class TaskPool {
 public:
  // With no threads, Submit runs the job at once.
  explicit TaskPool(int threads);
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  int threads() const { return static_cast<int>(threads_.size()); }
  // Jobs are ordered by order (a frame number); they may run in any order.
  void Submit(std::function<void()> job, std::int64_t order);
  // Waits until every submitted job has run.
  void Drain();
  struct Failure {
    std::string message;  // empty when no job threw
    std::int64_t order = 0;
  };
  // The first job, by order, of those that threw so far.
  Failure FirstError();

 private:
  struct Job {
    std::function<void()> run;
    std::int64_t order;
  };
  void Work();
  void Run(const Job& job);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> queue_;
  std::size_t capacity_;
  int busy_ = 0;
  bool stopping_ = false;
  Failure error_;
  std::vector<std::thread> threads_;
};

}  // namespace machine::recorder
