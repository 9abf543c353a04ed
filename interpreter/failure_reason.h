#pragma once

#include "core/command_reason.h"

namespace kelvora {

/// The descriptor the interpreter tells its reason on, given the value of the environment
/// variable reasonDescriptorVariable (null when it is unset): the descriptor it names, when that
/// is a pipe above the standard descriptors, from then on closed on exec, so that nothing the
/// interpreter starts could write there; -1 otherwise (run by hand, or by a program that reads
/// no reason).
int reasonDescriptor(const char* value);

/// Tells why the command failed on `fd` (from reasonDescriptor(); nothing for -1), in one write.
/// A reason that cannot be told is no failure of its own: the command's messages have said why.
void tellReason(int fd, const CommandReason& reason);

}  // namespace kelvora
