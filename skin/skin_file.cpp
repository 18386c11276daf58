/*
 * Opens a skin file image held in memory and reads it in place. SkinFile::open checks the magic,
 * then a Checker walks the header, the text area, the tree of named nodes, each node record with
 * its children and every typed attribute array, refusing the image at the first check that fails.
 * Once checked, find_node, find_attribute and the value readers read the bytes at fixed offsets.
 * Each open file registers under a serial in a mutex-guarded map, so a kept serial and offset
 * become a NodeRecord again only while that file lives. An optional section table may hold a
 * source map tying record offsets to source lines, read once per file.
 */
#include "skin/skin_file.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/unicode.h"

namespace lv {

namespace sf = skin_format;

namespace {

constexpr size_t type_index(AttrType type) {
  return static_cast<size_t>(type);
}

// The open files by serial, so that a record kept by an element can be asked
// whether its file is still there.
std::mutex live_mutex;
// A function-local static, so the map exists before any SkinFile registers in it. Every use holds
// live_mutex.
std::unordered_map<uint64_t, const SkinFile*>& live_files() {
  static std::unordered_map<uint64_t, const SkinFile*> files;
  return files;
}
// Each new file takes the next serial, so a kept serial names at most one file.
std::atomic<uint64_t> next_serial{1};

}  // namespace

// Walks everything a file holds once and refuses it at the first offset,
// count or text that leaves the file.
class SkinFile::Checker {
 public:
  explicit Checker(SkinFile& file) : f_(file), size_(file.bytes_.size()) {}

  bool run(std::string& reason) {
    // The header goes first because it sets the counts that the string area and tree checks rely
    // on. The reason of the first failing step is handed out.
    if (!check_header() || !check_string_area() || !check_tree()) {
      reason = std::move(reason_);
      return false;
    }
    return true;
  }

 private:
  bool fail(std::string why) {
    reason_ = std::move(why);
    return false;
  }
  bool fail(std::string why, int64_t at) { return fail(std::move(why) + " at " + std::to_string(at)); }

  bool inside(int64_t offset, int64_t length) const {
    // The sum is taken unsigned so that a large offset plus length cannot overflow. With a 16-byte
    // file, offset 10 with length 6 fits and length 7 does not.
    return offset >= 0 && length >= 0 &&
           static_cast<uint64_t>(offset) + static_cast<uint64_t>(length) <= size_;
  }

  // Whether a zero-terminated text starts at `offset`. One backward pass over
  // the file answers every later question in constant time.
  bool text_ok(int64_t offset) {
    // terminated_[i] is true when the unit at i is zero or the text starting two bytes later is
    // terminated. Filling the table backwards means terminated_[i + 2] is ready when it is needed.
    // Example: 'A' at 0 and 0 at 2 mark offset 2, then offset 0.
    if (!inside(offset, 2)) return false;
    if (terminated_.empty()) {
      terminated_.assign(size_, 0);
      // The loop runs from size_ - 2 down to 0, so the last byte, which has no room for a unit,
      // stays unmarked.
      for (size_t i = size_ - 1; i-- > 0;) {  // i + 1 < size_
        const bool zero = f_.u16(i) == 0;
        terminated_[i] = zero || (i + 3 < size_ && terminated_[i + 2]);
      }
    }
    return terminated_[static_cast<size_t>(offset)] != 0;
  }

  bool check_header() {
    // root_ may be -1 for a file with no named nodes; check_tree then has nothing to walk.
    f_.root_ = f_.i32(sf::kRootOffset);
    const int32_t pictures = f_.i32(sf::kPictureCount);
    const int32_t fonts = f_.i32(sf::kFontCount);
    const int32_t strings = f_.i32(sf::kStringCount);
    // Counts become unsigned only after negatives are refused.
    if (pictures < 0 || fonts < 0 || strings < 0) return fail("negative count in the header");
    f_.picture_count_ = static_cast<size_t>(pictures);
    f_.font_count_ = static_cast<size_t>(fonts);
    f_.string_count_ = static_cast<size_t>(strings);
    return true;
  }

