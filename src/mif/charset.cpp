// Windows-1252 holds the letters of Latin-1 and a few more. Welsh names bring letters it lacks
// (ŵ, ŷ, ẁ), and so do names from elsewhere; those are written as their base letter, so the
// name stays readable and can still be found by a search that ignores accents.
#include "mif/charset.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <utility>

namespace quarvel {

namespace {

// The characters of bytes 0x80..0x9F, the only bytes where Windows-1252 differs from Latin-1.
// The five bytes it leaves undefined carry the C1 control of the same number, as Windows'
// MultiByteToWideChar reads them, so those controls round-trip; the other C1 controls are
// lacking, because their bytes stand for other characters.
constexpr std::array<char16_t, 32> kCharactersOf0x80To0x9F = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80..0x87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88..0x8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90..0x97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98..0x9F
};

std::optional<char> Windows1252Byte(char32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
    return static_cast<char>(codePoint);
  }
  const auto found = std::ranges::find(kCharactersOf0x80To0x9F, codePoint);
  if (found == kCharactersOf0x80To0x9F.end()) return std::nullopt;
  return static_cast<char>(0x80 + (found - kCharactersOf0x80To0x9F.begin()));
}

constexpr bool IsCombiningMark(char32_t codePoint) {
  return codePoint >= 0x0300 && codePoint <= 0x036F;
}

constexpr char16_t kGrave = 0x0300;
constexpr char16_t kAcute = 0x0301;
constexpr char16_t kCircumflex = 0x0302;
constexpr char16_t kTilde = 0x0303;
constexpr char16_t kMacron = 0x0304;
constexpr char16_t kBreve = 0x0306;
constexpr char16_t kDotAbove = 0x0307;
constexpr char16_t kDiaeresis = 0x0308;
constexpr char16_t kHookAbove = 0x0309;
constexpr char16_t kRingAbove = 0x030A;
constexpr char16_t kDoubleAcute = 0x030B;
constexpr char16_t kCaron = 0x030C;
constexpr char16_t kDoubleGrave = 0x030F;
constexpr char16_t kInvertedBreve = 0x0311;
constexpr char16_t kHorn = 0x031B;
constexpr char16_t kDotBelow = 0x0323;
constexpr char16_t kDiaeresisBelow = 0x0324;
constexpr char16_t kRingBelow = 0x0325;
constexpr char16_t kCommaBelow = 0x0326;
constexpr char16_t kCedilla = 0x0327;
constexpr char16_t kOgonek = 0x0328;
constexpr char16_t kCircumflexBelow = 0x032D;
constexpr char16_t kBreveBelow = 0x032E;
constexpr char16_t kTildeBelow = 0x0330;
constexpr char16_t kMacronBelow = 0x0331;

struct Composition {
  char16_t base;
  char16_t mark;
  char16_t composed;
};

constexpr std::pair<char32_t, char32_t> BaseAndMark(const Composition& composition) {
  return {composition.base, composition.mark};
}

