#include "functions/lookup/lookupState.h"

namespace calculosVarios {
namespace lookup {

LookupState lookupState;

} // namespace lookup
} // namespace calculosVarios
