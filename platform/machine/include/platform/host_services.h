// What the machine asks of the host it runs on, beyond its files
// (platform/file_service.h); the host half implements it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace machine::host_services {

// A variable of the host's environment, or nullopt.
std::optional<std::string> Environment(std::string_view name);

// handler runs when the user or the system asks the program to end; it gets
// the signal (SIGINT, SIGTERM, SIGHUP). It may run on another thread or in
// a signal handler: it must only set a flag.
void OnInterrupt(void (*handler)(int signal));

// The UTF-8 path of a file of that name in the data folder (the name alone
// when there is none), and whether there is one.
std::string DataFilePath(std::string_view name);
bool HasDataFolder();

// Puts the host's side of the machine back as it starts (ResetMachine):
// the folders of platform/files.h.
void Reset();

}  // namespace machine::host_services
