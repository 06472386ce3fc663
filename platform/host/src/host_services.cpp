// The host's side of the machine: its environment, its interrupts, its data
// folder.
#include "platform/host_services.h"

#include <cstdlib>

#include "platform/files.h"
#include "platform/host_io.h"

namespace machine::host_services {

std::optional<std::string> Environment(std::string_view name) {
  const std::string key(name);
  if (const char* value = std::getenv(key.c_str())) return std::string(value);
  return std::nullopt;
}

void OnInterrupt(void (*handler)(int signal)) { host::OnInterrupt(handler); }

std::string DataFilePath(std::string_view name) {
  return host::Utf8FromPath(DefaultHostFolders().data / host::PathFromUtf8(name));
}

bool HasDataFolder() { return !DefaultHostFolders().data.empty(); }

void Reset() { SetHostFolders({}); }

}  // namespace machine::host_services
