/*
 * Supplies shared test input: a builder for one line of a QSO log, and a small country table
 * written out twice, as csv and as dat. Both tables hold the same 21 rows in the same order, so
 * one set of expectations can run over either format. Tests count these rows and pick entities by
 * position, so a row added, moved or removed in one table needs the same change in the other and
 * in those expectations.
 */
#pragma once

#include <string>
#include <string_view>

// Rows of the country files (country-files.com, Jim Reisert AD1C, MIT licence; the release
// of 2023-05-02 as Debian's hamradio-files ships it), each with its alias list shortened
// to the calls and prefixes the tests need. The same rows in both formats.

namespace pelmar::testing {

// A QSO line as MixW2 writes it: the user, call, start, end, QSL sent, QSL received,
// frequency in Hz, the reports, the mode and the name.
inline std::string qsoLine(const std::string& call, const std::string& received, const std::string& hz,
                           const std::string& mode) {
    // The arguments go in as they are, so a ";" inside one would shift the fields behind it.
    // Frequency is field 7 and mode field 10. Field 5, QSL sent, stays empty; if received is empty
    // too, two empty fields stand before the frequency.
    return "DL0PEL;" + call + ";202401010800;202401010805;;" + received + ";" + hz + ";599;599;" + mode + ";Olga;;;";
}

inline constexpr std::string_view kCtyCsv =
    R"(1S,Spratly Islands,247,AS,26,50,9.88,-114.23,-8.0,9M0 BM9S BN9S =9M4SDX =9M6/LA6VM;
3D2,Fiji,176,OC,32,56,-17.78,-177.92,-12.0,3D2 =3D5X;
3D2/c,Conway Reef,489,OC,32,56,-22.00,-175.00,-12.0,=3D20CR =3D2C =3D2CI =3D2CR =3D2CY;
3D2/r,Rotuma Island,460,OC,32,56,-12.48,-177.08,-12.0,=3D2AG/P =3D2EU =3D2R =3D2RA;
*4U1V,Vienna Intl Ctr,206,EU,15,28,48.20,-16.30,-1.0,=4U1A =4U1VIC;
4U1U,United Nations HQ,289,NA,5,8,40.75,73.97,5.0,=4U1UN =4U60UN;
9M2,West Malaysia,299,AS,28,54,3.95,-102.23,-8.0,9M 9W =9M0SEA;
DL,Fed. Rep. of Germany,230,EU,14,28,51.00,-10.00,-1.0,DA DB DC DD DE DF DG DH DI DJ DK DL DM DN DO DP DQ DR Y2 Y3;
F,France,227,EU,14,27,46.00,-2.00,-1.0,F HW HX TM =F/DL5SE/LH;
G,England,223,EU,14,27,52.77,1.47,0.0,2E G M;
GM,Scotland,279,EU,14,27,56.82,4.18,0.0,2M GM MM;
*GM/s,Shetland Islands,279,EU,14,27,60.50,1.50,0.0,=GM0AVR =GB2ELH/LH;
I,Italy,248,EU,15,28,42.82,-12.58,-1.0,4U I =II0PN/MM(40);
*IT9,Sicily,248,EU,15,28,37.50,-14.00,-1.0,IB9 IT9 IW9 =IT9HBS/LH;
K,United States,291,NA,5,8,37.60,91.87,5.0,AA K N W =N2NL/MM(7) =NM5RC/P K0(4)[7];
KH6,Hawaii,110,OC,31,61,21.12,157.48,10.0,AH6 KH6 KH7 NH6 WH6;
KH7K,Kure Island,138,OC,31,61,29.00,178.00,10.0,AH7K KH7K NH7K WH7K;
OE,Austria,206,EU,15,28,47.33,-13.33,-1.0,OE =4U1A =4U1VIC;
UA,European Russia,54,EU,16,29,53.65,-41.37,-4.0,R U;
UA9,Asiatic Russia,15,AS,17,30,55.88,-84.08,-7.0,R8 R9 RA8 RA9 UA8 UA9 UA0(19)[33];
VE,Canada,1,NA,5,9,44.35,78.75,5.0,VA VE VY9 =VER20230502 VE2[4];
)";