// Every Latin letter (Latin-1, Latin Extended-A and -B, Latin Extended Additional) that Unicode
// composes canonically from a letter and one accent, as its character database lists them,
// sorted by base and mark. A letter with two
// accents composes in two steps: a with U+0323 is U+1EA1, which with U+0302 is U+1EAD.
// clang-format off
constexpr Composition kCompositions[] = {
    {'A', kGrave, 0x00C0}, {'A', kAcute, 0x00C1}, {'A', kCircumflex, 0x00C2}, {'A', kTilde, 0x00C3},
    {'A', kMacron, 0x0100}, {'A', kBreve, 0x0102}, {'A', kDotAbove, 0x0226},
    {'A', kDiaeresis, 0x00C4}, {'A', kHookAbove, 0x1EA2}, {'A', kRingAbove, 0x00C5},
    {'A', kCaron, 0x01CD}, {'A', kDoubleGrave, 0x0200}, {'A', kInvertedBreve, 0x0202},
    {'A', kDotBelow, 0x1EA0}, {'A', kRingBelow, 0x1E00}, {'A', kOgonek, 0x0104},
    {'B', kDotAbove, 0x1E02}, {'B', kDotBelow, 0x1E04}, {'B', kMacronBelow, 0x1E06},
    {'C', kAcute, 0x0106}, {'C', kCircumflex, 0x0108}, {'C', kDotAbove, 0x010A},
    {'C', kCaron, 0x010C}, {'C', kCedilla, 0x00C7},
    {'D', kDotAbove, 0x1E0A}, {'D', kCaron, 0x010E}, {'D', kDotBelow, 0x1E0C},
    {'D', kCedilla, 0x1E10}, {'D', kCircumflexBelow, 0x1E12}, {'D', kMacronBelow, 0x1E0E},
    {'E', kGrave, 0x00C8}, {'E', kAcute, 0x00C9}, {'E', kCircumflex, 0x00CA}, {'E', kTilde, 0x1EBC},
    {'E', kMacron, 0x0112}, {'E', kBreve, 0x0114}, {'E', kDotAbove, 0x0116},
    {'E', kDiaeresis, 0x00CB}, {'E', kHookAbove, 0x1EBA}, {'E', kCaron, 0x011A},
    {'E', kDoubleGrave, 0x0204}, {'E', kInvertedBreve, 0x0206}, {'E', kDotBelow, 0x1EB8},
    {'E', kCedilla, 0x0228}, {'E', kOgonek, 0x0118}, {'E', kCircumflexBelow, 0x1E18},
    {'E', kTildeBelow, 0x1E1A},
    {'F', kDotAbove, 0x1E1E},
    {'G', kAcute, 0x01F4}, {'G', kCircumflex, 0x011C}, {'G', kMacron, 0x1E20},
    {'G', kBreve, 0x011E}, {'G', kDotAbove, 0x0120}, {'G', kCaron, 0x01E6}, {'G', kCedilla, 0x0122},
    {'H', kCircumflex, 0x0124}, {'H', kDotAbove, 0x1E22}, {'H', kDiaeresis, 0x1E26},
    {'H', kCaron, 0x021E}, {'H', kDotBelow, 0x1E24}, {'H', kCedilla, 0x1E28},
    {'H', kBreveBelow, 0x1E2A},
    {'I', kGrave, 0x00CC}, {'I', kAcute, 0x00CD}, {'I', kCircumflex, 0x00CE}, {'I', kTilde, 0x0128},
    {'I', kMacron, 0x012A}, {'I', kBreve, 0x012C}, {'I', kDotAbove, 0x0130},
    {'I', kDiaeresis, 0x00CF}, {'I', kHookAbove, 0x1EC8}, {'I', kCaron, 0x01CF},
    {'I', kDoubleGrave, 0x0208}, {'I', kInvertedBreve, 0x020A}, {'I', kDotBelow, 0x1ECA},
    {'I', kOgonek, 0x012E}, {'I', kTildeBelow, 0x1E2C},
    {'J', kCircumflex, 0x0134},
    {'K', kAcute, 0x1E30}, {'K', kCaron, 0x01E8}, {'K', kDotBelow, 0x1E32}, {'K', kCedilla, 0x0136},
    {'K', kMacronBelow, 0x1E34},
    {'L', kAcute, 0x0139}, {'L', kCaron, 0x013D}, {'L', kDotBelow, 0x1E36}, {'L', kCedilla, 0x013B},
    {'L', kCircumflexBelow, 0x1E3C}, {'L', kMacronBelow, 0x1E3A},
    {'M', kAcute, 0x1E3E}, {'M', kDotAbove, 0x1E40}, {'M', kDotBelow, 0x1E42},
    {'N', kGrave, 0x01F8}, {'N', kAcute, 0x0143}, {'N', kTilde, 0x00D1}, {'N', kDotAbove, 0x1E44},
    {'N', kCaron, 0x0147}, {'N', kDotBelow, 0x1E46}, {'N', kCedilla, 0x0145},
    {'N', kCircumflexBelow, 0x1E4A}, {'N', kMacronBelow, 0x1E48},
    {'O', kGrave, 0x00D2}, {'O', kAcute, 0x00D3}, {'O', kCircumflex, 0x00D4}, {'O', kTilde, 0x00D5},
    {'O', kMacron, 0x014C}, {'O', kBreve, 0x014E}, {'O', kDotAbove, 0x022E},
    {'O', kDiaeresis, 0x00D6}, {'O', kHookAbove, 0x1ECE}, {'O', kDoubleAcute, 0x0150},
    {'O', kCaron, 0x01D1}, {'O', kDoubleGrave, 0x020C}, {'O', kInvertedBreve, 0x020E},
    {'O', kHorn, 0x01A0}, {'O', kDotBelow, 0x1ECC}, {'O', kOgonek, 0x01EA},
    {'P', kAcute, 0x1E54}, {'P', kDotAbove, 0x1E56},
    {'R', kAcute, 0x0154}, {'R', kDotAbove, 0x1E58}, {'R', kCaron, 0x0158},
    {'R', kDoubleGrave, 0x0210}, {'R', kInvertedBreve, 0x0212}, {'R', kDotBelow, 0x1E5A},
    {'R', kCedilla, 0x0156}, {'R', kMacronBelow, 0x1E5E},
    {'S', kAcute, 0x015A}, {'S', kCircumflex, 0x015C}, {'S', kDotAbove, 0x1E60},
    {'S', kCaron, 0x0160}, {'S', kDotBelow, 0x1E62}, {'S', kCommaBelow, 0x0218},
    {'S', kCedilla, 0x015E},
    {'T', kDotAbove, 0x1E6A}, {'T', kCaron, 0x0164}, {'T', kDotBelow, 0x1E6C},
    {'T', kCommaBelow, 0x021A}, {'T', kCedilla, 0x0162}, {'T', kCircumflexBelow, 0x1E70},
    {'T', kMacronBelow, 0x1E6E},
    {'U', kGrave, 0x00D9}, {'U', kAcute, 0x00DA}, {'U', kCircumflex, 0x00DB}, {'U', kTilde, 0x0168},
    {'U', kMacron, 0x016A}, {'U', kBreve, 0x016C}, {'U', kDiaeresis, 0x00DC},
    {'U', kHookAbove, 0x1EE6}, {'U', kRingAbove, 0x016E}, {'U', kDoubleAcute, 0x0170},
    {'U', kCaron, 0x01D3}, {'U', kDoubleGrave, 0x0214}, {'U', kInvertedBreve, 0x0216},
    {'U', kHorn, 0x01AF}, {'U', kDotBelow, 0x1EE4}, {'U', kDiaeresisBelow, 0x1E72},
    {'U', kOgonek, 0x0172}, {'U', kCircumflexBelow, 0x1E76}, {'U', kTildeBelow, 0x1E74},
    {'V', kTilde, 0x1E7C}, {'V', kDotBelow, 0x1E7E},
    {'W', kGrave, 0x1E80}, {'W', kAcute, 0x1E82}, {'W', kCircumflex, 0x0174},
    {'W', kDotAbove, 0x1E86}, {'W', kDiaeresis, 0x1E84}, {'W', kDotBelow, 0x1E88},
    {'X', kDotAbove, 0x1E8A}, {'X', kDiaeresis, 0x1E8C},
    {'Y', kGrave, 0x1EF2}, {'Y', kAcute, 0x00DD}, {'Y', kCircumflex, 0x0176}, {'Y', kTilde, 0x1EF8},
    {'Y', kMacron, 0x0232}, {'Y', kDotAbove, 0x1E8E}, {'Y', kDiaeresis, 0x0178},
    {'Y', kHookAbove, 0x1EF6}, {'Y', kDotBelow, 0x1EF4},
    {'Z', kAcute, 0x0179}, {'Z', kCircumflex, 0x1E90}, {'Z', kDotAbove, 0x017B},
    {'Z', kCaron, 0x017D}, {'Z', kDotBelow, 0x1E92}, {'Z', kMacronBelow, 0x1E94},
    {'a', kGrave, 0x00E0}, {'a', kAcute, 0x00E1}, {'a', kCircumflex, 0x00E2}, {'a', kTilde, 0x00E3},
    {'a', kMacron, 0x0101}, {'a', kBreve, 0x0103}, {'a', kDotAbove, 0x0227},
    {'a', kDiaeresis, 0x00E4}, {'a', kHookAbove, 0x1EA3}, {'a', kRingAbove, 0x00E5},
    {'a', kCaron, 0x01CE}, {'a', kDoubleGrave, 0x0201}, {'a', kInvertedBreve, 0x0203},
    {'a', kDotBelow, 0x1EA1}, {'a', kRingBelow, 0x1E01}, {'a', kOgonek, 0x0105},
    {'b', kDotAbove, 0x1E03}, {'b', kDotBelow, 0x1E05}, {'b', kMacronBelow, 0x1E07},
    {'c', kAcute, 0x0107}, {'c', kCircumflex, 0x0109}, {'c', kDotAbove, 0x010B},
    {'c', kCaron, 0x010D}, {'c', kCedilla, 0x00E7},
    {'d', kDotAbove, 0x1E0B}, {'d', kCaron, 0x010F}, {'d', kDotBelow, 0x1E0D},
    {'d', kCedilla, 0x1E11}, {'d', kCircumflexBelow, 0x1E13}, {'d', kMacronBelow, 0x1E0F},
    {'e', kGrave, 0x00E8}, {'e', kAcute, 0x00E9}, {'e', kCircumflex, 0x00EA}, {'e', kTilde, 0x1EBD},
    {'e', kMacron, 0x0113}, {'e', kBreve, 0x0115}, {'e', kDotAbove, 0x0117},
    {'e', kDiaeresis, 0x00EB}, {'e', kHookAbove, 0x1EBB}, {'e', kCaron, 0x011B},
    {'e', kDoubleGrave, 0x0205}, {'e', kInvertedBreve, 0x0207}, {'e', kDotBelow, 0x1EB9},
    {'e', kCedilla, 0x0229}, {'e', kOgonek, 0x0119}, {'e', kCircumflexBelow, 0x1E19},
    {'e', kTildeBelow, 0x1E1B},
    {'f', kDotAbove, 0x1E1F},
    {'g', kAcute, 0x01F5}, {'g', kCircumflex, 0x011D}, {'g', kMacron, 0x1E21},
    {'g', kBreve, 0x011F}, {'g', kDotAbove, 0x0121}, {'g', kCaron, 0x01E7}, {'g', kCedilla, 0x0123},
    {'h', kCircumflex, 0x0125}, {'h', kDotAbove, 0x1E23}, {'h', kDiaeresis, 0x1E27},
    {'h', kCaron, 0x021F}, {'h', kDotBelow, 0x1E25}, {'h', kCedilla, 0x1E29},
    {'h', kBreveBelow, 0x1E2B}, {'h', kMacronBelow, 0x1E96},
    {'i', kGrave, 0x00EC}, {'i', kAcute, 0x00ED}, {'i', kCircumflex, 0x00EE}, {'i', kTilde, 0x0129},
    {'i', kMacron, 0x012B}, {'i', kBreve, 0x012D}, {'i', kDiaeresis, 0x00EF},
    {'i', kHookAbove, 0x1EC9}, {'i', kCaron, 0x01D0}, {'i', kDoubleGrave, 0x0209},
    {'i', kInvertedBreve, 0x020B}, {'i', kDotBelow, 0x1ECB}, {'i', kOgonek, 0x012F},
    {'i', kTildeBelow, 0x1E2D},
    {'j', kCircumflex, 0x0135}, {'j', kCaron, 0x01F0},
    {'k', kAcute, 0x1E31}, {'k', kCaron, 0x01E9}, {'k', kDotBelow, 0x1E33}, {'k', kCedilla, 0x0137},
    {'k', kMacronBelow, 0x1E35},
    {'l', kAcute, 0x013A}, {'l', kCaron, 0x013E}, {'l', kDotBelow, 0x1E37}, {'l', kCedilla, 0x013C},
    {'l', kCircumflexBelow, 0x1E3D}, {'l', kMacronBelow, 0x1E3B},
    {'m', kAcute, 0x1E3F}, {'m', kDotAbove, 0x1E41}, {'m', kDotBelow, 0x1E43},
    {'n', kGrave, 0x01F9}, {'n', kAcute, 0x0144}, {'n', kTilde, 0x00F1}, {'n', kDotAbove, 0x1E45},
    {'n', kCaron, 0x0148}, {'n', kDotBelow, 0x1E47}, {'n', kCedilla, 0x0146},
    {'n', kCircumflexBelow, 0x1E4B}, {'n', kMacronBelow, 0x1E49},
    {'o', kGrave, 0x00F2}, {'o', kAcute, 0x00F3}, {'o', kCircumflex, 0x00F4}, {'o', kTilde, 0x00F5},
    {'o', kMacron, 0x014D}, {'o', kBreve, 0x014F}, {'o', kDotAbove, 0x022F},
    {'o', kDiaeresis, 0x00F6}, {'o', kHookAbove, 0x1ECF}, {'o', kDoubleAcute, 0x0151},
    {'o', kCaron, 0x01D2}, {'o', kDoubleGrave, 0x020D}, {'o', kInvertedBreve, 0x020F},
    {'o', kHorn, 0x01A1}, {'o', kDotBelow, 0x1ECD}, {'o', kOgonek, 0x01EB},
    {'p', kAcute, 0x1E55}, {'p', kDotAbove, 0x1E57},
    {'r', kAcute, 0x0155}, {'r', kDotAbove, 0x1E59}, {'r', kCaron, 0x0159},
    {'r', kDoubleGrave, 0x0211}, {'r', kInvertedBreve, 0x0213}, {'r', kDotBelow, 0x1E5B},
    {'r', kCedilla, 0x0157}, {'r', kMacronBelow, 0x1E5F},
    {'s', kAcute, 0x015B}, {'s', kCircumflex, 0x015D}, {'s', kDotAbove, 0x1E61},
    {'s', kCaron, 0x0161}, {'s', kDotBelow, 0x1E63}, {'s', kCommaBelow, 0x0219},
    {'s', kCedilla, 0x015F},
    {'t', kDotAbove, 0x1E6B}, {'t', kDiaeresis, 0x1E97}, {'t', kCaron, 0x0165},
    {'t', kDotBelow, 0x1E6D}, {'t', kCommaBelow, 0x021B}, {'t', kCedilla, 0x0163},
    {'t', kCircumflexBelow, 0x1E71}, {'t', kMacronBelow, 0x1E6F},
    {'u', kGrave, 0x00F9}, {'u', kAcute, 0x00FA}, {'u', kCircumflex, 0x00FB}, {'u', kTilde, 0x0169},
    {'u', kMacron, 0x016B}, {'u', kBreve, 0x016D}, {'u', kDiaeresis, 0x00FC},
    {'u', kHookAbove, 0x1EE7}, {'u', kRingAbove, 0x016F}, {'u', kDoubleAcute, 0x0171},
    {'u', kCaron, 0x01D4}, {'u', kDoubleGrave, 0x0215}, {'u', kInvertedBreve, 0x0217},
    {'u', kHorn, 0x01B0}, {'u', kDotBelow, 0x1EE5}, {'u', kDiaeresisBelow, 0x1E73},
    {'u', kOgonek, 0x0173}, {'u', kCircumflexBelow, 0x1E77}, {'u', kTildeBelow, 0x1E75},
    {'v', kTilde, 0x1E7D}, {'v', kDotBelow, 0x1E7F},
    {'w', kGrave, 0x1E81}, {'w', kAcute, 0x1E83}, {'w', kCircumflex, 0x0175},
    {'w', kDotAbove, 0x1E87}, {'w', kDiaeresis, 0x1E85}, {'w', kRingAbove, 0x1E98},
    {'w', kDotBelow, 0x1E89},
    {'x', kDotAbove, 0x1E8B}, {'x', kDiaeresis, 0x1E8D},
    {'y', kGrave, 0x1EF3}, {'y', kAcute, 0x00FD}, {'y', kCircumflex, 0x0177}, {'y', kTilde, 0x1EF9},
    {'y', kMacron, 0x0233}, {'y', kDotAbove, 0x1E8F}, {'y', kDiaeresis, 0x00FF},
    {'y', kHookAbove, 0x1EF7}, {'y', kRingAbove, 0x1E99}, {'y', kDotBelow, 0x1EF5},
    {'z', kAcute, 0x017A}, {'z', kCircumflex, 0x1E91}, {'z', kDotAbove, 0x017C},
    {'z', kCaron, 0x017E}, {'z', kDotBelow, 0x1E93}, {'z', kMacronBelow, 0x1E95},
    {0x00C2, kGrave, 0x1EA6}, {0x00C2, kAcute, 0x1EA4}, {0x00C2, kTilde, 0x1EAA},
    {0x00C2, kHookAbove, 0x1EA8},
    {0x00C4, kMacron, 0x01DE},
    {0x00C5, kAcute, 0x01FA},
    {0x00C6, kAcute, 0x01FC}, {0x00C6, kMacron, 0x01E2},
    {0x00C7, kAcute, 0x1E08},
    {0x00CA, kGrave, 0x1EC0}, {0x00CA, kAcute, 0x1EBE}, {0x00CA, kTilde, 0x1EC4},
    {0x00CA, kHookAbove, 0x1EC2},
    {0x00CF, kAcute, 0x1E2E},
    {0x00D4, kGrave, 0x1ED2}, {0x00D4, kAcute, 0x1ED0}, {0x00D4, kTilde, 0x1ED6},
    {0x00D4, kHookAbove, 0x1ED4},
    {0x00D5, kAcute, 0x1E4C}, {0x00D5, kMacron, 0x022C}, {0x00D5, kDiaeresis, 0x1E4E},
    {0x00D6, kMacron, 0x022A},
    {0x00D8, kAcute, 0x01FE},
    {0x00DC, kGrave, 0x01DB}, {0x00DC, kAcute, 0x01D7}, {0x00DC, kMacron, 0x01D5},
    {0x00DC, kCaron, 0x01D9},
    {0x00E2, kGrave, 0x1EA7}, {0x00E2, kAcute, 0x1EA5}, {0x00E2, kTilde, 0x1EAB},
    {0x00E2, kHookAbove, 0x1EA9},
    {0x00E4, kMacron, 0x01DF},
    {0x00E5, kAcute, 0x01FB},
    {0x00E6, kAcute, 0x01FD}, {0x00E6, kMacron, 0x01E3},
    {0x00E7, kAcute, 0x1E09},
    {0x00EA, kGrave, 0x1EC1}, {0x00EA, kAcute, 0x1EBF}, {0x00EA, kTilde, 0x1EC5},
    {0x00EA, kHookAbove, 0x1EC3},
    {0x00EF, kAcute, 0x1E2F},
    {0x00F4, kGrave, 0x1ED3}, {0x00F4, kAcute, 0x1ED1}, {0x00F4, kTilde, 0x1ED7},
    {0x00F4, kHookAbove, 0x1ED5},
    {0x00F5, kAcute, 0x1E4D}, {0x00F5, kMacron, 0x022D}, {0x00F5, kDiaeresis, 0x1E4F},
    {0x00F6, kMacron, 0x022B},
    {0x00F8, kAcute, 0x01FF},
    {0x00FC, kGrave, 0x01DC}, {0x00FC, kAcute, 0x01D8}, {0x00FC, kMacron, 0x01D6},
    {0x00FC, kCaron, 0x01DA},
    {0x0102, kGrave, 0x1EB0}, {0x0102, kAcute, 0x1EAE}, {0x0102, kTilde, 0x1EB4},
    {0x0102, kHookAbove, 0x1EB2},
    {0x0103, kGrave, 0x1EB1}, {0x0103, kAcute, 0x1EAF}, {0x0103, kTilde, 0x1EB5},
    {0x0103, kHookAbove, 0x1EB3},
    {0x0112, kGrave, 0x1E14}, {0x0112, kAcute, 0x1E16},
    {0x0113, kGrave, 0x1E15}, {0x0113, kAcute, 0x1E17},
    {0x014C, kGrave, 0x1E50}, {0x014C, kAcute, 0x1E52},
    {0x014D, kGrave, 0x1E51}, {0x014D, kAcute, 0x1E53},
    {0x015A, kDotAbove, 0x1E64},
    {0x015B, kDotAbove, 0x1E65},
    {0x0160, kDotAbove, 0x1E66},
    {0x0161, kDotAbove, 0x1E67},
    {0x0168, kAcute, 0x1E78},
    {0x0169, kAcute, 0x1E79},
    {0x016A, kDiaeresis, 0x1E7A},
    {0x016B, kDiaeresis, 0x1E7B},
    {0x017F, kDotAbove, 0x1E9B},
    {0x01A0, kGrave, 0x1EDC}, {0x01A0, kAcute, 0x1EDA}, {0x01A0, kTilde, 0x1EE0},
    {0x01A0, kHookAbove, 0x1EDE}, {0x01A0, kDotBelow, 0x1EE2},
    {0x01A1, kGrave, 0x1EDD}, {0x01A1, kAcute, 0x1EDB}, {0x01A1, kTilde, 0x1EE1},
    {0x01A1, kHookAbove, 0x1EDF}, {0x01A1, kDotBelow, 0x1EE3},
    {0x01AF, kGrave, 0x1EEA}, {0x01AF, kAcute, 0x1EE8}, {0x01AF, kTilde, 0x1EEE},
    {0x01AF, kHookAbove, 0x1EEC}, {0x01AF, kDotBelow, 0x1EF0},
    {0x01B0, kGrave, 0x1EEB}, {0x01B0, kAcute, 0x1EE9}, {0x01B0, kTilde, 0x1EEF},
    {0x01B0, kHookAbove, 0x1EED}, {0x01B0, kDotBelow, 0x1EF1},
    {0x01B7, kCaron, 0x01EE},
    {0x01EA, kMacron, 0x01EC},
    {0x01EB, kMacron, 0x01ED},
    {0x0226, kMacron, 0x01E0},
    {0x0227, kMacron, 0x01E1},
    {0x0228, kBreve, 0x1E1C},
    {0x0229, kBreve, 0x1E1D},
    {0x022E, kMacron, 0x0230},
    {0x022F, kMacron, 0x0231},
    {0x0292, kCaron, 0x01EF},
    {0x1E36, kMacron, 0x1E38},
    {0x1E37, kMacron, 0x1E39},
    {0x1E5A, kMacron, 0x1E5C},
    {0x1E5B, kMacron, 0x1E5D},
    {0x1E62, kDotAbove, 0x1E68},
    {0x1E63, kDotAbove, 0x1E69},
    {0x1EA0, kCircumflex, 0x1EAC}, {0x1EA0, kBreve, 0x1EB6},
    {0x1EA1, kCircumflex, 0x1EAD}, {0x1EA1, kBreve, 0x1EB7},
    {0x1EB8, kCircumflex, 0x1EC6},
    {0x1EB9, kCircumflex, 0x1EC7},
    {0x1ECC, kCircumflex, 0x1ED8},
    {0x1ECD, kCircumflex, 0x1ED9},
};
// clang-format on
static_assert(std::ranges::is_sorted(kCompositions, {}, BaseAndMark));

