// From a checked source to the bytes of a ".skin" file.
//
// File layout written here: the header; the attribute names (each stored
// once, first so that their u16 offsets reach them); the node names; the
// string area (pictures, fonts, strings); then, for every named node in name
// order, its tree entry followed by its record and the records of its
// subtree in pre-order. Indices of pictures, fonts and strings follow their
// first use in the source, so the same source always gives the same bytes.
#include <algorithm>
#include <limits>
#include <map>
#include <numeric>
#include <unordered_map>

#include "gfx/bitmap.h"
#include "platform/png.h"
#include "platform/unicode.h"
#include "tools/skinc.h"
#include "tools/skinc_source.h"

namespace skinc {

namespace sf = lv::skin_format;

namespace {

// Bytes a UTF-16 text takes with its zero terminator: "ab" takes 2 × 3 = 6.
size_t text_bytes(const std::u16string& s) {
  return 2 * (s.size() + 1);
}

// Used once per source through `run`. Its maps are keyed by the addresses of the SourceNode and
// SourceAttr objects in `src_`, which must stay in place until `run` returns.
class Compiler {
 public:
  Compiler(SkinSource& source, Diagnostics& diag, CompiledSkin& out, const CompileOptions& options)
      : src_(source), diag_(diag), out_(out), options_(options) {}

  // Any error after collecting stops the run before layout, and any error in layout stops it
  // before writing. `write` expects every picture region and every offset to exist.
  bool run() {
    check_duplicates();
    for (const SourceNode& node : src_.nodes) collect(node);
    if (!diag_.empty()) return false;
    layout();
    if (!diag_.empty()) return false;
    write();
    return true;
  }

 private:
  // `offset` is set only in `layout`. `first_line` is the line of the name's first use and is used
  // in the "too far" error.
  struct NameUse {
    size_t offset = 0;
    int first_line = 0;
  };
  // `arrays[t]` holds the node's attributes of type t. `bounds[t]` is where that array starts
  // within the record, and the last bound is the record's whole size.
  struct Record {
    size_t offset = 0;
    std::array<std::vector<const SourceAttr*>, sf::kAttrTypeCount> arrays;
    std::array<size_t, sf::kAttrTypeCount + 1> bounds{};
  };

  void error(int line, const char* code, std::string message) {
    diag_.error(src_.file, line, code, std::move(message));
  }

  void check_duplicates() {
    // Maps each top-level node name to its first line, so a repeat is reported with the line where
    // the name was first defined.
    std::map<std::u16string, int> seen;
    for (const SourceNode& node : src_.nodes) {
      const auto [it, fresh] = seen.emplace(node.name, node.line);
      if (!fresh)
        error(node.line, code::kDuplicateNode,
              "node \"" + platform::to_utf8(node.name) + "\" already defined at line " +
                  std::to_string(it->second));
    }
  }

  // Names, pictures, fonts and strings in order of first use; duplicate
  // attribute names within one type of one node.
  void collect(const SourceNode& node) {
    // The key is (type, name), so the same name may appear once under each attribute type in one
    // node.
    std::map<std::pair<lv::AttrType, std::u16string>, int> seen;
    for (const SourceAttr& a : node.attrs) {
      const auto [it, fresh] = seen.emplace(std::make_pair(a.type, a.name), a.line);
      if (!fresh)
        error(a.line, code::kDuplicateAttribute,
              std::string(sf::kAttrTypeName[static_cast<size_t>(a.type)]) + " attribute \"" +
                  platform::to_utf8(a.name) + "\" already defined at line " + std::to_string(it->second));
      // Attribute names are shared by every node and stored once. `attr_name_order_` keeps
      // first-use order, and `layout` places the names in that order.
      if (!attr_names_.contains(a.name)) {
        attr_names_.emplace(a.name, NameUse{0, a.line});
        attr_name_order_.push_back(a.name);
      }
      switch (a.type) {
        case lv::AttrType::font:
          index_of(fonts_, font_order_, a.text);
          break;
        case lv::AttrType::string:
          // Only the string that receives index `kMaxStrings` is reported. Strings after it get
          // higher indices without new errors, and the one error already stops `run`.
          if (index_of(strings_, string_order_, a.text) == sf::kMaxStrings)
            error(a.line, code::kTooManyStrings,
                  "more than " + std::to_string(sf::kMaxStrings) + " different strings");
          break;
        case lv::AttrType::picture:
          picture(a);
          break;
        default:
          break;
      }
    }
    // Recurses into children, so indices follow pre-order first use across the whole tree.
    for (const SourceNode& child : node.children) collect(child);
  }

