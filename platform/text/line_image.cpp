#include "platform/text/line_image.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <string>
#include <unordered_map>

#include "platform/text/text_engine.h"

namespace platform::text_internal {
namespace {

// The cache stays small: a screen of labels, menu items and list rows.
constexpr size_t kMaxEntries = 512;
constexpr size_t kMaxBytes = 1 << 20;
// A line larger than this is composed for one drawing and not kept.
constexpr size_t kMaxEntryBytes = 64 * 1024;

struct Placed {
  const Glyph* glyph;
  char32_t code_point;
  int x;  // pen position from the start of the line
};

bool is_space(char32_t c) {
  return c == U' ' || c == U'\t' || c == 0xA0 || c == 0x3000;
}

// Lays out `text` from pen position 0; returns the line's advance.
int layout(Font::Impl& font, std::u16string_view text, std::vector<Placed>& out) {
  out.clear();
  int pen = 0;
  uint32_t previous = 0;
  for (size_t pos = 0; pos < text.size();) {
    const CodePoint cp = decode_utf16(text, pos);
    const Glyph& g = font.glyph(cp.value);
    pen += font.kern(previous, g.index);
    out.push_back({&g, cp.value, pen});
    pen += g.advance;
    previous = g.index;
    pos += cp.units;
  }
  return pen;
}

// Cuts the laid-out line so that it and "..." fit in `max_width`, and
// appends the dots. Returns the new advance.
int apply_ellipsis(Font::Impl& font, std::vector<Placed>& line, int max_width, bool at_word) {
  const Glyph& dot = font.glyph(U'.');
  const int dots_width = 3 * dot.advance + 2 * font.kern(dot.index, dot.index);
  const int available = max_width - dots_width;
  size_t keep = 0;
  while (keep < line.size() && line[keep].x + line[keep].glyph->advance <= available) ++keep;
  if (at_word && keep < line.size() && !is_space(line[keep].code_point)) {
    size_t word_end = keep;
    while (word_end > 0 && !is_space(line[word_end - 1].code_point)) --word_end;
    if (word_end > 0) keep = word_end;  // a first word that does not fit is cut anyway
  }
  while (keep > 0 && is_space(line[keep - 1].code_point)) --keep;
  line.resize(keep);
  int pen = 0;
  uint32_t previous = 0;
  if (!line.empty()) {
    pen = line.back().x + line.back().glyph->advance;
    previous = line.back().glyph->index;
  }
  for (int i = 0; i < 3; ++i) {
    pen += font.kern(previous, dot.index);
    line.push_back({&dot, U'.', pen});
    pen += dot.advance;
    previous = dot.index;
  }
  return pen;
}

struct Box {
  int left, top, right, bottom;
  bool empty() const { return left >= right || top >= bottom; }
};

void grow(Box& r, const Box& b) {
  if (b.empty()) return;
  if (r.empty()) {
    r = b;
    return;
  }
  r = {std::min(r.left, b.left), std::min(r.top, b.top), std::max(r.right, b.right),
       std::max(r.bottom, b.bottom)};
}

// Places one source pixel (three channel values) at column x of an image
// row: where nothing was drawn yet it is copied, where something was and the
// source covers too, it is kept aside to be blended afterwards.
struct Composer {
  LineImage& image;
  int max_right = 0;  // columns at and beyond it hold nothing yet

  void put(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    if ((r | g | b) == 0) return;
    uint8_t* pr = image.coverage.data() + (static_cast<size_t>(y) * image.channels) * image.width + x;
    const size_t plane = static_cast<size_t>(image.width);
    const bool drawn = image.channels == 1 ? pr[0] != 0 : (pr[0] | pr[plane] | pr[2 * plane]) != 0;
    if (drawn) {
      image.overlaps.push_back({x, y, r, g, b});
      return;
    }
    if (image.channels == 1) {
      pr[0] = r;
    } else {
      pr[0] = r;
      pr[plane] = g;
      pr[2 * plane] = b;
    }
  }

