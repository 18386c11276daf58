// Replacing a user data file whole: the new content is written beside it,
// flushed, and renamed over it, so an interrupted or failed write leaves
// the old file as it was and a reader sees either file complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace lv {

// Writes `bytes` to "<path>.new" in 4096-byte blocks, flushes it and moves
// it over `path`. False (and the old file untouched) when any step fails.
// `fail_after` (tests only) makes the writes beyond that many bytes fail,
// as on a full disk.
bool write_file_whole(std::u16string_view path, std::span<const uint8_t> bytes, size_t fail_after = SIZE_MAX);

}  // namespace lv