  bool check_string_area() {
    // Each picture, font and string names one text in a shared area, where the texts follow one
    // another.
    const uint64_t total = static_cast<uint64_t>(f_.picture_count_) + f_.font_count_ + f_.string_count_;
    if (total == 0) return true;
    int64_t pos = f_.i32(sf::kStringAreaOffset);
    // Every text takes at least its two-byte terminator.
    if (!inside(pos, 0) || total > (size_ - static_cast<uint64_t>(pos)) / 2)
      return fail("string area outside the file");
    // area_ gets the start offset of each text in file order.
    f_.area_.reserve(total);
    for (uint64_t i = 0; i < total; ++i) {
      // text_ok guarantees a terminator before the end, so the scan that follows stays inside the
      // bytes.
      if (!text_ok(pos)) return fail("string " + std::to_string(i) + " runs past the end of the file");
      f_.area_.push_back(static_cast<uint32_t>(pos));
      while (f_.u16(static_cast<size_t>(pos)) != 0) pos += 2;
      // Steps over the terminator to reach the next text.
      pos += 2;
    }
    return true;
  }

  bool check_tree() {
    // extents_ starts at 0 by 0 for each picture and grows as picture attributes are checked.
    f_.extents_.assign(f_.picture_count_, Extent{});
    if (f_.root_ == -1) return true;
    // The tree is walked with an explicit stack. Each entry holds two links at bytes 0 and 4, with
    // -1 for none, and its name offset at byte 8.
    std::vector<int32_t> pending = {f_.root_};
    while (!pending.empty()) {
      const int32_t entry = pending.back();
      pending.pop_back();
      if (!inside(entry, sf::kTreeEntrySize + sf::kRecordHeaderSize))
        return fail("node tree entry outside the file", entry);
      // An entry seen twice would be a cycle or a shared subtree; refusing it also makes the walk
      // end.
      if (!entries_.insert(entry).second) return fail("node tree entry reached twice", entry);
      const int32_t name = f_.i32(static_cast<size_t>(entry) + 8);
      if (!text_ok(name)) return fail("node name outside the file", entry);
      for (size_t side : {0u, 4u}) {
        const int32_t next = f_.i32(static_cast<size_t>(entry) + side);
        if (next != -1) pending.push_back(next);
      }
      // The entry's node record follows the entry directly.
      if (!check_records(static_cast<int64_t>(entry) + static_cast<int64_t>(sf::kTreeEntrySize)))
        return false;
    }
    return true;
  }

  // The record and every record below it, without recursion.
  bool check_records(int64_t top) {
    // Each pending record carries its depth, starting at 1, so kMaxDepth bounds nesting without
    // recursion.
    std::vector<std::pair<int64_t, int>> pending = {{top, 1}};
    while (!pending.empty()) {
      const auto [record, depth] = pending.back();
      pending.pop_back();
      if (depth > sf::kMaxDepth) return fail("nodes nested too deeply", record);
      if (!inside(record, sf::kRecordHeaderSize)) return fail("node record outside the file", record);
      // A record reached a second time, from another parent or from itself, is refused, which ends
      // any cycle.
      if (!records_.insert(record).second) return fail("node record reached twice", record);
      const auto base = static_cast<size_t>(record);
      // The child count sits at byte 14 of the header. The 4-byte child offsets follow the header
      // and must all fit before any of them is followed.
      const size_t children = f_.u16(base + 14);
      if (!inside(record, static_cast<int64_t>(sf::kRecordHeaderSize + 4 * children)))
        return fail("child list outside the file", record);
      for (size_t k = 0; k < children; ++k) {
        const int32_t child = f_.i32(base + sf::kRecordHeaderSize + 4 * k);
        pending.emplace_back(child, depth + 1);
      }
      if (!check_arrays(base)) return false;
    }
    return true;
  }

