#pragma once

// whisper.cpp's worker threads (GCC's OpenMP) spin while they wait for work,
// up to 300,000 rounds, unless OMP_WAIT_POLICY says otherwise. On a machine
// where other programs want the processor, the spinning takes the time slices
// the computation needs (docs/recognition.md). libgomp reads the variable
// once, while it is loaded, before main: setting it later does nothing, so
// the program starts itself anew with the variable set.
namespace OpenMpWaitPolicy {

inline constexpr const char* variable = "OMP_WAIT_POLICY";

// Call first thing in main. Without OMP_WAIT_POLICY in the environment, sets
// it to PASSIVE and replaces the process with a fresh start of the same
// program and arguments; returns when the variable is already set (by us or
// by the user, whose choice stands) or when that start fails.
void ensurePassive(char* argv[]);

} // namespace OpenMpWaitPolicy