  // A new text gets the next index and a known one keeps its old index. Texts "a", "b", "a" get 0,
  // 1, 0.
  static size_t index_of(std::map<std::u16string, size_t>& map, std::vector<std::u16string>& order,
                         const std::u16string& text) {
    const auto [it, fresh] = map.emplace(text, order.size());
    if (fresh) order.push_back(text);
    return it->second;
  }

  // Pictures are shared by file name and loaded once. A failed load still takes an index and stays
  // in `out_.pictures` as an empty 0×0 picture.
  void picture(const SourceAttr& a) {
    auto it = picture_index_.find(a.file);
    if (it == picture_index_.end()) {
      // The limit applies only when a new file would be added. Further uses of files already
      // loaded still resolve.
      if (out_.pictures.size() == sf::kMaxPictures) {
        error(a.line, code::kTooManyPictures,
              "more than " + std::to_string(sf::kMaxPictures) + " pictures (\"" + a.file +
                  "\" would be the next)");
        return;
      }
      it = picture_index_.emplace(a.file, out_.pictures.size()).first;
      out_.pictures.push_back(load_picture(a));
    }
    const Picture& pic = out_.pictures[it->second];
    // Zero width and height mark a load that already reported its error, so no region is made for
    // it.
    if (pic.width == 0 && pic.height == 0) return;  // already reported
    resolve_region(a, pic, static_cast<uint8_t>(it->second));
  }

  Picture load_picture(const SourceAttr& a) {
    Picture pic;
    // The stored name is the source name, "_" and the file name, which gives NAME_<picture> for
    // the .bmp that is written.
    pic.name = src_.name + "_" + a.file;
    const std::filesystem::path png = src_.dir / (a.file + ".png");
    platform::RgbaImage image;
    std::string why;
    if (!platform::read_png_rgba(png, image, &why)) {
      error(a.line, code::kMissingPicture, "cannot read picture " + png.string() + ": " + why);
      return pic;
    }
    if (image.width > lv::kMaxBitmapSide || image.height > lv::kMaxBitmapSide || image.width == 0 ||
        image.height == 0) {
      error(a.line, code::kMissingPicture,
            "picture " + png.string() + " must be 1 to " + std::to_string(lv::kMaxBitmapSide) +
                " pixels wide and high");
      return pic;
    }
    // Only pictures that were read and accepted become inputs, so the dependency file lists just
    // those.
    out_.inputs.push_back(png);
    pic.width = image.width;
    pic.height = image.height;
    // Each pixel takes the four RGBA bytes at 4 × i of the decoded image.
    pic.pixels.resize(static_cast<size_t>(pic.width) * static_cast<size_t>(pic.height));
    for (size_t i = 0; i < pic.pixels.size(); ++i) {
      const uint8_t* p = &image.rgba[4 * i];
      pic.pixels[i] = surface_pixel(p[0], p[1], p[2], p[3]);
    }
    return pic;
  }

  // Uses the eight points when given. Otherwise it derives them from the rectangle (or the whole
  // picture) and the left, top, right and bottom borders. For a 20×10 picture with no rect and
  // border 3 2 4 1, x is 0, 3, 16, 20 and y is 0, 2, 9, 10.
  void resolve_region(const SourceAttr& a, const Picture& pic, uint8_t index) {
    std::array<int64_t, 8> p{};  // x0 y0 x1 y1 x2 y2 x3 y3
    if (a.has_points) {
      p = a.points;
    } else {
      const auto r = a.has_rect ? a.rect : std::array<int64_t, 4>{0, 0, pic.width, pic.height};
      const auto& b = a.border;  // left top right bottom
      p = {r[0],        r[1],       r[0] + b[0], r[1] + b[1], r[0] + r[2] - b[2], r[1] + r[3] - b[3],
           r[0] + r[2], r[1] + r[3]};
    }
    // Both axes must be non-decreasing from 0 up to the picture size before the values are
    // narrowed to uint16 below.
    const bool ordered = 0 <= p[0] && p[0] <= p[2] && p[2] <= p[4] && p[4] <= p[6] && p[6] <= pic.width &&
                         0 <= p[1] && p[1] <= p[3] && p[3] <= p[5] && p[5] <= p[7] && p[7] <= pic.height;
    if (!ordered) {
      std::string text;
      for (int64_t v : p) text += (text.empty() ? "" : " ") + std::to_string(v);
      error(a.line, code::kNinePatch,
            "nine-patch points (" + text +
                ") must satisfy 0 <= x0 <= x1 <= x2 <= x3 <= " + std::to_string(pic.width) +
                " and 0 <= y0 <= y1 <= y2 <= y3 <= " + std::to_string(pic.height) + " (picture \"" + a.file +
                "\")");
      return;
    }
    lv::PictureRecord rec;
    rec.x0 = static_cast<uint16_t>(p[0]), rec.y0 = static_cast<uint16_t>(p[1]);
    rec.x1 = static_cast<uint16_t>(p[2]), rec.y1 = static_cast<uint16_t>(p[3]);
    rec.x2 = static_cast<uint16_t>(p[4]), rec.y2 = static_cast<uint16_t>(p[5]);
    rec.x3 = static_cast<uint16_t>(p[6]), rec.y3 = static_cast<uint16_t>(p[7]);
    rec.picture = index;
    rec.flag = a.flag;
    // Kept per attribute so that `write_attribute` finds the resolved points of this exact use.
    regions_[&a] = rec;
  }