  bool check_arrays(size_t record) {
    for (size_t t = 0; t < sf::kAttrTypeCount; ++t) {
      // The header opens with 16-bit offsets from the record start, and type t's array runs from
      // entry t to entry t + 1. Example: begin 40 and end 80 with a 20-byte record size hold two
      // attributes.
      const size_t begin = f_.u16(record + 2 * t);
      const size_t end = f_.u16(record + 2 * t + 2);
      if (end < begin || (end - begin) % sf::kAttrRecordSize[t] != 0)
        return fail("bad " + std::string(sf::kAttrTypeName[t]) + " array bounds",
                    static_cast<int64_t>(record));
      if (!inside(static_cast<int64_t>(record + begin), static_cast<int64_t>(end - begin)))
        return fail(std::string(sf::kAttrTypeName[t]) + " array outside the file",
                    static_cast<int64_t>(record));
      for (size_t a = record + begin; a < record + end; a += sf::kAttrRecordSize[t])
        if (!check_attribute(static_cast<AttrType>(t), a)) return false;
    }
    return true;
  }

  bool check_attribute(AttrType type, size_t attr) {
    const uint16_t name = f_.u16(attr);
    // A name is a 16-bit offset, and a name shared by many attributes is checked once.
    if (!names_.contains(name)) {
      if (!text_ok(name)) return fail("attribute name outside the file", static_cast<int64_t>(attr));
      names_.insert(name);
    }
    switch (type) {
      case AttrType::font: {
        const int32_t font = f_.i32(attr + 4);
        // Font and string indices must be below their header counts so that the getters can index
        // the loaded lists.
        if (font < 0 || static_cast<size_t>(font) >= f_.font_count_)
          return fail("font index out of range", static_cast<int64_t>(attr));
        break;
      }
      case AttrType::string:
        if (f_.u16(attr + 2) >= f_.string_count_)
          return fail("string index out of range", static_cast<int64_t>(attr));
        break;
      case AttrType::picture: {
        const PictureRecord p = f_.picture_value(AttributeRef{static_cast<uint32_t>(attr)});
        if (p.picture >= f_.picture_count_)
          return fail("picture index out of range", static_cast<int64_t>(attr));
        // On each axis the coordinates must not decrease from point 0 to point 3.
        if (!(p.x0 <= p.x1 && p.x1 <= p.x2 && p.x2 <= p.x3 && p.y0 <= p.y1 && p.y1 <= p.y2 && p.y2 <= p.y3))
          return fail("picture region out of order", static_cast<int64_t>(attr));
        // The picture's extent keeps the largest x3 and y3 seen, which load_pictures compares with
        // the bitmap.
        Extent& e = f_.extents_[p.picture];
        e.width = std::max(e.width, p.x3);
        e.height = std::max(e.height, p.y3);
        break;
      }
      default:
        break;
    }
    return true;
  }

  SkinFile& f_;
  const size_t size_;
  std::string reason_;
  std::vector<uint8_t> terminated_;
  std::unordered_set<int64_t> entries_, records_;
  std::unordered_set<uint16_t> names_;
};

std::unique_ptr<SkinFile> SkinFile::open(std::vector<uint8_t> bytes, std::string* reason) {
  if (reason) reason->clear();
  // An image shorter than the header or without the magic is refused with the reason left empty;
  // only a failed check fills the reason.
  if (bytes.size() < sf::kHeaderSize) return nullptr;
  for (size_t i = 0; i < sf::kMagic.size(); ++i)
    if (sf::read_u16(bytes.data() + 2 * i) != sf::kMagic[i]) return nullptr;
  // The file registers under its serial when constructed. A refused file unregisters when the
  // unique_ptr drops it.
  std::unique_ptr<SkinFile> file(new SkinFile(std::move(bytes)));
  std::string why;
  if (!Checker(*file).run(why)) {
    if (reason) *reason = std::move(why);
    return nullptr;
  }
  return file;
}

SkinFile::SkinFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)), serial_(next_serial++) {
  const std::lock_guard lock(live_mutex);
  live_files().emplace(serial_, this);
}

SkinFile::~SkinFile() {
  const std::lock_guard lock(live_mutex);
  live_files().erase(serial_);
}

NodeRecord SkinFile::live_record(uint64_t serial, uint32_t offset) {
  const std::lock_guard lock(live_mutex);
  const auto it = live_files().find(serial);
  // A record is handed out only while its serial is still in the map; a closed file gives a null
  // record.
  return it == live_files().end() ? NodeRecord() : NodeRecord(it->second, offset);
}