std::optional<char32_t> Composed(char32_t base, char32_t mark) {
  const std::pair<char32_t, char32_t> key(base, mark);
  const auto found = std::ranges::lower_bound(kCompositions, key, {}, BaseAndMark);
  if (found == std::end(kCompositions) || BaseAndMark(*found) != key) return std::nullopt;
  return found->composed;
}

struct BaseLetter {
  char16_t letter;
  char16_t base;
};

// Letters whose stroke, bar or dot Unicode counts as part of the letter, so it gives them no
// decomposition, though every reader sees the base letter in them.
constexpr std::array kLettersWithBuiltInMarks = {
    BaseLetter{0x0110, 'D'}, BaseLetter{0x0111, 'd'},  // D and d with stroke
    BaseLetter{0x0126, 'H'}, BaseLetter{0x0127, 'h'},  // H and h with stroke
    BaseLetter{0x0131, 'i'},                           // dotless i
    BaseLetter{0x013F, 'L'}, BaseLetter{0x0140, 'l'},  // L and l with middle dot
    BaseLetter{0x0141, 'L'}, BaseLetter{0x0142, 'l'},  // L and l with stroke
    BaseLetter{0x0149, 'n'},                           // n preceded by apostrophe
    BaseLetter{0x0166, 'T'}, BaseLetter{0x0167, 't'},  // T and t with stroke
    BaseLetter{0x017F, 's'},                           // long s
};