// A heading has eight fields, each ended by a colon, with the prefix last and no DXCC number. The
// alias list of Germany runs over two lines because an entry ends at ";" and not at the end of a
// line.
inline constexpr std::string_view kCtyDat =
    R"(Spratly Islands:           26:   50:   AS:     9.88:  -114.23:     -8.0:  1S:
    9M0,BM9S,BN9S,=9M4SDX,=9M6/LA6VM;
Fiji:                      32:   56:   OC:   -17.78:  -177.92:    -12.0:  3D2:
    3D2,=3D5X;
Conway Reef:               32:   56:   OC:   -22.00:  -175.00:    -12.0:  3D2/c:
    =3D20CR,=3D2C,=3D2CI,=3D2CR,=3D2CY;
Rotuma Island:             32:   56:   OC:   -12.48:  -177.08:    -12.0:  3D2/r:
    =3D2AG/P,=3D2EU,=3D2R,=3D2RA;
Vienna Intl Ctr:           15:   28:   EU:    48.20:   -16.30:     -1.0:  *4U1V:
    =4U1A,=4U1VIC;
United Nations HQ:          5:    8:   NA:    40.75:    73.97:      5.0:  4U1U:
    =4U1UN,=4U60UN;
West Malaysia:             28:   54:   AS:     3.95:  -102.23:     -8.0:  9M2:
    9M,9W,=9M0SEA;
Fed. Rep. of Germany:      14:   28:   EU:    51.00:   -10.00:     -1.0:  DL:
    DA,DB,DC,DD,DE,DF,DG,DH,DI,DJ,
    DK,DL,DM,DN,DO,DP,DQ,DR,Y2,Y3;
France:                    14:   27:   EU:    46.00:    -2.00:     -1.0:  F:
    F,HW,HX,TM,=F/DL5SE/LH;
England:                   14:   27:   EU:    52.77:     1.47:      0.0:  G:
    2E,G,M;
Scotland:                  14:   27:   EU:    56.82:     4.18:      0.0:  GM:
    2M,GM,MM;
Shetland Islands:          14:   27:   EU:    60.50:     1.50:      0.0:  *GM/s:
    =GM0AVR,=GB2ELH/LH;
Italy:                     15:   28:   EU:    42.82:   -12.58:     -1.0:  I:
    4U,I,=II0PN/MM(40);
Sicily:                    15:   28:   EU:    37.50:   -14.00:     -1.0:  *IT9:
    IB9,IT9,IW9,=IT9HBS/LH;
United States:              5:    8:   NA:    37.60:    91.87:      5.0:  K:
    AA,K,N,W,=N2NL/MM(7),=NM5RC/P,K0(4)[7];
Hawaii:                    31:   61:   OC:    21.12:   157.48:     10.0:  KH6:
    AH6,KH6,KH7,NH6,WH6;
Kure Island:               31:   61:   OC:    29.00:   178.00:     10.0:  KH7K:
    AH7K,KH7K,NH7K,WH7K;
Austria:                   15:   28:   EU:    47.33:   -13.33:     -1.0:  OE:
    OE,=4U1A,=4U1VIC;
European Russia:           16:   29:   EU:    53.65:   -41.37:     -4.0:  UA:
    R,U;
Asiatic Russia:            17:   30:   AS:    55.88:   -84.08:     -7.0:  UA9:
    R8,R9,RA8,RA9,UA8,UA9,UA0(19)[33];
Canada:                     5:    9:   NA:    44.35:    78.75:      5.0:  VE:
    VA,VE,VY9,=VER20230502,VE2[4];
)";

}  // namespace pelmar::testing