std::optional<std::pair<uint32_t, uint32_t>> SkinFile::section(uint32_t tag) const {
  // Each section entry holds a tag, an offset and a size, and a zero tag ends the table. The first
  // entry with the wanted tag decides: one starting inside the header or running past the end
  // gives no section.
  for (size_t i = 0; i < sf::kMaxSections; ++i) {
    const size_t at = sf::kSectionTable + i * sf::kSectionEntrySize;
    const auto found = static_cast<uint32_t>(i32(at));
    if (found == 0) break;
    if (found != tag) continue;
    const auto offset = static_cast<uint32_t>(i32(at + 4));
    const auto size = static_cast<uint32_t>(i32(at + 8));
    if (offset < sf::kHeaderSize || static_cast<uint64_t>(offset) + size > bytes_.size()) return std::nullopt;
    return std::make_pair(offset, size);
  }
  return std::nullopt;
}

const SourceMap* SkinFile::source_map(std::string* failure) const {
  // call_once reads the map once per file, and failure is written only on that first call, so a
  // bad map is reported once however often it is asked for.
  std::call_once(map_once_, [&] {
    if (std::all_of(bytes_.begin() + sf::kSectionTable,
                    bytes_.begin() + sf::kSectionTable + sf::kMaxSections * sf::kSectionEntrySize,
                    [](uint8_t b) { return b == 0; }))
      return;  // written without sections
    const auto where = section(sf::kSourceMapTag);
    // section() gives the same answer for a missing tag and a misplaced one, so the table is
    // searched again for the tag.
    if (!where) {
      // A table naming the map outside the file; other sections are not ours to judge.
      for (size_t i = 0; i < sf::kMaxSections; ++i)
        if (static_cast<uint32_t>(i32(sf::kSectionTable + i * sf::kSectionEntrySize)) == sf::kSourceMapTag)
          map_failure_ = "the source map lies outside the file";
    } else {
      map_ = SourceMap::read(bytes_.data() + where->first, where->second, map_failure_);
    }
    if (failure) *failure = map_failure_;
  });
  return map_ ? &*map_ : nullptr;
}

std::string SourcePosition::text() const {
  return platform::to_utf8(file) + ":" + std::to_string(line);
}

std::optional<SourceMap> SourceMap::read(const uint8_t* data, size_t size, std::string& reason) {
  auto fail = [&](std::string why) -> std::optional<SourceMap> {
    reason = "source map: " + std::move(why);
    return std::nullopt;
  };
  // The header holds a version, a file count and an entry count at bytes 0, 2 and 4.
  if (size < sf::kSourceMapHeaderSize) return fail("shorter than its header");
  const uint16_t version = sf::read_u16(data);
  if (version != sf::kSourceMapVersion) return fail("version " + std::to_string(version) + " is not known");
  const size_t files = sf::read_u16(data + 2);
  const auto entries = static_cast<uint32_t>(sf::read_i32(data + 4));
  SourceMap map;
  size_t pos = sf::kSourceMapHeaderSize;
  for (size_t f = 0; f < files; ++f) {
    std::u16string name;
    // Each file name is zero-terminated UTF-16 and must end inside the section.
    for (;;) {
      if (pos + 2 > size) return fail("file name " + std::to_string(f) + " runs past the section");
      const uint16_t unit = sf::read_u16(data + pos);
      pos += 2;
      if (unit == 0) break;
      name.push_back(static_cast<char16_t>(unit));
    }
    map.files_.push_back(std::move(name));
  }
  // Entries start at the next multiple of 4: pos 13 becomes 16, and pos 16 stays.
  pos = (pos + 3) & ~size_t{3};
  // Dividing the space left avoids overflow in multiplying entries by the entry size.
  if (pos > size || entries > (size - pos) / sf::kSourceMapEntrySize)
    return fail(std::to_string(entries) + " entries do not fit the section");
  map.entries_.reserve(entries);
  for (uint32_t i = 0; i < entries; ++i, pos += sf::kSourceMapEntrySize) {
    Entry e{static_cast<uint32_t>(sf::read_i32(data + pos)),
            static_cast<uint32_t>(sf::read_i32(data + pos + 4)), sf::read_u16(data + pos + 8)};
    if (e.file >= files) return fail("entry " + std::to_string(i) + " names file " + std::to_string(e.file));
    // Entries must rise strictly by record offset so that at() can binary search them.
    if (!map.entries_.empty() && e.record <= map.entries_.back().record)
      return fail("entry " + std::to_string(i) + " is out of order");
    map.entries_.push_back(e);
  }
  return map;
}

