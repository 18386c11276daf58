/*
 * Maps a device model and a settings-applet reference to a status kind by scanning a fixed,
 * ordered rule table. status_kind_for walks the rules in order, skips any rule whose model list is
 * non-empty and lacks the model, and returns the kind of the first rule whose applet list holds
 * the applet. It returns an empty view when no rule matches.
 */
#include "home/status_kind_table.h"

#include <algorithm>
#include <vector>

namespace lv {
namespace {

struct Rule {
  std::vector<std::u16string_view> models;  // empty: any model
  std::vector<std::u16string_view> applets;
  std::u16string_view kind;
};

// Tried in order; the first rule that matches gives the kind.
const std::vector<Rule>& rules() {
  // The table is built once, on the first call. Its views point at string literals, so the kind
  // views that status_kind_for hands out stay valid for the whole run.
  static const std::vector<Rule> table = {
      {{u"P3050", u"WIZA200"}, {u"mycpl.cpl,7"}, u"battery"},
      {{u"Palm Treo 850", u"HERM100"}, {u"mycpl.cpl,1"}, u"battery"},
      {{u"HTC Touch Diamond P3700", u"S21HT", u"HTC Touch HD T8282"}, {u"mycpl.cpl,6"}, u"battery"},
      {{u"SGH-i900"}, {u"seccplmain.cpl,2"}, u"battery"},
      {{u"QUALCOMM", u"i-mate ULTIMATE 8502", u"i-mate ULTIMATE 9502"}, {u"mypower.cpl,0"}, u"battery"},
      {{u"PHAR10000"}, {u"htccpl.cpl,6"}, u"battery"},
      {{},
       {u"cplmain.cpl,3", u"powerg.cpl,0", u"powerapplet.cpl,0", u"htccpl.cpl,7", u"power.cpl,0",
        u"asus.cpl,11", u"powersetting.cpl,0", u"powerext.cpl,0"},
       u"battery"},
      {{u"Palm Treo 800w"}, {u"plmocpl.cpl,0"}, u"operator"},
      {{}, {u"cplmain.cpl,20"}, u"operator"},
      {{}, {u"cplmain.cpl,23"}, u"bluetooth"},
      {{}, {u"cplmain.cpl,4"}, u"memory"},
      {{}, {u"cplmain.cpl,16"}, u"clock"},
      {{}, {u"cplmain.cpl,17", u"wifisettings.cpl,0"}, u"wifi"},
  };
  return table;
}

bool holds(const std::vector<std::u16string_view>& list, std::u16string_view text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

}  // namespace

std::u16string_view status_kind_for(std::u16string_view device_model, std::u16string_view applet) {
  for (const Rule& rule : rules()) {
    // Model-specific rules come before the any-model ones, so they win. For example, "SGH-i900"
    // with "cplmain.cpl,3" fails every earlier rule's model list or applet list, then matches the
    // any-model battery rule.
    if (!rule.models.empty() && !holds(rule.models, device_model)) continue;
    if (holds(rule.applets, applet)) return rule.kind;
  }
  return {};
}

}  // namespace lv
