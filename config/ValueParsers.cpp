// Value parsers of key = value lines.
#include "config/ValueParsers.h"
