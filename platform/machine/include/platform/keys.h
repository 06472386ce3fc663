// The keyboard as DOS programs read it: character codes, and the scan codes
// that follow a 0 for an extended key.
#pragma once

#include <span>

namespace machine {

inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyTab = 9;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEscape = 27;

inline constexpr int kScanHome = 0x47;
inline constexpr int kScanUp = 0x48;
inline constexpr int kScanPageUp = 0x49;
inline constexpr int kScanLeft = 0x4B;
inline constexpr int kScanRight = 0x4D;
inline constexpr int kScanEnd = 0x4F;
inline constexpr int kScanDown = 0x50;
inline constexpr int kScanPageDown = 0x51;
inline constexpr int kScanInsert = 0x52;
inline constexpr int kScanDelete = 0x53;

// One key press as the keyboard queue takes it: a character code, or the
// scan code of an extended key.
struct DosKey {
  int code;
  bool extended;
};
constexpr DosKey CharacterKey(int code) { return {code, false}; }
constexpr DosKey ExtendedKey(int scan_code) { return {scan_code, true}; }

// One row of a frontend's key table: a host key and the DOS key it types.
template <typename HostKey>
struct KeyMapping {
  HostKey host;
  DosKey dos;
};

// The DOS key the table gives the host key, or nullptr.
template <typename HostKey>
const DosKey* FindDosKey(std::span<const KeyMapping<HostKey>> table, HostKey host) {
  for (const KeyMapping<HostKey>& row : table)
    if (row.host == host) return &row.dos;
  return nullptr;
}

}  // namespace machine