// Each letter of the two tables above with the letter it is built on, sorted by letter: the
// composition table read backwards.
constexpr auto kBaseLetters = [] {
  std::array<BaseLetter, std::size(kCompositions) + kLettersWithBuiltInMarks.size()> table{};
  std::size_t filled = 0;
  for (const Composition& c : kCompositions) table[filled++] = {c.composed, c.base};
  for (const BaseLetter& letter : kLettersWithBuiltInMarks) table[filled++] = letter;
  std::ranges::sort(table, {}, &BaseLetter::letter);
  return table;
}();
static_assert(std::ranges::adjacent_find(kBaseLetters, {}, &BaseLetter::letter) ==
              kBaseLetters.end());

std::optional<char32_t> BaseOf(char32_t letter) {
  const auto found = std::ranges::lower_bound(kBaseLetters, letter, {}, &BaseLetter::letter);
  if (found == kBaseLetters.end() || found->letter != letter) return std::nullopt;
  return found->base;
}

// Takes off one accent at a time until Windows-1252 has the letter, so U+1EBF (e with
// circumflex and acute) keeps its circumflex as 0xEA rather than dropping to a bare e.
char NearestWindows1252Letter(char32_t letter) {
  for (std::optional<char32_t> base = BaseOf(letter); base; base = BaseOf(*base)) {
    if (const std::optional<char> byte = Windows1252Byte(*base)) return *byte;
  }
  return '?';
}

