#pragma once
// The process-wide objects of the documents model (the built-in default
// print options PrintDocDef, the default stage sets DefStadii, the registry
// of the estimate kinds) are made at their first use, so that no program
// and no test can reach them unmade. A program may make them at start-up
// with InitDocumentsModel(); a second call does nothing.
//
// The slot below is what the model asks of the logged-in user; the
// program's start-up binds it.

#include <cstdint>
#include <functional>

void InitDocumentsModel();

// The estimating method (0-5) of new projects: the logged-in user's
// TypeSmetaDefault. Unbound (a program without a user, tests) it is 5, the
// users' own default.
extern std::function<int32_t()> DefaultProjectType;
inline constexpr int32_t DefaultProjectTypeUnbound = 5;
// The bound method, or DefaultProjectTypeUnbound; a method outside 0-5
// also gives that.
int32_t GetDefaultProjectType();
