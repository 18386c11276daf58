// The home screen without its icon pages: the "FormMain" node's wallpaper,
// lock panel and drag hint panel. It stands in for the full main form until
// the icon pages join, and keeps the lock screen and the gesture guide working.
#pragma once

#include <memory>

#include "home/document.h"
#include "home/lock_screen.h"
#include "home/main_form.h"
#include "ui/form.h"

namespace lv {

class FormFirst;

class PlainMainForm final : public Form,
                            public MainForm,
                            public LockHost,
                            public ButtonListener,
                            public DocumentListener {
 public:
  PlainMainForm(Properties& properties, ElementFormStack& stack, MainFormHost& host);
  ~PlainMainForm() override;

  static MainFormFactory factory();

  Form& form() override { return *this; }
  LockScreen& lock_screen() override { return *lock_; }
  void show_guide(bool on) override;
  bool guide_showing() const override;
  void open_help() override;

  // ---- DocumentListener: the lock panel's clock and the lock-state notice.
  void on_document_refresh(const DocumentEvent& event) override;
  // ---- LockHost ---------------------------------------------------------------
  void on_lock_changing(bool locked) override;
  void on_lock_changed(bool locked) override;
  // ---- ButtonListener ("btnBack") ---------------------------------------------
  bool on_click(ButtonElement& button, Point position) override;
  void on_press_changed(ButtonElement&, Point, bool) override {}
  Point on_drag(ButtonElement&, Point, Point) override { return {}; }

 private:
  void bind_parts() override;

  MainFormHost& host_;
  std::unique_ptr<LockScreen> lock_;
  std::unique_ptr<FormFirst> guide_;
  Element* drag_panel_ = nullptr;
  LockScreen* lock_hook_ = nullptr;  // what the frame hook ticks
};

}  // namespace lv