// Returns 1 when the character had to be replaced.
std::size_t AppendAsWindows1252(std::string& out, char32_t codePoint) {
  if (const std::optional<char> byte = Windows1252Byte(codePoint)) {
    out.push_back(*byte);
    return 0;
  }
  out.push_back(NearestWindows1252Letter(codePoint));
  return 1;
}

// What the second byte of a well-formed sequence may be depends on its lead byte: these limits
// shut out overlong forms, surrogates and code points above U+10FFFF. Every later byte is a
// plain continuation byte, 0x80..0xBF.
struct LeadByteRule {
  std::uint8_t firstLead;
  std::uint8_t lastLead;
  std::uint8_t length;
  std::uint8_t secondMin;
  std::uint8_t secondMax;
};

constexpr std::array kLeadByteRules = {
    LeadByteRule{0xC2, 0xDF, 2, 0x80, 0xBF},  // 0xC0 and 0xC1 could only start overlong forms
    LeadByteRule{0xE0, 0xE0, 3, 0xA0, 0xBF},
    LeadByteRule{0xE1, 0xEC, 3, 0x80, 0xBF},
    LeadByteRule{0xED, 0xED, 3, 0x80, 0x9F},  // 0xED 0xA0 and above are surrogates
    LeadByteRule{0xEE, 0xEF, 3, 0x80, 0xBF},
    LeadByteRule{0xF0, 0xF0, 4, 0x90, 0xBF},
    LeadByteRule{0xF1, 0xF3, 4, 0x80, 0xBF},
    LeadByteRule{0xF4, 0xF4, 4, 0x80, 0x8F},  // 0xF4 0x90 and above lie beyond U+10FFFF
};

