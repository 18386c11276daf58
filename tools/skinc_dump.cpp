// A compiled skin as text, for review and diffs. Offsets are left out so that
// a change in one node does not show up as a change everywhere after it.
#include "platform/unicode.h"
#include "tools/skinc.h"

namespace skinc {

namespace {

// Builds the whole text into `out_` in one call to `run`; offsets never appear in it.
class Dumper {
 public:
  explicit Dumper(const lv::SkinFile& file) : f_(file) {}

  std::string run() {
    line("skin: " + std::to_string(f_.bytes().size()) + " bytes");
    line("pictures: " + std::to_string(f_.picture_count()));
    for (size_t i = 0; i < f_.picture_count(); ++i)
      line("  [" + std::to_string(i) + "] " + lv::SkinFile::quoted(f_.picture_name(i)));
    line("fonts: " + std::to_string(f_.font_count()));
    for (size_t i = 0; i < f_.font_count(); ++i)
      line("  [" + std::to_string(i) + "] " + lv::SkinFile::quoted(f_.font_description(i)));
    line("strings: " + std::to_string(f_.string_count()));
    for (size_t i = 0; i < f_.string_count(); ++i)
      line("  [" + std::to_string(i) + "] " + lv::SkinFile::quoted(f_.string(i)));
    std::string failure;
    // Three cases: a readable map gives a summary, a damaged one gives the reason, and a skin
    // without a map adds no line.
    if (const lv::SourceMap* map = f_.source_map(&failure)) {
      std::string files;
      for (const auto& f : map->files()) files += " " + lv::SkinFile::quoted(f);
      line("source map: " + std::to_string(map->size()) + " records from" + files);
    } else if (!failure.empty()) {
      line("source map: ignored, " + failure);
    }
    const auto nodes = f_.named_nodes();
    line("nodes: " + std::to_string(nodes.size()));
    // Named nodes are listed with their records indented one level. `record_body` recurses,
    // numbering children by position.
    for (const auto& [name, record] : nodes) {
      line("node " + lv::SkinFile::quoted(name));
      record_body(record, 1);
    }
    return std::move(out_);
  }

 private:
  // Two spaces per depth level.
  void line(const std::string& text, int depth = 0) {
    out_.append(2 * static_cast<size_t>(depth), ' ');
    out_ += text;
    out_ += '\n';
  }

  // Attributes are printed grouped by type in type order, then each child under a "child N" line
  // one level deeper.
  void record_body(lv::NodeRecord record, int depth) {
    for (size_t t = 0; t < lv::skin_format::kAttrTypeCount; ++t) {
      const auto type = static_cast<lv::AttrType>(t);
      for (size_t i = 0; i < record.attribute_count(type); ++i)
        line(f_.attribute_text(type, f_.attribute(record, type, i)), depth);
    }
    for (size_t c = 0; c < record.child_count(); ++c) {
      line("child " + std::to_string(c), depth);
      record_body(record.child(c), depth + 1);
    }
  }

  const lv::SkinFile& f_;
  std::string out_;
};

}  // namespace

std::string dump_skin(const lv::SkinFile& file) {
  return Dumper(file).run();
}

}  // namespace skinc
