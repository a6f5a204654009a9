#pragma once

// Basic types of the ROOT layer, with ROOT's spellings and widths.

typedef int Int_t;
typedef unsigned int UInt_t;
typedef short Short_t;
typedef unsigned short UShort_t;
typedef char Char_t;
typedef float Float_t;
typedef double Double_t;
typedef bool Bool_t;
typedef long long Long64_t;
typedef const char Option_t;

typedef short Color_t;
typedef short Style_t;
typedef short Width_t;
typedef short Font_t;
typedef short SCoord_t;
typedef float Size_t;

constexpr Bool_t kTRUE = true;
constexpr Bool_t kFALSE = false;

/// Largest pixel coordinate a pad hands to the graphics back end; conversions clamp to ±kMaxPixel.
constexpr Int_t kMaxPixel = 32000;

#define BIT(n) (1u << (n))
