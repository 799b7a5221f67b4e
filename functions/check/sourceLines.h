// The lines that comprobacionArgumentosBoolean reports: its registration,
// then its body, each with its statement in
// functions/calculosVarios.listing.py.
#pragma once

#include "module/sourceLines.h"

namespace calculosVarios {

constexpr SourceLine checkDefinitionLine{48, "def comprobacionArgumentosBoolean(**kwargs):"};
constexpr SourceLine membershipLine{54, "if False in kwargs.values() or True in kwargs.values():"};
constexpr SourceLine loopLine{57, "for key in kwargs:"};
constexpr SourceLine compareLine{58, "if kwargs[key] == False:"};

} // namespace calculosVarios