SourcePosition SourceMap::at(uint32_t record_offset) const {
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), record_offset,
                                   [](const Entry& e, uint32_t offset) { return e.record < offset; });
  // Only an exact record offset matches; an offset falling between entries has no position.
  if (it == entries_.end() || it->record != record_offset) return {};
  return {files_[it->file], it->line};
}

std::u16string SkinFile::text_at(uint32_t offset) const {
  std::u16string text;
  for (size_t p = offset; u16(p) != 0; p += 2) text.push_back(static_cast<char16_t>(u16(p)));
  return text;
}

// Orders names by unsigned 16-bit units, with a prefix first: wanted "ab" against stored "abc"
// gives -1, and wanted "abc" against stored "ab" gives 1.
int SkinFile::compare_name(std::u16string_view wanted, uint32_t stored_offset) const {
  size_t p = stored_offset;
  for (char16_t w : wanted) {
    const uint16_t s = u16(p);
    if (s == 0) return 1;  // the stored name is a prefix of the wanted one
    if (w != s) return static_cast<uint16_t>(w) < s ? -1 : 1;
    p += 2;
  }
  return u16(p) == 0 ? 0 : -1;
}

// Descends the tree: a smaller name follows the link at byte 0, a larger one the link at byte 4.
// The record starts right after the matching entry.
NodeRecord SkinFile::find_node(std::u16string_view name) const {
  int32_t entry = root_;
  while (entry != -1) {
    const auto base = static_cast<size_t>(entry);
    const int c = compare_name(name, static_cast<uint32_t>(i32(base + 8)));
    if (c == 0) return NodeRecord(this, static_cast<uint32_t>(base + sf::kTreeEntrySize));
    entry = i32(base + (c < 0 ? 0 : 4));
  }
  return {};
}

// An in-order walk with an explicit stack: each left link is followed to its end, the entry is
// emitted, then its right link is taken, so names come out in the tree's order.
std::vector<std::pair<std::u16string, NodeRecord>> SkinFile::named_nodes() const {
  std::vector<std::pair<std::u16string, NodeRecord>> out;
  std::vector<int32_t> stack;
  int32_t entry = root_;
  while (entry != -1 || !stack.empty()) {
    while (entry != -1) {
      stack.push_back(entry);
      entry = i32(static_cast<size_t>(entry));
    }
    entry = stack.back();
    stack.pop_back();
    const auto base = static_cast<size_t>(entry);
    out.emplace_back(text_at(static_cast<uint32_t>(i32(base + 8))),
                     NodeRecord(this, static_cast<uint32_t>(base + sf::kTreeEntrySize)));
    entry = i32(base + 4);
  }
  return out;
}

uint32_t SkinFile::array_begin(NodeRecord record, AttrType type) const {
  // The array offset in the header is relative to the record.
  return record.offset_ + u16(record.offset_ + 2 * type_index(type));
}