struct DecodedCharacter {
  char32_t codePoint;
  std::size_t length;  // 0 when no well-formed sequence starts at the byte
};

DecodedCharacter DecodeAt(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<std::uint8_t>(text[pos]);
  if (lead < 0x80) return {lead, 1};
  const auto rule = std::ranges::find_if(kLeadByteRules, [lead](const LeadByteRule& r) {
    return lead >= r.firstLead && lead <= r.lastLead;
  });
  if (rule == kLeadByteRules.end() || text.size() - pos < rule->length) return {0, 0};
  char32_t codePoint = lead & (0x7F >> rule->length);
  for (std::size_t i = 1; i < rule->length; ++i) {
    const auto byte = static_cast<std::uint8_t>(text[pos + i]);
    const bool inRange =
        i == 1 ? byte >= rule->secondMin && byte <= rule->secondMax : byte >= 0x80 && byte <= 0xBF;
    if (!inRange) return {0, 0};
    codePoint = (codePoint << 6) | (byte & 0x3Fu);
  }
  return {codePoint, rule->length};
}

// Folds the combining marks after text[pos] into letter, in the order they come, and moves
// pos past them; returns how many marks had no composed form. Windows-1252 has no combining
// marks, so each of those is a character it lacks, without a base letter: it becomes "?".
std::size_t ComposeFollowingMarks(std::string_view text, std::size_t& pos, char32_t& letter) {
  std::size_t dropped = 0;
  while (pos < text.size()) {
    const DecodedCharacter next = DecodeAt(text, pos);
    if (next.length == 0 || !IsCombiningMark(next.codePoint)) break;
    pos += next.length;
    if (const std::optional<char32_t> composed = Composed(letter, next.codePoint)) {
      letter = *composed;
    } else {
      ++dropped;
    }
  }
  return dropped;
}

}  // namespace

std::size_t AppendUtf8AsWindows1252(std::string& out, std::string_view text) {
  std::size_t replaced = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const DecodedCharacter decoded = DecodeAt(text, pos);
    if (decoded.length == 0) {
      out.push_back(text[pos++]);
      continue;
    }
    pos += decoded.length;
    // A mark with nothing to sit on (at the start, or after a malformed byte) is a character
    // Windows-1252 lacks, like any other mark that does not compose.
    if (IsCombiningMark(decoded.codePoint)) {
      ++replaced;
      out.push_back('?');
      continue;
    }
    char32_t letter = decoded.codePoint;
    const std::size_t uncomposed = ComposeFollowingMarks(text, pos, letter);
    replaced += AppendAsWindows1252(out, letter) + uncomposed;
    out.append(uncomposed, '?');
  }
  return replaced;
}

}  // namespace quarvel
