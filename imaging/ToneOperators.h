// The tone operators, in one table: each operator's name, its call and the
// values a setting of it starts from. The settings (their defaults too), the
// configuration dialog and the import read their names, their count and their
// calls from here. Adding one follows docs/layers.md, "Adding a tone operator".
#pragma once
#include "imaging/ToneMapping.h"

#include <array>
#include <cstddef>
#include <utility>

// The index of an operator, as the configuration file and the import keep it:
// a new one goes last, before TONE_COUNT.
enum ToneOperator {
    TONE_STRAIGHT = 0, TONE_DRAGO = 1, TONE_REINHARD = 2, TONE_STRAIGHT_L = 3, TONE_HABLE = 4,
    TONE_HEIL_BURGESS_DAWSON = 5, TONE_ACC_HABLE = 6, TONE_DUIKER = 7, TONE_ACC_CH5 = 8, TONE_COUNT
};
constexpr int kToneOperatorCount = TONE_COUNT;

// An operator's call: a new image of the source's size (the caller owns it),
// null for a null or unconvertible source. p1 and p2 are the operator's two
// values, gamma the third value (unused by some); bits 24 asks for no alpha.
using ToneOperatorCall = ImagePtr (*)(FIBITMAP* image, float p1, float p2, float gamma, int bits);

struct ToneOperatorRow
{
    ToneOperator op;
    const char* name;          // the configuration dialog's and the import's popup text
    ToneOperatorCall apply;
    double default1, default2; // p1 and p2 the compiled-in settings give this operator
    int bits;                  // the depth of its result when asked for 32 bits
};

// One row per operator, row i for operator i. The comment above a row says
// what its p1, p2 and gamma do.
inline constexpr ToneOperatorRow kToneOperators[kToneOperatorCount] = {
    // p1 0 or 1 linear, else the power 1 / gamma; p2 an offset added first; gamma the exponent 1 / gamma
    // unless p1 is 0 or 1.
    {TONE_STRAIGHT, "straight",
     [](FIBITMAP* i, float p1, float p2, float g, int b) { return ToneMapStraight(i, p1, p2, 0, g, b); }, 1.0, 0.0,
     32},
    // p1 the operator's gamma, p2 exposure; gamma unused.
    {TONE_DRAGO, "Drago", [](FIBITMAP* i, float p1, float p2, float, int) { return ToneMapDragoValues(i, p1, p2); },
     2.2, 0.0, 24},
    // p1 intensity, p2 contrast; gamma unused.
    {TONE_REINHARD, "Reinhard",
     [](FIBITMAP* i, float p1, float p2, float, int) { return ToneMapReinhardValues(i, p1, p2); }, 0.0, 0.0, 24},
    // As straight, on the luminance: p2 is added to the luminance first.
    {TONE_STRAIGHT_L, "straight L",
     [](FIBITMAP* i, float p1, float p2, float g, int b) { return ToneMapStraight(i, p1, p2, 1, g, b); }, 1.0, 0.0,
     32},
    // p1 the brightness the image's maximum maps to; p2 exposure (p2 + 1 multiplies the input); gamma the
    // exponent 1 / gamma.
    {TONE_HABLE, "Hable",
     [](FIBITMAP* i, float p1, float p2, float g, int b) { return ToneMapFilmic(i, FILMIC_HABLE, p1, p2, g, b); },
     1.0, 0.0, 32},
    // p1 unused; p2 exposure as for Hable; gamma unused.
    {TONE_HEIL_BURGESS_DAWSON, "Heil/Burgess-Dawson",
     [](FIBITMAP* i, float p1, float p2, float g, int b) {
         return ToneMapFilmic(i, FILMIC_HEIL_BURGESS_DAWSON, p1, p2, g, b);
     },
     1.0, 0.0, 32},
    // p1 the brightness each channel's maximum maps to; p2 exposure as for Hable; gamma the exponent 1 / gamma.
    {TONE_ACC_HABLE, "Acc Hable",
     [](FIBITMAP* i, float p1, float p2, float g, int b) { return ToneMapFilmic(i, FILMIC_ACC_HABLE, p1, p2, g, b); },
     1.0, 0.0, 32},
    // p1 grey: 0 takes 0.18 and contrast 0.45, else 0.18 p1 and contrast 1 / gamma; p2 exposure as for Hable.
    {TONE_DUIKER, "Duiker",
     [](FIBITMAP* i, float p1, float p2, float g, int b) { return ToneMapFilmic(i, FILMIC_DUIKER, p1, p2, g, b); },
     0.0, 0.0, 32},
    // p1 multiplies the input before the curve; p2 exposure as for Hable; gamma the exponent 1 / gamma.
    {TONE_ACC_CH5, "Acc ch5",
     [](FIBITMAP* i, float p1, float p2, float g, int b) { return ToneMapFilmic(i, FILMIC_ACC_CH5, p1, p2, g, b); },
     1.0, 0.0, 32},
};

namespace toneoperators {
constexpr bool RowsInOrder()
{
    for (int i = 0; i < kToneOperatorCount; ++i)
        if (kToneOperators[i].op != i) return false;
    return true;
}
static_assert(RowsInOrder(), "row i of the tone operators is operator i");

template <std::size_t... I>
constexpr std::array<const char*, sizeof...(I)> Names(std::index_sequence<I...>)
{
    return {{kToneOperators[I].name...}};
}
inline constexpr std::array<const char*, kToneOperatorCount> kNames =
    Names(std::make_index_sequence<kToneOperatorCount>());
} // namespace toneoperators

// The names alone, in operator order, for the choosers that match a name.
inline constexpr const char* const* kToneOperatorNames = toneoperators::kNames.data();

// Whether op is an operator's index.
constexpr bool IsToneOperator(int op) { return op >= 0 && op < kToneOperatorCount; }

// The depth of op's result when asked for 32 bits: 32 (alpha 255) or 24.
constexpr int ToneOperatorBits(int op) { return IsToneOperator(op) ? kToneOperators[op].bits : 0; }