  void glyph(const Glyph& g, int gx, int gy) {
    const size_t row_bytes = static_cast<size_t>(g.width) * g.channels;
    const size_t plane = static_cast<size_t>(image.width);
    for (int row = 0; row < g.height; ++row) {
      const uint8_t* src = g.coverage.data() + row_bytes * row;
      const int y = gy + row;
      // Columns left of max_right may hold earlier glyphs; the rest is empty.
      const int split = std::clamp(max_right - gx, 0, g.width);
      for (int col = 0; col < split; ++col) {
        const uint8_t* c = src + col * g.channels;
        if (g.channels == 1)
          put(gx + col, y, c[0], c[0], c[0]);
        else
          put(gx + col, y, c[0], c[1], c[2]);
      }
      uint8_t* dst = image.coverage.data() + (static_cast<size_t>(y) * image.channels) * plane + gx;
      if (g.channels == image.channels) {
        if (g.channels == 1) {
          std::memcpy(dst + split, src + split, static_cast<size_t>(g.width - split));
        } else {
          for (int col = split; col < g.width; ++col) {
            dst[col] = src[col * 3];
            dst[col + plane] = src[col * 3 + 1];
            dst[col + 2 * plane] = src[col * 3 + 2];
          }
        }
      } else {  // a grayscale glyph in a sub-pixel line covers all three
        for (int col = split; col < g.width; ++col) {
          dst[col] = dst[col + plane] = dst[col + 2 * plane] = src[col];
        }
      }
    }
    max_right = std::max(max_right, gx + g.width);
  }
};

// Moves the first overlap of every pixel into a second layer; what covers a
// pixel a third time stays in the overlap list.
void add_second_layer(LineImage& image) {
  const size_t plane = static_cast<size_t>(image.width);
  const size_t row_bytes = plane * image.channels;
  std::vector<uint8_t> two(row_bytes * 2 * image.height, 0);
  for (int y = 0; y < image.height; ++y)
    std::memcpy(two.data() + row_bytes * 2 * y, image.coverage.data() + row_bytes * y, row_bytes);
  image.coverage = std::move(two);
  image.layers = 2;
  std::vector<LineImage::Overlap> rest;
  for (size_t i = 0; i < image.overlaps.size(); ++i) {
    const LineImage::Overlap& o = image.overlaps[i];
    const bool first = i == 0 || image.overlaps[i - 1].x != o.x || image.overlaps[i - 1].y != o.y;
    if (!first) {
      rest.push_back(o);
      continue;
    }
    uint8_t* p = image.plane(o.y, 1, 0) + o.x;
    p[0] = o.red;
    if (image.channels == 3) {
      p[plane] = o.green;
      p[2 * plane] = o.blue;
    }
  }
  image.overlaps = std::move(rest);
}

void compose(Font::Impl& font, std::u16string_view text, Ellipsis ellipsis, int box_width, LineImage& image) {
  static std::vector<Placed> line;  // reused: drawing happens on the user-interface thread
  int advance = layout(font, text, line);
  if (ellipsis != Ellipsis::none && advance > box_width)
    advance = apply_ellipsis(font, line, box_width, ellipsis == Ellipsis::at_word);
  image = LineImage{};
  image.advance = advance;

  Box bounds{0, 0, 0, 0};
  for (const Placed& p : line) {
    const Glyph& g = *p.glyph;
    if (g.height <= 0 || g.width <= 0) continue;
    grow(bounds, {p.x + g.left, -g.top, p.x + g.left + g.width, -g.top + g.height});
    image.channels = std::max(image.channels, g.channels);
  }
  const Box underline{0, font.underline_offset, advance, font.underline_offset + font.underline_thickness};
  if (font.logical.underline) grow(bounds, underline);
  if (bounds.empty()) return;

  image.left = bounds.left;
  image.top = bounds.top;
  image.width = bounds.right - bounds.left;
  image.height = bounds.bottom - bounds.top;
  image.coverage.assign(static_cast<size_t>(image.width) * image.height * image.channels, 0);
  Composer composer{image};
  composer.max_right = 0;
  for (const Placed& p : line) {
    const Glyph& g = *p.glyph;
    if (g.height <= 0 || g.width <= 0) continue;
    composer.glyph(g, p.x + g.left - image.left, -g.top - image.top);
  }
  if (font.logical.underline && !underline.empty()) {
    for (int y = underline.top; y < underline.bottom; ++y)
      for (int x = underline.left; x < underline.right; ++x)
        composer.put(x - image.left, y - image.top, 255, 255, 255);
  }
  std::stable_sort(image.overlaps.begin(), image.overlaps.end(),
                   [](const LineImage::Overlap& a, const LineImage::Overlap& b) {
                     return a.y != b.y ? a.y < b.y : a.x < b.x;
                   });
  if (!image.overlaps.empty()) add_second_layer(image);
}

struct Key {
  uint64_t font;
  std::u16string text;
  Ellipsis ellipsis;
  int box_width;
  bool operator==(const Key&) const = default;
};

struct KeyHash {
  size_t operator()(const Key& k) const {
    size_t h = std::hash<std::u16string>()(k.text);
    h ^= std::hash<uint64_t>()(k.font) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= static_cast<size_t>(k.box_width) * 31 + static_cast<size_t>(k.ellipsis);
    return h;
  }
};

struct Entry {
  Key key;
  LineImage image;
};

class LineCache {
 public:
  LineImage& get(Font::Impl& font, std::u16string_view text, Ellipsis ellipsis, int box_width) {
    Key key{font.serial, std::u16string(text), ellipsis, ellipsis == Ellipsis::none ? 0 : box_width};
    if (auto it = index_.find(key); it != index_.end()) {
      entries_.splice(entries_.begin(), entries_, it->second);  // most recent first
      return it->second->image;
    }
    compose(font, text, ellipsis, box_width, scratch_);
    if (scratch_.bytes() > kMaxEntryBytes) return scratch_;
    scratch_.cached = true;
    entries_.push_front({std::move(key), std::move(scratch_)});
    scratch_ = LineImage{};
    index_.emplace(entries_.front().key, entries_.begin());
    bytes_ += entries_.front().image.bytes();
    make_room();
    return entries_.front().image;
  }

