// The screens the home screen opens: made with it and destroyed with it.
#pragma once

#include <functional>
#include <memory>

#include "home/secondary_screens.h"

namespace lv {

// Forward declarations are enough because the class holds these forms only through unique_ptr;
// screen_set.cpp includes their definitions and defines the destructor there.
class FormFirst;
class FormContactsList;
class FormContact;
class FormCalendar;
class FormFavorites;
class FormFinder;
class FormList;
class FormTask;

// Each SecondaryScreens request is served by one of the forms below, all created by the
// constructor.
class ScreenSet final : public SecondaryScreens {
 public:
  ScreenSet(Properties& properties, ElementFormStack& stack, std::function<void()> guide_done);
  ~ScreenSet() override;

  static SecondaryScreensFactory factory();

  void open_catalogue(CatalogueMode mode) override;
  void open_task_list(Point at) override;
  void open_contacts_list() override;
  void open_contact(int32_t id, Point at) override;
  void open_calendar(Point at) override;
  void open_finder() override;
  void open_favorites() override;
  void show_guide(bool on) override;
  bool guide_showing() const override;
  void close_all() override;

 private:
  // Declared first, so it is constructed first and destroyed last among the forms.
  std::unique_ptr<FormFirst> guide_;
  std::unique_ptr<FormContactsList> contacts_list_;
  std::unique_ptr<FormContact> contact_;
  std::unique_ptr<FormCalendar> calendar_;
  std::unique_ptr<FormFavorites> favorites_;
  std::unique_ptr<FormFinder> finder_;
  std::unique_ptr<FormList> list_;
  std::unique_ptr<FormTask> task_list_;
};

}  // namespace lv
