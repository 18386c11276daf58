// The subcommands of lumivale-ctl. Each returns the process exit code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ctl {

// A wrong use of COMMAND: "lumivale-ctl COMMAND: WHAT (try lumivale-ctl help
// COMMAND)" on standard error; returns the exit code 2.
int usage(const std::string& command, const std::string& what);
// COMMAND could not do its work: "lumivale-ctl COMMAND: ERROR"; returns 1.
int failed(const std::string& command, const std::string& error);

// "reg get|set|delete|list ...": args start after "reg".
int run_reg(const std::vector<std::string>& args);

// profiles, windows, tap, drag, key, screenshot: args start after the command.
bool is_device_command(const std::string& command);
int run_device_command(const std::string& command, const std::vector<std::string>& args);

// "phone [VERB ARGS]": the phone's state and events; args start after "phone".
// `quiet`: an event prints nothing when it succeeds.
int run_phone(const std::vector<std::string>& args, bool quiet = false);
// Its lines of the help: the listing, then the verbs' table.
std::string_view phone_help();
// contacts|calendar import|export|list|add|change|delete: args start after the command.
bool is_pim_command(const std::string& command);
int run_pim_command(const std::string& command, const std::vector<std::string>& args);
// start, ps, starts, install, uninstall, stores, ignore-close (ctl_programs.cpp).
bool is_programs_command(const std::string& command);
int run_programs_command(const std::string& command, const std::vector<std::string>& args);

// "type TEXT": the input panel types into the focused field (ctl_text.cpp).
bool is_text_command(const std::string& command);
int run_text_command(const std::string& command, const std::vector<std::string>& args);
// lock-queue, tree, inspect: the home screen seen from outside (ctl_home.cpp).
bool is_home_command(const std::string& command);
int run_home_command(const std::string& command, const std::vector<std::string>& args);
// The element tree of the running program's forms (as "tree" prints it).
bool fetch_tree(bool json, std::string& out, std::string& error);
// Sends the running program an element request (base/tree_request.h): `head`
// is everything before the answer's path. False with `error` when it does
// not answer.
bool ask_program(const std::u16string& head, std::string& out, std::string& error);

// record, replay, mark: recorded input (ctl_record.cpp); monkey: the seeded
// stress run (ctl_monkey.cpp).
bool is_recording_command(const std::string& command);
int run_recording_command(const std::string& command, const std::vector<std::string>& args);
int run_monkey(const std::vector<std::string>& args);

// tasks, switch, close, process: the task manager's view (ctl_tasks.cpp).
bool is_tasks_command(const std::string& command);
int run_tasks_command(const std::string& command, const std::vector<std::string>& args);

// "weather [VERB ARGS]": the weather program's service (ctl_weather.cpp).
int run_weather(const std::vector<std::string>& args);

// backup, restore: the user's data as one archive (ctl_backup.cpp).
int run_backup_command(const std::string& command, const std::vector<std::string>& args);

// "card [insert|remove]": the storage card (ctl_storage.cpp).
int run_card(const std::vector<std::string>& args);
// applets, applet open, icon: settings libraries and icons (ctl_applets.cpp).
bool is_applets_command(const std::string& command);
int run_applets_command(const std::string& command, const std::vector<std::string>& args);

}  // namespace ctl
