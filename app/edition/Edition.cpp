// The edition of one executable. Each executable compiles this file with its own
// THRESHOLD_EDITION_VALUE, so the game library itself is built once for all of them.

#include "game/core/Configuration.h"

#ifndef THRESHOLD_EDITION_VALUE
#error "THRESHOLD_EDITION_VALUE names the edition this executable is built as"
#endif

const Configuration::DEMO_TYPE Configuration::kBuiltEdition = Configuration::DEMO_TYPE::THRESHOLD_EDITION_VALUE;
