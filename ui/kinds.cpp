/*
 * Implements the toolkit's basic element kinds and the table that registers them by skin type
 * name. Each kind reads its attributes in load, then takes part in layout through
 * measure_width/measure_height and layout_x/layout_y, and paints in draw. Images choose a row
 * operator once per load or picture change and reuse it for every draw. Tables keep one ratio per
 * child, held in step with the child list through their insert and remove overrides. The
 * registration functions hand the whole kinds table to the element factory at once.
 */
#include "ui/kinds.h"

#include <algorithm>
#include <cmath>

#include "skin/properties.h"
#include "ui/button_element.h"
#include "ui/edit_element.h"
#include "ui/list_element.h"
#include "ui/multinode_element.h"
#include "ui/rich_text_element.h"
#include "ui/text_element.h"

namespace lv {

// ---- color, clip ------------------------------------------------------------

ColorElement::ColorElement() : color_{255, 0, 255, 255} {}

void ColorElement::load(Properties& properties, NodeRecord record) {
  Element::load(properties, record);
  // A skin that names no color gets opaque black, not the constructor's magenta.
  color_ = properties.get_color(record, u"color", Color{0, 0, 0, 255});
}

void ColorElement::set_color(Color color) {
  color_ = color;
  mark_dirty();
}

void ColorElement::draw(RenderSurface& surface, Point origin) {
  // Only the color's red, green and blue are passed to fill.
  fill(surface, {origin.x, origin.y, width(), height()}, color_.red, color_.green, color_.blue);
}

void ClipElement::draw(RenderSurface& surface, Point origin) {
  // The clip covers the element's own rectangle, so children drawn past its edges are cut off.
  const ClipScope clip(surface, origin, {width(), height()});
  Element::draw(surface, origin);
}

// ---- image ------------------------------------------------------------------

void ImageElement::load(Properties& properties, NodeRecord record) {
  // The base load runs first, then the image's own attributes.
  Element::load(properties, record);
  src_ = properties.get_picture(record, u"src", PictureView{});
  mask_ = properties.get_picture(record, u"mask", PictureView{});
  alpha_ = properties.get_integer(record, u"alpha", -1);
  grow_ = properties.get_integer(record, u"grow", 0) != 0;
  save_aspect_ratio_ = properties.get_integer(record, u"save_aspect_ratio", 0) != 0;
  const std::u16string fill =
      properties.get_string(record, u"fill", std::u16string());  // a copy: the fallback is a temporary
  // The words map to fill modes; an absent or unknown word gives nine_patch, which draws through
  // the picture's own nine-patch draw.
  fill_ = fill == u"stretch"  ? Fill::stretch
          : fill == u"tile"   ? Fill::tile
          : fill == u"center" ? Fill::center
          : fill == u"cover"  ? Fill::cover
                              : Fill::nine_patch;  // an unknown word draws as before
  choose_operator();
}

void ImageElement::set_picture(PictureView view) {
  src_ = std::move(view);
  choose_operator();
  invalidate_layout();
  mark_dirty();
}

void ImageElement::choose_operator() {
  // A mask is used only when it matches the source size; otherwise an alpha of -1 means a plain
  // copy and any other value draws translucent.
  if (!mask_.is_empty() && mask_.size() == src_.size())
    owned_op_ = mask_op(src_, mask_);
  else
    owned_op_ = nullptr;
  // owned_op_ keeps the mask operator alive; op_ only points at the one in use.
  op_ = owned_op_ ? owned_op_.get() : alpha_ != -1 ? &translucency_op(alpha_) : &copy_op();
}

void ImageElement::measure_width(Measure& range) {
  Element::measure_width(range);
  // With grow set, the picture width becomes the lower bound for both preferred and minimum width.
  if (!grow_) return;
  const int32_t w = src_.size().width;
  range.preferred = std::max(range.preferred, w);
  range.minimum = std::max(range.minimum, w);
}

void ImageElement::measure_height(Measure& range) {
  Element::measure_height(range);
  if (!grow_) return;
  const Size pic = src_.size();
  int32_t h = pic.height;
  // Scaled only when the element is narrower than the picture: a 200x100 picture at width 150 asks
  // for 100 * 150 / 200 = 75.
  if (save_aspect_ratio_ && width() < pic.width && pic.width > 0) h = pic.height * width() / pic.width;
  range.preferred = std::max(range.preferred, h);
  range.minimum = std::max(range.minimum, h);
}

void ImageElement::draw(RenderSurface& surface, Point origin) {
  if (src_.is_empty()) return;
  // Keeping the aspect ratio takes precedence over any fill word.
  if (save_aspect_ratio_) return draw_keeping_aspect(surface, origin);
  if (fill_ != Fill::nine_patch) return draw_filled(surface, origin);
  src_.draw(surface, origin, {width(), height()}, *op_);
}

void ImageElement::draw_filled(RenderSurface& surface, Point origin) {
  const Size pic = src_.size();  // device pixels
  const int32_t w = width(), h = height();
  const Bitmap* bitmap = src_.picture->bitmap();
  // Fill modes need a bitmap to blit from; without one nothing is drawn.
  if (!bitmap || pic.width <= 0 || pic.height <= 0 || w <= 0 || h <= 0) return;
  const ClipScope clip(surface, origin, {w, h});
  if (fill_ == Fill::tile) {
    // The whole region as the repeated middle, from the top-left corner.
    PictureView whole = src_;
    whole.p1 = whole.p0;
    whole.p2 = whole.p3;
    whole.draw(surface, origin, {w, h}, *op_);
    return;
  }
  if (fill_ == Fill::center) {
    // A picture larger than the element gets a negative offset and is cut by the clip above.
    src_.draw(surface, {origin.x + (w - pic.width) / 2, origin.y + (h - pic.height) / 2}, pic, *op_);
    return;
  }
  // The region in the bitmap's own pixels; the scaled blit magnifies it.
  const int shift = std::clamp(src_.level, 0, 8);
  const Rect source{src_.p0.x >> shift, src_.p0.y >> shift, pic.width >> shift, pic.height >> shift};
  if (source.width <= 0 || source.height <= 0) return;
  Rect target{origin.x, origin.y, w, h};
  if (fill_ == Fill::cover) {
    // Scaled by the larger ratio so that both sides are covered, centred;
    // what lies beyond the element is clipped.
    const int64_t wide = static_cast<int64_t>(w) * pic.height, tall = static_cast<int64_t>(h) * pic.width;
    // Compares w/h with pw/ph without division: an element 100x50 with a 40x40 picture gives 4000
    // >= 2000, so the width fits and height becomes 40 * 100 / 40 = 100, centred at y offset (50 -
    // 100) / 2 = -25.
    if (wide >= tall)
      target.height = static_cast<int32_t>(static_cast<int64_t>(pic.height) * w / pic.width);
    else
      target.width = static_cast<int32_t>(static_cast<int64_t>(pic.width) * h / pic.height);
    target.x += (w - target.width) / 2;
    target.y += (h - target.height) / 2;
  }
  blit_scaled(*bitmap, surface, target, source, *op_);
}

void ImageElement::draw_keeping_aspect(RenderSurface& surface, Point origin) {
  const Size pic = src_.size();
  const int32_t w = width(), h = height();
  if (pic.width <= 0 || pic.height <= 0) return;
  // Shrinking happens when either side is too big for the element.
  if (w < pic.width || h < pic.height) {
    // Shrink: the picture at its own size, scaled down to fit.
    RenderSurface own(pic);
    if (!own.target()) return;
    const RowOp& copy = copy_op();
    src_.draw(own, {0, 0}, pic, copy);
    // Picks the smaller ratio so the whole picture fits: a 200x200 picture in 100x50 gives 20000 <
    // 10000 false, so scale is 50 / 200 = 0.25, drawn 50x50 at x offset 25.
    const double scale = static_cast<int64_t>(w) * pic.height < static_cast<int64_t>(h) * pic.width
                             ? static_cast<double>(w) / pic.width
                             : static_cast<double>(h) / pic.height;
    const Size target{static_cast<int>(pic.width * scale), static_cast<int>(pic.height * scale)};
    // Through the element's operator: the picture's key and soft edges stay
    // see-through when it is shrunk.
    blit_scaled(
        own, surface,
        {origin.x + (w - target.width) / 2, origin.y + (h - target.height) / 2, target.width, target.height},
        {0, 0, pic.width, pic.height}, *op_);
    return;
  }
  // Fits: enlarge by pixel repetition as often as it still fits, at most 16x.
  int n = 0;
  while (n < 4 && (pic.width << (n + 1)) <= w && (pic.height << (n + 1)) <= h) ++n;
  PictureView big = src_;
  // Every corner point and the level move by n, so the view describes the same picture 2^n times
  // larger.
  for (Point* p : {&big.p0, &big.p1, &big.p2, &big.p3}) *p = {p->x << n, p->y << n};
  big.level = src_.level + n;
  const Size size = big.size();
  big.draw(surface, {origin.x + (w - size.width) / 2, origin.y + (h - size.height) / 2}, size, *op_);
}

// ---- progress ---------------------------------------------------------------

void ProgressElement::load(Properties& properties, NodeRecord record) {
  Element::load(properties, record);
  // The bar is optional; without it every child is placed by its own measure.
  bar_ = find_child(u"#line");
  // The bar's geometry observer is cleared here.
  if (bar_) bar_->set_geometry_observer(nullptr);
}

void ProgressElement::set_fraction(double fraction) {
  // The icons set their state on every refresh; only a change redraws.
  if (fraction == fraction_) return;
  fraction_ = fraction;
  invalidate_layout();
  mark_dirty();
}

void ProgressElement::layout_x() {
  place(true);
}
void ProgressElement::layout_y() {
  place(false);
}

void ProgressElement::place(bool horizontal) {
  for (const auto& child : children()) {
    const AnchorMode mode = horizontal ? child->anchor_x() : child->anchor_y();
    const int32_t parent = horizontal ? width() : height();
    const int32_t bmin = horizontal ? child->border_min().x : child->border_min().y;
    const int32_t bmax = horizontal ? child->border_max().x : child->border_max().y;
    int32_t preferred = horizontal ? child->width_measure().preferred : child->height_measure().preferred;
    if (child.get() == bar_) {
      // A no-size anchor spans the whole parent, otherwise the space inside the borders: parent
      // 200, borders 5 and 5, fraction 0.5 give 95.
      const double extent = (is_no_size(mode) ? parent : parent - bmin - bmax) * fraction_;
      // Anything under one pixel collapses to zero rather than truncating a fraction.
      preferred = extent < 1 ? 0 : static_cast<int32_t>(std::trunc(extent));
    }
    const Placement p = lv::place(mode, parent, bmin, bmax, preferred);
    if (horizontal)
      child->set_x_width(x() + p.pos, p.size);
    else
      child->set_y_height(y() + p.pos, p.size);
  }
}

// ---- tables -----------------------------------------------------------------

ElementPtr TableElement::remove_child(Element* child, size_t index) {
  ElementPtr removed = Element::remove_child(child, index);
  // Ratios share child indices, so removing a child drops its ratio too.
  if (removed && index < ratios_.size()) ratios_.erase(ratios_.begin() + static_cast<ptrdiff_t>(index));
  return removed;
}

void TableElement::insert_child(ElementPtr child, size_t index, Properties& properties, NodeRecord record,
                                std::u16string_view type_name) {
  // Clamped so the ratio and the child land at the same index.
  index = std::min(index, child_count());
  ratios_.insert(ratios_.begin() + static_cast<ptrdiff_t>(index),
                 record ? properties.get_integer(record, u"table_ratio", 0) : 0);
  Element::insert_child(std::move(child), index, properties, record, type_name);
}

void TableElement::set_ratio(size_t index, int32_t ratio) {
  // Out-of-range indices are ignored.
  if (index >= ratios_.size()) return;
  ratios_[index] = ratio;
  invalidate_layout();
}

void TableElement::measure_width(Measure& range) {
  if (horizontal_)
    measure_axis(range);
  else
    Element::measure_width(range);
}

void TableElement::measure_height(Measure& range) {
  if (!horizontal_)
    measure_axis(range);
  else
    Element::measure_height(range);
}

void TableElement::layout_x() {
  if (horizontal_)
    layout_axis();
  else
    Element::layout_x();
}

void TableElement::layout_y() {
  if (!horizontal_)
    layout_axis();
  else
    Element::layout_y();
}

void TableElement::measure_axis(Measure& range) {
  // The design size is a floor on the preferred length along the table's axis.
  range.preferred = std::max(range.preferred, horizontal_ ? design_size().x : design_size().y);
  int32_t sum = 0, slack = 0;
  for (const auto& child : children()) {
    if (!child->visible()) continue;
    const Measure m = horizontal_ ? child->width_measure() : child->height_measure();
    const AnchorMode mode = horizontal_ ? child->anchor_x() : child->anchor_y();
    const int32_t margins = horizontal_ ? child->border_min().x + child->border_max().x
                                        : child->border_min().y + child->border_max().y;
    // Children anchored with no size add nothing to the sum, though their slack still counts
    // below.
    sum += is_no_size(mode) ? 0 : m.preferred + margins;
    slack += m.preferred - m.minimum;
  }
  range.preferred = std::max(range.preferred, sum);
  // The minimum is what is left when every child shrinks to its own minimum.
  range.minimum = std::max(range.minimum, sum - slack);
}

void TableElement::layout_axis() {
  std::vector<Element*> cells_of;
  std::vector<TableCell> cells;
  int32_t margins = 0;
  for (size_t i = 0; i < child_count(); ++i) {
    Element* c = child(i);
    // Hidden children take no space and keep their previous geometry.
    if (!c->visible()) continue;
    const Measure m = horizontal_ ? c->width_measure() : c->height_measure();
    const int32_t cm =
        horizontal_ ? c->border_min().x + c->border_max().x : c->border_min().y + c->border_max().y;
    cells_of.push_back(c);
    cells.push_back({m.preferred, m.minimum, cm, i < ratios_.size() ? ratios_[i] : 0});
    margins += cm;
  }
  const int32_t extent = horizontal_ ? width() : height();
  int32_t pos = horizontal_ ? x() : y();
  // With no room beyond the margins, every visible child is collapsed to zero size at the start.
  if (extent - margins < 1) {
    for (Element* c : cells_of) horizontal_ ? c->set_x_width(pos, 0) : c->set_y_height(pos, 0);
    return;
  }
  const std::vector<int32_t> widths = share_table_extent(cells, extent);
  for (size_t i = 0; i < cells_of.size(); ++i) {
    Element* c = cells_of[i];
    // Each cell spans its share plus its margins; the child is anchored inside that span and the
    // next cell starts right after it.
    const int32_t cell = widths[i] + cells[i].margins;
    const Placement p = horizontal_
                            ? place(c->anchor_x(), cell, c->border_min().x, c->border_max().x, widths[i])
                            : place(c->anchor_y(), cell, c->border_min().y, c->border_max().y, widths[i]);
    if (horizontal_)
      c->set_x_width(pos + p.pos, p.size);
    else
      c->set_y_height(pos + p.pos, p.size);
    pos += cell;
  }
}

// ---- registration -------------------------------------------------------------

namespace {

template <class T>
ElementPtr make() {
  return std::make_unique<T>();
}

// Maps skin type names to factories; both table types are one class told its direction.
constexpr ElementKind kToolkitKinds[] = {
    {u"node", make<Element>},
    {u"text", make<TextElement>},
    {u"color", make<ColorElement>},
    {u"image", make<ImageElement>},
    {u"edit", make<EditElement>},
    {u"htable", []() -> ElementPtr { return std::make_unique<TableElement>(true); }},
    {u"vtable", []() -> ElementPtr { return std::make_unique<TableElement>(false); }},
    {u"button", make<ButtonElement>},
    {u"multinode", make<MultiNodeElement>},
    {u"progress", make<ProgressElement>},
    {u"label_edit", make<LabelEditElement>},
    {u"clip", make<ClipElement>},
    {u"richtext", make<RichTextElement>},
    {u"vlist", make<ListElement>},
};

}  // namespace

std::span<const ElementKind> toolkit_kinds() {
  return kToolkitKinds;
}
void register_toolkit_kinds() {
  // Registers and unregisters the same table, so the two calls pair up.
  register_kinds(kToolkitKinds);
}
void unregister_toolkit_kinds() {
  unregister_kinds(kToolkitKinds);
}

}  // namespace lv