  // Offsets of every name, text and record.
  void layout() {
    // Offsets are assigned in the file's order. Every offset later passed to `put16` or `put32`
    // comes from this pass, and `size_` fixes the buffer size.
    size_t pos = sf::kHeaderSize;
    for (const std::u16string& name : attr_name_order_) {
      NameUse& use = attr_names_[name];
      use.offset = pos;
      // Attributes store their name's offset in 16 bits, so each name must start below
      // `kAttrNameLimit`. This is why attribute names come first.
      if (pos >= sf::kAttrNameLimit)
        error(use.first_line, code::kNameTooFar,
              "attribute name \"" + platform::to_utf8(name) +
                  "\" would lie beyond the first 65,536 bytes of the file");
      pos += text_bytes(name);
    }
    // Only top-level nodes have names in the file. Children are reached through their parent's
    // record.
    for (const SourceNode& node : src_.nodes) {
      node_name_offset_[&node] = pos;
      pos += text_bytes(node.name);
    }
    // `write` puts picture names, fonts and strings here in this same order. The two passes must
    // agree, since each text's position follows from the ones before it.
    string_area_ = pos;
    for (const Picture& pic : out_.pictures) pos += text_bytes(platform::from_utf8(pic.name));
    for (const std::u16string& s : font_order_) pos += text_bytes(s);
    for (const std::u16string& s : string_order_) pos += text_bytes(s);
    // Rounds up to a multiple of four: 37 becomes 40.
    pos = (pos + 3) & ~size_t{3};

    // `sorted_` lists top-level node indices in name order. Each gets a tree entry followed at
    // once by its record and its subtree's records.
    sorted_.resize(src_.nodes.size());
    std::iota(sorted_.begin(), sorted_.end(), size_t{0});
    std::sort(sorted_.begin(), sorted_.end(),
              [&](size_t a, size_t b) { return src_.nodes[a].name < src_.nodes[b].name; });
    for (size_t i : sorted_) {
      entry_offset_.push_back(pos);
      pos += sf::kTreeEntrySize;
      pos = layout_record(src_.nodes[i], pos);
    }
    if (options_.source_map) {
      // After the records, so that nothing before it moves.
      map_file_ = platform::from_utf8(std::filesystem::path(src_.file).filename().string());
      pos = (pos + 3) & ~size_t{3};  // sections start on a multiple of four
      map_offset_ = pos;
      // The source map is a header and the file name, padded to four, then one entry per record of
      // every node, children included.
      pos += sf::kSourceMapHeaderSize + text_bytes(map_file_);
      pos = (pos + 3) & ~size_t{3};
      pos += records_.size() * sf::kSourceMapEntrySize;
    }
    size_ = pos;
    // The program refuses larger files: a skin it could not load is no skin.
    if (size_ > sf::kMaxFileSize)
      error(0, code::kRecordTooLong,
            "the skin would be " + std::to_string(size_) + " bytes, larger than the " +
                std::to_string(sf::kMaxFileSize >> 20) + " MiB the program loads");
  }

