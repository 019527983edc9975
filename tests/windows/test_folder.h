// The Win32 side of the host test, kept out of the test's own file: the
// Windows headers declare an enumerator named AdapterType, which hides the
// machine's type of that name.
#pragma once

#include <string>

// A fresh folder in the user's temporary folder, made the current one.
std::string enter_work_folder();
// Leaves the folder and removes it with all it holds.
void leave_work_folder(const std::string& folder);
bool copy_file(const std::string& from, const std::string& to);
void make_folder(const std::string& name);
// True when a file of this UTF-16 name exists.
bool exists_by_wide_name(const wchar_t* name);
void set_environment(const char* name, const char* value);
// A drive of the host other than C: ("Z:"), or empty when it has none.
std::string other_host_drive();
