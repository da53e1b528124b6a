// The tone operators' dispatch through their table.
#include "imaging/ToneOperators.h"

ImagePtr ApplyToneOperator(FIBITMAP* image, int op, float p1, float p2, float gamma, int bits)
{
    return IsToneOperator(op) ? kToneOperators[op].apply(image, p1, p2, gamma, bits) : nullptr;
}
