/*
 * Takes one key value from the page and queues at most one DOS key for it. Values below
 * kPageKeyBase are Unicode characters; the rest are offsets from it, looked up in a table.
 */
#include "web_keys.h"

#include "host_calls.h"
#include "platform/cp437.h"
#include "platform/frontend.h"
#include "platform/keys.h"

namespace machine::web {
namespace {

constexpr KeyMapping<int> kDosKeys[] = {
    {kPageEnter, CharacterKey(kKeyEnter)},       {kPageBackspace, CharacterKey(kKeyBackspace)},
    {kPageTab, CharacterKey(kKeyTab)},           {kPageArrowUp, ExtendedKey(kScanUp)},
    {kPageArrowDown, ExtendedKey(kScanDown)},    {kPageArrowLeft, ExtendedKey(kScanLeft)},
    {kPageArrowRight, ExtendedKey(kScanRight)},  {kPageHome, ExtendedKey(kScanHome)},
    {kPageEnd, ExtendedKey(kScanEnd)},           {kPagePageUp, ExtendedKey(kScanPageUp)},
    {kPagePageDown, ExtendedKey(kScanPageDown)}, {kPageInsert, ExtendedKey(kScanInsert)},
    {kPageDelete, ExtendedKey(kScanDelete)},
};

}  // namespace

bool QueueKey(int key) {
  if (key == kPageKeyBase + kPageEscape) return true;
  if (key < kPageKeyBase) {
    // A character that code page 437 lacks gives an empty result and is dropped without a sign to
    // the caller.
    if (const auto c = UnicodeToCp437(static_cast<char32_t>(key))) PushKey(*c);
  } else if (const DosKey* dos = FindDosKey<int>(kDosKeys, key - kPageKeyBase)) {
    PushKey(*dos);
  }
  return false;
}

}  // namespace machine::web