  // The line just used is the first; it is never dropped here.
  void resized(const LineImage& image, size_t old_bytes) {
    if (!image.cached) return;
    bytes_ = bytes_ - old_bytes + image.bytes();
    make_room();
  }

  void drop_font(uint64_t serial) {
    for (auto it = entries_.begin(); it != entries_.end();) {
      auto next = std::next(it);
      if (it->key.font == serial) erase(it);
      it = next;
    }
  }

  void clear() {
    entries_.clear();
    index_.clear();
    bytes_ = 0;
  }
  size_t entries() const { return entries_.size(); }
  size_t bytes() const { return bytes_; }

 private:
  using List = std::list<Entry>;
  void make_room() {
    while (entries_.size() > kMaxEntries || (bytes_ > kMaxBytes && entries_.size() > 1))
      erase(std::prev(entries_.end()));
  }
  void erase(List::iterator it) {
    bytes_ -= it->image.bytes();
    index_.erase(it->key);
    entries_.erase(it);
  }

  List entries_;
  std::unordered_map<Key, List::iterator, KeyHash> index_;
  size_t bytes_ = 0;
  LineImage scratch_;
};

// Never destroyed: fonts that outlive static destruction still drop their lines.
LineCache& cache() {
  static LineCache* instance = new LineCache;
  return *instance;
}

}  // namespace

LineImage& line_image(Font::Impl& font, std::u16string_view text, Ellipsis ellipsis, int box_width) {
  return cache().get(font, text, ellipsis, box_width);
}

void line_resized(const LineImage& image, size_t old_bytes) {
  cache().resized(image, old_bytes);
}

void drop_font_lines(uint64_t font_serial) {
  cache().drop_font(font_serial);
}

void clear_line_cache() {
  cache().clear();
}

size_t line_cache_entries() {
  return cache().entries();
}

size_t line_cache_bytes() {
  return cache().bytes();
}

}  // namespace platform::text_internal

namespace platform {

void forget_drawn_text() {
  text_internal::clear_line_cache();
}

}  // namespace platform
