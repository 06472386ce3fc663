// A program run without a shell, its standard input a pipe from us, its
// standard output discarded and its standard error read back by us (it
// should print little: a full pipe would stop it).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace machine::recorder {

class ChildProcess {
 public:
  // Starts the program (found on PATH); throws std::runtime_error when it
  // cannot.
  explicit ChildProcess(const std::vector<std::string>& arguments);
  // Stops a program still running and waits for it.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Writes to its standard input; false when it no longer reads.
  bool Write(const void* data, std::size_t bytes);
  // Closes its input and waits for it to end; returns empty when it ended
  // with code 0, else what went wrong, from the last line it printed.
  std::string Wait();

 private:
  std::string name_;
  pid_t pid_ = -1;
  int input_ = -1;
  int errors_ = -1;
};

}  // namespace machine::recorder