  // A record holds a header, one 4-byte offset per child, then one array per attribute type with
  // each array sorted by name. Children are laid out after it in pre-order. With 2 children and 3
  // attributes of type 0, `bounds[0]` is the header size plus 8 and `bounds[1]` adds 3 ×
  // `kAttrRecordSize[0]`.
  size_t layout_record(const SourceNode& node, size_t pos) {
    Record& rec = records_[&node];
    rec.offset = pos;
    for (const SourceAttr& a : node.attrs) rec.arrays[static_cast<size_t>(a.type)].push_back(&a);
    size_t size = sf::kRecordHeaderSize + 4 * node.children.size();
    for (size_t t = 0; t < sf::kAttrTypeCount; ++t) {
      auto& list = rec.arrays[t];
      std::stable_sort(list.begin(), list.end(),
                       [](const SourceAttr* a, const SourceAttr* b) { return a->name < b->name; });
      rec.bounds[t] = size;
      size += list.size() * sf::kAttrRecordSize[t];
    }
    rec.bounds[sf::kAttrTypeCount] = size;
    // The bounds are stored as 16-bit values, so the whole record has to fit under that limit.
    if (size > sf::kMaxRecordSize)
      error(node.line, code::kRecordTooLong,
            "node record would be " + std::to_string(size) + " bytes; at most 65,535 fit (" +
                std::to_string(node.attrs.size()) + " attributes, " + std::to_string(node.children.size()) +
                " children)");
    // The child count is stored in 16 bits at offset 14 of the record.
    if (node.children.size() > 0xFFFF) error(node.line, code::kRecordTooLong, "more than 65,535 children");
    pos += size;
    for (const SourceNode& child : node.children) pos = layout_record(child, pos);
    return pos;
  }

