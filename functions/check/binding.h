// The argument binding of comprobacionArgumentosBoolean(**kwargs) and the
// body's own copy of the keywords.
#pragma once

#include "module/call.h"

namespace calculosVarios {

// No positional argument, every keyword key a string.  False with the
// exception set.
bool acceptCheckArguments(const CallArguments& call);

// The body's own copy of the keywords, made as the interpreter makes a
// function's **kwargs (a new empty dictionary when the call has none); empty
// with the exception set when it cannot be made.
Ref copyCheckKeywords(const CallArguments& call);

} // namespace calculosVarios
