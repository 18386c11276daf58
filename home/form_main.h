// The home screen: the pages of icons over the wallpaper, the lock panel,
// the one-time hint for dragging icons, the plus and profile menus and the
// screens reached from them. It keeps the page layout in
// "%app_path%/pages.db", saved whenever the icons change, and lays the icon
// grid out again when the screen turns or the drawing mode changes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/active.h"
#include "home/document.h"
#include "home/lock_screen.h"
#include "home/main_form.h"
#include "home/secondary_screens.h"
#include "ui/form.h"
#include "ui/menu.h"

namespace lv {

class IconPage;
class PageIcon;
class TextElement;

class FormMain final : public Form,
                       public MainForm,
                       public LockHost,
                       public ButtonListener,
                       public DocumentListener,
                       public TimerListener,
                       public MenuProvider {
 public:
  static constexpr double kTickSeconds = 5.0;
  // Cells of the icon grid (width x height), full screen and windowed.
  static constexpr Size kCell{60, 72};
  static constexpr Size kWindowedCell{53, 81};
  // A screen with room for fewer than three cells across or down (a keypad
  // phone's 176 x 220) takes cells as small as the icons themselves: the
  // picture, the label and the second line (the clock's time), three rows
  // above the page dots of a 220 pixel screen.
  static constexpr Size kCompactCell{58, 69};
  static constexpr int kLightGrid = 3;
  // The icon grid a screen of `width` x `height` (the skin's pixels, turned as
  // the screen is) takes; a row height of 0 shares the page among the rows.
  struct PageGrid {
    int columns = 1, rows = 1, capacity = 1, row_height = 0;
  };
  static PageGrid page_grid(int width, int height, bool light_skin, bool windowed, int dots_band);
  // How long "Removed: NAME  Undo" stays after an icon was deleted.
  static constexpr double kUndoSeconds = 5.0;

  FormMain(Properties& properties, ElementFormStack& stack, MainFormHost& host,
           const SecondaryScreensFactory& make_screens);
  ~FormMain() override;

  static MainFormFactory factory(SecondaryScreensFactory make_screens);

  // ---- MainForm -----------------------------------------------------------------
  Form& form() override { return *this; }
  LockScreen& lock_screen() override { return *lock_; }
  void show_guide(bool on) override;
  bool guide_showing() const override;
  void open_help() override;
  void go_home() override;
  void reread_settings() override;

  // ---- the page layout ----------------------------------------------------------
  // Reads "%app_path%/pages.db" into the pages; the default pages when the
  // file is missing or empty. No page gets more icons than the grid's slots
  // (records beyond are dropped) and room is kept for the plus and task
  // icons, which bind_parts adds when the file has none.
  void load_pages();
  // Writes every icon, page by page; false when the file could not be written
  // (the previous layout stays).
  bool save_pages();
  // The icon grid from the screen, the skin's scale and the drawing mode.
  void relayout();

  IconPage& pages() const { return *pages_; }
  MenuForm& menu() { return menu_; }
  bool lock_screen_enabled() const { return lock_screen_enabled_; }
  bool drag_panel_showing() const;
  bool undo_bar_showing() const;
  // Puts the last deleted icon back where it was and saves.
  bool undo_remove();
  int profile() const { return profile_; }

  // ---- listener roles -----------------------------------------------------------
  void on_document_refresh(const DocumentEvent& event) override;
  void on_timer(Timer& timer) override;
  void on_select(int context, const std::u16string& key, const std::u16string& text,
                 std::vector<MenuItemDesc>& items) override;
  bool on_key(const KeyEvent& event) override;
  // The lock panel's part of locking.
  void on_lock_changing(bool locked) override;
  void on_lock_changed(bool locked) override;
  // "btnBack" on the drag hint.
  bool on_click(ButtonElement& button, Point position) override;

  // The per-frame update: the slider's spring-back and the first drag hint.
  void frame_tick();

 private:
  void bind_parts() override;
  void build_default_pages();
  // Puts the icon after the last icon of `page` (-1: the current page);
  // false when it was dropped (no icon, or every page full).
  bool add_icon(std::unique_ptr<PageIcon> icon, int page = -1);
  void add_icons_from(const DocumentEvent& event);
  void show_drag_panel(bool on);
  void show_undo_bar(const PageIcon* removed);
  // After pages.db: the grid the pages were arranged on.
  void save_arranged_grid() const;
  void open_menu(const std::u16string& name, Point at);
  void broadcast_tick();
  bool menu_command(const std::u16string& key);
  void fill_menu(int context, const std::u16string& key, const std::u16string& text,
                 std::vector<MenuItemDesc>& items);
  void toggle_windowed();
  // The centre of the first icon of the type on the page in view, else the
  // screen's centre: where a menu or screen opened by a soft key grows from.
  Point icon_point(std::u16string_view type) const;
  // The pad and its keys on the home screen; see on_key.
  bool home_key(const KeyEvent& event);
  void copy_choice_to_weather(const std::u16string& value_name);

  MainFormHost& host_;
  std::unique_ptr<SecondaryScreens> screens_;
  MenuForm menu_;
  Timer tick_timer_;
  // A new language or skin rebuilds every form, this one and the menu too:
  // not while the menu is still handling the choice, but on the next turn of
  // the loop.
  Timer reload_timer_;
  Timer undo_timer_;
  std::unique_ptr<LockScreen> lock_;
  IconPage* pages_ = nullptr;
  Element* drag_panel_ = nullptr;
  // The skin's "undobar"; older skins have none, and the drag panel shows
  // the text and the button instead.
  Element* undo_bar_ = nullptr;
  TextElement* undo_text_ = nullptr;
  ButtonElement* undo_button_ = nullptr;
  bool undo_in_drag_panel_ = false;
  std::u16string drag_button_text_;  // the skin's, given back after the undo
  bool has_plus_ = false;
  bool has_task_ = false;
  bool lock_screen_enabled_ = true;
  bool first_drag_hint_ = false;
  bool was_dragging_ = false;  // editing ended since the last frame: save
  int shown_page_ = 0;         // the page on screen, kept across a skin reload
  int profile_ = 0;
};

}  // namespace lv