  // Little-endian: 0x1234 is stored as 34 12.
  void put16(size_t at, uint32_t v) {
    bytes_[at] = static_cast<uint8_t>(v);
    bytes_[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  // Little-endian low 32 bits; -1 is stored as FF FF FF FF.
  void put32(size_t at, int64_t v) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
  }
  // Returns the position just past the zero terminator, so texts can be written one after another.
  size_t put_text(size_t at, const std::u16string& s) {
    for (char16_t c : s) put16(at, c), at += 2;
    put16(at, 0);
    return at + 2;
  }

  void write() {
    // The buffer starts zeroed, so padding and unused fields of every record are zero.
    bytes_.assign(size_, 0);
    for (size_t i = 0; i < sf::kMagic.size(); ++i) put16(2 * i, sf::kMagic[i]);
    // The map's order does not matter here, since each name goes to the offset `layout` gave it.
    for (const auto& [name, use] : attr_names_) put_text(use.offset, name);
    for (const SourceNode& node : src_.nodes) put_text(node_name_offset_[&node], node.name);
    size_t pos = string_area_;
    for (const Picture& pic : out_.pictures) pos = put_text(pos, platform::from_utf8(pic.name));
    for (const std::u16string& s : font_order_) pos = put_text(pos, s);
    for (const std::u16string& s : string_order_) pos = put_text(pos, s);
    // Writes every tree entry and returns the root entry's offset, or -1 when there are no nodes.
    put32(sf::kRootOffset, build_tree(0, sorted_.size()));
    put32(sf::kPictureCount, static_cast<int64_t>(out_.pictures.size()));
    put32(sf::kFontCount, static_cast<int64_t>(font_order_.size()));
    put32(sf::kStringAreaOffset, static_cast<int64_t>(string_area_));
    put32(sf::kStringCount, static_cast<int64_t>(string_order_.size()));
    // `records_` is unordered, but each record is written at its own offset, so the output bytes
    // stay the same.
    for (const auto& [node, rec] : records_) write_record(*node, rec);
    if (options_.source_map) write_source_map();
    // The buffer is moved out, so the Compiler cannot write a second time.
    out_.skin = std::move(bytes_);
  }

  // Entries are sorted by record offset, which is the order the records lie in the file.
  void write_source_map() {
    std::vector<std::pair<size_t, int>> lines;  // record offset, source line
    lines.reserve(records_.size());
    for (const auto& [node, rec] : records_) lines.emplace_back(rec.offset, node->line);
    std::sort(lines.begin(), lines.end());
    put32(sf::kSectionTable, sf::kSourceMapTag);
    put32(sf::kSectionTable + 4, static_cast<int64_t>(map_offset_));
    // The section runs from its start to the end of the file, since `layout` places it last.
    put32(sf::kSectionTable + 8, static_cast<int64_t>(size_ - map_offset_));
    put16(map_offset_, sf::kSourceMapVersion);
    put16(map_offset_ + 2, 1);
    put32(map_offset_ + 4, static_cast<int64_t>(lines.size()));
    size_t at = put_text(map_offset_ + sf::kSourceMapHeaderSize, map_file_);
    at = (at + 3) & ~size_t{3};
    for (const auto& [record, line] : lines) {
      put32(at, static_cast<int64_t>(record));
      put32(at + 4, line);
      put16(at + 8, 0);
      at += sf::kSourceMapEntrySize;
    }
  }

  // A balanced tree over the sorted nodes [lo, hi); returns the root entry.
  int64_t build_tree(size_t lo, size_t hi) {
    if (lo >= hi) return -1;
    const size_t mid = lo + (hi - lo) / 2;
    const size_t entry = entry_offset_[mid];
    put32(entry, build_tree(lo, mid));
    put32(entry + 4, build_tree(mid + 1, hi));
    put32(entry + 8, static_cast<int64_t>(node_name_offset_[&src_.nodes[sorted_[mid]]]));
    return static_cast<int64_t>(entry);
  }

  // Writes the type bounds as 16-bit values at 2 × t, the child count at 14, the children's record
  // offsets after the header, then each type's attributes in sorted order.
  void write_record(const SourceNode& node, const Record& rec) {
    const size_t base = rec.offset;
    for (size_t t = 0; t <= sf::kAttrTypeCount; ++t)
      put16(base + 2 * t, static_cast<uint32_t>(rec.bounds[t]));
    put16(base + 14, static_cast<uint32_t>(node.children.size()));
    for (size_t k = 0; k < node.children.size(); ++k)
      put32(base + sf::kRecordHeaderSize + 4 * k,
            static_cast<int64_t>(records_.at(&node.children[k]).offset));
    for (size_t t = 0; t < sf::kAttrTypeCount; ++t) {
      size_t at = base + rec.bounds[t];
      for (const SourceAttr* a : rec.arrays[t]) {
        write_attribute(at, *a);
        at += sf::kAttrRecordSize[t];
      }
    }
  }

  // Each attribute starts with its name's 16-bit offset, and the payload's place depends on the
  // type. A string puts its index at +2, while integers, fonts, points and colours start at +4.
  void write_attribute(size_t at, const SourceAttr& a) {
    put16(at, static_cast<uint32_t>(attr_names_.at(a.name).offset));
    switch (a.type) {
      case lv::AttrType::integer:
        put32(at + 4, a.integer);
        break;
      case lv::AttrType::font:
        put32(at + 4, static_cast<int64_t>(fonts_.at(a.text)));
        break;
      case lv::AttrType::point:
        put16(at + 4, static_cast<uint16_t>(a.x));
        put16(at + 6, static_cast<uint16_t>(a.y));
        break;
      case lv::AttrType::string:
        put16(at + 2, static_cast<uint32_t>(strings_.at(a.text)));
        break;
      case lv::AttrType::picture: {
        const lv::PictureRecord& r = regions_.at(&a);
        const uint16_t v[8] = {r.x0, r.y0, r.x1, r.y1, r.x2, r.y2, r.x3, r.y3};
        for (size_t i = 0; i < 8; ++i) put16(at + 2 + 2 * i, v[i]);
        bytes_[at + 18] = r.picture;
        bytes_[at + 19] = r.flag;
        break;
      }
      case lv::AttrType::color:
        bytes_[at + 4] = a.color.red;
        bytes_[at + 5] = a.color.green;
        bytes_[at + 6] = a.color.blue;
        break;
    }
  }

  SkinSource& src_;
  Diagnostics& diag_;
  CompiledSkin& out_;
  const CompileOptions& options_;
  std::u16string map_file_;
  size_t map_offset_ = 0;
  std::map<std::u16string, NameUse> attr_names_;
  std::vector<std::u16string> attr_name_order_;
  // Text-to-index maps; the matching `*_order_` vectors give each index's text in first-use order.
  std::map<std::u16string, size_t> fonts_, strings_;
  std::vector<std::u16string> font_order_, string_order_;
  // Picture file name to its index in `out_.pictures`.
  std::map<std::string, size_t> picture_index_;
  std::unordered_map<const SourceAttr*, lv::PictureRecord> regions_;
  std::unordered_map<const SourceNode*, size_t> node_name_offset_;
  // Every node, children included, keyed by address; `write_source_map` gets one entry per element
  // here.
  std::unordered_map<const SourceNode*, Record> records_;
  // `entry_offset_[k]` is the tree entry of the k-th node in name order, matching `sorted_[k]`.
  std::vector<size_t> sorted_, entry_offset_;
  size_t string_area_ = 0, size_ = 0;
  std::vector<uint8_t> bytes_;
};

}  // namespace

bool compile_source(const std::filesystem::path& source, CompiledSkin& out, Diagnostics& diag,
                    const CompileOptions& options) {
  // Resets `out` first, so nothing from an earlier call is left in it. The source is the first
  // input and the pictures are added after it.
  out = CompiledSkin{};
  SkinSource src;
  if (!parse_source(source, src, diag)) return false;
  out.name = src.name;
  out.inputs.push_back(source);
  return Compiler(src, diag, out, options).run();
}

}  // namespace skinc
