// The settings libraries of the device (".cpl" files in \Windows) are built
// from this folder. Each one is a table of applets served through the
// "CPlApplet" protocol (platform/control_panel.h); the icon of an applet is
// the id of one of the library's icon resources (platform/icon_resources.h).
// Self-contained: a library links nothing of the project.
#pragma once

#include <cstdint>

#include "platform/control_panel.h"

namespace applets {

struct Applet {
  const char16_t* name;
  const char16_t* info;
  uint32_t icon;  // 0: the applet has no icon
};

struct AppletSet {
  const Applet* applets;
  int32_t count;
  bool initialises = true;  // what CPL_INIT answers
};

// Answers one "CPlApplet" call for the set: CPL_INIT, CPL_GETCOUNT,
// CPL_NEWINQUIRE (only into a record of the right size), CPL_DBLCLK.
int32_t serve(const AppletSet& set, uintptr_t window, uint32_t message, intptr_t param1, intptr_t param2);

}  // namespace applets

// Defines the library's exported "CPlApplet" over an AppletSet.
#define LUMIVALE_CPL_APPLET(set)                                                                          \
  extern "C" __attribute__((visibility("default"))) int32_t CPlApplet(uintptr_t window, uint32_t message, \
                                                                      intptr_t param1, intptr_t param2) { \
    return applets::serve(set, window, message, param1, param2);                                          \
  }
