#include "base/loop_block.h"

namespace lv {
namespace {
// One user-interface thread: a plain flag.
bool blocked = false;
}  // namespace

void block_main_loop() {
  blocked = true;
}
void unblock_main_loop() {
  blocked = false;
}
bool main_loop_blocked() {
  return blocked;
}

}  // namespace lv