// A binary search over the type's array that relies on the array being sorted in compare_name's
// order; a result of -1 narrows the search to the lower half.
AttributeRef SkinFile::find_attribute(NodeRecord record, AttrType type, std::u16string_view name) const {
  if (!record) return {};
  const uint32_t begin = array_begin(record, type);
  const size_t z = sf::kAttrRecordSize[type_index(type)];
  size_t lo = 0, hi = record.attribute_count(type);
  while (lo != hi) {
    const size_t mid = (lo + hi) / 2;
    const auto at = static_cast<uint32_t>(begin + mid * z);
    const int c = compare_name(name, u16(at));
    if (c == 0) return AttributeRef{at};
    if (c < 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  return {};
}

AttributeRef SkinFile::attribute(NodeRecord record, AttrType type, size_t index) const {
  // The index counts records of that type from the start of the array.
  return AttributeRef{
      static_cast<uint32_t>(array_begin(record, type) + index * sf::kAttrRecordSize[type_index(type)])};
}

std::u16string SkinFile::attribute_name(AttributeRef attr) const {
  return text_at(u16(attr.offset));
}

// Works on the UTF-8 bytes: escapes quotes and backslashes and writes each newline as \n.
std::string SkinFile::quoted(const std::u16string& text) {
  std::string out = "\"";
  for (char c : platform::to_utf8(text)) {
    if (c == '"' || c == '\\') out.push_back('\\');
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out.push_back(c);
  }
  return out + "\"";
}

std::string SkinFile::attribute_text(AttrType type, AttributeRef a) const {
  // One diagnostic line per attribute: the type, the quoted name, then the value in a form that
  // fits the type.
  std::string text =
      std::string(sf::kAttrTypeName[type_index(type)]) + " " + quoted(attribute_name(a)) + " = ";
  switch (type) {
    case AttrType::integer:
      return text + std::to_string(integer_value(a));
    case AttrType::font: {
      const auto index = static_cast<size_t>(integer_value(a));
      return text + "[" + std::to_string(index) + "] " + quoted(font_description(index));
    }
    case AttrType::point: {
      const auto [x, y] = point_value(a);
      return text + std::to_string(x) + " " + std::to_string(y);
    }
    case AttrType::string: {
      const size_t index = string_index(a);
      return text + "[" + std::to_string(index) + "] " + quoted(string(index));
    }
    case AttrType::picture: {
      const PictureRecord p = picture_value(a);
      std::string pts;
      for (int v : {p.x0, p.y0, p.x1, p.y1, p.x2, p.y2, p.x3, p.y3}) pts += " " + std::to_string(v);
      return text + "[" + std::to_string(p.picture) + "] " + quoted(picture_name(p.picture)) + " points" +
             pts + " flag " + std::to_string(p.flag);
    }
    case AttrType::color: {
      const ColorRecord c = color_value(a);
      char hex[8];
      // Red 255, green 128 and blue 0 print as #FF8000; eight bytes hold the seven characters and
      // the terminator.
      std::snprintf(hex, sizeof hex, "#%02X%02X%02X", c.red, c.green, c.blue);
      return text + hex;
    }
  }
  return text;
}

int32_t SkinFile::integer_value(AttributeRef attr) const {
  return i32(attr.offset + 4);
}

std::pair<int16_t, int16_t> SkinFile::point_value(AttributeRef attr) const {
  // The stored units are reinterpreted as signed, so 0xFFFF reads as -1.
  return {static_cast<int16_t>(u16(attr.offset + 4)), static_cast<int16_t>(u16(attr.offset + 6))};
}

uint16_t SkinFile::string_index(AttributeRef attr) const {
  return u16(attr.offset + 2);
}

PictureRecord SkinFile::picture_value(AttributeRef attr) const {
  const size_t a = attr.offset;
  PictureRecord p;
  // Eight 16-bit coordinates follow the name, then the picture index and the flag as single bytes
  // at 18 and 19.
  p.x0 = u16(a + 2), p.y0 = u16(a + 4), p.x1 = u16(a + 6), p.y1 = u16(a + 8);
  p.x2 = u16(a + 10), p.y2 = u16(a + 12), p.x3 = u16(a + 14), p.y3 = u16(a + 16);
  p.picture = bytes_[a + 18];
  p.flag = bytes_[a + 19];
  return p;
}

ColorRecord SkinFile::color_value(AttributeRef attr) const {
  const size_t a = attr.offset;
  return ColorRecord{bytes_[a + 4], bytes_[a + 5], bytes_[a + 6]};
}

size_t NodeRecord::child_count() const {
  // A null record has no children.
  return file_ ? file_->u16(offset_ + 14) : 0;
}

NodeRecord NodeRecord::child(size_t index) const {
  // The index picks one of the 4-byte child offsets that follow the header.
  return NodeRecord(file_, static_cast<uint32_t>(file_->i32(offset_ + sf::kRecordHeaderSize + 4 * index)));
}

size_t NodeRecord::attribute_count(AttrType type) const {
  if (!file_) return 0;
  const size_t t = type_index(type);
  // The attribute count of a type is the byte span between its two header offsets divided by that
  // type's record size.
  return (file_->u16(offset_ + 2 * t + 2) - file_->u16(offset_ + 2 * t)) / sf::kAttrRecordSize[t];
}

}  // namespace lv
