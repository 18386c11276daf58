#include "home/form_main.h"

#include <algorithm>

#include "base/file.h"
#include "base/keys.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/registry.h"
#include "home/icons/icon_factory.h"
#include "home/icons/icon_page.h"
#include "home/page_grid_file.h"
#include "home/pages_file.h"
#include "platform/clock.h"
#include "skin/node_errors.h"
#include "skin/properties.h"
#include "ui/element_form_stack.h"
#include "ui/point_animation.h"
#include "ui/text_element.h"

namespace lv {

namespace {

// Runs the form's per-frame update from inside its tree.
class FrameHook final : public Element {
 public:
  explicit FrameHook(FormMain& form) : form_(form) { set_id(u"#frame"); }
  void tick(double seconds) override {
    Element::tick(seconds);
    form_.frame_tick();
  }

 private:
  FormMain& form_;
};

template <class T>
T& require_as(Element& parent, std::u16string_view id) {
  auto* element = dynamic_cast<T*>(&parent.require_child(id));
  // A node of the wrong kind is as good as a missing one.
  if (!element) throw quarde::NodeNotFound(parent.id(), std::u16string(id));
  return *element;
}

}  // namespace

FormMain::FormMain(Properties& properties, ElementFormStack& stack, MainFormHost& host,
                   const SecondaryScreensFactory& make_screens)
    : Form(properties, stack, u"FormMain"),
      host_(host),
      menu_(*this, 0, properties, stack, u"Menu", u"MenuElement"),
      tick_timer_(*this),
      reload_timer_(*this),
      undo_timer_(*this) {
  if (Document* document = Document::instance()) document->add_listener(this);
  uint32_t started = 0;
  try {
    if (make_screens) {
      screens_ = make_screens(properties, stack, [this] {
        if (!is_open()) show(false, true);
      });
    }
    started = platform::tick_count();
    build();
  } catch (...) {
    // A skin that lacks a node ends construction here: the document must not
    // keep calling a form that never finished (the starter tries another skin).
    if (Document* document = Document::instance()) document->remove_listener(this);
    throw;
  }
  reread_settings();
  log() << u"load FormMain fill page " << static_cast<unsigned long long>(platform::tick_count() - started)
        << u"\n";
  broadcast_tick();
  tick_timer_.start(kTickSeconds);
  relayout();
}

void FormMain::reread_settings() {
  uint32_t value = 0;
  if (reg_read_dword(kProductKey, u"First", value)) first_drag_hint_ = value != 0;
  if (reg_read_dword(kProductKey, u"Lock", value)) lock_screen_enabled_ = value != 0;
  if (lock_) lock_->set_enabled(lock_screen_enabled_);
}

FormMain::~FormMain() {
  tick_timer_.cancel();
  reload_timer_.cancel();
  undo_timer_.cancel();
  menu_.close(false);
  save_pages();
  reg_write_dword(kProductKey, u"Lock", lock_screen_enabled_ ? 1 : 0);
  screens_.reset();
  if (Document* document = Document::instance()) document->remove_listener(this);
  close(false);
}

MainFormFactory FormMain::factory(SecondaryScreensFactory make_screens) {
  return [make_screens = std::move(make_screens)](Properties& properties, ElementFormStack& stack,
                                                  MainFormHost& host) -> std::unique_ptr<MainForm> {
    return std::make_unique<FormMain>(properties, stack, host, make_screens);
  };
}

void FormMain::bind_parts() {
  // The old tree is gone: `shown_page_` remembers the page it showed.
  pages_ = &require_as<IconPage>(root(), u"page");
  lock_ = std::make_unique<LockScreen>(*this, properties(), root());
  lock_->set_enabled(lock_screen_enabled_);
  lock_->set_keypad_hint(host_.keypad_only());
  drag_panel_ = &root().require_child(u"dragpanel");
  auto& back = require_as<ButtonElement>(*drag_panel_, u"btnBack");
  back.set_listener(this);
  drag_button_text_ = back.button_text();
  require_as<TextElement>(*drag_panel_, u"dragtext").set_text(properties().text(u"FIRST_DRAG_TEXT"));
  drag_panel_->set_visible(false);
  undo_timer_.cancel();
  undo_in_drag_panel_ = false;
  undo_bar_ = root().find_child(u"undobar");
  undo_text_ = undo_bar_ ? undo_bar_->find_child_as<TextElement>(u"undotext") : nullptr;
  undo_button_ = undo_bar_ ? undo_bar_->find_child_as<ButtonElement>(u"btnUndo") : nullptr;
  if (!undo_text_ || !undo_button_) undo_bar_ = nullptr;
  if (undo_bar_) {
    undo_bar_->set_visible(false);
    undo_button_->set_listener(this);
    undo_button_->set_button_text(properties().text_or(u"UNDO", u"Undo"));
  }
  pages_->set_removed_listener([this](const PageIcon& icon) { show_undo_bar(&icon); });
  was_dragging_ = false;
  root().add_child(std::make_unique<FrameHook>(*this));

  // The grid first: the layout is read into pages of the size they show.
  relayout();
  load_pages();
  pages_->place_at_slots();
  // The grid the pages were arranged on, when pages.db is still the one it
  // was saved with.
  if (const auto capacity = load_arranged_grid(arranged_grid_path(), pages_file_path()))
    pages_->set_arranged_capacity(*capacity);
  else
    pages_->set_arranged_capacity(pages_->capacity());  // the grid shown, or the fullest page's
  if (!has_plus_) add_icon(create_icon(u"plus", properties(), item_of_kind(u"plus")), 0);
  if (!has_task_) add_icon(create_icon(u"task", properties(), item_of_kind(u"task")), 0);
  has_plus_ = has_task_ = true;
  if (Document* document = Document::instance())
    document->set_sort_by_last_name(properties().language().text_or(u"SORTING_NAME", u"FIRST") == u"LAST");
  save_pages();
  relayout();  // the arrangement read, shown over the grid
  // A new skin or language keeps the page on screen.
  if (shown_page_ > 0 && shown_page_ < pages_->page_count()) pages_->go_to_page(shown_page_);
}

void FormMain::show_guide(bool on) {
  // Editing must not outlive the guide's coming or going: under the guide it
  // would go on unseen, and after it the icons would still wobble.
  if (drag_panel_showing()) show_drag_panel(false);
  if (pages_ && pages_->drag_mode()) pages_->stop_drag_mode();
  if (screens_) screens_->show_guide(on);
}

bool FormMain::guide_showing() const {
  return screens_ && screens_->guide_showing();
}

void FormMain::open_help() {
  execute_file(expand_path(u"%app_path%/help/" + properties().text(u"Help_link")), u"");
}

bool FormMain::add_icon(std::unique_ptr<PageIcon> icon, int page) {
  if (!icon) return false;
  // A page given is the arrangement's (loading): the icon goes to its end.
  // Otherwise after the last icon of the page in view.
  const int shown = pages_->target_page();
  const bool placed =
      page >= 0 ? pages_->append(page, icon) : pages_->insert(shown, pages_->icon_count(shown), icon);
  // Refused only when every page is full: the icon is dropped.
  if (!placed) log() << u"pages full, icon dropped\n";
  return placed;
}

void FormMain::save_arranged_grid() const {
  if (pages_ && pages_->arranged_capacity() > 0 &&
      !lv::save_arranged_grid(arranged_grid_path(), pages_->arranged_capacity(), pages_file_path()))
    log() << u"save pages grid failed\n";
}

bool FormMain::undo_remove() {
  if (!pages_ || !pages_->undo_remove()) return false;
  show_undo_bar(nullptr);
  save_pages();
  return true;
}

bool FormMain::undo_bar_showing() const {
  return undo_bar_ ? undo_bar_->visible() : undo_in_drag_panel_ && drag_panel_showing();
}

void FormMain::show_undo_bar(const PageIcon* removed) {
  undo_timer_.cancel();
  if (!removed) {
    if (undo_bar_) undo_bar_->set_visible(false);
    if (undo_in_drag_panel_) {
      drag_panel_->set_visible(false);
      undo_in_drag_panel_ = false;
      require_as<ButtonElement>(*drag_panel_, u"btnBack").set_button_text(drag_button_text_);
    }
    return;
  }
  std::u16string name = removed->label().text();
  if (name.empty()) name = removed->type();
  const std::u16string text = properties().text_or(u"ICON_REMOVED", u"Removed: ") + name;
  if (undo_bar_) {
    undo_text_->set_text(text);
    undo_bar_->set_visible(true);
  } else if (!drag_panel_showing() || undo_in_drag_panel_) {
    // An older skin: the drag panel says it, its button undoes.
    require_as<TextElement>(*drag_panel_, u"dragtext").set_text(text);
    require_as<ButtonElement>(*drag_panel_, u"btnBack")
        .set_button_text(properties().text_or(u"UNDO", u"Undo"));
    drag_panel_->set_visible(true);
    undo_in_drag_panel_ = true;
  }
  undo_timer_.start(kUndoSeconds);
}

FormMain::PageGrid FormMain::page_grid(int width, int height, bool light_skin, bool windowed, int dots_band) {
  if (light_skin) {
    // Its three rows share the page; on a screen too small for three full
    // cells (a keypad phone's) they end above the page dots, whose band the
    // last row's second line would reach into, and a screen too low for three
    // rows of compact cells (the keypad phone turned) takes fewer.
    const bool small = width / kCell.width < kLightGrid || height / kCell.height < kLightGrid;
    if (!small) return {kLightGrid, kLightGrid, kLightGrid * kLightGrid, 0};
    const int rows = std::clamp((height - dots_band) / kCompactCell.height, 1, kLightGrid);
    return {kLightGrid, rows, kLightGrid * rows, std::max(1, (height - dots_band) / rows)};
  }
  const Size cell = windowed ? kWindowedCell : kCell;
  const int columns = std::max(1, width / cell.width);
  const int rows = std::max(1, height / cell.height);
  if (columns < 3 || rows < 3) {
    // Too small for the full cells: compact ones, their rows above the page
    // dots. A screen this small keeps its grid when turned (the pages only
    // reflow over another grid), so no capacity is held back for a turn.
    const int compact_columns = std::max(1, width / kCompactCell.width);
    const int compact_rows = std::max(1, (height - dots_band) / kCompactCell.height);
    if (compact_columns * compact_rows > columns * rows)
      return {compact_columns, compact_rows, compact_columns * compact_rows, kCompactCell.height};
  }
  // The same number of icons must fit after the screen turns.
  const int turned = (width / cell.height) * (height / cell.width);
  return {columns, rows, std::max(1, std::min(columns * rows, turned)), 0};
}

void FormMain::relayout() {
  if (!pages_) return;
  const Size screen = host_.screen_size();
  const int scale = 1 << properties().scale_shift();
  const bool light = base_name(properties().path()) == u"light";
  const PageGrid grid =
      page_grid(screen.width / scale, screen.height / scale, light, host_.is_windowed(), pages_->dots_band());
  if (light) pages_->set_portrait(host_.orientation() % 2 == 0);
  pages_->set_row_height(grid.row_height);
  pages_->set_grid(grid.columns, grid.rows, grid.capacity);
}

void FormMain::broadcast_tick() {
  DocumentEvent event;
  event.set(DocumentEvent::tick);
  if (Document* document = Document::instance()) document->broadcast(event);
}

void FormMain::on_timer(Timer& timer) {
  if (&timer == &reload_timer_) {
    properties().send_reload_skin();
    return;
  }
  if (&timer == &undo_timer_) {
    show_undo_bar(nullptr);
    if (pages_) pages_->forget_removed();
    return;
  }
  broadcast_tick();
  // Only a refresh that changed an icon costs a frame.
  if (pages_) pages_->notice_icon_changes();
  tick_timer_.start(kTickSeconds);
}

void FormMain::on_document_refresh(const DocumentEvent& event) {
  const Point at{event.x, event.y};
  if (event.has(DocumentEvent::open_plus_menu)) {
    log() << u"PlusMenu open\n";
    open_menu(u"PlusMenu", at);
  }
  add_icons_from(event);
  if (screens_) {
    if (event.has(DocumentEvent::open_task_list)) screens_->open_task_list(at);
    if (event.has(DocumentEvent::open_calendar)) screens_->open_calendar(at);
    if (event.has(DocumentEvent::open_contact)) screens_->open_contact(event.id, at);
  }
  if (event.has(DocumentEvent::tick)) lock_->refresh_lock_texts();
  if (event.has(DocumentEvent::lock_state_changed)) lock_->on_lock_state_changed();
  if (event.has(DocumentEvent::relayout)) relayout();
  if (event.has(DocumentEvent::open_profile_menu)) open_menu(u"ProfileMenu", at);
}

void FormMain::add_icons_from(const DocumentEvent& event) {
  Document* document = Document::instance();
  bool added = false;
  if (event.has(DocumentEvent::add_program_icons) && document) {
    for (const auto& name : event.names) {
      auto item = document->parts().catalogue_item(*document, event.kind, name);
      if (!item) continue;
      add_icon(create_icon(item->kind, properties(), *item));
      added = true;
    }
  }
  if (event.has(DocumentEvent::add_file_icon)) {
    ItemRecord item = item_of_kind(u"file");
    item.shortcut = event.text1;
    add_icon(create_icon(item.kind, properties(), item));
    added = true;
  }
  if (event.has(DocumentEvent::add_url_icon)) {
    ItemRecord item = item_of_kind(u"url");
    item.shortcut = event.text1 + u"|||||" + event.text4;
    add_icon(create_icon(item.kind, properties(), item));
    added = true;
  }
  if (event.has(DocumentEvent::add_contact_icons) && event.kind == u"contact") {
    for (int32_t id : event.identifiers) {
      std::optional<ItemRecord> item;
      if (document) item = document->parts().contact_item(*document, id);
      if (!item) {
        // Not in the contacts now: the icon shows the contact as unknown.
        item = item_of_kind(u"contact");
        item->contact = id;
      }
      item->kind = u"contact";
      add_icon(create_icon(item->kind, properties(), *item));
      added = true;
    }
  }
  if (added) save_pages();
}

bool FormMain::on_key(const KeyEvent& event) {
  if (!pages_) return false;
  // Locked: the keys belong to the panel's keypad unlock.
  if (lock_->locked()) {
    lock_->key_event(event);
    return true;
  }
  if (drag_panel_showing() && (event.code == key_enter || event.code == key_backspace ||
                               event.code == key_soft_left || event.code == key_soft_right)) {
    // The hint (or an older skin's undo) answers as its button would.
    if (!event.down) on_click(require_as<ButtonElement>(*drag_panel_, u"btnBack"), {});
    return true;
  }
  if (home_key(event)) return true;
  if ((event.code == key_left || event.code == key_right) && !event.down) {
    // Page switching wraps around both ends; the key goes on to the tree.
    pages_->go_to_page(pages_->target_page() + (event.code == key_right ? 1 : -1));
    return false;
  }
  if (pages_->drag_mode()) pages_->stop_drag_mode();
  was_dragging_ = false;
  save_pages();
  return true;
}

bool FormMain::home_key(const KeyEvent& event) {
  switch (event.code) {
    case key_soft_left:
      if (!event.down) open_menu(u"PlusMenu", icon_point(u"plus"));
      return true;
    case key_soft_right:
      if (!event.down && screens_) screens_->open_task_list(icon_point(u"task"));
      return true;
    case key_backspace:
      // Back on the home screen only ends editing.
      if (event.down && pages_->drag_mode()) {
        pages_->stop_drag_mode();
        was_dragging_ = false;
        save_pages();
      }
      return true;
    case key_left:
    case key_right:
      // With a touch screen and no focus shown, Left and Right turn pages.
      if (!host_.keypad_only() && !pages_->focus_shown() && !pages_->drag_mode()) return false;
      [[fallthrough]];
    case key_up:
    case key_down:
    case key_enter:
      return pages_->key_event(event);
    default:
      return false;
  }
}

Point FormMain::icon_point(std::u16string_view type) const {
  const int page = pages_->target_page();
  if (page < pages_->page_count())
    for (const auto& icon : pages_->pages()[page])
      if (icon && icon->type() == type) return icon->centre();
  const Size screen = host_.screen_size();
  return {screen.width / 2, screen.height / 2};
}

void FormMain::go_home() {
  if (!pages_ || lock_->locked()) return;
  if (menu_.is_open()) menu_.close(false);
  if (drag_panel_showing()) show_drag_panel(false);
  if (pages_->drag_mode()) {
    pages_->stop_drag_mode();
    was_dragging_ = false;
    save_pages();
  }
  if (screens_) screens_->close_all();
  // Anything else over the home screen (a form the screens did not know).
  while (stack().top() && stack().top() != &root() && stack().contains(root()))
    if (!stack().close_form(*stack().top(), false)) break;
  if (!is_open()) show(false, true);
}

void FormMain::frame_tick() {
  if (!pages_) return;
  lock_->tick();
  shown_page_ = pages_->target_page();
  const bool dragging = pages_->drag_mode();
  if (dragging && first_drag_hint_) {
    first_drag_hint_ = false;
    reg_write_dword(kProductKey, u"First", 0);
    show_drag_panel(true);
  }
  // Editing ended (a tap beside the icons, a key): keep the new layout.
  if (was_dragging_ && !dragging) save_pages();
  was_dragging_ = dragging;
}

bool FormMain::drag_panel_showing() const {
  return drag_panel_ && drag_panel_->visible();
}

void FormMain::show_drag_panel(bool on) {
  if (undo_in_drag_panel_) {
    // The hint takes the panel back from the undo bar of an older skin.
    undo_in_drag_panel_ = false;
    require_as<ButtonElement>(*drag_panel_, u"btnBack").set_button_text(drag_button_text_);
  }
  require_as<TextElement>(*drag_panel_, u"dragtext").set_text(properties().text(u"FIRST_DRAG_TEXT"));
  drag_panel_->set_visible(on);
  host_.set_game_input(on);
  pages_->set_enabled(!on);
}

bool FormMain::on_click(ButtonElement& button, Point) {
  if (&button == undo_button_ || undo_in_drag_panel_) {
    undo_remove();
    return true;
  }
  show_drag_panel(false);
  return true;
}

void FormMain::on_lock_changing(bool locked) {
  if (undo_bar_showing()) show_undo_bar(nullptr);
  if (drag_panel_showing()) show_drag_panel(false);
  host_.set_game_input(locked);
}

void FormMain::on_lock_changed(bool locked) {
  pages_->stop_drag_mode();
  DocumentEvent event;
  event.set(DocumentEvent::locking);
  if (Document* document = Document::instance()) document->broadcast(event);
  if (locked && guide_showing()) show_guide(false);
  pages_->go_to_page(0);
  pages_->set_enabled(!locked);
  if (menu_.is_open()) menu_.close(false);
  if (host_.is_windowed()) host_.set_windowed(!locked);
}

}  // namespace lv
